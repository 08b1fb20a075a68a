#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
jobs="$(nproc)"
build="$root/build/asan"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPALVO_SANITIZE=ON
cmake --build "$build" -j "$jobs"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_init_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 300

# The thread and job tests again under ThreadSanitizer. Only their two executables are built (they
# link the engine), and only the tests of their two folders run.
tsan="$root/build/tsan"
cmake -S "$root" -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPALVO_TSAN=ON -DPALVO_BENCHMARKS=OFF
cmake --build "$tsan" -j "$jobs" --target ThreadsTests JobsTests
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
for folder in Threads Jobs; do
  ctest --test-dir "$tsan/Tests/$folder" --output-on-failure -j "$jobs" --timeout 300
done
