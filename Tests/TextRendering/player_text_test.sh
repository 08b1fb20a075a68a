#!/usr/bin/env bash
# The player runs the sample with ScriptTests.TextProbe: at Start the scripts' TextGenerator lays
# "II" and "<color=#ff0000ff>I</color>I" out at 64 px with the built-in font (DejaVu Sans: 'I'
# advances 19, its quad x 6-13 and 47 high on a baseline at 4 x 14.8515625 -> 59, lines 74.5 high)
# in 200 x 100 from the top left, on ES 3.2, ES 2.0 and the Metal layer. "Plain" and "Rich" have their top left at
# (20, 120) and (120, 120) from the bottom left of the 480 x 640 picture: the stems (glyph column 3)
# cover rows 532-578 at x 29 and 48 (white) and 129 (red) and 148 (white); x 39 between them and
# row 525 above them show the background.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../Classes/player_sample.sh" "$@"
png_pixels="$here/../Classes/png_pixels.py"
build_sample t --with ScriptTests.TextProbe

expected="probe: TextProbe II: valid True, vertices 12, lines 1, extents 200.0 x 100.0
probe: TextProbe II line 0: first 0, height 74, top 0
probe: TextProbe II carets 0 19 38, widths 19 19 0
probe: TextProbe rich: vertices 112, carets 17: 0, 26: 19"

check() { # name, player arguments...
  local name="$1"; shift
  local out rc
  out="$("$player" --data "$tmp/t/Data" "$@" --size 240x320 --scale 2 --frames 2 --screenshot-at 2 --screenshot "$tmp/t2.png" 2>&1)"; rc=$?
  local pixels
  pixels="$(python3 "$png_pixels" "$tmp/t2.png" 29,555 48,555 39,555 29,525 129,555 148,555 2>&1 | tr '\n' ' ')"
  if [ "$rc" != 0 ] || [ "$(grep '^probe: TextProbe' <<<"$out")" != "$expected" ] ||
     ! python3 - "$pixels" <<'PY'
import sys
v = sys.argv[1].split()
white, background, red = (255, 255, 255), (49, 77, 121), (255, 0, 0)
want = [white, white, background, background, red, white]
got = [tuple(int(x) for x in v[2 + 4 * i + 1:2 + 4 * i + 4]) for i in range(len(want))]
sys.exit(0 if v[:2] == ["480", "640"] and all(abs(a - b) <= 2 for g, w in zip(got, want) for a, b in zip(g, w)) else 1)
PY
  then
    echo "pixels: $pixels"
    echo "FAIL $name: exit $rc, probe lines:"; grep '^probe: TextProbe' <<<"$out"; echo "$out" | grep -v "GL_" | tail -30; fail=1
  else
    echo "ok   $name"
  fi
}

check "ES 3.2" --force-api gles3
MESA_GLES_VERSION_OVERRIDE=2.0 check "ES 2.0" --force-api gles2
check "Metal layer" --force-api metal
exit $fail
