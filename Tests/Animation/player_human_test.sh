#!/usr/bin/env bash
# Humanoid animation in the player: the human probe evaluates the sample clip "Nod" as a human
# clip (muscle 10, "Head Tilt Left-Right", changes sign when mirrored) and gives the sample body
# "Spine Front-Back" 1: 0.5 rad about z, the polynomial tangent of 0.25 (0.2554) normalised. The
# scene's picture stays as it was.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../Classes/player_sample.sh" "$@"

expected='probe: HumanProbe Nod: human True, muscle 10 0.5, mirrored -0.5
probe: HumanProbe spine from Spine Front-Back 1: (0.000, 0.000, 0.247, 0.969)'
build_sample s --animation-clips --with ScriptTests.HumanProbe
out="$("$player" --data "$tmp/s/Data" --force-api gles3 --size 240x320 --scale 2 --frames 2 --screenshot-at 2 --screenshot "$tmp/h5.png" 2>&1)"
rc=$?
lines="$(grep '^probe: HumanProbe' <<<"$out")"
if [ "$rc" != 0 ] || [ "$lines" != "$expected" ]; then
  echo "FAIL probe: exit $rc, lines:"; printf '%s\n' "$lines"; fail=1
fi
python3 "$here/../Camera/check_cube.py" "$tmp/h5.png" || { echo "FAIL: pixels"; fail=1; }
exit $fail
