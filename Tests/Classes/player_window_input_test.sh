#!/usr/bin/env bash
# A person's clicks and typing in the SDL window under a virtual X server: a click at (50, 100)
# becomes touch 0 at (100, 936), and "hello" typed and Return finish InputProbe's keyboard.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/player_sample.sh" "$@"
for program in xvfb-run xdotool xwininfo; do
  command -v "$program" >/dev/null 2>&1 || { echo "FAIL $program is not installed (scripts/packages.txt)"; exit 1; }
done
build_sample i --with ScriptTests.InputProbe
export PALVO_PLAYER="$player" PALVO_DATA="$tmp/i/Data" PALVO_OUT="$tmp/out"
xvfb-run -a bash -c '
  # The frame count is only a hang guard: the player is ended once the last line is out, by the
  # terminate signal the window layer turns into a quit.
  "$PALVO_PLAYER" --data "$PALVO_DATA" --window --frames 36000 >"$PALVO_OUT" 2>"$PALVO_OUT.err" &
  pid=$!
  # Waits (two minutes at most, as a hang guard) for a line, or for the player to end.
  wait_for() {
    for _ in $(seq 1 1200); do
      grep -qF "$1" "$PALVO_OUT" && return 0
      kill -0 $pid 2>/dev/null || return 1
      sleep 0.1
    done
    echo "waited two minutes for: $1" >>"$PALVO_OUT.err"
    return 1
  }
  if wait_for "probe: InputProbe keyboard active True"; then
    # The script can run before the window is shown: wait for it, and for the pointer to be there.
    window="$(timeout 120 xdotool search --sync --onlyvisible --pid $pid 2>>"$PALVO_OUT.err" | head -n 1)"
    root="$(xwininfo -root | sed -nE "s/.*Window id: (0x[0-9a-f]+).*/\1/p")"
    echo "window: ${window:-none}, root: ${root:-none}" >>"$PALVO_OUT.err"
    # The click that focuses the window must land even when the player reads both at once, as a
    # busy machine makes it: the player is held while the focus comes back and the button goes
    # down. Pressed and released a frame apart at least, as a person clicks.
    xdotool windowfocus --sync "$root" 2>>"$PALVO_OUT.err" && kill -STOP $pid &&
      xdotool windowfocus --sync "$window" mousemove --sync --window "$window" 50 100 mousedown 1 2>>"$PALVO_OUT.err"
    kill -CONT $pid
    wait_for "probe: InputProbe touch 0 began" && xdotool mouseup 1 2>>"$PALVO_OUT.err" &&
      wait_for "probe: InputProbe touch 0 ended" && xdotool type --delay 20 hello 2>>"$PALVO_OUT.err" &&
      xdotool key Return 2>>"$PALVO_OUT.err" && wait_for "probe: InputProbe keyboard done"
  fi
  kill -TERM $pid 2>/dev/null
  wait $pid
'
rc=$?
lines="$(grep '^probe: InputProbe' "$tmp/out")"
want="probe: InputProbe keyboard active True area (0, 288, 320, 280)
probe: InputProbe touch 0 began (100, 936) mouse 0 down at (100, 936) events move down
probe: InputProbe touch 0 ended (100, 936) mouse 0 up events up up
probe: InputProbe keyboard done True text 'hello' area (0, 0, 0, 0)"
if [ "$rc" != 0 ] || [ "$lines" != "$want" ]; then
  echo "FAIL window input: exit $rc, lines:"; echo "$lines"; echo "stderr:"; cat "$tmp/out.err"; exit 1
fi
echo "ok   clicks and typing in the window"
