#!/usr/bin/env bash
# The sample's animation clips in the player: the content tool writes six, the clip probe lists
# them after loading and samples two through the animation runtime, in either byte order, and the
# scene's picture stays as it was.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../Classes/player_sample.sh" "$@"

if ! "$tool" build --out "$tmp/u" --animation-clips >"$tmp/build.log" 2>&1; then
  echo "FAIL building the loose sample:"; cat "$tmp/build.log"; exit 1
fi
count="$("$tool" dump "$tmp/u/Data/sharedassets0.assets" | grep -c 'class 74 (AnimationClip)')"
[ "$count" = 6 ] || { echo "FAIL: $count clips in sharedassets0.assets"; fail=1; }

# Walk's x is 0.5 + t and a normalised 1.5 clamps to clip time 1; Drift from 0.9 to 1.1 crosses
# its seam once: 2 - 1.8 + 0.2 = 0.4 over 0.2 s.
expected='probe: ClipProbe Drift: legacy False, range 0 1, events 0, human False, bindings 0, duration 1
probe: ClipProbe Hold: legacy False, range 0 0, events 0, human False, bindings 1, duration 1
probe: ClipProbe Nod: legacy False, range 0 0, events 0, human True, bindings 0, duration 1
probe: ClipProbe Slide: legacy True, range 0 0.5, events 1, human False, bindings 0, duration 1
probe: ClipProbe Spin: legacy True, range 0 1.25, events 0, human False, bindings 0, duration 1, keys 0 0.5 1.25
probe: ClipProbe Walk: legacy False, range 0 1, events 1, human False, bindings 2, duration 1
probe: ClipProbe Walk at 0.25: 0.75 0.5 0 2.5
probe: ClipProbe Walk at normalised 1.5: 1.5 0.5 0 2.5
probe: ClipProbe Drift 0.9 to 1.1: delta time 0.2, velocity 2 0 0, angular velocity 0 0 0'

for order in little big; do
  extra=()
  [ "$order" = big ] && extra=(--big-endian)
  build_sample "$order" --animation-clips --with ScriptTests.ClipProbe "${extra[@]}"
  out="$("$player" --data "$tmp/$order/Data" --force-api gles3 --size 240x320 --scale 2 --frames 2 --screenshot-at 2 \
    --screenshot "$tmp/$order.png" 2>&1)"
  rc=$?
  lines="$(grep -E '^probe: ClipProbe ' <<<"$out")"
  if [ "$rc" != 0 ] || [ "$lines" != "$expected" ]; then
    echo "FAIL $order-endian probe: exit $rc, lines:"; printf '%s\n' "$lines"; fail=1
  fi
done
# Stored as version 4, no clip says its animation type: all load as legacy clips.
build_sample old --animation-clips --clip-version 4 --with ScriptTests.ClipProbe
out="$("$player" --data "$tmp/old/Data" --frames 2 2>&1)"
rc=$?
legacy="$(grep -cE '^probe: ClipProbe (Drift|Hold|Slide|Spin|Walk): legacy True, ' <<<"$out")"
[ "$rc" = 0 ] && [ "$legacy" = 5 ] || { echo "FAIL version-4 clips: exit $rc, $legacy legacy"; fail=1; }
# The picture of the little-endian sample: the clips change nothing in the scene.
python3 "$here/../Camera/check_cube.py" "$tmp/little.png" || { echo "FAIL: pixels"; fail=1; }
exit $fail
