#!/usr/bin/env bash
# The player with ScriptTests.ContactProbe on "World": nothing registers a body, so no pair is ever
# reported and the probe's 120th Update counts no message, exactly, with exit code 0.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../Classes/player_sample.sh" "$@"
build_sample s --with ScriptTests.ContactProbe

out="$("$player" --data "$tmp/s/Data" --frames 120 2>"$tmp/err")"; rc=$?
lines="$(grep '^probe: ContactProbe' <<<"$out")"
if [ "$rc" != 0 ] || [ "$lines" != "probe: ContactProbe 120 updates, 0 messages" ]; then
  echo "FAIL probe lines: exit $rc, got:"; echo "$lines"; echo "output:"; echo "$out" | tail -20; cat "$tmp/err"; fail=1
else
  echo "ok   probe: ContactProbe 120 updates, 0 messages"
fi
exit "$fail"
