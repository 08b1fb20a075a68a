#!/usr/bin/env bash
# GraphicsProbe in the player on the sample: its six probe lines exactly, and the quad it built in
# front of the main camera showing the four texels of "Tiles" around the picture's centre (points
# from the top left of a 480 x 640 picture, each channel within 2), on ES 3.2, on ES 2.0 and on Metal.
# Usage: graphics_probe_player_test.sh PALVO_CONTENT PALVO_PLAYER
set -u
tool="$1"
player="$2"
here="$(cd "$(dirname "$0")" && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
expected="probe: GraphicsProbe mesh 4 vertices, 6 indices, bounds centre 0.0 0.0 0.0, extents 5.0 5.0 0.0
probe: GraphicsProbe texture Tiles 2x2 format 4, pixel 1 = 0 255 0 255
probe: GraphicsProbe material Sample/Unlit Texture, main texture Tiles, pass 9 False
probe: GraphicsProbe sprite Button outer 0.0000 0.0000 0.5000 0.2500, inner 0.0625 0.0625 0.4375 0.1875, min size 8.0 8.0
probe: GraphicsProbe temporary 64x32, cleared 0 0 255 255
probe: GraphicsProbe GL.Begin(2) PalvoException: Invalid mode for GL.Begin"
"$tool" build --out "$tmp/s" --pack --with ScriptTests.GraphicsProbe >/dev/null || { echo "FAIL: build"; exit 1; }
status=0
for api in gles3 gles2 metal; do
  env=()
  [ "$api" = gles2 ] && env=(MESA_GLES_VERSION_OVERRIDE=2.0)
  env "${env[@]}" LANG=en_US.UTF-8 "$player" --data "$tmp/s/Data" --force-api "$api" --size 240x320 --scale 2 --frames 3 \
    --screenshot-at 3 --screenshot "$tmp/$api.png" >"$tmp/$api.out" 2>"$tmp/$api.err"
  rc=$?
  lines="$(grep '^probe: GraphicsProbe' "$tmp/$api.out")"
  if [ "$rc" != 0 ] || [ "$lines" != "$expected" ] || grep -q "AddressSanitizer\|runtime error" "$tmp/$api.err"; then
    echo "FAIL $api: exit $rc, lines:"; echo "$lines"; echo "stderr:"; cat "$tmp/$api.err"; status=1; continue
  fi
  python3 "$here/../Classes/png_pixels.py" "$tmp/$api.png" 220,340 260,340 220,300 260,300 >"$tmp/$api.pixels" || { echo "FAIL $api: pixels"; status=1; continue; }
  if ! awk 'NR == 1 { ok = ($1 == 480 && $2 == 640) }
            function near(r, g, b, R, G, B) { return (r - R) <= 2 && (R - r) <= 2 && (g - G) <= 2 && (G - g) <= 2 && (b - B) <= 2 && (B - b) <= 2 }
            NR == 2 { ok = ok && near($2, $3, $4, 255, 0, 0) }
            NR == 3 { ok = ok && near($2, $3, $4, 0, 255, 0) }
            NR == 4 { ok = ok && near($2, $3, $4, 0, 0, 255) }
            NR == 5 { ok = ok && near($2, $3, $4, 255, 255, 255) }
            END { exit !(ok && NR == 5) }' "$tmp/$api.pixels"; then
    echo "FAIL $api: pixels"; cat "$tmp/$api.pixels"; status=1; continue
  fi
  echo "ok   graphics probe $api"
done
exit $status
