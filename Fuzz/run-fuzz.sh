#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, ASan+UBSan, the engine code they call
# instrumented for coverage) and runs each for a bounded time from its seeds (Fuzz/seeds.sh), the
# inputs earlier fuzzing stopped on (Fuzz/findings/<set>) and the corpus earlier runs left in
# build/fuzz/corpus. Prints one line of figures per target and exits non-zero when a target
# stopped on a finding (kept in build/fuzz/findings/<set>; once mended, copy it to
# Fuzz/findings/<set>/ so that the tests replay it).
#   bash Fuzz/run-fuzz.sh [seconds per target, default 60] [set ...]   (sets: Fuzz/seeds.sh fuzz_sets)
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
. "$root/Fuzz/seeds.sh"
seconds="${1:-60}"
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || read -r -a targets <<<"$(fuzz_sets)"
build="$root/build/fuzz"

for target in "${targets[@]}"; do
  fuzz_program "$target" >/dev/null || { echo "run-fuzz.sh: unknown target '$target'"; exit 2; }
done

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPALVO_SANITIZE=ON -DPALVO_FUZZ=ON \
  -DPALVO_TESTS=OFF -DPALVO_BENCHMARKS=OFF >/dev/null || exit 1
cmake --build "$build" -j "${PALVO_JOBS:-3}" --target palvo_fuzz_targets palvo-content || exit 1

status=0
report=()
for target in "${targets[@]}"; do
  program="$build/$(fuzz_program "$target")"
  corpus="$build/corpus/$target"
  findings="$build/findings/$target"
  seeds="$build/seeds/$target"
  rm -rf "$seeds"
  mkdir -p "$corpus" "$findings"
  fuzz_seeds "$target" "$seeds" "$build" "$build/Tools/palvo-content/palvo-content" || { echo "run-fuzz.sh: no seeds for $target"; exit 1; }
  inputs=("$corpus" "$seeds")
  [ -d "$(fuzz_findings "$target")" ] && inputs+=("$(fuzz_findings "$target")")
  max_len="$(fuzz_max_len "$target")"
  longest="$(find "${inputs[@]}" -type f -printf '%s\n' | sort -n | tail -1)"
  [ "${longest:-0}" -gt "$max_len" ] && max_len="$longest"
  log="$build/$target.log"
  # Script values hold native memory that only the collector's finalizers release, and the leak
  # checker does not see into the collector's heap: that target runs without it (its replay
  # program shuts the runtime down and is checked for leaks).
  leaks=1
  [ "$target" = scriptfields ] && leaks=0
  # The same for the input field's generators, which its managed objects hold.
  [ "$target" = uifield ] && leaks=0
  # The GL driver keeps allocations until the process ends.
  lsan=""
  [ "$target" = glesupload ] && lsan="suppressions=$root/Tests/GfxDeviceGLES/lsan-mesa.supp:print_suppressions=0"
  # A single allocation above 256 MiB is a finding: no input this size may ask for that. New
  # inputs go to the first folder, the corpus.
  LSAN_OPTIONS="$lsan" ASAN_OPTIONS="detect_leaks=$leaks" "$program" "${inputs[@]}" -detect_leaks="$leaks" -max_total_time="$seconds" -max_len="$max_len" -timeout=30 -rss_limit_mb=2048 -malloc_limit_mb=256 \
    -print_final_stats=1 -artifact_prefix="$findings/" >"$log" 2>&1
  rc=$?
  done_line="$(grep -E '^#[0-9]+.*(DONE|cov:)' "$log" | tail -1)"
  cov="$(sed -nE 's/.* cov: ([0-9]+).*/\1/p' <<<"$done_line")"
  ft="$(sed -nE 's/.* ft: ([0-9]+).*/\1/p' <<<"$done_line")"
  runs="$(sed -nE 's/^stat::number_of_executed_units: *([0-9]+).*/\1/p' "$log")"
  rate="$(sed -nE 's/^stat::average_exec_per_sec: *([0-9]+).*/\1/p' "$log")"
  if [ "$rc" -ne 0 ]; then
    status=1
    report+=("$target: FINDING after ${runs:-?} runs (exit $rc); see $log and $findings")
    grep -E '^==[0-9]+==ERROR|^SUMMARY|runtime error' "$log" | head -5
  else
    report+=("$target: no finding in ${seconds} s; coverage ${cov:-?} edges, ${ft:-?} features; ${runs:-?} runs, ${rate:-?} exec/s; max_len $max_len")
  fi
done
printf '%s\n' "${report[@]}"
exit $status
