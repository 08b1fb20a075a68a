#!/usr/bin/env bash
# The player as a program: its life-cycle lines in order on the sample, the scripted platform
# events, the quit path, and bad input (a clear message and exit code 2).
set -u
tool="$1"
player="$2"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fail=0
export XDG_CONFIG_HOME="$tmp/config"

if ! "$tool" build --out "$tmp/sample" --pack >"$tmp/build.log" 2>&1; then
  echo "FAIL building the sample:"; cat "$tmp/build.log"; exit 1
fi
data="$tmp/sample/Data"

# The lines of the life cycle, the banner and the first scene, in the order printed.
lifecycle() { grep -E '^(-> |WARNING -> |Initialize engine version: |UnloadTime: |No GlobalGameManagers|   )' | sed -E 's/^(Initialize engine version:|UnloadTime:).*/\1/'; }

expect_lines() { # name, expected exit code, expected lines (one string), command...
  local name="$1" code="$2" want="$3"; shift 3
  local out rc got
  out="$("$@" 2>&1)"; rc=$?
  got="$(lifecycle <<<"$out")"
  if [ "$rc" != "$code" ] || [ "$got" != "$want" ]; then
    echo "FAIL $name: exit $rc (want $code), lines:"; echo "$got"; echo "wanted:"; echo "$want"; echo "output:"; echo "$out"; fail=1
  else
    echo "ok   $name"
  fi
}

expect_refusal() { # name, expected text, command...
  local name="$1" text="$2"; shift 2
  local out rc
  out="$("$@" 2>&1)"; rc=$?
  if [ "$rc" != 2 ] || ! grep -qF -- "$text" <<<"$out"; then
    echo "FAIL $name: exit $rc (want 2), output:"; echo "$out"; fail=1
  else
    echo "ok   $name"
  fi
}

expect_lines "five frames" 0 "-> applicationDidFinishLaunching()
-> applicationDidBecomeActive()
Initialize engine version:
UnloadTime:
-> applicationWillTerminate()" "$player" --data "$data" --frames 5

# The managed metadata alone: the runtime starts, the engine finds nothing.
mkdir -p "$tmp/empty/Data"
cp -r "$tmp/sample/Data/Managed" "$tmp/empty/Data/"
expect_lines "empty data folder" 1 "-> applicationDidFinishLaunching()
No GlobalGameManagers file was found, quitting player!
   engine intialization failed" "$player" --data "$tmp/empty/Data" --frames 5

printf '2 resign\n2 become-active\n3 memory-warning\n4 background\n5 foreground\n6 orient 3\n6 display-connect 1920x1080\n' >"$tmp/cycle.txt"
expect_lines "scripted life cycle" 0 "-> applicationDidFinishLaunching()
-> applicationDidBecomeActive()
Initialize engine version:
UnloadTime:
-> applicationWillResignActive()
-> applicationDidBecomeActive()
WARNING -> applicationDidReceiveMemoryWarning()
-> applicationWillResignActive()
-> applicationDidEnterBackground()
-> applicationWillEnterForeground()
-> applicationDidBecomeActive()
-> applicationWillTerminate()" "$player" --data "$data" --frames 8 --events "$tmp/cycle.txt" --size 320x568 --scale 2

# A quit goes the way a script's does: the engine shuts down in the next frame and the program
# exits 0 without a termination call.
printf '1 quit\n' >"$tmp/quit.txt"
expect_lines "quit" 0 "-> applicationDidFinishLaunching()
-> applicationDidBecomeActive()
Initialize engine version:
UnloadTime:" "$player" --data "$data" --frames 50 --events "$tmp/quit.txt"

expect_lines "phone model" 0 "-> applicationDidFinishLaunching()
-> applicationDidBecomeActive()
Initialize engine version:
UnloadTime:
-> applicationWillTerminate()" "$player" --data "$data" --device iPhone7,1

printf '1 jump\n' >"$tmp/unknown.txt"
printf '1 orient 5\n' >"$tmp/orient5.txt"
printf '1 orient 0\n' >"$tmp/orient0.txt"
expect_refusal "unknown event" "line 1 '1 jump': unknown event" "$player" --data "$data" --events "$tmp/unknown.txt"
expect_refusal "orientation 5" "the orientation must be 1 to 4" "$player" --data "$data" --events "$tmp/orient5.txt"
expect_refusal "orientation 0" "the orientation must be 1 to 4" "$player" --data "$data" --events "$tmp/orient0.txt"
expect_refusal "missing events file" "cannot read the events file '$tmp/none.txt'" "$player" --data "$data" --events "$tmp/none.txt"
expect_refusal "events file is a folder" "cannot read the events file" "$player" --data "$data" --events "$tmp"
expect_refusal "zero size" "--size needs WxH with both sides above 0 and at most 16384, not '0x0'" "$player" --data "$data" --size 0x0
expect_refusal "size above the limit" "--size needs WxH with both sides above 0 and at most 16384, not '16385x568'" "$player" --data "$data" --size 16385x568
expect_refusal "render size above the limit" "--render-size needs WxH with both sides above 0 and at most 16384, not '640x16385'" "$player" --data "$data" --render-size 640x16385
expect_refusal "zero scale" "--scale needs a number above 0" "$player" --data "$data" --scale 0
expect_refusal "events with a window" "--events drives the headless player" "$player" --data "$data" --window --events "$tmp/quit.txt"
exit $fail
