#!/usr/bin/env bash
# Playables in the player: the playable probe prints the director's frame-loop slots, a script
# playable's count before and after its release, and Body's x from a mixer and a layer mixer of
# clip playables over "Walk" and "Hold" bound to "Walker"; the mixer's result is written through
# the bound set, so the picture shows Body at x 0.875 (world (0.875, 0.5, -2)). The stored Body
# (x 0.5) covers that top too, so its left edge's place, now background, tells the two apart.
# Both GLES levels, every frame a step of 0.025 s.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../Classes/player_sample.sh" "$@"

expected='probe: PlayableProbe director slots 23 24 25 26 27 28 29 30 31
probe: PlayableProbe script playables 1, after release 0
probe: PlayableProbe mixer Walk 0.75 Hold 0.25 at 0.5 s: x 0.875
probe: PlayableProbe layers Hold then Walk additive 0.5 at 0.5 s: x 0.75'

build_sample s --animator --with ScriptTests.PlayableProbe
for api in gles3 gles2; do
  out="$("$player" --data "$tmp/s/Data" --fixed-fps 40 --force-api "$api" --size 240x320 --scale 2 --frames 4 --screenshot-at 4 \
    --screenshot "$tmp/$api.png" 2>&1)"
  rc=$?
  lines="$(grep '^probe: PlayableProbe' <<<"$out")"
  if [ "$rc" != 0 ] || [ "$lines" != "$expected" ]; then
    echo "FAIL $api probe: exit $rc, lines:"; printf '%s\n' "$lines"; fail=1
  fi
  python3 "$here/../Camera/check_cube.py" "$tmp/$api.png" --at 0.875,0.5,-2 --gone 0.125,0.5,-2 || { echo "FAIL $api: pixels"; fail=1; }
done
exit $fail
