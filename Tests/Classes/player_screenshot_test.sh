#!/usr/bin/env bash
# The player writes the frame it presents at frame N as PNG: the file's size is the rendering
# size and its pixels are the frame's (the main camera's background in the corner, the sample
# cube in the centre, on Metal too), on
# ES 3.2, ES 2.0, without extensions, at a lower rendering resolution and in a window under a
# virtual X server, on GLES and on the Metal layer. A path that cannot be written is reported and the run goes on.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/player_sample.sh" "$@"
build_sample sample
data="$tmp/sample/Data"

# Prints "W H" and the RGB of the corner and centre pixels of an 8-bit RGB PNG.
describe() {
  python3 "$here/png_pixels.py" "$1" 0,0 centre | awk 'NR == 1 { printf "%s %s", $1, $2; next } { printf " %s %s %s", $2, $3, $4 } END { print "" }'
}

expect_shot() { # name, expected "W H r g b r g b", player arguments...
  local name="$1" want="$2"; shift 2
  local out rc got
  rm -f "$tmp/out.png"
  out="$("$@" --data "$data" --size 320x568 --scale 2 --frames 2 --screenshot-at 2 --screenshot "$tmp/out.png" 2>&1)"; rc=$?
  got="$( [ -f "$tmp/out.png" ] && describe "$tmp/out.png" 2>&1)"
  if [ "$rc" != 0 ] || [ "$got" != "$want" ] || grep -q "OpenGLES error" <<<"$out"; then
    echo "FAIL $name: exit $rc, png '$got' (want '$want'), output:"; echo "$out"; fail=1
  else
    echo "ok   $name"
  fi
}

expect_shot "ES 3.2" "640 1136 49 77 121 64 128 191" "$player" --force-api gles3
expect_shot "ES 3.2 at 320x568, blitted to the screen" "320 568 49 77 121 64 128 191" "$player" --force-api gles3 --render-size 320x568
expect_shot "ES 3.2 without extensions" "640 1136 49 77 121 64 128 191" "$player" --force-api gles3 -no-extensions
expect_shot "ES 2.0" "640 1136 49 77 121 64 128 191" env MESA_GLES_VERSION_OVERRIDE=2.0 "$player" --force-api gles2
expect_shot "Metal" "640 1136 49 77 121 64 128 191" "$player" --force-api metal
if command -v xvfb-run >/dev/null 2>&1; then
  expect_shot "window" "640 1136 49 77 121 64 128 191" xvfb-run -a "$player" --force-api gles3 --window
  expect_shot "Metal in a window" "640 1136 49 77 121 64 128 191" xvfb-run -a "$player" --force-api metal --window
else
  echo "FAIL xvfb-run is not installed (package xvfb)"; fail=1
fi

# A file that cannot be written: the message, the run still ends normally, and the exit status
# says the picture is missing.
out="$("$player" --data "$data" --force-api gles3 --frames 3 --screenshot-at 1 --screenshot "$tmp/missing/dir/out.png" 2>&1)"; rc=$?
if [ "$rc" != 1 ] || ! grep -qF "Failed to store screen shot" <<<"$out" || ! grep -qF -- "-> applicationWillTerminate()" <<<"$out" ||
  ! grep -qF "no screenshot written to $tmp/missing/dir/out.png" <<<"$out"; then
  echo "FAIL unwritable path: exit $rc, output:"; echo "$out"; fail=1
else
  echo "ok   unwritable path"
fi

# No frame to write: headless without a device, or fewer frames than the one asked for.
for args in "--frames 3" "--force-api gles3 --frames 2"; do
  rm -f "$tmp/none.png"
  # shellcheck disable=SC2086
  err="$("$player" --data "$data" $args --screenshot-at 3 --screenshot "$tmp/none.png" 2>&1 >/dev/null)"; rc=$?
  if [ "$rc" != 1 ] || [ -e "$tmp/none.png" ] || ! grep -qF "no screenshot written to $tmp/none.png (no frame presented at frame 3" <<<"$err"; then
    echo "FAIL no frame with '$args': exit $rc, stderr:"; echo "$err"; fail=1
  else
    echo "ok   no frame with '$args'"
  fi
done

# Options that do not go together or name no frame.
for args in "--screenshot-at 2" "--screenshot $tmp/x.png" "--screenshot-at 0" "--screenshot-at -1 --screenshot $tmp/x.png" "--render-size 0x4"; do
  # shellcheck disable=SC2086
  out="$("$player" --data "$data" $args 2>&1)"; rc=$?
  if [ "$rc" != 2 ] || ! grep -qF "usage:" <<<"$out"; then
    echo "FAIL refusing '$args': exit $rc, output:"; echo "$out"; fail=1
  else
    echo "ok   refusing '$args'"
  fi
done
exit $fail
