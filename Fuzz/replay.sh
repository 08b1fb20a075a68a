#!/usr/bin/env bash
# A fuzz target's regression test: its replay program (built with the tests, FuzzReplay.cpp as
# its main) runs once on every seed of its set and every input earlier fuzzing stopped on.
#   bash Fuzz/replay.sh SET PROGRAM BUILD_FOLDER [palvo-content]
set -u
set_name="$1" program="$2" build="$3" tool="${4:-}"
. "$(dirname "${BASH_SOURCE[0]}")/seeds.sh"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fuzz_seeds "$set_name" "$tmp/seeds" "$build" "$tool" || { echo "replay.sh: no seeds for $set_name"; exit 1; }
inputs=("$tmp/seeds")
findings="$(fuzz_findings "$set_name")"
[ -d "$findings" ] && inputs+=("$findings")
# Not exec: the trap must still remove the seeds when the program ends.
"$program" "${inputs[@]}"
exit $?
