#!/usr/bin/env bash
# ApiProbe in the player with the sample's cube on the screen: every log and probe line, the clone
# line included, exactly, then the clone's top face where the probe put it and the main camera's
# background where the original stood.
# Usage: api_probe_scene_test.sh PALVO_CONTENT PALVO_PLAYER
set -u
tool="$1"
player="$2"
here="$(cd "$(dirname "$0")" && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
expected="api: message
api: warning
probe: ApiProbe destroyed equals null True, alive False, id kept True
probe: ApiProbe vector (1.0, 2.0, 3.0)
probe: ApiProbe equal at 0.00001 False, at 0.000009 True
probe: ApiProbe round 2 4 -2 -4 0
probe: ApiProbe color32 255 0 127 255
probe: ApiProbe clone Cube(Clone) at (1.5, 0.5, -1.5)"
"$tool" build --out "$tmp/s" --pack --with ScriptTests.ApiProbe >/dev/null || { echo "FAIL: build"; exit 1; }
LANG=en_US.UTF-8 "$player" --data "$tmp/s/Data" --force-api gles3 --size 240x320 --scale 2 --frames 2 \
  --screenshot-at 2 --screenshot "$tmp/a1.png" >"$tmp/out" 2>"$tmp/err"
rc=$?
lines="$(grep -E '^(api:|probe: ApiProbe)' "$tmp/out")"
if [ "$rc" != 0 ] || [ "$lines" != "$expected" ] || grep -q "AddressSanitizer\|runtime error" "$tmp/err"; then
  echo "FAIL: exit $rc, lines:"; echo "$lines"; echo "stderr:"; cat "$tmp/err"; exit 1
fi
python3 "$here/../Camera/check_cube.py" "$tmp/a1.png" --at 1.5,0.5,-1.5 --gone 0,0.5,0 || { echo "FAIL: pixels"; exit 1; }
echo "ok   api probe on the screen"
