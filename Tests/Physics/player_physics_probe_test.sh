#!/usr/bin/env bash
# The player with ScriptTests.PhysicsProbe on "World": its scene queries against the sample's crate
# box and barrel quad, at Start and after the Mover has taken the crate on (values worked by hand:
# the crate's top at y 1 seen from y 5, its near face at x 0.5 from x -5, the barrel's quad at z 3
# from z -10), exactly, with exit code 0 and no kit error.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../Classes/player_sample.sh" "$@"
build_sample s --with ScriptTests.PhysicsProbe

out="$("$player" --data "$tmp/s/Data" --frames 3 2>"$tmp/err")"; rc=$?
expected="probe: PhysicsProbe down Crate (1.0, 1.0, 2.0) (0.0, 1.0, 0.0) 4
probe: PhysicsProbe inside False, mask 0 False
probe: PhysicsProbe disabled False, enabled True
probe: PhysicsProbe all 1 Crate 5.5
probe: PhysicsProbe barrel True 13, no mesh False
probe: PhysicsProbe zero direction False, all 0
probe: PhysicsProbe moved Crate 4"
lines="$(grep '^probe: PhysicsProbe' <<<"$out")"
if [ "$rc" != 0 ] || [ "$lines" != "$expected" ]; then
  echo "FAIL probe lines: exit $rc, got:"; echo "$lines"; echo "output:"; echo "$out"; cat "$tmp/err"; fail=1
else
  echo "ok   probe lines"
fi
if grep -q "PxScene::raycast\|PxGeometryQuery" <<<"$out$(cat "$tmp/err")"; then
  echo "FAIL a kit error was reported"; fail=1
else
  echo "ok   no kit error"
fi
exit "$fail"
