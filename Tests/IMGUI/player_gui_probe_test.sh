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
  out="$("$player" --data "$tmp/g/Data" --force-api "$api" --size 240x320 --scale 2 --frames 10 --events "$tmp/gui.txt" \
    --screenshot-at 10 --screenshot "$tmp/$api.png" 2>"$tmp/err")"; rc=$?
  lines="$(grep '^probe: GUIProbe' <<<"$out")"
  if [ "$rc" != 0 ] || [ "$lines" != "$expected" ]; then
    echo "FAIL $api probe lines: exit $rc, got:"; echo "$lines"; echo "output:"; echo "$out"; cat "$tmp/err"; fail=1
  else
    echo "ok   $api probe lines"
  fi
  if [ ! -s "$tmp/$api.png" ]; then
    echo "FAIL $api: no screenshot"; fail=1; continue
  fi
  bad=""
  check_pixels "$tmp/$api.png" 480 640 "70,590 255 0 0" "10,590 49 77 121" "150,590 49 77 121"
  if [ -n "$bad" ]; then
    echo "FAIL $api pixels:$bad"; fail=1
  else
    echo "ok   $api pixels"
  fi
done
exit "$fail"
