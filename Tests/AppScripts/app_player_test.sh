#!/usr/bin/env bash
# The application's bundle in the player: the probe's lines of a scripted run through both scenes
# exactly, the model on the poster the kit finds in the recording read back on ES 3.2, ES 2.0 and
# Metal over the camera image, the synthetic camera's frame behind an unfound target, and the
# event script's await-level refusals.
# Usage: app_player_test.sh PALVO_CONTENT PALVO_PLAYER
set -u
tool="$1"
player="$2"
here="$(cd "$(dirname "$0")" && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $1"; shift; for f in "$@"; do echo "--- $f"; cat "$f"; done; exit 1; }

"$tool" build --app --out "$tmp/app" --pack --recording --with ScriptTests.AppProbe >/dev/null || fail "build"
recording="$tmp/app/Recording"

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
probe: AppProbe kit started: torch False, focus mode 2, frame format 1 True
probe: AppProbe Hint active
probe: AppProbe ModelB inactive
probe: AppProbe Poster status 1 at frame 0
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

# Pixels over the recording, whose last frame holds the poster at (0.4, 0, 2.5) facing the camera:
# the model at the poster's centre (329, 320) = (240 + 554.256 * 0.4 / 2.5, 320), red before the
# Next tap, blue after it; the camera image in the top left corner, the recording's own pixel.
near() {  # near "r g b" "R G B": each channel within 2
  python3 -c 'import sys; a=[int(v) for v in sys.argv[1].split()]; b=[int(v) for v in sys.argv[2].split()]; sys.exit(0 if all(abs(x-y)<=2 for x,y in zip(a,b)) and len(a)==3 else 1)' "$1" "$2"
}
pixel() {  # pixel PICTURE X,Y: "r g b"
  python3 "$here/../Classes/png_pixels.py" "$1" "$2" | sed -n 2p | cut -d' ' -f2-
}
head -12 "$tmp/app.txt" >"$tmp/a.txt"
head -14 "$tmp/app.txt" >"$tmp/b.txt"
last="$recording/0119.png"
for api in gles3 gles2 metal; do
  for cut in a b; do
    picture="$tmp/$cut-$api.png"
    "$player" "${run[@]}" --camera "frames:$recording" --events "$tmp/$cut.txt" --force-api "$api" --screenshot-at 590 --screenshot "$picture" >"$tmp/out" 2>"$tmp/err" ||
      fail "$api $cut: the player failed" "$tmp/out" "$tmp/err"
    size="$(python3 "$here/../Classes/png_pixels.py" "$picture" 329,320 | sed -n 1p)" || fail "$api $cut: no picture"
    model="255 0 0"
    [ "$cut" = b ] && model="0 0 255"
    [ "$size" = "480 640" ] || fail "$api $cut: the picture is $size"
    near "$(pixel "$picture" 329,320)" "$model" || fail "$api $cut: the model is ($(pixel "$picture" 329,320)), not ($model)"
    near "$(pixel "$picture" 20,20)" "$(pixel "$last" 20,20)" || fail "$api $cut: the corner is ($(pixel "$picture" 20,20)), not the recording's"
  done
done

# The kit in the recording: found at frame 10, tracked, lost at 50, found again at 60, its poses
# within 1 degree and 1% of the recording's, then the Torch button; the content drawn over the
# poster, the camera image behind it.
cat >"$tmp/ar.txt" <<'LINES'
100 touch 0 began 20 300
101 touch 0 ended 20 300
110 touch 0 began 60 300
111 touch 0 ended 60 300
120 touch 0 began 100 300
121 touch 0 ended 100 300
122 await-level 1
140 touch 0 began 60 300
141 touch 0 ended 60 300
LINES
found="probe: AppProbe kit started: torch False, focus mode 2, frame format 1 True
probe: AppProbe Hint active
probe: AppProbe ModelB inactive
probe: AppProbe Poster status 1 at frame 0
probe: AppProbe Poster status 2 at frame 10
probe: AppProbe Hint inactive
probe: AppProbe Poster status 3 at frame 11
probe: AppProbe Poster status 1 at frame 50
probe: AppProbe Hint active
probe: AppProbe Poster status 2 at frame 60
probe: AppProbe Hint inactive
probe: AppProbe Poster status 3 at frame 61
probe: AppProbe Poster pose within 1 deg and 1%: True (100 frames)
probe: AppProbe torch True"
for api in gles3 gles2; do
  picture="$tmp/ar-$api.png"
  "$player" "${run[@]}" --force-api "$api" --camera "frames:$recording" --events "$tmp/ar.txt" --screenshot-at 590 --screenshot "$picture" >"$tmp/out" 2>"$tmp/err"
  rc=$?
  lines="$(grep '^probe: AppProbe' "$tmp/out" | sed -n '/scene Target/,$p' | tail -n +2)"
  [ "$rc" = 0 ] && [ "$lines" = "$found" ] || fail "$api ar: exit $rc, the kit's lines differ" "$tmp/out" "$tmp/err"
  near "$(pixel "$picture" 329,320)" "255 0 0" || fail "$api ar: (329, 320) is ($(pixel "$picture" 329,320)), not the model's red"
  for at in 400,380 150,320; do
    near "$(pixel "$picture" $at)" "$(pixel "$last" $at)" || fail "$api ar: ($at) is ($(pixel "$picture" $at)), not the recording's ($(pixel "$last" $at))"
  done
done

# A data set that cannot be read is said once; its poster is never found and the frames go on.
cp -r "$tmp/app" "$tmp/broken"
printf 'TKDS' >"$tmp/broken/Data/StreamingAssets/TrackingKit/Sample.tkds"
"$player" --data "$tmp/broken/Data" --fixed-fps 60 --size 240x320 --scale 2 --frames 300 --camera "frames:$tmp/broken/Recording" --events "$tmp/ar.txt" >"$tmp/out" 2>"$tmp/err"
rc=$?
[ "$rc" = 0 ] && [ "$(grep -c "^TrackingKit: cannot load data set 'Sample' (truncated: " "$tmp/out")" = 1 ] &&
  [ "$(grep 'AppProbe Poster' "$tmp/out")" = "probe: AppProbe Poster status 1 at frame 0" ] && grep -q applicationWillTerminate "$tmp/out" ||
  fail "a broken data set: exit $rc" "$tmp/out" "$tmp/err"

# The synthetic camera shows no poster: the hint stays, the models stay unseen and its one colour
# (green 0, red + blue 255) fills the picture behind them.
picture="$tmp/synthetic.png"
"$player" "${run[@]}" --force-api gles3 --events "$tmp/ar.txt" --screenshot-at 590 --screenshot "$picture" >"$tmp/out" 2>"$tmp/err" ||
  fail "synthetic: the player failed" "$tmp/out" "$tmp/err"
[ "$(grep -c 'AppProbe Poster status' "$tmp/out")" = 1 ] && grep -q '^probe: AppProbe Poster status 1 at frame 0$' "$tmp/out" &&
  ! grep -q 'AppProbe Hint inactive' "$tmp/out" || fail "synthetic: the kit's lines" "$tmp/out"
centre="$(pixel "$picture" 240,320)"
[ "$(pixel "$picture" 20,20)" = "$centre" ] || fail "synthetic: the picture is not one colour" "$tmp/out"
python3 -c 'import sys; r,g,b=[int(v) for v in sys.argv[1].split()]; sys.exit(0 if g<=2 and abs(r+b-255)<=2 else 1)' "$centre" ||
  fail "synthetic: the frame's colour is ($centre)"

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
