#!/usr/bin/env bash
# PlatformProbe in the player with a second display at frame 5: with the game service of
# alice.txt its eight lines exactly and the cube hidden once the score is reported; without a
# service the three sign-in lines answer false and the cube stays. Bad fixtures and ad lines stop
# the player with exit code 2.
# Usage: platform_probe_player_test.sh PALVO_CONTENT PALVO_PLAYER
set -u
tool="$1"
player="$2"
here="$(cd "$(dirname "$0")" && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
head="probe: PlatformProbe network -1 at 127.0.0.1:0 guid 0, 0 at '':0 guid 0, view AllocatedID: 0
probe: PlatformProbe keyboard supported True, text hi, active True
probe: PlatformProbe notification ticks 631139040015000000, alert null True
probe: PlatformProbe achievements before sign-in 0"
signed="probe: PlatformProbe signed in True, user 'Alice' id 'A1' underage False
probe: PlatformProbe friends True, 2: Bob Carol
probe: PlatformProbe score reported True"
unsigned="probe: PlatformProbe signed in False, user '' id '' underage False
probe: PlatformProbe friends False, 0:
probe: PlatformProbe score reported False"
tail="probe: PlatformProbe displays 2, second 800x600"
printf '5 display-connect 800x600\n' >"$tmp/display.txt"
printf 'player A1 Alice\nfriend B2 Bob\nfriend C3 Carol\nleaderboards\n' >"$tmp/alice.txt"
"$tool" build --out "$tmp/s" --pack --with ScriptTests.PlatformProbe >/dev/null || { echo "FAIL: build"; exit 1; }

run() {  # NAME EXPECTED CHECK-FLAG [EXTRA OPTIONS...]
  local name="$1" expected="$2" flag="$3"
  shift 3
  "$player" --data "$tmp/s/Data" --force-api gles3 --size 240x320 --scale 2 --frames 120 --events "$tmp/display.txt" "$@" \
    --screenshot-at 120 --screenshot "$tmp/$name.png" >"$tmp/$name.out" 2>"$tmp/$name.err"
  local rc=$?
  local lines
  lines="$(grep '^probe: PlatformProbe' "$tmp/$name.out")"
  if [ "$rc" != 0 ] || [ "$lines" != "$expected" ] || grep -q "AddressSanitizer\|runtime error" "$tmp/$name.err"; then
    echo "FAIL: $name: exit $rc, lines:"; echo "$lines"; echo "stderr:"; cat "$tmp/$name.err"; exit 1
  fi
  python3 "$here/../Camera/check_cube.py" "$tmp/$name.png" "$flag" 0,0.5,0 || { echo "FAIL: $name: the cube"; exit 1; }
}
run signed "$head
$signed
$tail" --gone --game-service "$tmp/alice.txt"
run unsigned "$head
$unsigned
$tail" --at

refused() {  # WHAT EXPECTED-MESSAGE OPTIONS...
  local what="$1" message="$2"
  shift 2
  "$player" --data "$tmp/s/Data" --frames 1 "$@" >/dev/null 2>"$tmp/refused.err"
  local rc=$?
  if [ "$rc" != 2 ] || ! grep -qF "$message" "$tmp/refused.err"; then
    echo "FAIL: $what: exit $rc"; cat "$tmp/refused.err"; exit 1
  fi
}
refused "missing fixture" "cannot read the game-service fixture '$tmp/none.txt'" --game-service "$tmp/none.txt"
chmod 000 "$tmp/alice.txt"
if [ ! -r "$tmp/alice.txt" ]; then
  refused "unreadable fixture" "cannot read the game-service fixture" --game-service "$tmp/alice.txt"
fi
chmod 644 "$tmp/alice.txt"
printf 'player A1 Alice\nfriend B2\n' >"$tmp/bad.txt"
refused "bad fixture line" "line 2 'friend B2'" --game-service "$tmp/bad.txt"
printf '1 ad banner-exploded\n' >"$tmp/ad.txt"
refused "unknown ad kind" "unknown ad event 'banner-exploded'" --events "$tmp/ad.txt"
echo "ok   platform probe"
