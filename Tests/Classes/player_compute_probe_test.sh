#!/usr/bin/env bash
# The player runs the sample with ScriptTests.ComputeProbe: at Start it reports whether the device
# runs compute and, when it does, the results of kernels read back. The player's "gles3" selects
# the ES 3.0 context level, which has no compute, like ES 2.0: both report "compute False" and
# nothing else, and the player ends normally.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/player_sample.sh" "$@"
build_sample c --with ScriptTests.ComputeProbe

check() { # name, player arguments...
  local name="$1"; shift
  local out rc
  out="$("$player" --data "$tmp/c/Data" "$@" --frames 3 2>&1)"; rc=$?
  if [ "$rc" != 0 ] || [ "$(grep '^probe: ComputeProbe' <<<"$out")" != "probe: ComputeProbe compute False" ]; then
    echo "FAIL $name: exit $rc, probe lines:"; grep '^probe: ComputeProbe' <<<"$out"; echo "$out" | grep -v "GL_" | tail -30; fail=1
  else
    echo "ok   $name"
  fi
}

check "ES 3.0 level" --force-api gles3
check "ES 2.0" --force-api gles2
exit $fail
