#!/usr/bin/env bash
# "Walker"'s Animator driven by the test controller the controller probe gives it: the trigger
# "Go" fires in frame 10, "Walk" (one second, not looping) plays from there, its state probe hears
# the enter, the clip's event "Step" and the animated speed reach the animator probe, the unknown
# trigger "Nope" is reported once; by frame 120 Body stands at Walk's end, world (1.5, 0.5, -2).
# Without the probe the Animator stays unbound and Body at its start. Both GLES levels.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../Classes/player_sample.sh" "$@"

expected='probe: ControllerProbe hash Go 602716148, empty 0
probe: ControllerProbe controller before False, after True
probe: StateProbe enter Walk, layer 0
probe: AnimatorProbe applied: speed 2.5
probe: AnimatorProbe event Step: int 3, animator True
probe: ControllerProbe frame 100: state Walk, in transition False, Go False'

build_sample s --animator --with ScriptTests.ControllerProbe
for api in gles3 gles2; do
  out="$("$player" --data "$tmp/s/Data" --fixed-fps 50 --force-api "$api" --size 240x320 --scale 2 --frames 120 --screenshot-at 120 \
    --screenshot "$tmp/$api.png" 2>&1)"
  rc=$?
  lines="$(grep -E '^probe: (ControllerProbe|AnimatorProbe|StateProbe)' <<<"$out")"
  nope="$(grep -c "Parameter 'Nope' does not exist." <<<"$out")"
  if [ "$rc" != 0 ] || [ "$lines" != "$expected" ] || [ "$nope" != 1 ] || grep -q "AddressSanitizer\|runtime error" <<<"$out"; then
    echo "FAIL $api probe: exit $rc, 'Nope' reported $nope times, lines:"; printf '%s\n' "$lines"; fail=1
  fi
  python3 "$here/../Camera/check_cube.py" "$tmp/$api.png" --at 1.5,0.5,-2 --gone 0.5,0.5,-2 || { echo "FAIL $api: pixels"; fail=1; }
done
build_sample plain --animator
out="$("$player" --data "$tmp/plain/Data" --fixed-fps 50 --force-api gles3 --size 240x320 --scale 2 --frames 120 --screenshot-at 120 \
  --screenshot "$tmp/plain.png" 2>&1)"
rc=$?
[ "$rc" = 0 ] && ! grep -qE '^probe: (ControllerProbe|StateProbe)' <<<"$out" || { echo "FAIL plain: exit $rc"; fail=1; }
python3 "$here/../Camera/check_cube.py" "$tmp/plain.png" --at 0.5,0.5,-2 --gone 1.5,0.5,-2 || { echo "FAIL plain: pixels"; fail=1; }
exit $fail
