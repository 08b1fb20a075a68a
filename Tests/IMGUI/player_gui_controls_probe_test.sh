#!/usr/bin/env bash
# The player with ScriptTests.GUIControlsProbe, on ES 3.2 and ES 2.0: a click on "Go", a click on
# "In" inside window 1 (the window's rect unchanged), then a press on "Go" outside the window, which
# takes the focus from the window; each lifted touch also posts a release far off screen, which must
# not click. After that press: "Go" active, the window drawn normal, "In" normal, the background.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../Classes/player_sample.sh" "$@"
build_sample g --with ScriptTests.GUIControlsProbe
printf '10 touch 0 began 40 295\n12 touch 0 ended 40 295\n14 touch 0 began 160 265\n16 touch 0 ended 160 265\n20 touch 0 began 40 295\n' >"$tmp/controls.txt"

expected="probe: GUIControlsProbe Go clicked
probe: GUIControlsProbe In clicked, window (260, 470, 200, 150)
probe: GUIControlsProbe third press: hot control set True, window (260, 470, 200, 150)"
for api in gles3 gles2; do
  check_probe_run "$api" GUIControlsProbe "$expected" --size 240x320 --scale 2 --frames 24 --events "$tmp/controls.txt" \
    --screenshot-at 24 -- \
    "30,590 70 70 70" "450,610 60 60 60" "275,545 100 100 100" "0,639 49 77 121"
done
exit "$fail"
