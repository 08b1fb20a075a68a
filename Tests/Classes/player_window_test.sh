#!/usr/bin/env bash
# The windowed backend under a virtual X server: 30 frames in an SDL2 window, the same life-cycle
# lines as headless, exit 0. Without xvfb-run the test fails: it is a dependency of the project.
set -u
tool="$1"
player="$2"
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "FAIL xvfb-run is not installed (package xvfb, listed in scripts/packages.txt)"; exit 1
fi
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# Under the sanitizers, what the system's libraries keep until exit is not ours to report.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$here/lsan-window.supp"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
export XDG_CONFIG_HOME="$tmp/config"
if ! "$tool" build --out "$tmp/sample" --pack >"$tmp/build.log" 2>&1; then
  echo "FAIL building the sample:"; cat "$tmp/build.log"; exit 1
fi
out="$(xvfb-run -a "$player" --data "$tmp/sample/Data" --window --frames 30 2>&1)"; rc=$?
got="$(grep -E '^(-> |Initialize engine version: |UnloadTime: )' <<<"$out" | sed -E 's/^(Initialize engine version:|UnloadTime:).*/\1/')"
want="-> applicationDidFinishLaunching()
-> applicationDidBecomeActive()
Initialize engine version:
UnloadTime:
-> applicationWillTerminate()"
if [ "$rc" != 0 ] || [ "$got" != "$want" ]; then
  echo "FAIL window: exit $rc, output:"; echo "$out"; exit 1
fi
echo "ok   window"

# A display named but no server behind it: SDL would fall back to a driver that shows nothing.
display=900
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
out="$(env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=":$display" "$player" --data "$tmp/sample/Data" --window --frames 5 2>&1)"; rc=$?
if [ "$rc" != 1 ] || ! grep -qF "palvo-player: the windowed backend found no display" <<<"$out"; then
  echo "FAIL window without a server: exit $rc (want 1), output:"; echo "$out"; exit 1
fi
echo "ok   window without a server"
