#!/usr/bin/env bash
# LayoutProbe in the player on "UIRoot": its eight probe lines exactly, the sample's cube gone from
# where it stood, and the cube where the main camera's ray through the script pixel (120, 160)
# (from the bottom left, in a 480 x 640 picture) carried it.
# Usage: layout_probe_player_test.sh PALVO_CONTENT PALVO_PLAYER
set -u
tool="$1"
player="$2"
here="$(cd "$(dirname "$0")" && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
expected="probe: LayoutProbe corners (-50, -25) (-50, 25) (50, 25) (50, -25)
probe: LayoutProbe top edge anchors 1 1, size 30, position -25
probe: LayoutProbe width 200 under 400 gives size 0
probe: LayoutProbe flipped pivot 0.80, position -15, anchors 0.70 1.00
probe: LayoutProbe screen (10, 20) hits True at (10.00, 20.00)
probe: LayoutProbe will-render handlers ran 2
probe: LayoutProbe text generator waiting False
probe: LayoutProbe cameras 2, main Main Camera, cube on screen at 120 160"
"$tool" build --out "$tmp/s" --pack --with ScriptTests.LayoutProbe >/dev/null || { echo "FAIL: build"; exit 1; }
LANG=en_US.UTF-8 "$player" --data "$tmp/s/Data" --force-api gles3 --size 240x320 --scale 2 --frames 2 \
  --screenshot-at 2 --screenshot "$tmp/a3.png" >"$tmp/out" 2>"$tmp/err"
rc=$?
lines="$(grep '^probe: LayoutProbe' "$tmp/out")"
if [ "$rc" != 0 ] || [ "$lines" != "$expected" ] || grep -q "AddressSanitizer\|runtime error" "$tmp/err"; then
  echo "FAIL: exit $rc, lines:"; echo "$lines"; echo "stdout:"; cat "$tmp/out"; echo "stderr:"; cat "$tmp/err"; exit 1
fi
python3 "$here/../Camera/check_cube.py" "$tmp/a3.png" --gone 0,0.5,0 || { echo "FAIL: the cube's old place"; exit 1; }
# The moved cube's colour within 2, the background below its old place within 1.
python3 "$here/../Classes/png_pixels.py" "$tmp/a3.png" 120,480 240,480 >"$tmp/pixels" || { echo "FAIL: pixels"; exit 1; }
if ! awk 'NR == 1 { ok = ($1 == 480 && $2 == 640) }
          function near(r, g, b, R, G, B, t) { return (r - R) <= t && (R - r) <= t && (g - G) <= t && (G - g) <= t && (b - B) <= t && (B - b) <= t }
          NR == 2 { ok = ok && near($2, $3, $4, 64, 128, 191, 2) }
          NR == 3 { ok = ok && near($2, $3, $4, 49, 77, 121, 1) }
          END { exit !(ok && NR == 3) }' "$tmp/pixels"; then
  echo "FAIL: pixels"; cat "$tmp/pixels"; exit 1
fi
echo "ok   layout probe"
