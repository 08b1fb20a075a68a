#!/usr/bin/env bash
# The recorded-frames camera in the player (--camera frames:DIR): the webcam probe sees the
# device and one frame a display-link frame, the last held, on ES 3.2 and ES 2.0, and the frame
# it draws stands upright in the screenshot; a missing folder or a poses.txt line that does not
# parse stops the player with a message naming it (exit 2); a missing or unreadable frame is
# skipped with one warning; --help lists the device; the tracking kit's entry points are
# exported by name.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/player_sample.sh" "$@"
build_sample s --with ScriptTests.WebCamProbe
data="$tmp/s/Data"

# 4 x 2 frames, each row one colour: RGB, then 8-bit grey, then RGB with red over blue.
write_frames() { # folder, then "index kind top bottom" (kind 2 RGB, 0 grey; colours as r,g,b or a grey)
  python3 - "$@" <<'PY'
import struct, sys, zlib
def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
folder = sys.argv[1]
for spec in sys.argv[2:]:
    index, kind, top, bottom = spec.split()
    kind = int(kind)
    rows = [bytes(int(v) for v in c.split(",")) * 4 for c in (top, bottom)]
    raw = b"".join(b"\0" + r for r in rows)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 4, 2, 8, kind, 0, 0, 0)) + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")
    open("%s/%04d.png" % (folder, int(index)), "wb").write(png)
PY
}

rec="$tmp/rec"
mkdir -p "$rec"
write_frames "$rec" "0 2 200,10,20 30,40,50" "1 0 90 60" "2 2 255,0,0 0,0,255"
printf '554.256 554.256 240 320\n0 none\n1 0 0 0 0 0 2.5\n' >"$rec/poses.txt"

# The capture starts in the probe's first frame; frames are read at the end of each frame, and
# the display link's first tick comes at the probe's second.
want_cam='probe: WebCamProbe devices: Recorded Frames (front 0)
probe: WebCamProbe frame 1: not updated
probe: WebCamProbe frame 2: updated 4x2 centre 200,10,20
probe: WebCamProbe frame 3: updated 4x2 centre 90,90,90
probe: WebCamProbe frame 4: updated 4x2 centre 255,0,0
probe: WebCamProbe frame 5: not updated
probe: WebCamProbe frame 6: not updated'
for api in gles3 gles2; do
  rm -f "$tmp/f.png"
  out="$("$player" --data "$data" --force-api "$api" --camera "frames:$rec" --frames 4 --screenshot-at 4 --screenshot "$tmp/f.png" 2>&1)"; rc=$?
  cam="$(grep '^probe: WebCamProbe' <<<"$out" | head -7)"
  bad=""
  [ "$rc" = 0 ] || bad="$bad (exit $rc)"
  [ "$cam" = "$want_cam" ] || bad="$bad (webcam lines)"
  grep -q "Recorded Frames:\|OpenGLES error" <<<"$out" && bad="$bad (warnings)"
  # Square 10 (128 x 128 at 336, 336 of the 640 x 1136 screen) shows the held frame: its top row
  # red over its bottom row blue.
  if [ -s "$tmp/f.png" ]; then
    pixels="$(python3 "$here/png_pixels.py" "$tmp/f.png" 400,350 400,450 | tail -n +2)"
    [ "$pixels" = "400,350 255 0 0
400,450 0 0 255" ] || bad="$bad (square: $pixels)"
  else
    bad="$bad (no screenshot)"
  fi
  if [ -n "$bad" ]; then
    echo "FAIL frames:DIR on $api:$bad; output:"; echo "$out"; fail=1
  else
    echo "ok   frames:DIR on $api"
  fi
done

expect() { # name, expected exit code, expected text, command...
  local name="$1" code="$2" text="$3"; shift 3
  local out rc
  out="$("$@" 2>&1)"; rc=$?
  if [ "$rc" != "$code" ] || ! grep -qF -- "$text" <<<"$out"; then
    echo "FAIL $name: exit $rc (want $code), output:"; echo "$out"; fail=1
  else
    echo "ok   $name"
  fi
}

expect "missing folder" 2 "palvo-player: --camera frames:$tmp/none: no such folder" "$player" --data "$data" --camera "frames:$tmp/none"
mkdir -p "$tmp/bad"
write_frames "$tmp/bad" "0 0 1 2"
printf '554.256 554.256 240 320\n0 0.1 0.2\n' >"$tmp/bad/poses.txt"
expect "poses.txt line that does not parse" 2 \
  "palvo-player: --camera frames:$tmp/bad: $tmp/bad/poses.txt: line 2 '0 0.1 0.2': a pose line is 'index rx ry rz tx ty tz' or 'index none' (index 0 to 9999)" \
  "$player" --data "$data" --camera "frames:$tmp/bad"
expect "frames: without a folder" 2 "--camera needs none or a list of synthetic, synthetic-front, v4l2 and frames:DIR, not 'frames:'" "$player" --data "$data" --camera frames:
expect "help lists the device" 0 "and frames:DIR (\"Recorded Frames\" playing" "$player" --help

# 0001 is missing and 0003 is no picture: each is skipped once, with one warning, and the frame
# before stays.
gaps="$tmp/gaps"
mkdir -p "$gaps"
write_frames "$gaps" "0 0 10 20" "2 0 30 40" "4 0 50 60"
echo "not a picture" >"$gaps/0003.png"
out="$("$player" --data "$data" --force-api gles3 --camera "frames:$gaps" --frames 8 2>&1)"; rc=$?
want_gaps='probe: WebCamProbe frame 2: updated 4x2 centre 10,10,10
probe: WebCamProbe frame 3: not updated
probe: WebCamProbe frame 4: updated 4x2 centre 30,30,30
probe: WebCamProbe frame 5: not updated
probe: WebCamProbe frame 6: updated 4x2 centre 50,50,50
probe: WebCamProbe frame 7: not updated'
got="$(grep '^probe: WebCamProbe frame [2-7]:' <<<"$out")"
warnings="$(grep '^Recorded Frames:' <<<"$out")"
if [ "$rc" != 0 ] || [ "$got" != "$want_gaps" ] || [ "$warnings" != "Recorded Frames: $gaps/0001.png: no such file; frame 1 is skipped
Recorded Frames: $gaps/0003.png: not a PNG file; frame 3 is skipped" ]; then
  echo "FAIL missing and unreadable frames: exit $rc, output:"; echo "$out"; fail=1
else
  echo "ok   missing and unreadable frames"
fi

exports="$(nm -D --defined-only "$player" | awk '{print $3}' | grep '^tk_' | sort | tr '\n' ' ')"
for name in tk_dataset_load tk_tracker_create tk_tracker_process_bgra tk_tracker_status tk_tracker_pose; do
  if ! grep -qw "$name" <<<"$exports"; then
    echo "FAIL $name is not exported: $exports"; fail=1
  fi
done
[ "$fail" = 0 ] && echo "ok   the tracking kit's entry points are exported"
exit $fail
