#!/usr/bin/env bash
# The archive target alone: bash Fuzz/Archive/run-fuzz.sh [seconds, default 60]
exec bash "$(dirname "${BASH_SOURCE[0]}")/../run-fuzz.sh" "${1:-60}" archive
