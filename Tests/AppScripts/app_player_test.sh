#!/usr/bin/env bash
# The application's bundle in the player: the probe's lines of a scripted run through both scenes
# exactly, the model in front of the target's camera read back on ES 3.2, ES 2.0 and Metal, and the
# event script's await-level refusals.
# Usage: app_player_test.sh PALVO_CONTENT PALVO_PLAYER
set -u
tool="$1"
player="$2"
here="$(cd "$(dirname "$0")" && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $1"; shift; for f in "$@"; do echo "--- $f"; cat "$f"; done; exit 1; }

"$tool" build --app --out "$tmp/app" --pack --with ScriptTests.AppProbe >/dev/null || fail "build"

# Window points from the top left: script pixel (x, y) is point (x / 2, 320 - y / 2).
cat >"$tmp/app.txt" <<'LINES'
100 touch 0 began 20 300
101 touch 0 ended 20 300
110 touch 0 began 60 300
111 touch 0 ended 60 300
120 touch 0 began 100 300
121 touch 0 ended 100 300
122 await-level 1
20 touch 0 began 50 170
21 touch 0 moved 75 170
22 touch 0 moved 125 170
23 touch 0 moved 150 170
24 touch 0 ended 150 170
40 touch 0 began 20 300
41 touch 0 ended 20 300
60 key escape down
61 key escape up
90 key escape down
91 key escape up
LINES
expected="probe: AppProbe scene Menu
probe: AppProbe Fade active
probe: AppProbe Spinner inactive
probe: AppProbe Fade inactive
probe: AppProbe PanelA inactive
probe: AppProbe Detail1 active
probe: AppProbe BackButton active
probe: AppProbe PanelA active
probe: AppProbe Detail1 inactive
probe: AppProbe BackButton inactive
probe: AppProbe click Click
probe: AppProbe Fade active
probe: AppProbe Spinner active
probe: AppProbe scene Target
probe: AppProbe Hint active
probe: AppProbe ModelB inactive
probe: AppProbe Models yaw 100.0
probe: AppProbe ModelA inactive
probe: AppProbe ModelB active
probe: AppProbe scene Menu
probe: AppProbe Fade active
probe: AppProbe Spinner inactive"
run=(--data "$tmp/app/Data" --fixed-fps 60 --size 240x320 --scale 2 --frames 600)
"$player" "${run[@]}" --events "$tmp/app.txt" >"$tmp/out" 2>"$tmp/err"
rc=$?
lines="$(grep '^probe: AppProbe' "$tmp/out")"
[ "$rc" = 0 ] && [ "$lines" = "$expected" ] || fail "exit $rc, the probe's lines differ" "$tmp/out" "$tmp/err"
# The second back press in the menu quits by the script's way: the engine shuts down at the next
# frame and the program ends before frame 600, without the termination call a run to the end makes.
! grep -q "applicationWillTerminate" "$tmp/out" || fail "the menu's back button did not quit" "$tmp/out"
! grep -q "AddressSanitizer\|runtime error\|Exception" "$tmp/out" "$tmp/err" || fail "a fault was reported" "$tmp/out" "$tmp/err"

# Pixels: the model straight ahead at the picture's centre, the camera's clear colour in the top
# left corner away from the buttons; red before the Next tap, blue after it.
near() {  # near "r g b" "R G B": each channel within 2
  python3 -c 'import sys; a=[int(v) for v in sys.argv[1].split()]; b=[int(v) for v in sys.argv[2].split()]; sys.exit(0 if all(abs(x-y)<=2 for x,y in zip(a,b)) and len(a)==3 else 1)' "$1" "$2"
}
head -12 "$tmp/app.txt" >"$tmp/a.txt"
head -14 "$tmp/app.txt" >"$tmp/b.txt"
for api in gles3 gles2 metal; do
  for cut in a b; do
    picture="$tmp/$cut-$api.png"
    "$player" "${run[@]}" --events "$tmp/$cut.txt" --force-api "$api" --screenshot-at 590 --screenshot "$picture" >"$tmp/out" 2>"$tmp/err" ||
      fail "$api $cut: the player failed" "$tmp/out" "$tmp/err"
    pixels="$(python3 "$here/../Classes/png_pixels.py" "$picture" 240,320 20,20)" || fail "$api $cut: no picture"
    size="$(echo "$pixels" | sed -n 1p)"
    centre="$(echo "$pixels" | sed -n 2p | cut -d' ' -f2-)"
    corner="$(echo "$pixels" | sed -n 3p | cut -d' ' -f2-)"
    model="255 0 0"
    [ "$cut" = b ] && model="0 0 255"
    [ "$size" = "480 640" ] || fail "$api $cut: the picture is $size"
    near "$centre" "$model" || fail "$api $cut: the centre is ($centre), not ($model)"
    near "$corner" "49 77 121" || fail "$api $cut: the corner is ($corner), not the clear colour"
  done
done

# Without the controller's audio source the Start button's click raises one reported null
# reference in PlayClickSound (the rest of that click's calls go with it) and the frames go on to
# the end.
"$tool" build --app --out "$tmp/quiet" --pack --with ScriptTests.AppProbe --without AudioSource >/dev/null || fail "build without audio sources"
"$player" --data "$tmp/quiet/Data" --fixed-fps 60 --size 240x320 --scale 2 --frames 300 --events "$tmp/app.txt" >"$tmp/out" 2>"$tmp/err"
rc=$?
[ "$rc" = 0 ] && [ "$(grep -c '^NullReferenceException' "$tmp/out")" = 1 ] && grep -q "^  at SceneMenuController.PlayClickSound ()" "$tmp/out" &&
  grep -q "applicationWillTerminate" "$tmp/out" || fail "a click without an audio source: exit $rc" "$tmp/out" "$tmp/err"

# An await-level for a level never loaded holds the lines after it; a level that is no number
# is refused with its line named.
printf '0 await-level 7\n1 quit\n' >"$tmp/hold.txt"
"$player" "${run[@]}" --frames 30 --events "$tmp/hold.txt" >"$tmp/out" 2>"$tmp/err"
rc=$?
[ "$rc" = 0 ] && grep -q "applicationWillTerminate" "$tmp/out" || fail "held lines: exit $rc" "$tmp/out" "$tmp/err"
printf '122 await-level x\n' >"$tmp/bad.txt"
"$player" "${run[@]}" --events "$tmp/bad.txt" >"$tmp/out" 2>"$tmp/err"
rc=$?
[ "$rc" = 2 ] && grep -q "line 1 '122 await-level x': the level must be a build index from 0 to 65535" "$tmp/err" ||
  fail "await-level x: exit $rc" "$tmp/out" "$tmp/err"
echo "ok   application run"
