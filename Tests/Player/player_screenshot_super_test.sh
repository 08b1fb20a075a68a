#!/usr/bin/env bash
# Super-sized screenshots in the player: --screenshot-super 2 writes the frame rendered four times
# into a picture twice the screen's width and height, on ES 3.2 (multisampled), ES 2.0 and the
# Metal layer; the primitives of ScriptTests.PrimitiveProbe land at twice their 1x pixels (worked
# by hand). Factors outside 1-8 are refused with the usage; a camera a script destroys between the
# renderings is skipped and the picture still written.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../Classes/player_sample.sh" "$@"
. "$(dirname "${BASH_SOURCE[0]}")/expect_pixels.sh"
build_sample s --with ScriptTests.PrimitiveProbe

for api in gles3 gles2 metal; do
  rm -f "$tmp/p2.png"
  env $([ "$api" = gles2 ] && echo MESA_GLES_VERSION_OVERRIDE=2.0) "$player" --data "$tmp/s/Data" --force-api "$api" --size 240x320 --scale 2 \
    --frames 3 --screenshot-at 3 --screenshot "$tmp/p2.png" --screenshot-super 2 >"$tmp/out" 2>&1; rc=$?
  size="$([ -f "$tmp/p2.png" ] && python3 "$here/png_pixels.py" "$tmp/p2.png" | head -1)"
  if [ "$rc" != 0 ] || [ "$size" != "960 1280" ] || grep -q "OpenGLES error\|Failed to" "$tmp/out"; then
    echo "FAIL $api: exit $rc, picture '$size', output:"; cat "$tmp/out"; fail=1
    continue
  fi
  expect_pixels "$api at twice the size" "$tmp/p2.png" "190,214 255 0 255" "480,152 255 0 255" "480,362 255 0 255" "480,314 49 77 121"
done

for args in "--screenshot-super 0" "--screenshot-super 9" "--screenshot-super x" "--screenshot-super 2" \
  "--screenshot-at 0 --screenshot $tmp/x.png --screenshot-super 2"; do
  # shellcheck disable=SC2086
  out="$("$player" --data "$tmp/s/Data" --screenshot-at 2 --screenshot "$tmp/x.png" $args 2>&1)"; rc=$?
  [ "$args" = "--screenshot-super 2" ] && { out="$("$player" --data "$tmp/s/Data" $args 2>&1)"; rc=$?; }
  if [ "$rc" != 2 ] || ! grep -qF "usage:" <<<"$out" || [ -e "$tmp/x.png" ]; then
    echo "FAIL refusing '$args': exit $rc, output:"; echo "$out"; fail=1
  else
    echo "ok   refusing '$args'"
  fi
done

build_sample c --with ScriptTests.ShotCameraProbe
out="$("$player" --data "$tmp/c/Data" --force-api gles3 --size 240x320 --scale 2 --frames 3 --screenshot-at 3 --screenshot "$tmp/c.png" \
  --screenshot-super 2 2>&1)"; rc=$?
size="$([ -f "$tmp/c.png" ] && python3 "$here/png_pixels.py" "$tmp/c.png" | head -1)"
if [ "$rc" != 0 ] || [ "$size" != "960 1280" ] || [ "$(grep -c '^probe: ShotCameraProbe destroyed Shot Camera$' <<<"$out")" != 1 ]; then
  echo "FAIL camera destroyed during the capture: exit $rc, picture '$size', output:"; echo "$out"; fail=1
else
  expect_pixels "camera destroyed during the capture" "$tmp/c.png" "0,0 49 77 121"
fi
exit $fail
