#!/usr/bin/env bash
# The player runs the sample with ScriptTests.FontProbe: at Start it requests "I-" at 64 px from
# the built-in font and prints the font's numbers (DejaVu Sans at 16 px: ascent 1901 x 16 / 2048,
# line spacing 2384 x 16 / 2048), each glyph's place in the texture (page 8 x 16 = 128, spacing 1),
# quad and advance, and the texture's size, on ES 3.2, ES 2.0 and the Metal layer; "Atlas" (texel (x, y) at picture
# pixel (16 + x, 496 + y) from the top left) shows the I's stem at texel (3, 20), the turned hyphen
# at (11, 8) (its column 8, row 3), the spacing column at (7, 20) and an empty texel at (60, 100).
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../Classes/player_sample.sh" "$@"
build_sample f --with ScriptTests.FontProbe

expected="probe: FontProbe Arial: dynamic True, size 16, ascent 14.852, line spacing 18.625, names DejaVu Sans, Arial
probe: FontProbe I 64: packed 7x47 at (0, 0), vert (6, 47, 7, -47), advance 19, flipped False
probe: FontProbe - 64: packed 7x17 at (8, 0), vert (3, 21, 17, -7), advance 23, flipped True
probe: FontProbe texture 256x256, page 128, has I True, has tab False"

check() { # name, player arguments...
  local name="$1"; shift
  local out rc
  out="$("$player" --data "$tmp/f/Data" "$@" --size 240x320 --scale 2 --frames 2 --screenshot-at 2 --screenshot "$tmp/shot.png" 2>&1)"; rc=$?
  local pixels
  pixels="$(python3 "$here/png_pixels.py" "$tmp/shot.png" 19,516 27,504 23,516 76,596 2>&1 | tr '\n' ' ')"
  if [ "$rc" != 0 ] || [ "$(grep '^probe: FontProbe' <<<"$out")" != "$expected" ] ||
     ! python3 - "$pixels" <<'PY'
import sys
v = sys.argv[1].split()
want = [(255, 255, 255), (255, 255, 255), (49, 77, 121), (49, 77, 121)]
got = [tuple(int(x) for x in v[2 + 4 * i + 1:2 + 4 * i + 4]) for i in range(4)]
sys.exit(0 if v[:2] == ["480", "640"] and all(abs(a - b) <= 2 for g, w in zip(got, want) for a, b in zip(g, w)) else 1)
PY
  then
    echo "pixels: $pixels"
    echo "FAIL $name: exit $rc, probe lines:"; grep '^probe: FontProbe' <<<"$out"; echo "$out" | grep -v "GL_" | tail -30; fail=1
  else
    echo "ok   $name"
  fi
}

check "ES 3.2" --force-api gles3
MESA_GLES_VERSION_OVERRIDE=2.0 check "ES 2.0" --force-api gles2
check "Metal layer" --force-api metal
exit $fail
