#!/usr/bin/env bash
# The object model's calls end to end in the player.
#   destroyed: ScriptTests.DestroyedUser reads the transform of a game object it destroyed; one
#     null-reference entry naming it, and the frames go on.
# --frames counts display-link frames; showing the game UI runs two loops before the first, so one
# display-link frame is three updates.
set -u
tool="$1"
player="$2"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fail=0

build() { # name, build arguments...
  local name="$1"; shift
  rm -rf "$tmp/s"
  "$tool" build --out "$tmp/s" --pack "$@" >/dev/null || { echo "FAIL $name: build"; fail=1; return 1; }
}

play() { # name, frames
  "$player" --data "$tmp/s/Data" --frames "$2" >"$tmp/out" 2>&1; rc=$?
  if [ "$rc" != 0 ] || grep -q "AddressSanitizer\|runtime error" "$tmp/out"; then
    echo "FAIL $1: exit $rc, output:"; cat "$tmp/out"; fail=1; return 1
  fi
}

if build destroyed --with ScriptTests.DestroyedUser && play destroyed 1; then
  # One entry, with an empty message; its trace names the script.
  entries="$(grep -c "Exception" "$tmp/out")"
  updates="$(grep -c "^probe: LifecycleProbe Update" "$tmp/out")"
  if [ "$entries" != 1 ] || ! grep -qx "NullReferenceException: *" "$tmp/out" ||
     ! grep -q "^ScriptTests.DestroyedUser:Start ()" "$tmp/out" || [ "$updates" != 3 ]; then
    echo "FAIL destroyed: $entries entries, $updates updates, output:"; cat "$tmp/out"; fail=1
  else
    echo "ok   destroyed"
  fi
fi
exit $fail
