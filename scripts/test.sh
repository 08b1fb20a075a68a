#!/usr/bin/env bash
# The test command. Every stage runs, whatever an earlier one did; each prints one summary line,
# and the command exits non-zero when any stage failed.
#   1. build/asan: everything but the benchmarks, with AddressSanitizer and UndefinedBehaviorSanitizer
#      (-Og -g1: the sanitizers need no more; the compiler's back end is most of the build, and with
#      both sanitizers -O1's inlining of the instrumented code about doubles it);
#   2. every test in it, each in a process of its own; every GLSL stage text the content tool bakes,
#      through glslangValidator; then every test program whole, all its tests in one process in a
#      shuffled order (state a test leaves behind shows there);
#   3. build/tsan: only the thread test programs listed below, with ThreadSanitizer (-Og -g1); then
#      their tests;
#   4. build/release: the optimised (Release) tree: the benchmark programs, the player, the content
#      tool and the test programs (their own code unoptimised); every test program runs whole,
#      shuffled; every benchmark program runs once, briefly, and the player runs on the sample bundle.
# PALVO_JOBS sets the parallel jobs (default: the processors this process may use); PALVO_TEST_SEED
# the seed of the shuffled order (default: a random one, printed at the start).
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="${PALVO_JOBS:-$(nproc)}"
# By default no more compiles than the memory holds: the largest test program's unit peaks near
# 1.7 GB, so many processors with little memory would run out.
if [ -z "${PALVO_JOBS:-}" ]; then
  mem_jobs=$(( $(awk '/^MemAvailable:/ {print $2}' /proc/meminfo) / 1500000 ))
  [ "$mem_jobs" -lt 1 ] && mem_jobs=1
  [ "$jobs" -gt "$mem_jobs" ] && jobs=$mem_jobs
fi

# Test programs (CMake targets made with palvo_test) whose tests run again under
# ThreadSanitizer. Only these, and what they link, are built in the ThreadSanitizer tree (its
# modules in batches, as in the other trees).
tsan_tests=(
  ThreadsTests
  DirectorTests
  RadiosityKitTests
  CoreTests
  JobsTests
  ArchiveThreadTests
  CaptureTests
  WWWConnectionTests
  PlatformAudioTests
  AudioTests
  AudioScriptingThreadTests
  KovraUtilsTests
  KovraThreadingTests
  GraphicsThreadTests
  AppBridgeTests
  GraphicsThreadedTests
  SkinningTests
  ScriptingThreadTests
  GLESThreadedTests
  MetalLayerTests
  AccelerationQueueTests
  PhysicsThreadTests
  TexturesThreadTests
  MeshThreadTests
  ShadersThreadTests
  PlatformServicesTests
  WebRequestTests
  LightingThreadTests
  CameraThreadTests
  CameraReplacementGLESTests
  CameraEffectsTests
  TrackingTests
  UIThreadTests
  NetworkLayerTests
  NetworkingTests
  SubstanceThreadTests
  AnimatorThreadTests
)

"$root/scripts/install-deps.sh" || { echo "test.sh: installing the Debian packages failed"; exit 1; }

# One seed orders every whole-program run of both trees; a failing order is repeated with it.
seed="${PALVO_TEST_SEED:-$(( (RANDOM * 32768 + RANDOM) % 99999 + 1 ))}"
if ! [[ "$seed" =~ ^[0-9]{1,5}$ ]] || [ "$seed" -lt 1 ]; then
  echo "test.sh: PALVO_TEST_SEED must be a whole number from 1 to 99999, not '$seed'"
  exit 2
fi
echo "test.sh: test programs run whole in a shuffled order with seed $seed (PALVO_TEST_SEED=$seed repeats it)"

# The three trees take about 22 GiB (the sanitizer tree 18 of it); a full disk shows only as
# failed compiles deep in the log, so say it first.
free_kib="$(df -Pk "$root" 2>/dev/null | awk 'NR == 2 { print $4 }')"
if [ -n "$free_kib" ] && [ "$free_kib" -lt $((24 * 1024 * 1024)) ]; then
  echo "test.sh: warning: only $((free_kib / 1024)) MiB free under $root; a full run from a fresh clone writes about 22 GiB"
fi

summary=()
failed_stages=0
failed_tests=()
last_ok=0
tests_passed=0
tests_failed=0

# stage NAME COMMAND...: runs the command, prints and records its summary line (with the note the
# command left in stage_note, if any).
stage() {
  local name="$1"; shift
  local start=$SECONDS
  echo "=== $name"
  stage_note=""
  if "$@"; then
    summary+=("stage $name: passed (${stage_note:+$stage_note; }$((SECONDS - start)) s)")
    last_ok=1
  else
    summary+=("stage $name: FAILED (${stage_note:+$stage_note; }$((SECONDS - start)) s)")
    failed_stages=$((failed_stages + 1))
    last_ok=0
  fi
  echo "${summary[-1]}"
}

# A stage that cannot run because the one it needs failed.
blocked() {
  summary+=("stage $1: FAILED (not run: $2 failed)")
  failed_stages=$((failed_stages + 1))
  echo "${summary[-1]}"
}

# run_ctest ARGS...: ctest with the sanitizer settings; adds its counts to the totals.
run_ctest() {
  local log rc line
  log="$(mktemp)"
  # Twice the jobs: a test spends much of its time starting up and waiting on the GL driver.
  # The timeout only guards against a hang: a loaded machine stretches the player runs past 200 s.
  ctest --output-on-failure --timeout 900 -j "$((2 * jobs))" "$@" 2>&1 | tee "$log"
  rc=${PIPESTATUS[0]}
  line="$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -1)"
  # Kept for the summary: a log that is cut to its tail still names what failed.
  local name
  while read -r name; do
    failed_tests+=("$name")
  done < <(sed -n '/^The following tests FAILED:/,$p' "$log" | sed -nE 's/^[[:space:]]+[0-9]+ - (.*)$/\1/p')
  rm -f "$log"
  if [ -z "$line" ]; then
    echo "test.sh: ctest ran no test"
    return 1
  fi
  local failed total
  failed="$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")"
  total="$(sed -E 's/.* failed out of ([0-9]+).*/\1/' <<<"$line")"
  tests_failed=$((tests_failed + failed))
  tests_passed=$((tests_passed + total - failed))
  return "$rc"
}

# run_whole TREE NAME: every test program of the tree whole, shuffled with the seed; the runner's
# count goes to the stage line, each failed program to the summary.
run_whole() {
  local log rc line name
  log="$(mktemp)"
  python3 "$root/scripts/run-whole-programs.py" --test-dir "$1" --seed "$seed" -j "$((2 * jobs))" 2>&1 | tee "$log"
  rc=${PIPESTATUS[0]}
  line="$(grep -E '^whole programs: ' "$log" | tail -1)"
  stage_note="${line#whole programs: }"
  while read -r name; do
    failed_tests+=("$2 whole program $name")
  done < <(sed -nE 's/^whole failed: (.*)$/\1/p' "$log")
  rm -f "$log"
  [ -n "$line" ] && return "$rc"
  echo "test.sh: no test program ran whole"
  return 1
}

# The runtime's record of dynamically loaded libraries' thread-local blocks goes wrong once the
# GL driver's threads have come and gone, and its leak check then faults at exit; with the
# interception off those blocks are simply not scanned.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_init_order=1:intercept_tls_get_addr=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
debug_flags="-Og -g1 -DNDEBUG"
# The ThreadSanitizer tree builds at -Og too: it compiles about a third faster than -O1 and the
# physics step's completion task now sets its done flag on release, its last touch.
tsan_flags="-Og -g1 -DNDEBUG"

# ---- hand-written translated code keeps the translator's shape (docs/translated-code.md)
stage "translated shape" python3 "$root/scripts/check-translated-shape.py" --root "$root"

# ---- 1, 2: sanitizers
asan="$root/build/asan"
build_asan() {
  cmake -S "$root" -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_FLAGS_RELWITHDEBINFO="$debug_flags" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$debug_flags" -DPALVO_SANITIZE=ON -DPALVO_BENCHMARKS=OFF -DPALVO_UNITY_MODULES=ON >/dev/null &&
    cmake --build "$asan" -j "$jobs"
}
stage "asan build" build_asan
if [ "$last_ok" = 1 ]; then
  # The fuzz targets' replays run once, in their own stage below.
  stage "asan tests" run_ctest --test-dir "$asan" -LE FuzzReplay
else
  blocked "asan tests" "the asan build"
fi

# ---- shader validation: every GLSL stage text the content tool bakes (split as the GLES device
# splits a program) through Debian's reference compiler, glslangValidator, for its own #version;
# any error fails the stage. A hundred files a call: the whole stage takes seconds.
shader_texts=""
validate_shaders() {
  local dir log rc=0
  dir="$(mktemp -d)"
  log="$dir.log"
  if ! "$asan/Tools/palvo-content/palvo-content" stages --out "$dir" >"$log" 2>&1; then
    cat "$log"; rm -rf "$dir" "$log"; return 1
  fi
  shader_texts="$(find "$dir" -type f | wc -l)"
  (cd "$dir" && find . -type f -name '*.vert' -o -type f -name '*.frag' | sort | xargs -n 100 glslangValidator) >"$log" 2>&1 || rc=1
  if [ "$rc" != 0 ] || [ "$shader_texts" = 0 ]; then
    # Only the failing files and their messages: glslangValidator names every file it reads.
    grep -B1 -E "ERROR|error" "$log"
    rc=1
  fi
  echo "shader validation: $shader_texts stage texts checked by glslangValidator"
  rm -rf "$dir" "$log"
  return "$rc"
}
if [[ "${summary[*]}" == *"stage asan build: passed"* ]]; then
  stage "shader validation" validate_shaders
  [ -n "$shader_texts" ] && summary[-1]="${summary[-1]%)}, $shader_texts stage texts)"
else
  blocked "shader validation" "the asan build"
fi

# ---- fuzz targets: the asan build made every target's replay program; each replays its seeds and
# the inputs earlier fuzzing stopped on (ctest label FuzzReplay). This stage also fails when a
# target of Fuzz/seeds.sh has no replay test.
replay_fuzz_targets() {
  local set missing=0
  for set in $(bash -c ". '$root/Fuzz/seeds.sh' && fuzz_sets"); do
    # Read ctest's whole listing first: with pipefail, grep -q closing the pipe early fails it.
    local listing
    listing="$(ctest --test-dir "$asan" -N -R "^FuzzReplay\\.$set\$")"
    if [[ "$listing" != *"FuzzReplay.$set"* ]]; then
      echo "test.sh: the fuzz target '$set' has no replay test"
      missing=1
    fi
  done
  run_ctest --test-dir "$asan" -L FuzzReplay && [ "$missing" = 0 ]
}
if [[ "${summary[*]}" == *"stage asan build: passed"* ]]; then
  stage "fuzz replay" replay_fuzz_targets
  stage "asan whole programs" run_whole "$asan" asan
else
  blocked "fuzz replay" "the asan build"
  blocked "asan whole programs" "the asan build"
fi

# ---- 3: ThreadSanitizer
tsan="$root/build/tsan"
build_tsan() {
  cmake -S "$root" -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_FLAGS_RELWITHDEBINFO="$tsan_flags" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$tsan_flags" -DPALVO_TSAN=ON -DPALVO_BENCHMARKS=OFF -DPALVO_UNITY_MODULES=ON >/dev/null &&
    cmake --build "$tsan" -j "$jobs" --target "${tsan_tests[@]}"
}
stage "tsan build" build_tsan
if [ "$last_ok" = 1 ]; then
  labels="^($(IFS='|'; echo "${tsan_tests[*]}"))\$"
  stage "tsan tests" run_ctest --test-dir "$tsan" -L "$labels"
else
  blocked "tsan tests" "the tsan build"
fi

# ---- 4: the optimised tree
release="$root/build/release"
build_release() {
  cmake -S "$root" -B "$release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPALVO_TESTS=ON -DPALVO_UNITY_MODULES=ON >/dev/null &&
    cmake --build "$release" -j "$jobs" --target palvo_benchmarks palvo-player palvo-content palvo_test_programs
}
run_benchmarks() {
  # Programs run side by side, as many as the jobs (their figures are not read here: each only has
  # to run), and their outputs are printed in the list's order.
  local ok=0 program dir i=0 n pids=()
  dir="$(mktemp -d)"
  mapfile -t programs < <(grep -v '^$' "$release/benchmarks.txt")
  n=${#programs[@]}
  for program in "${programs[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
    (cd "$release" && "$program" --benchmark_min_time=0.01 >"$dir/$i.out" 2>&1; echo $? >"$dir/$i.rc") &
    pids+=($!)
    i=$((i + 1))
  done
  wait "${pids[@]}"
  for ((i = 0; i < n; i++)); do
    echo "--- $(basename "${programs[$i]}")"
    cat "$dir/$i.out"
    if [ "$(cat "$dir/$i.rc" 2>/dev/null)" != 0 ]; then
      echo "test.sh: $(basename "${programs[$i]}") failed"
      ok=1
    fi
  done
  rm -rf "$dir"
  return $ok
}
run_player() {
  "$release/Tools/palvo-content/palvo-content" build --out "$root/build/sample" --pack --force >/dev/null &&
    "$release/Classes/palvo-player" --data "$root/build/sample/Data" --frames 3
}
stage "release build" build_release
if [ "$last_ok" = 1 ]; then
  stage "release whole programs" run_whole "$release" release
  stage "benchmarks" run_benchmarks
  stage "release player" run_player
else
  blocked "release whole programs" "the release build"
  blocked "benchmarks" "the release build"
  blocked "release player" "the release build"
fi

echo
echo "=== summary"
printf '%s\n' "${summary[@]}"
echo "tests: $tests_passed passed, $tests_failed failed"
echo "whole programs shuffled with seed $seed (PALVO_TEST_SEED=$seed repeats the order)"
for name in "${failed_tests[@]}"; do
  echo "failed: $name"
done
[ "$failed_stages" -eq 0 ]
