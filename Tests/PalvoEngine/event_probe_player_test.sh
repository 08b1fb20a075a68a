#!/usr/bin/env bash
# EventProbe in the player: its eight probe lines exactly (the stored calls in data order, the
# runtime listener, the playables and the animator's name hash), and the sample's cube gone, hidden by
# the stored Bool call to its SetActive.
# Usage: event_probe_player_test.sh PALVO_CONTENT PALVO_PLAYER
set -u
tool="$1"
player="$2"
here="$(cd "$(dirname "$0")" && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
expected="probe: EventProbe stored int 7
probe: EventProbe stored void
probe: EventProbe stored float 0.5
probe: EventProbe stored object Crate
probe: EventProbe event argument 42
probe: EventProbe runtime 42
probe: EventProbe playable inputs 2, weight 1, released equals null True
probe: EventProbe animator 125937960"
"$tool" build --out "$tmp/s" --pack --with ScriptTests.EventProbe >/dev/null || { echo "FAIL: build"; exit 1; }
LANG=en_US.UTF-8 "$player" --data "$tmp/s/Data" --force-api gles3 --size 240x320 --scale 2 --frames 2 \
  --screenshot-at 2 --screenshot "$tmp/a4.png" >"$tmp/out" 2>"$tmp/err"
rc=$?
lines="$(grep '^probe: EventProbe' "$tmp/out")"
if [ "$rc" != 0 ] || [ "$lines" != "$expected" ] || grep -q "AddressSanitizer\|runtime error" "$tmp/err"; then
  echo "FAIL: exit $rc, lines:"; echo "$lines"; echo "stdout:"; cat "$tmp/out"; echo "stderr:"; cat "$tmp/err"; exit 1
fi
python3 "$here/../Camera/check_cube.py" "$tmp/a4.png" --gone 0,0.5,0 || { echo "FAIL: the cube is still there"; exit 1; }
echo "ok   event probe"
