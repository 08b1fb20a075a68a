#!/usr/bin/env bash
# The player with ScriptTests.Physics2DProbe on "World": the sample's world holds no 2D collider,
# so the cast from (0, 5) down finds none and the cast for all hits an empty array, exactly, with
# exit code 0.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../Classes/player_sample.sh" "$@"
build_sample s --with ScriptTests.Physics2DProbe

out="$("$player" --data "$tmp/s/Data" --frames 2 2>"$tmp/err")"; rc=$?
lines="$(grep '^probe: Physics2DProbe' <<<"$out")"
if [ "$rc" != 0 ] || [ "$lines" != "probe: Physics2DProbe raycast collider null True, all 0" ]; then
  echo "FAIL probe lines: exit $rc, got:"; echo "$lines"; echo "output:"; echo "$out" | tail -20; cat "$tmp/err"; fail=1
else
  echo "ok   probe: Physics2DProbe raycast collider null True, all 0"
fi
exit "$fail"
