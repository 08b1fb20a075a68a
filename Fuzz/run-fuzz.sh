#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, ASan+UBSan, the engine code they call
# instrumented for coverage) and runs each for a bounded time from the project's fixtures and
# the corpus earlier runs left in build/fuzz/corpus. Prints one line of figures per target and
# exits non-zero when a target stopped on a finding (kept in build/fuzz/findings).
#   bash Fuzz/run-fuzz.sh [seconds per target, default 60] [archive|serialize|kovra|typename ...]
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(archive serialize kovra typename)
build="$root/build/fuzz"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPALVO_SANITIZE=ON -DPALVO_FUZZ=ON \
  -DPALVO_TESTS=OFF -DPALVO_BENCHMARKS=OFF >/dev/null || exit 1
# Only the fuzzers asked for are built.
declare -A fuzzer_target=([archive]=ArchiveFuzzer [serialize]=SerializeReadersFuzzer [kovra]=KovraMetadataFuzzer [typename]=KovraTypeNameFuzzer)
build_targets=()
for target in "${targets[@]}"; do
  [ -n "${fuzzer_target[$target]:-}" ] || { echo "run-fuzz.sh: unknown target '$target'"; exit 2; }
  build_targets+=("${fuzzer_target[$target]}")
done
cmake --build "$build" -j "${PALVO_JOBS:-3}" --target "${build_targets[@]}" || exit 1

# seed_archive DIR / seed_serialize DIR: every fixture of the project's archive and serialized-file
# tests (the archive fixtures include the inputs earlier fuzzing stopped on).
seed_archive() {
  find "$root/Tests/Archive/fixtures" -type f ! -name '*.py' -exec cp {} "$1"/ \;
}
seed_serialize() {
  # The first byte of an input picks the reader's block size and byte order. Fuzz/Serialize/seeds
  # holds stored classes written by palvo-content (a global-manager file with only the physics
  # manager: `build --without` every other manager).
  local f
  for f in "$root"/Tests/Serialize/fixtures/*.bin "$root"/Fuzz/Serialize/seeds/*.bin; do
    { printf '\x10'; cat "$f"; } >"$1/seed-$(basename "$f")"
  done
}
# The runtime's metadata file check and record reads start from the test set's own file.
seed_kovra() {
  cp "$build/Managed/KovraTests/KovraRuntimeTests/Data/Metadata/global-metadata.dat" "$1/seed-test-set.dat"
}

# Type names from the parser's tests.
seed_typename() {
  local i=0 name
  for name in "System.Int32" "N.List\`1[[System.Int32, mscorlib, Version=2.0.0.0, PublicKeyToken=null]]" "N.Outer+Inner\`1[System.String]" \
    "A[*]" "A*&" "A, Lib, Version=1.2.3.4, Culture=neutral" "A, Lib, Colour=red"; do
    printf '%s' "$name" >"$1/seed-$i.txt"
    i=$((i + 1))
  done
}

status=0
report=()
for target in "${targets[@]}"; do
  case "$target" in
    archive) program="$build/Fuzz/Archive/ArchiveFuzzer"; max_len=65536 ;;
    serialize) program="$build/Fuzz/Serialize/SerializeReadersFuzzer"; max_len=8192 ;;
    kovra) program="$build/Fuzz/Kovra/KovraMetadataFuzzer"; max_len=65536 ;;
    typename) program="$build/Fuzz/Kovra/KovraTypeNameFuzzer"; max_len=1024 ;;
    *) echo "run-fuzz.sh: unknown target '$target'"; exit 2 ;;
  esac
  corpus="$build/corpus/$target"
  findings="$build/findings/$target"
  mkdir -p "$corpus" "$findings"
  "seed_$target" "$corpus"
  log="$build/$target.log"
  # A single allocation above 256 MiB is a finding: no input of a few KiB may ask for that.
  "$program" "$corpus" -max_total_time="$seconds" -max_len="$max_len" -timeout=30 -rss_limit_mb=2048 -malloc_limit_mb=256 \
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
    report+=("$target: no finding in ${seconds} s; coverage ${cov:-?} edges, ${ft:-?} features; ${runs:-?} runs, ${rate:-?} exec/s")
  fi
done
printf '%s\n' "${report[@]}"
exit $status
