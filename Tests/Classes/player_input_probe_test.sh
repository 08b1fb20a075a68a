#!/usr/bin/env bash
# A person's input in the player: a touch with the emulated mouse and its GUI events, a virtual
# game controller's button, the keyboard typed into and finished, as InputProbe prints them;
# bad input lines stop the player with exit 2 naming the line.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/player_sample.sh" "$@"
build_sample i --with ScriptTests.InputProbe
data="$tmp/i/Data"

expected="probe: InputProbe keyboard active True area (0, 288, 320, 280)
probe: InputProbe touch 0 began (100, 936) mouse 0 down at (100, 936) events move down
probe: InputProbe touch 0 moved (120, 936) mouse delta (20, 0) events drag
probe: InputProbe touch 0 ended (120, 936) mouse 0 up events up up
probe: InputProbe key joystick 1 button 14 down, joystick button 14 down
probe: InputProbe key joystick 1 button 14 up, joystick button 14 up
probe: InputProbe keyboard done True text 'hello' area (0, 0, 0, 0)"
printf '10 touch 0 began 50 100\n11 touch 0 moved 60 100\n12 touch 0 ended 60 100\n20 controller-connect 1 extended\n21 controller 1 button a down\n22 controller 1 button a up\n30 text hello\n31 text-done\n' >"$tmp/input.txt"
"$player" --data "$data" --frames 40 --events "$tmp/input.txt" >"$tmp/out" 2>"$tmp/err"
rc=$?
lines="$(grep '^probe: InputProbe' "$tmp/out")"
if [ "$rc" != 0 ] || [ "$lines" != "$expected" ] || grep -q "AddressSanitizer\|runtime error" "$tmp/err"; then
  echo "FAIL input probe: exit $rc, lines:"; echo "$lines"; echo "stderr:"; cat "$tmp/err"; fail=1
else
  echo "ok   input probe"
fi

# Ten thousand accelerometer samples in one frame, location and heading reports: the run goes on.
{
  for i in $(seq 1 10000); do echo "5 accel 0.1 0.2 -1"; done
  echo "6 location 60.17 24.94 12 65 10"
  echo "6 heading 10 12 1 2 3"
  echo "7 location-failed"
} >"$tmp/sensors.txt"
"$player" --data "$data" --frames 10 --events "$tmp/sensors.txt" >"$tmp/out" 2>"$tmp/err"
rc=$?
if [ "$rc" != 0 ] || grep -q "AddressSanitizer\|runtime error" "$tmp/err"; then
  echo "FAIL sensors: exit $rc"; cat "$tmp/err"; fail=1
else
  echo "ok   ten thousand samples in a frame"
fi

for bad in "5 controller 1 button z down" "5 controller 1 axis spin 0.5" "5 controller 1 axis leftx 1.5" \
  "5 controller-connect 0 basic" "5 controller-connect 9 extended" "5 text"; do
  printf '1 touch 0 began 1 1\n%s\n' "$bad" >"$tmp/bad.txt"
  "$player" --data "$data" --frames 3 --events "$tmp/bad.txt" >"$tmp/bad.out" 2>&1
  rc=$?
  if [ "$rc" != 2 ] || ! grep -q "line 2 '$bad'" "$tmp/bad.out"; then
    echo "FAIL '$bad': exit $rc"; cat "$tmp/bad.out"; fail=1
  else
    echo "ok   refused: $bad"
  fi
done
exit $fail
