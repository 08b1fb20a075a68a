#!/usr/bin/env bash
# Every benchmark goal in one table:
#   bash scripts/benchmarks.sh [PATTERN]
# builds the benchmark programs of the optimised tree build/release (the test command's tree; only
# those whose name matches PATTERN, an extended regular expression, when given), runs each three
# times with --benchmark_min_time=0.05 (the three rounds take turns over the programs, so a change
# of load falls on every program alike), and prints one table: program, line, goal, the three
# figures, their median and whether the median meets the goal. Then "N of M lines meet their
# goals"; the command exits 1 when a line misses (a line whose goal names the part that holds it
# where it is, "(goal <= 1.3; prescribed: ...)", is shown at its figure and does not fail it), when
# a program fails or when a line goes unmeasured.
# Every program's output is kept under build/release/benchmark-logs/. Lines without a goal
# ("goal report") are left out of the table. PALVO_JOBS sets the build's parallel jobs;
# PALVO_BENCH_MIN_TIME the minimum time of each benchmark (seconds).
# Under load: PALVO_LOAD=$(( $(nproc) / 2 )) bash scripts/under-load.sh bash scripts/benchmarks.sh
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="${PALVO_JOBS:-$(nproc)}"
min_time="${PALVO_BENCH_MIN_TIME:-0.05}"
pattern="${1:-}"
release="$root/build/release"
logs="$release/benchmark-logs"

"$root/scripts/install-deps.sh" >/dev/null || { echo "benchmarks.sh: installing the Debian packages failed"; exit 1; }
# The same configuration as the test command's optimised tree, so the two share it.
cmake -S "$root" -B "$release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPALVO_TESTS=ON -DPALVO_UNITY_MODULES=ON >/dev/null ||
  { echo "benchmarks.sh: configuring $release failed"; exit 1; }

programs=()
while read -r program; do
  [ -n "$program" ] || continue
  if [ -z "$pattern" ] || grep -Eiq -- "$pattern" <<<"$(basename "$program")"; then
    programs+=("$program")
  fi
done <"$release/benchmarks.txt"
if [ "${#programs[@]}" -eq 0 ]; then
  echo "benchmarks.sh: no benchmark program matches '$pattern'"
  exit 1
fi
targets=()
for program in "${programs[@]}"; do
  targets+=("$(basename "$program")")
done
cmake --build "$release" -j "$jobs" --target "${targets[@]}" >"$release/benchmarks-build.log" 2>&1 ||
  { tail -40 "$release/benchmarks-build.log"; echo "benchmarks.sh: building the benchmark programs failed"; exit 1; }

rm -rf "$logs"
mkdir -p "$logs"
load_start="$(cut -d' ' -f1-3 /proc/loadavg)"
failed=0
for run in 1 2 3; do
  for program in "${programs[@]}"; do
    name="$(basename "$program")"
    start=$SECONDS
    (cd "$release" && "$program" --benchmark_min_time="$min_time") >"$logs/$name.$run.txt" 2>&1
    rc=$?
    echo "run $run of 3: $name ($((SECONDS - start)) s)$([ $rc -eq 0 ] || echo ", FAILED with exit code $rc")" >&2
    if [ $rc -ne 0 ]; then
      echo "$rc" >"$logs/$name.$run.failed"
      failed=1
    fi
  done
done
load_end="$(cut -d' ' -f1-3 /proc/loadavg)"

echo
echo "benchmarks at $(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo '?'), $(nproc) processors," \
  "load averages (1, 5, 15 min) $load_start at the start and $load_end at the end"
echo
python3 - "$logs" "${targets[@]}" <<'EOF'
import math, os, re, sys

logs, names = sys.argv[1], sys.argv[2:]
# "<what>: <figure> (goal <goal>[; more])"; the figure may be "not measured".
line_re = re.compile(r'^(?P<what>.+?): (?P<fig>-?[0-9]+(?:\.[0-9]+)?|not measured) \(goal (?P<inner>.*)\)\s*$')
goal_re = re.compile(r'^(?P<op><=|>=|<|>|≤|≥)\s*(?P<value>[0-9]+(?:\.[0-9]+)?)$')
ansi = re.compile(r'\x1b\[[0-9;]*m')

rows, order = {}, []
for name in names:
    for run in range(3):
        path = os.path.join(logs, f'{name}.{run + 1}.txt')
        try:
            text = open(path, errors='replace').read()
        except OSError:
            continue
        for raw in text.splitlines():
            m = line_re.match(ansi.sub('', raw).strip())
            if not m:
                continue
            parts = [p.strip() for p in m.group('inner').split(';')]
            g = goal_re.match(parts[0])
            if not g:
                continue  # a reported figure without a goal
            prescribed = next((p for p in parts[1:] if p.startswith('prescribed:')), None)
            key = (name, m.group('what'))
            if key not in rows:
                rows[key] = {'goal': parts[0], 'op': g.group('op'), 'value': float(g.group('value')),
                             'prescribed': prescribed, 'figures': [None] * 3}
                order.append(key)
            fig = m.group('fig')
            rows[key]['figures'][run] = None if fig == 'not measured' else float(fig)
            if prescribed:
                rows[key]['prescribed'] = prescribed

def meets(op, figure, value):
    return {'<=': figure <= value, '≤': figure <= value, '<': figure < value,
            '>=': figure >= value, '≥': figure >= value, '>': figure > value}[op]

table, met, misses = [], 0, 0
for key in order:
    r = rows[key]
    figures = r['figures']
    measured = [f for f in figures if f is not None]
    median = sorted(measured)[1] if len(measured) == 3 else None
    ok = median is not None and meets(r['op'], median, r['value'])
    if ok:
        met += 1
        verdict = 'yes'
    elif r['prescribed'] and median is not None:
        verdict = 'no, prescribed'
    else:
        misses += 1
        verdict = 'NO'
    goal = r['goal'] + (f"; {r['prescribed']}" if r['prescribed'] else '')
    cell = lambda f: '-' if f is None else f'{f:.2f}'
    table.append([key[0], key[1], goal] + [cell(f) for f in figures] + [cell(median), verdict])

head = ['program', 'line', 'goal', 'run 1', 'run 2', 'run 3', 'median', 'met']
widths = [max(len(row[i]) for row in table + [head]) for i in range(len(head))]
def show(row):
    print('| ' + ' | '.join(c.ljust(w) for c, w in zip(row, widths)) + ' |')
show(head)
print('|' + '|'.join('-' * (w + 2) for w in widths) + '|')
for row in table:
    show(row)
print()
print(f'{met} of {len(table)} lines meet their goals')
held = sum(1 for row in table if row[-1] == 'no, prescribed')
if held:
    print(f'{held} more stand at their figure for the prescribed reason their goal names')
sys.exit(1 if misses else 0)
EOF
table_rc=$?
for f in "$logs"/*.failed; do
  [ -e "$f" ] || continue
  base="$(basename "$f" .failed)"
  echo "failed: ${base%.*} in run ${base##*.} (exit code $(cat "$f"); its output: $logs/$base.txt)"
done
[ "$table_rc" -eq 0 ] && [ "$failed" -eq 0 ]
