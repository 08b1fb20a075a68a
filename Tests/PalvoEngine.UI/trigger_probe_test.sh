#!/usr/bin/env bash
# The --ui sample with ScriptTests.TriggerProbe in the player on ES 3.2, tapped by pad.txt (window
# points): the centre reaches the pad's event trigger through the physics raycaster, then the
# probe's factory-made button is clicked. Its four lines exactly, and exit 0.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../Classes/player_sample.sh" "$@"
cd "$tmp" || exit 1
cat >pad.txt <<'EOF2'
10 touch 0 began 120 160
11 touch 0 ended 120 160
20 touch 0 began 80 87
21 touch 0 ended 80 87
EOF2
if ! "$tool" build --out out/s --pack --ui --with ScriptTests.TriggerProbe >build.log 2>&1; then
  echo "FAIL building the sample:"; cat build.log; exit 1
fi
want="probe: TriggerProbe module StandaloneInputModule
probe: TriggerProbe Pad enter, distance 2.43
probe: TriggerProbe Pad click at y 2.57 z -2.07, normal y 0.71 z -0.71
probe: TriggerProbe Default clicked"
out="$("$player" --data out/s/Data --force-api gles3 --size 240x320 --scale 2 --frames 30 --events pad.txt --screenshot-at 5 --screenshot out/d.png 2>err.log)"
rc=$?
got="$(grep '^probe: TriggerProbe' <<<"$out")"
if [ "$rc" != 0 ] || [ "$got" != "$want" ]; then
  echo "FAIL trigger probe: exit $rc, got:"; echo "$got"; echo "output:"; echo "$out" | tail -20; tail -20 err.log
  exit 1
fi
echo "ok   gles3 trigger probe"
exit 0
