#!/usr/bin/env python3
"""Runs every GoogleTest program of a build tree whole: one process per program (and per set of
settings it is registered with, such as a GL context), all the ctest cases of that program in it,
in a shuffled order.

ctest runs each case in a process of its own, so state one test leaves behind, or a fault that shows
only after another test, is never seen there. The runs are taken from ctest's own listing: every
case whose command is a program with --gtest_filter, grouped by program, arguments, environment
and working folder, so a program added with palvo_test() (or any gtest_discover_tests) is run
whole with no further registration.

  run-whole-programs.py --test-dir build/asan [--seed N] [--jobs N] [--no-shuffle]
                        [--timeout S] [-R REGEX] [-E REGEX] [--repeat N] [--log-dir DIR]

Prints one line per program run and a last line "whole programs: P of N passed, T tests, shuffled with
seed S";
a failed run prints its last output and the command that repeats it. Exits 1 when any run failed.
"""

import argparse
import concurrent.futures
import json
import os
import random
import re
import shlex
import signal
import subprocess
import sys
import threading
import time


def ctest_listing(test_dir):
    out = subprocess.run(["ctest", "--test-dir", test_dir, "--show-only=json-v1"], check=True,
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout
    return json.loads(out)["tests"]


def apply_environment(env, assignments, modifications):
    for item in assignments:
        name, _, value = item.partition("=")
        env[name] = value
    # ctest's ENVIRONMENT_MODIFICATION: NAME=OP:VALUE
    for item in modifications:
        name, _, rest = item.partition("=")
        op, _, value = rest.partition(":")
        old = env.get(name, "")
        if op == "set":
            env[name] = value
        elif op == "unset":
            env.pop(name, None)
        elif op == "reset":
            if name in os.environ:
                env[name] = os.environ[name]
            else:
                env.pop(name, None)
        elif op == "string_append":
            env[name] = old + value
        elif op == "string_prepend":
            env[name] = value + old
        elif op in ("path_list_append", "cmake_list_append"):
            sep = ":" if op.startswith("path") else ";"
            env[name] = old + sep + value if old else value
        elif op in ("path_list_prepend", "cmake_list_prepend"):
            sep = ":" if op.startswith("path") else ";"
            env[name] = value + sep + old if old else value
        else:
            raise SystemExit(f"run-whole-programs: unknown environment operation '{op}' in '{item}'")
    return env


class Run:
    def __init__(self, program, args, environment, modifications, workdir):
        self.program = program
        self.args = list(args)
        self.environment = list(environment)
        self.modifications = list(modifications)
        self.workdir = workdir
        self.tests = []
        self.cost = 0.0

    @property
    def label(self):
        name = os.path.basename(self.program)
        context = [e.split("=", 1)[1] for e in self.environment if e.startswith("PALVO_TEST_GL_CONTEXT=")]
        return f"{name} ({context[0]})" if context else name


def group_runs(tests):
    runs = {}
    for test in tests:
        command = test.get("command") or []
        filters = [a for a in command[1:] if a.startswith("--gtest_filter=")]
        if len(filters) != 1:
            continue  # not a GoogleTest case (scripts, whole-program entries, fuzz replays)
        props = {p["name"]: p["value"] for p in test.get("properties", [])}
        if props.get("DISABLED"):
            continue
        args = tuple(a for a in command[1:] if not a.startswith("--gtest_filter="))
        env = tuple(props.get("ENVIRONMENT", []))
        mods = tuple(props.get("ENVIRONMENT_MODIFICATION", []))
        workdir = props.get("WORKING_DIRECTORY")
        key = (command[0], args, env, mods, workdir)
        run = runs.get(key)
        if run is None:
            run = runs[key] = Run(command[0], args, env, mods, workdir)
        run.tests.append((test["name"], filters[0][len("--gtest_filter="):]))
    return list(runs.values())


def read_costs(test_dir):
    costs = {}
    path = os.path.join(test_dir, "Testing", "Temporary", "CTestCostData.txt")
    try:
        with open(path) as f:
            for line in f:
                parts = line.split()
                if len(parts) == 3:
                    try:
                        costs[parts[0]] = float(parts[2])
                    except ValueError:
                        pass
    except OSError:
        pass
    return costs


def describe_status(rc):
    if rc is None:
        return "timed out"
    if rc < 0:
        try:
            return f"killed by {signal.Signals(-rc).name}"
        except ValueError:
            return f"killed by signal {-rc}"
    return f"exit {rc}"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--test-dir", required=True)
    parser.add_argument("--seed", type=int, default=None, help="shuffle seed, 1..99999 (default: random)")
    parser.add_argument("--no-shuffle", action="store_true", help="the tests in their listed order")
    parser.add_argument("--jobs", "-j", type=int, default=os.cpu_count() or 1)
    parser.add_argument("--timeout", type=float, default=1800, help="hang guard per program run, seconds")
    parser.add_argument("-R", dest="include", default=None, help="only runs whose label matches")
    parser.add_argument("-E", dest="exclude", default=None, help="leave out runs whose label matches")
    parser.add_argument("--repeat", type=int, default=1, help="each run this many times in one process")
    parser.add_argument("--log-dir", default=None, help="keep every run's output here")
    options = parser.parse_args()

    test_dir = os.path.abspath(options.test_dir)
    seed = options.seed if options.seed is not None else random.randint(1, 99999)
    if not 1 <= seed <= 99999:
        raise SystemExit("run-whole-programs: --seed takes 1 to 99999")
    runs = group_runs(ctest_listing(test_dir))
    if options.include:
        runs = [r for r in runs if re.search(options.include, r.label)]
    if options.exclude:
        runs = [r for r in runs if not re.search(options.exclude, r.label)]
    if not runs:
        print("run-whole-programs: no GoogleTest program found under " + test_dir)
        return 1
    # The longest first (from ctest's timings of the cases), so that one long run does not start last.
    costs = read_costs(test_dir)
    for run in runs:
        run.cost = sum(costs.get(name, 1.0) for name, _ in run.tests)
    order = sorted(runs, key=lambda r: -r.cost)
    log_dir = options.log_dir or os.path.join(test_dir, "Testing", "whole-programs")
    os.makedirs(log_dir, exist_ok=True)

    shuffle = [] if options.no_shuffle else ["--gtest_shuffle", f"--gtest_random_seed={seed}"]
    repeat_flags = [f"--gtest_repeat={options.repeat}"] if options.repeat != 1 else []
    lock = threading.Lock()
    results = []

    def execute(index, run):
        env = apply_environment(dict(os.environ), run.environment, run.modifications)
        # A scratch folder of its own: the same program may run beside itself with other settings.
        if "PALVO_TEST_TMP" in env:
            env["PALVO_TEST_TMP"] = os.path.join(env["PALVO_TEST_TMP"], f"whole-{index}")
            os.makedirs(env["PALVO_TEST_TMP"], exist_ok=True)
        filter_arg = "--gtest_filter=" + ":".join(f for _, f in run.tests)
        command = [run.program, *run.args, filter_arg, *shuffle, *repeat_flags]
        log_path = os.path.join(log_dir, f"{index:03d}-{re.sub(r'[^A-Za-z0-9_.-]+', '_', run.label)}.log")
        start = time.monotonic()
        with open(log_path, "w") as log:
            log.write("command: " + " ".join(shlex.quote(x) for x in command) + "\n")
            log.flush()
            try:
                process = subprocess.Popen(command, cwd=run.workdir or None, env=env, stdout=log,
                                           stderr=subprocess.STDOUT, start_new_session=True)
            except OSError as error:
                log.write(f"run-whole-programs: cannot start {run.program}: {error}\n")
                rc = 127
            else:
                try:
                    rc = process.wait(timeout=options.timeout)
                except subprocess.TimeoutExpired:
                    os.killpg(process.pid, signal.SIGKILL)
                    process.wait()
                    rc = None
        elapsed = time.monotonic() - start
        with lock:
            results.append((run, rc))
            if rc == 0:
                print(f"whole: passed {run.label}: {len(run.tests)} tests ({elapsed:.1f} s)", flush=True)
            else:
                with open(log_path, errors="replace") as log:
                    lines = log.read().splitlines()
                print(f"whole: FAILED {run.label}: {describe_status(rc)} after {elapsed:.1f} s "
                      f"({len(run.tests)} tests, seed {seed}); output in {log_path}", flush=True)
                # The first failures with what led to them, the tests that failed, and the end
                # (a crash or a sanitizer's report is there).
                shown = set()
                failures = [i for i, line in enumerate(lines) if line.endswith(": Failure") or "ERROR: " in line]
                for i in failures[:3]:
                    for j in range(max(0, i - 2), min(len(lines), i + 16)):
                        if j not in shown:
                            shown.add(j)
                            print("    " + lines[j])
                    print("    ...")
                for j, line in enumerate(lines):
                    if line.startswith("[  FAILED  ] ") and line.endswith(")") and j not in shown:
                        shown.add(j)
                        print("    " + line)
                for j in range(max(0, len(lines) - 40), len(lines)):
                    if j not in shown:
                        print("    " + lines[j])
                shown_env = [e for e in run.environment if not e.startswith("PALVO_TEST_TMP=")]
                repeat = [*shown_env, run.program, *run.args]
                # The whole filter is long: it is in the log; a program run whole takes it all.
                print("  repeat with: " + (f"cd {shlex.quote(run.workdir)} && " if run.workdir else "") +
                      " ".join(shlex.quote(x) for x in repeat) + " '--gtest_filter=<the " + str(len(run.tests)) +
                      " tests of the log>' " + " ".join([*shuffle, *repeat_flags]), flush=True)

    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, options.jobs)) as pool:
        index_of = {id(r): i for i, r in enumerate(runs)}
        list(pool.map(lambda r: execute(index_of[id(r)], r), order))

    passed = sum(1 for _, rc in results if rc == 0)
    tests = sum(len(r.tests) for r in runs)
    how = "in order" if options.no_shuffle else f"shuffled with seed {seed}"
    print(f"whole programs: {passed} of {len(results)} passed, {tests} tests, {how}")
    for run, rc in results:
        if rc != 0:
            print(f"whole failed: {run.label} ({describe_status(rc)})")
    return 0 if passed == len(results) else 1


if __name__ == "__main__":
    sys.exit(main())
