#!/usr/bin/env bash
# The sample on the Metal device against the same build on ES 3.2: the cameras draw the scene (the
# cube, the lit cube under the sun, the badge, the main camera's background, the inset camera's
# corner) through the Metal programs the content tool writes.
# - At the default quality level (2 samples): every channel of every pixel of the Metal picture
#   within 2 of the ES 3.2 one, anti-aliased edges included, headless, with --render-size 120x160
#   (the final blit) and windowed under xvfb-run; the scene's pixels and check_cube.py on Metal.
# - At the level without anti-aliasing ("Simple"): the same comparison, headless.
# - The shadow samples (hard and soft): the same comparison, and the shadowed ground point.
# - Bad input: a fragment text with a kernel at line 9 says "Compilation failed", the error line and
#   the source, and the player goes on to exit 0.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../Classes/player_sample.sh" "$@"
metal_here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build_sample s

# The preference that picks quality level 2, "Simple" (no anti-aliasing).
mkdir -p "$tmp/simple/palvo3d/Preferences"
printf 'PalvoPreferences 1\nint i 20:PalvoGraphicsQuality 2\nend\n' >"$tmp/simple/palvo3d/Preferences/player.prefs"

shot() { # name, config folder, player arguments...: $tmp/NAME.png; fails the script's check on a bad run
  local name="$1" config="$2" out rc
  shift 2
  rm -f "$tmp/$name.png"
  out="$(XDG_CONFIG_HOME="$config" "$@" --data "$tmp/s/Data" --size 240x320 --scale 2 --frames 2 --screenshot-at 2 --screenshot "$tmp/$name.png" 2>&1)"; rc=$?
  if [ "$rc" != 0 ] || [ ! -f "$tmp/$name.png" ]; then
    echo "FAIL $name: exit $rc, no screenshot; output:"; grep -v "GL_" <<<"$out"; fail=1; return 1
  fi
  if grep -q "Metal: Error creating pipeline state\|Compilation failed" <<<"$out"; then
    echo "FAIL $name: the Metal programs did not all build; output:"; grep -v "GL_" <<<"$out"; fail=1; return 1
  fi
}

compare() { # name, config folder, player arguments before the options...
  local name="$1" config="$2"
  shift 2
  shot "$name-gles3" "$config" "$@" --force-api gles3 || return
  shot "$name-metal" "$config" "$@" --force-api metal || return
  local got
  if got="$(python3 "$metal_here/compare_png.py" "$tmp/$name-gles3.png" "$tmp/$name-metal.png" --tol 2)"; then
    echo "ok   $name: the Metal picture is the ES 3.2 one"
  else
    echo "FAIL $name: $got"; fail=1
  fi
}

compare default "$tmp/config" "$player"
compare render-size "$tmp/config" "$player" --render-size 120x160
if command -v xvfb-run >/dev/null 2>&1; then
  compare window "$tmp/config" xvfb-run -a "$player" --window
else
  echo "FAIL window: xvfb-run is not installed"; fail=1
fi
compare simple "$tmp/simple" "$player"

# The default level: the scene's pixels ("x,y r g b" from the top left, within 2), as the ES 3.2
# checks of the scene have them.
expected=(
  "0,0 49 77 121"       # the main camera's background
  "0,639 49 77 121"
  "240,283 64 128 191"  # the cube's top
  "240,357 64 128 191"  # its front
  "397,283 77 153 230"  # the lit cube's top: ambient 0.2 and the sun straight on
  "397,357 13 26 38"    # its front: ambient only
  "81,317 0 0 255"      # a blue cell of the badge
  "89,317 255 0 0"      # the red cell beside it
  "365,5 255 255 255"   # the inset camera's corner: its background
  "420,80 64 128 191"   # the cube's top seen from above by "Inset Camera"
  "240,209 49 77 121"   # where "Hidden Cube" would show: culled by its layer
)
if [ -f "$tmp/default-metal.png" ]; then
  args=()
  for line in "${expected[@]}"; do args+=("${line%% *}"); done
  got="$(python3 "$here/png_pixels.py" "$tmp/default-metal.png" "${args[@]}")"
  bad=""
  i=0
  [ "$(head -n 1 <<<"$got")" = "480 640" ] || bad="$bad (size $(head -n 1 <<<"$got"))"
  while read -r at r g b; do
    read -r _ wr wg wb <<<"${expected[$i]}"
    for pair in "$r $wr" "$g $wg" "$b $wb"; do
      set -- $pair
      d=$(($1 - $2)); [ "${d#-}" -le 2 ] || bad="$bad ($at: $r $g $b, expected $wr $wg $wb)"
    done
    i=$((i + 1))
  done < <(tail -n +2 <<<"$got")
  cube="$(python3 "$here/../Camera/check_cube.py" "$tmp/default-metal.png" 2>&1)" || bad="$bad (check_cube.py: $cube)"
  if [ -n "$bad" ]; then echo "FAIL default level on Metal:$bad"; fail=1; else echo "ok   default level on Metal: the scene's pixels and the cubes"; fi
fi

# The shadow samples (the sun casting the cubes' shadows onto "Ground", hard and soft): the Metal
# picture within 2 of the ES 3.2 one, the ground point (314, 353) in the cube's shadow on both:
# ambient 0.2 and a quarter of the sun's 0.866 of (0.25, 0.5, 0.75), (27, 53, 80).
for type in 1 2; do
  build_sample "shadows$type" --shadows "$type"
  bad=""
  for api in gles3 metal; do
    rm -f "$tmp/shadows$type-$api.png"
    out="$("$player" --data "$tmp/shadows$type/Data" --force-api "$api" --size 240x320 --scale 2 --frames 2 --screenshot-at 2 \
      --screenshot "$tmp/shadows$type-$api.png" 2>&1)"; rc=$?
    if [ "$rc" != 0 ] || [ ! -f "$tmp/shadows$type-$api.png" ] || grep -q "Metal: Error creating pipeline state\|Compilation failed" <<<"$out"; then
      bad="$bad ($api: exit $rc; $(grep -v "GL_" <<<"$out" | tail -n 5 | tr '\n' ' '))"
      continue
    fi
    read -r _ r g b <<<"$(python3 "$here/png_pixels.py" "$tmp/shadows$type-$api.png" 314,353 | tail -n 1)"
    for pair in "$r 27" "$g 53" "$b 80"; do
      set -- $pair
      d=$(($1 - $2)); [ "${d#-}" -le 2 ] || bad="$bad ($api: the shadowed point is $r $g $b)"
    done
  done
  if [ -z "$bad" ] && ! got="$(python3 "$metal_here/compare_png.py" "$tmp/shadows$type-gles3.png" "$tmp/shadows$type-metal.png" --tol 2)"; then
    bad="$bad ($got)"
  fi
  if [ -n "$bad" ]; then echo "FAIL shadows of type $type on Metal:$bad"; fail=1; else echo "ok   shadows of type $type: the Metal picture is the ES 3.2 one"; fi
done

# A kernel where the sample shader's fragment stage belongs.
rm -rf "$tmp/b"
if ! "$tool" build --out "$tmp/b" --pack --metal-source "Sample/Unlit Color:fragment=$metal_here/data/kernel.metal" >"$tmp/build.log" 2>&1; then
  echo "FAIL building with the kernel text:"; cat "$tmp/build.log"; fail=1
else
  out="$("$player" --data "$tmp/b/Data" --force-api metal --frames 2 2>&1)"; rc=$?
  if [ "$rc" != 0 ] || ! grep -qx "Compilation failed" <<<"$out" || ! grep -q "^9:1: error: kernel functions are not supported" <<<"$out" ||
     ! grep -qF "kernel void xlatMtlMain(device float4* out [[buffer(0)]], uint id [[thread_position_in_grid]]) {" <<<"$out"; then
    echo "FAIL kernel text: exit $rc, output:"; grep -v "GL_" <<<"$out"; fail=1
  else
    echo "ok   kernel text: compilation failed at 9:1, source printed, exit 0"
  fi
fi
exit $fail
