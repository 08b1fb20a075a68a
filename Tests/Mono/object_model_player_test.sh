#!/usr/bin/env bash
# The object model's calls end to end in the player.
#   mover: level0's "Crate" runs ScriptTests.Mover (each Update moves it by (0, 0, 1) and prints the
#     position; the first loads "Gallery" beside the running scene), whose root "Gallery" runs
#     ScriptTests.SceneProbe: its Awake is printed once, before the scene's last Mover line.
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

expected="probe: Mover position 1 0.5 3
probe: SceneProbe Awake
probe: Mover position 1 0.5 4
probe: Mover position 1 0.5 5"
if build mover && play mover 1; then
  probes="$(grep -E '^probe: (Mover|SceneProbe)' "$tmp/out")"
  if [ "$probes" != "$expected" ]; then
    echo "FAIL mover: output:"; cat "$tmp/out"; fail=1
  else
    echo "ok   mover"
  fi
fi

if build destroyed --with ScriptTests.DestroyedUser && play destroyed 1; then
  # One entry, with an empty message (the bare type); its trace names the script.
  entries="$(grep -c "Exception" "$tmp/out")"
  updates="$(grep -c "^probe: LifecycleProbe Update" "$tmp/out")"
  if [ "$entries" != 1 ] || ! grep -qx "NullReferenceException" "$tmp/out" ||
     ! grep -q "^  at ScriptTests.DestroyedUser.Start () \[0x00000\] in <unknown file>:0$" "$tmp/out" || [ "$updates" != 3 ]; then
    echo "FAIL destroyed: $entries entries, $updates updates, output:"; cat "$tmp/out"; fail=1
  else
    echo "ok   destroyed"
  fi
fi
exit $fail
