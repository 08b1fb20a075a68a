#!/usr/bin/env bash
# Builds the archive fuzz target with clang and runs it for a bounded time (default 120 s),
# starting from the hand-built archive fixtures. Never run by CI.
#   bash Fuzz/Archive/run-fuzz.sh [seconds]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
seconds="${1:-120}"
build="$root/build/fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DPALVO_FUZZ=ON -DPALVO_SANITIZE=ON \
  -DPALVO_TESTS=OFF -DPALVO_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j 3 --target ArchiveFuzzer
corpus="$build/archive-corpus"
mkdir -p "$corpus"
cp "$root"/Tests/Archive/fixtures/*.palvo* "$corpus"/
# Stated sizes reach 4 GiB: allow large single allocations, bound the whole process.
"$build/Fuzz/Archive/ArchiveFuzzer" "$corpus" -max_total_time="$seconds" -max_len=65536 \
  -rss_limit_mb=8192 -malloc_limit_mb=8192 -timeout=30 -artifact_prefix="$build/"
