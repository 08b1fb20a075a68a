#!/usr/bin/env bash
# The --ui sample with ScriptTests.ScrollProbe in the player at 30 frames a second: finger 0 drags
# "Scroll" 100 pixels up (the content moves 80: normalized 1 - 80/300), then taps "Choice" at
# (430, 174) and its "Blue" item at (420, 246) from the top left. The probe's four lines exactly,
# exit 0.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../Classes/player_sample.sh" "$@"
build_sample s --ui --with ScriptTests.ScrollProbe
cat >"$tmp/scroll.txt" <<'EOF2'
50 touch 0 began 155 175
51 touch 0 moved 155 165
52 touch 0 moved 155 145
53 touch 0 moved 155 125
54 touch 0 ended 155 125
60 touch 0 began 215 87
61 touch 0 ended 215 87
70 touch 0 began 210 123
71 touch 0 ended 210 123
EOF2
expected="probe: ScrollProbe Scroll 0.73, bar 0.73
probe: ScrollProbe Choice list 3 items, Red on
probe: ScrollProbe Choice 2 Blue
probe: ScrollProbe Choice list gone"
out="$("$player" --data "$tmp/s/Data" --fixed-fps 30 --force-api gles3 --size 240x320 --scale 2 --frames 90 --events "$tmp/scroll.txt" \
  --screenshot-at 58 --screenshot "$tmp/v.png" 2>"$tmp/err")"; rc=$?
lines="$(grep '^probe: ScrollProbe' <<<"$out")"
if [ "$rc" != 0 ] || [ "$lines" != "$expected" ]; then
  echo "FAIL: exit $rc, got:"; echo "$lines"; echo "output:"; tail -20 <<<"$out"; tail -20 "$tmp/err"; fail=1
else
  echo "ok   probe lines, exit 0"
fi
exit $fail
