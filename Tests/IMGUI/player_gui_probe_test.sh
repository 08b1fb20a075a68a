#!/usr/bin/env bash
# The player with ScriptTests.GUIProbe on "World", on ES 3.2, ES 2.0 and the Metal layer: GUI.skin outside a pass,
# a touch at (60, 295) points as a GUI press at (120, 590) pixels from the top (seen inside the
# probe's clip (20, 560, 100, 60) at (100, 30)) and its release two repaints later; the probe's
# red quad over (-40, 0, 200, 60) inside that clip cut at the clip's left and right edges (x 20 and
# 120), the background showing beside it.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../Classes/player_sample.sh" "$@"
build_sample g --with ScriptTests.GUIProbe
printf '5 touch 0 began 60 295\n7 touch 0 ended 60 295\n' >"$tmp/gui.txt"

expected="probe: GUIProbe skin outside OnGUI ArgumentException
probe: GUIProbe down at (120, 590), in clip (100, 30)
probe: GUIProbe up at (120, 590), repaints since the press 2, keyboard control 0"
for api in gles3 gles2 metal; do
  check_probe_run "$api" GUIProbe "$expected" --size 240x320 --scale 2 --frames 10 --events "$tmp/gui.txt" --screenshot-at 10 -- \
    "70,590 255 0 0" "10,590 49 77 121" "150,590 49 77 121"
done
exit "$fail"
