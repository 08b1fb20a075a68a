#!/usr/bin/env bash
# Builds the fuzz targets with clang (ASan+UBSan, libFuzzer) and runs each for a bounded time.
# Usage: bash Fuzz/run-fuzz.sh [seconds per target, default 60]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
SECONDS_PER_TARGET="${1:-60}"
BUILD=build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DPALVO_SANITIZE=ON -DPALVO_FUZZ=ON \
  -DPALVO_TESTS=OFF -DPALVO_BENCHMARKS=OFF
cmake --build "$BUILD" -j3 --target SerializeReadersFuzzer
mkdir -p "$BUILD/corpus/serialize"
# Whole files seed the corpus (a leading byte picks the block size and byte order).
for f in Tests/Serialize/fixtures/v*.bin; do
  { printf "\\x10"; cat "$f"; } > "$BUILD/corpus/serialize/seed-$(basename "$f")"
done
"$BUILD/Fuzz/Serialize/SerializeReadersFuzzer" -max_total_time="$SECONDS_PER_TARGET" -max_len=8192 \
  -print_final_stats=1 "$BUILD/corpus/serialize"

# The archive target, from its own fixtures.
bash Fuzz/Archive/run-fuzz.sh "$SECONDS_PER_TARGET"

# The runtime's metadata file check and record reads, seeded with the test set's own file.
cmake --build "$BUILD" -j3 --target KovraMetadataFuzzer
mkdir -p "$BUILD/corpus/kovra"
cp "$BUILD/Managed/KovraTests/KovraRuntimeTests/Data/Metadata/global-metadata.dat" "$BUILD/corpus/kovra/seed-test-set.dat"
"$BUILD/Fuzz/Kovra/KovraMetadataFuzzer" -max_total_time="$SECONDS_PER_TARGET" -max_len=65536 \
  -print_final_stats=1 "$BUILD/corpus/kovra"
