#!/usr/bin/env bash
# BehaviourProbe in the player on the sample with a scripted drag: its probe lines, exactly, on
# stdout, and the cube the drag's end turned where the picture shows it; bad touch and key lines in
# the event script stop the player with exit 2.
set -u
tool="$1"
player="$2"
here="$(cd "$(dirname "$0")" && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
expected="probe: BehaviourProbe forward 1 0 0
probe: BehaviourProbe children A B
probe: BehaviourProbe echo hi
probe: BehaviourProbe waited
probe: BehaviourProbe load done True
probe: BehaviourProbe touch 0 phase 0 at 100 200
probe: BehaviourProbe touch 0 phase 1 at 140 200
probe: BehaviourProbe touch 0 phase 3 at 140 200"
# Event positions are window points (240x320, scale 2): the screen pixels (100, 200) and (140, 200),
# counted from the bottom left, are the points (50, 220) and (70, 220).
printf '100 touch 0 began 50 220\n101 touch 0 moved 70 220\n102 touch 0 ended 70 220\n' >"$tmp/drag.txt"
"$tool" build --out "$tmp/s" --pack --with ScriptTests.BehaviourProbe >/dev/null || { echo "FAIL: build"; exit 1; }
"$player" --data "$tmp/s/Data" --force-api gles3 --size 240x320 --scale 2 --frames 120 --events "$tmp/drag.txt" \
  --screenshot-at 120 --screenshot "$tmp/a2.png" >"$tmp/out" 2>"$tmp/err"
rc=$?
lines="$(grep '^probe: BehaviourProbe' "$tmp/out")"
if [ "$rc" != 0 ] || [ "$lines" != "$expected" ] || grep -q "AddressSanitizer\|runtime error" "$tmp/err"; then
  echo "FAIL: exit $rc, lines:"; echo "$lines"; echo "stderr:"; cat "$tmp/err"; exit 1
fi
python3 "$here/../Camera/check_cube.py" "$tmp/a2.png" --at 1.5,0.5,-1.5 --gone 0,0.5,0 || { echo "FAIL: pixels"; exit 1; }
echo "ok   behaviour probe"

fail=0
for bad in "5 touch 0 sideways 1 2" "5 key nosuchkey down"; do
  printf '1 touch 0 began 1 1\n%s\n' "$bad" >"$tmp/bad.txt"
  "$player" --data "$tmp/s/Data" --frames 3 --events "$tmp/bad.txt" >"$tmp/bad.out" 2>&1
  rc=$?
  if [ "$rc" != 2 ] || ! grep -q "line 2" "$tmp/bad.out"; then
    echo "FAIL: '$bad': exit $rc"; cat "$tmp/bad.out"; fail=1
  else
    echo "ok   refused: $bad"
  fi
done
exit $fail
