#!/usr/bin/env bash
# The application shell in the player, on a sample made with the shell's files: the version
# flags, "res:" paths through the engine's file system, a system font and native messages reach
# ShellProbe; the splash screen is what the window shows until the game replaces it; damaged
# launch files and bad options.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/player_sample.sh" "$@"
build_sample a --with ScriptTests.ShellProbe --shell-fixtures
data="$tmp/a/Data"
printf '5 message World ShellProbeMessage int 42\n6 message Nowhere X\n' >"$tmp/msg.txt"

check() { # name, condition status, output on failure
  if [ "$2" = 0 ]; then echo "ok   $1"; else echo "FAIL $1:"; echo "$3"; fail=1; fi
}

# Every pixel of an 8-bit RGB PNG, counted by colour: "W H r,g,b=count ...".
colours() {
  python3 - "$1" "$here" <<'PY'
import sys
sys.path.insert(0, sys.argv[2])
from png_pixels import read_rows
w, h, rows = read_rows(sys.argv[1])
counts = {}
for row in rows:
    for x in range(w):
        key = "%d,%d,%d" % tuple(row[x * 3:x * 3 + 3])
        counts[key] = counts.get(key, 0) + 1
print(w, h, " ".join("%s=%d" % kv for kv in sorted(counts.items())))
PY
}

out="$("$player" --data "$data" --force-api gles3 --frames 10 --events "$tmp/msg.txt" --screenshot-at 0 --screenshot "$tmp/splash.png" 2>"$tmp/err")"; rc=$?
got="$(grep -E '^probe: ShellProbe|^SendMessage' <<<"$out")"
want="probe: ShellProbe flags 7.0 8.0 8.1 8.2 9.0 9.1
probe: ShellProbe res:hello.txt 5 'hello', res://hello.txt 5, res:missing none
probe: ShellProbe font DejaVu Sans Bold bold True italic False
probe: ShellProbe message 42
SendMessage: object Nowhere not found!"
[ "$rc" = 0 ] && [ "$got" = "$want" ]; check "the probe's lines" $? "exit $rc; got:
$got
stderr:
$(cat "$tmp/err")"
shot="$( [ -f "$tmp/splash.png" ] && colours "$tmp/splash.png" 2>&1)"
[ "$shot" = "640 1136 10,20,30=727040" ]; check "the splash screen fills the window" $? "$shot"

# A window on the desktop shows the splash screen while the engine starts: read back from the
# window itself, whose size is in points.
if command -v xvfb-run >/dev/null 2>&1; then
  rm -f "$tmp/window-splash.png"
  out="$(xvfb-run -a "$player" --data "$data" --window --frames 3 --screenshot-at 0 --screenshot "$tmp/window-splash.png" 2>&1)"; rc=$?
  shot="$( [ -f "$tmp/window-splash.png" ] && colours "$tmp/window-splash.png" 2>&1)"
  [ "$rc" = 0 ] && [ "$shot" = "320 568 10,20,30=181760" ]; check "the window shows the splash screen" $? "exit $rc, png '$shot'
$out"
else
  check "the window shows the splash screen" 1 "xvfb-run is not installed (package xvfb, listed in scripts/packages.txt)"
fi

out="$("$player" --data "$data" --force-api gles3 --frames 2 --system-version 8.4 2>&1)"; rc=$?
got="$(grep -E '^probe: ShellProbe (flags|res)' <<<"$out")"
want="probe: ShellProbe flags 7.0 8.0 8.1 8.2
probe: ShellProbe res:hello.txt none, res://hello.txt none, res:missing none"
[ "$rc" = 0 ] && [ "$got" = "$want" ] && grep -qF 'Asset catalog file system is since iOS9 (path: "hello.txt")' <<<"$out"
check "system 8.4: no data assets" $? "exit $rc; got:
$got"

# Floats, strings and messages without an argument reach the probe too.
printf '1 message World ShellProbeMessage float 2.5\n1 message World ShellProbeMessage string two words\n1 message World ShellProbeSignal\n1 message World ShellProbeMessage\n' >"$tmp/more.txt"
out="$("$player" --data "$data" --frames 3 --events "$tmp/more.txt" 2>&1)"; rc=$?
got="$(grep -E '^probe: ShellProbe message' <<<"$out")"
want="probe: ShellProbe message 2.5
probe: ShellProbe message 'two words'
probe: ShellProbe message none"
# A method that takes an argument is not called without one, and says why.
[ "$rc" = 0 ] && [ "$got" = "$want" ] && grep -q "Failed to call function ShellProbeMessage of class ShellProbe" <<<"$out"
check "float, string and no argument" $? "exit $rc; got:
$got"

# Damaged launch files: one message each, the defaults, and the run goes on.
cp -r "$tmp/a" "$tmp/b"
printf '<plist><dict><key>x</key>' >"$tmp/b/Info.plist"
out="$("$player" --data "$tmp/b/Data" --frames 2 2>&1)"; rc=$?
n="$(grep -c 'Info.plist' <<<"$out")"
[ "$rc" = 0 ] && [ "$n" = 1 ] && grep -q 'probe: ShellProbe flags' <<<"$out"; check "a damaged Info.plist" $? "exit $rc, $n messages:
$out"

printf '<plist><dict><key>UILaunchStoryboardName</key><string>LaunchScreen-iPhone</string></dict></plist>' >"$tmp/b/Info.plist"
printf 'not a property list' >"$tmp/b/LaunchScreen-iPhone.nib"
out="$("$player" --data "$tmp/b/Data" --frames 2 2>&1)"; rc=$?
n="$(grep -c 'LaunchScreen-iPhone.nib' <<<"$out")"
[ "$rc" = 0 ] && [ "$n" = 1 ]; check "a damaged launch nib" $? "exit $rc, $n messages:
$out"

rm -f "$tmp/b/LaunchScreen-iPhone.nib" "$tmp/b/Info.plist"
printf 'GIF89a' >"$tmp/b/LaunchImage-700-568h@2x.png"
out="$("$player" --data "$tmp/b/Data" --frames 2 2>&1)"; rc=$?
n="$(grep -c 'LaunchImage-700-568h@2x.png' <<<"$out")"
[ "$rc" = 0 ] && [ "$n" = 1 ]; check "a launch image that is no PNG" $? "exit $rc, $n messages:
$out"

# Bad options and events.
printf '1 display-disconnect 0\n' >"$tmp/bad.txt"
for args in "--system-version x" "--system-version 9." "--events $tmp/bad.txt"; do
  # shellcheck disable=SC2086
  out="$("$player" --data "$data" $args 2>&1)"; rc=$?
  [ "$rc" = 2 ]; check "refusing '$args'" $? "exit $rc: $out"
done

# A screen that comes and goes.
printf '1 display-connect 800x600\n3 display-disconnect 1\n' >"$tmp/screens.txt"
out="$("$player" --data "$data" --force-api gles3 --frames 5 --events "$tmp/screens.txt" 2>&1)"; rc=$?
[ "$rc" = 0 ]; check "a screen that comes and goes" $? "exit $rc: $out"
exit $fail
