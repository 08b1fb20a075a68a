#!/usr/bin/env bash
# Runs a command while stress-ng keeps every processor busy twice over, to show that the tests
# hold on a loaded machine, e.g.
#   bash scripts/under-load.sh ctest --test-dir build/asan -j3
# PALVO_LOAD sets the number of stress-ng CPU workers. The command's exit code is returned.
set -u
workers="${PALVO_LOAD:-$((2 * $(nproc)))}"
if ! command -v stress-ng >/dev/null 2>&1; then
  echo "under-load.sh: stress-ng is not installed (package stress-ng, listed in scripts/packages.txt)"; exit 1
fi
stress-ng --cpu "$workers" --quiet &
load=$!
trap 'kill "$load" 2>/dev/null; wait "$load" 2>/dev/null' EXIT
"$@"
