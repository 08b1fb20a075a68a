#!/usr/bin/env bash
# The animation set of "Walk" and "Hold" bound to "Walker" in the player: the binding probe prints
# the registered custom bindings, the merged set and the bound set, writes "Body" to (1.5, 0.5, 0)
# and the animator probe's speed 2.5 through them, and the animator probe hears of it; the picture
# shows Body at its written place (world (1.5, 0.5, -2)), not its stored one. Both GLES levels.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../Classes/player_sample.sh" "$@"

expected='probe: BindingProbe custom bindings 20 21 22 23 24 25
probe: BindingProbe set: transforms 1 of 1 animated, floats 1, constant values 0
probe: BindingProbe bound: position of Body, speed kind 5 type 100002
probe: AnimatorProbe applied: speed 2.5'

build_sample s --animator --with ScriptTests.BindingProbe
for api in gles3 gles2; do
  out="$("$player" --data "$tmp/s/Data" --force-api "$api" --size 240x320 --scale 2 --frames 2 --screenshot-at 2 \
    --screenshot "$tmp/$api.png" 2>&1)"
  rc=$?
  lines="$(grep -E '^probe: (BindingProbe|AnimatorProbe)' <<<"$out")"
  if [ "$rc" != 0 ] || [ "$lines" != "$expected" ]; then
    echo "FAIL $api probe: exit $rc, lines:"; printf '%s\n' "$lines"; fail=1
  fi
  python3 "$here/../Camera/check_cube.py" "$tmp/$api.png" --at 1.5,0.5,-2 --gone 0.5,0.5,-2 || { echo "FAIL $api: pixels"; fail=1; }
done
# Without the probe the walker stands where it was stored.
build_sample plain --animator
out="$("$player" --data "$tmp/plain/Data" --force-api gles3 --size 240x320 --scale 2 --frames 2 --screenshot-at 2 \
  --screenshot "$tmp/plain.png" 2>&1)"
rc=$?
[ "$rc" = 0 ] && ! grep -qE '^probe: (BindingProbe|AnimatorProbe)' <<<"$out" || { echo "FAIL plain: exit $rc"; fail=1; }
python3 "$here/../Camera/check_cube.py" "$tmp/plain.png" --at 0.5,0.5,-2 --gone 1.5,0.5,-2 || { echo "FAIL plain: pixels"; fail=1; }
exit $fail
