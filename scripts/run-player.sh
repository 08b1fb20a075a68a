#!/usr/bin/env bash
# Builds the player and runs it (headless) on the sample data. Extra arguments go to the player.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target palvo-player
exec "$build/Classes/palvo-player" --data "$root/build/sample/Data" "$@"
