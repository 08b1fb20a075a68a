#!/usr/bin/env bash
# The player with ScriptTests.GUIStyleProbe on ES 3.2, ES 2.0 and the Metal layer: its three lines exactly, and its
# drawing from the built-in skin: the button's normal and hover backgrounds with the normal one's
# ring, the two stems of "II" at 64 px, and the clipping copy's second stem cut off.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../Classes/player_sample.sh" "$@"
build_sample g --with ScriptTests.GUIStyleProbe

expected="probe: GUIStyleProbe skin GameSkin: font Arial, button 'button', BUTTON found True
probe: GUIStyleProbe II at 64: size (38, 75), height in 200 75, widths 38 38, line height 74
probe: GUIStyleProbe cursor 1 at (219, 540), index at (230, 560) 2, IIII in 50: 2"
for api in gles3 gles2 metal; do
  check_probe_run "$api" GUIStyleProbe "$expected" --size 240x320 --scale 2 --frames 2 --screenshot-at 2 -- \
    "30,590 100 100 100" "21,590 40 40 40" "30,510 130 130 130" "209,575 255 255 255" "228,575 255 255 255" "219,575 49 77 121" \
    "309,575 255 255 255" "328,575 49 77 121"
done
exit "$fail"
