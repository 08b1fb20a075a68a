#!/usr/bin/env bash
# Level0's "Slider" in the player (--legacy-animation), at 50 fixed frames a second on both GLES
# levels: one warning for the non-legacy "Walk", the animation probe's three lines (its start, the
# event "Hit", its 50th Update after "Slide" ended), and the slider at the end of its slide,
# (-0.5, 0.5, -2), gone from its start, (-1.5, 0.5, -2).
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../Classes/player_sample.sh" "$@"

expected='probe: AnimationProbe start: states 1, enabled 1, weight 1
probe: AnimationProbe event Hit: int 7, float 0.5, string mid, legacy True, state True
probe: AnimationProbe frame 50: enabled 0, weight 0, time 0'
warning="The AnimationClip 'Walk' used by the Animation component 'Slider' must be marked as Legacy."

build_sample s --legacy-animation
for api in gles3 gles2; do
  out="$("$player" --data "$tmp/s/Data" --fixed-fps 50 --force-api "$api" --size 240x320 --scale 2 --frames 60 --screenshot-at 60 \
    --screenshot "$tmp/$api.png" 2>&1)"
  rc=$?
  lines="$(grep '^probe: AnimationProbe' <<<"$out")"
  warnings="$(grep -cF "$warning" <<<"$out")"
  if [ "$rc" != 0 ] || [ "$lines" != "$expected" ] || [ "$warnings" != 1 ]; then
    echo "FAIL $api: exit $rc, warnings $warnings, lines:"; printf '%s\n' "$lines"; fail=1
  fi
  python3 "$here/../Camera/check_cube.py" "$tmp/$api.png" --at -0.5,0.5,-2 --gone -1.5,0.5,-2 || { echo "FAIL $api: pixels"; fail=1; }
done
exit $fail
