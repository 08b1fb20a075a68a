#!/usr/bin/env bash
# The sample's colliders in the player: built with --concave-trigger, level0's "Gate" holds a
# concave trigger mesh collider over "Quad", whose warning is logged exactly once (at the first
# fixed step) with its hierarchy path and the mesh's description; without the option the crate's
# box and the barrel's mesh collider load without a word.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../Classes/player_sample.sh" "$@"

expected='Non-convex MeshCollider cannot be used as a trigger in Palvo 5.
If you want to use this mesh as a trigger you have to make the MeshCollider convex. Scene hierarchy path "World/Props/Gate", Mesh asset path "" Mesh name "Quad"'

build_sample gate --concave-trigger
out="$("$player" --data "$tmp/gate/Data" --frames 3 2>/dev/null)"; rc=$?
got="$(grep -A1 '^Non-convex MeshCollider' <<<"$out")"
if [ "$rc" != 0 ] || [ "$got" != "$expected" ]; then
  echo "FAIL with the concave trigger: exit $rc, lines:"; echo "$got"; fail=1
else
  echo "ok   the concave trigger's warning, once"
fi

build_sample plain
out="$("$player" --data "$tmp/plain/Data" --frames 3 2>&1)"; rc=$?
if [ "$rc" != 0 ] || grep -q "MeshCollider\|Collider" <<<"$out"; then
  echo "FAIL without the option: exit $rc, output:"; echo "$out" | tail -20; fail=1
else
  echo "ok   no collider message without the option"
fi
exit "$fail"
