#!/usr/bin/env bash
# Builds the player and the content tool, writes the sample bundle (packed) and runs the player
# (headless) on it. Extra arguments go to the player.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
build="$root/build/release"
sample="$root/build/sample"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPALVO_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target palvo-player palvo-content
# Written on every run, so the sample always matches the tool that reads it.
"$build/Tools/palvo-content/palvo-content" build --out "$sample" --pack --force >/dev/null
exec "$build/Classes/palvo-player" --data "$sample/Data" "$@"
