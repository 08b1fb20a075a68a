#!/usr/bin/env bash
# The player runs the sample with ScriptTests.TextureProbe on level0's World: the probe lists the
# sample textures as it starts and draws each over a 256 x 256 square at the end of every frame.
# On ES 3.2 every format is the driver's own; on ES 2.0 without extensions the DXT, ETC, ETC2 and
# ASTC textures are decoded in software, each family announced once. The frame-2 screenshot is
# checked within 1 (ETC within 4).
set -u
. "$(dirname "${BASH_SOURCE[0]}")/player_sample.sh" "$@"
build_sample s --with ScriptTests.TextureProbe

want_lines="probe: TextureProbe Checker: Texture2D 64x64 format 4 mips 7
probe: TextureProbe CheckerASTC: Texture2D 64x64 format 51 mips 1
probe: TextureProbe CheckerDXT5: Texture2D 64x64 format 12 mips 1
probe: TextureProbe CheckerETC: Texture2D 64x64 format 34 mips 1
probe: TextureProbe CheckerETC2A1: Texture2D 64x64 format 46 mips 1
probe: TextureProbe Stripes: Texture2D 256x256 format 4 mips 1 streamed"

# Texture k lies at x0 = 32 + 320 (k mod 2), y0 = 32 + 288 (k div 2) from the top left, in the
# order Checker, CheckerDXT5, CheckerETC, CheckerETC2A1, CheckerASTC, Stripes. Each line: point,
# colour, tolerance. Checker cells are 32 pixels, red at the bottom left; Stripes' bands are 32
# rows, green from the bottom.
expected=()
checker() { # k, name, colour of the odd cells, tolerance
  local k="$1" odd="$3" tol="$4"
  local x0=$((32 + 320 * (k % 2))) y0=$((32 + 288 * (k / 2)))
  expected+=("$((x0 + 16)),$((y0 + 240)) 255 0 0 $tol $2 bottom-left cell")
  expected+=("$((x0 + 48)),$((y0 + 240)) $odd $tol $2 second cell")
  expected+=("$((x0 + 48)),$((y0 + 208)) 255 0 0 $tol $2 cell above the second")
}
checker 0 Checker "0 0 255" 1
checker 1 CheckerDXT5 "0 0 255" 1
checker 2 CheckerETC "0 0 255" 4
checker 3 CheckerETC2A1 "0 0 0" 1
checker 4 CheckerASTC "0 0 255" 1
expected+=("$((352 + 128)),$((608 + 240)) 0 255 0 1 Stripes first band")
expected+=("$((352 + 128)),$((608 + 208)) 255 255 255 1 Stripes second band")
expected+=("4,4 0 0 0 1 no square")

check() { # name, player arguments, wanted count of each decompression line, extra environment...
  local name="$1" args="$2" decoded="$3"; shift 3
  local out rc got line r g b wr wg wb tol what bad=""
  rm -f "$tmp/t.png"
  # shellcheck disable=SC2086
  out="$(env "$@" "$player" --data "$tmp/s/Data" $args --frames 2 --screenshot-at 2 --screenshot "$tmp/t.png" 2>&1)"; rc=$?
  if [ "$rc" != 0 ] || [ ! -f "$tmp/t.png" ]; then
    echo "FAIL $name: exit $rc, no screenshot; output:"; echo "$out" | grep -v "^ GL_" | tail -40; fail=1; return
  fi
  local points=()
  for line in "${expected[@]}"; do points+=("${line%% *}"); done
  got="$(python3 "$here/png_pixels.py" "$tmp/t.png" "${points[@]}" 2>&1 | tail -n +2)" || { echo "FAIL $name: cannot read the PNG: $got"; fail=1; return; }
  local i=0
  while read -r at r g b; do
    read -r _ wr wg wb tol what <<<"${expected[$i]}"
    for pair in "$r $wr" "$g $wg" "$b $wb"; do
      set -- $pair
      if [ $(( $1 - $2 )) -gt "$tol" ] || [ $(( $2 - $1 )) -gt "$tol" ]; then bad="$bad ($what at $at: got $r $g $b, want $wr $wg $wb)"; break; fi
    done
    i=$((i + 1))
  done <<<"$got"
  if [ "$i" != "${#expected[@]}" ]; then bad="$bad (read $i of ${#expected[@]} pixels)"; fi
  if [ "$(grep "^probe: TextureProbe" <<<"$out")" != "$want_lines" ]; then
    bad="$bad (probe lines: $(grep "^probe: TextureProbe" <<<"$out" | tr '\n' '|'))"
  fi
  local family count others
  for family in DXT ETC ETC2 ASTC; do
    count="$(grep -cxF "WARNING: $family texture format is not supported, decompressing texture" <<<"$out")"
    if [ "$count" != "$decoded" ]; then bad="$bad ($count $family decompression lines, want $decoded)"; fi
  done
  others="$(grep "WARNING:" <<<"$out" | grep -v "texture format is not supported, decompressing texture")"
  if [ -n "$others" ]; then bad="$bad (other warnings: $others)"; fi
  if grep -q "OpenGLES error\|async texture load\|AsyncResourceUpload failed" <<<"$out"; then bad="$bad (an upload or GL error)"; fi
  if [ -n "$bad" ]; then
    echo "FAIL $name:$bad"; echo "$out" | grep -v "^ GL_" | tail -40; fail=1
  else
    echo "ok   $name"
  fi
}

check "ES 3.2" "--force-api gles3" 0
check "ES 2.0 without extensions" "--force-api gles2 -no-extensions" 1 MESA_GLES_VERSION_OVERRIDE=2.0
exit $fail
