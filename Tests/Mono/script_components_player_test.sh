#!/usr/bin/env bash
# The sample's script component end to end: level0's "World" runs ScriptTests.LifecycleProbe; a
# component that throws from Update and one whose class does not exist leave it running.
# --frames counts display-link frames; showing the game UI runs two loops before the first, so one
# display-link frame is three updates.
set -u
tool="$1"
player="$2"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fail=0
expected="probe: LifecycleProbe Awake
probe: LifecycleProbe OnEnable
probe: LifecycleProbe Start
probe: LifecycleProbe Update 1
probe: LifecycleProbe Update 2
probe: LifecycleProbe Update 3
probe: LifecycleProbe OnDisable
probe: LifecycleProbe OnDestroy"

run() { # name, build arguments...
  local name="$1"; shift
  rm -rf "$tmp/s"
  "$tool" build --out "$tmp/s" --pack "$@" >/dev/null || { echo "FAIL $name: build"; fail=1; return 1; }
  "$player" --data "$tmp/s/Data" --frames 1 >"$tmp/out" 2>&1; rc=$?
  cp "$tmp/out" "$tmp/err"
  probes="$(grep '^probe: LifecycleProbe' "$tmp/out")"
  if [ "$rc" != 0 ] || [ "$probes" != "$expected" ] || grep -q "AddressSanitizer\|runtime error" "$tmp/err"; then
    echo "FAIL $name: exit $rc, stdout:"; cat "$tmp/out"; echo "stderr:"; cat "$tmp/err"; fail=1; return 1
  fi
  return 0
}

if run "lifecycle"; then echo "ok   lifecycle"; fi

if run "throwing" --with ScriptTests.ThrowingProbe; then
  entries="$(grep -c "^InvalidOperationException: ThrowingProbe fails every frame" "$tmp/err")"
  if [ "$entries" != 3 ] || ! grep -q "^  at ScriptTests.ThrowingProbe.Update () \[0x00000\] in <unknown file>:0$" "$tmp/err" ||
     [ "$(grep -c "(Filename: currently not available on kovra Line: -1)" "$tmp/err")" -lt 3 ]; then
    echo "FAIL throwing: $entries exception entries, stderr:"; cat "$tmp/err"; fail=1
  else
    echo "ok   throwing"
  fi
fi

if run "missing class" --with ScriptTests.Gone; then
  if [ "$(grep -c "^The referenced script on this Behaviour is missing!" "$tmp/err")" != 1 ]; then
    echo "FAIL missing class: stderr:"; cat "$tmp/err"; fail=1
  else
    echo "ok   missing class"
  fi
fi
exit $fail
