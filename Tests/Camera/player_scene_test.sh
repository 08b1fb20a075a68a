#!/usr/bin/env bash
# The player runs the sample with ScriptTests.RenderProbe on level0's World: once the renderers
# have joined the renderer scene it describes each of them ("Badge" and "Cube" are checked here; the
# skinned arms have their own probe), and at the end of each frame it
# clears to black and draws them seen from "Main Camera" (world (0, 4.5, -4), 45 degrees down at
# the cube; 60 degrees, 0.3-1000, the screen's aspect). The 480x640 frame-2 screenshot is checked
# on ES 3.2 and on ES 2.0: the cube's top and front face in "Sample Material"'s colour, two of the
# badge's checker cells, and black corners. Headless, the lines come all the same.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../Classes/player_sample.sh" "$@"
build_sample s --with ScriptTests.RenderProbe

want_lines='probe: RenderProbe renderer Badge: SpriteRenderer, mesh none, materials 1, bounds (-1.5,0.5,0) (0.16,0.08,0.1)
probe: RenderProbe renderer Cube: MeshRenderer, mesh Cube, materials 1, bounds (0,0.5,0) (0.5,0.5,0.5)'

# "x,y r g b" from the top left, each channel within 2.
expected=(
  "240,283 64 128 191"  # the cube's top
  "240,357 64 128 191"  # its front
  "81,317 0 0 255"      # a blue cell of the badge
  "89,317 255 0 0"      # the red cell beside it
  "0,0 0 0 0"
  "479,639 0 0 0"
)

near() { local d=$(($1 - $2)); [ "${d#-}" -le 2 ]; }

check() { # name, player arguments...
  local name="$1"; shift
  local out rc got bad="" i=0 at r g b wr wg wb
  rm -f "$tmp/r.png"
  out="$("$player" --data "$tmp/s/Data" "$@" --size 240x320 --scale 2 --frames 2 --screenshot-at 2 --screenshot "$tmp/r.png" 2>&1)"; rc=$?
  if [ "$rc" != 0 ] || [ ! -f "$tmp/r.png" ]; then
    echo "FAIL $name: exit $rc, no screenshot; output:"; echo "$out" | grep -v "GL_"; fail=1; return
  fi
  if [ "$(grep -E "^probe: RenderProbe renderer (Badge|Cube):" <<<"$out")" != "$want_lines" ]; then
    bad="$bad (probe lines: $(grep -E "^probe: RenderProbe renderer (Badge|Cube):" <<<"$out"))"
  fi
  local args=()
  for line in "${expected[@]}"; do args+=("${line%% *}"); done
  got="$(python3 "$here/png_pixels.py" "$tmp/r.png" "${args[@]}" 2>&1)" || { echo "FAIL $name: cannot read the PNG: $got"; fail=1; return; }
  if [ "$(head -n 1 <<<"$got")" != "480 640" ]; then bad="$bad (size $(head -n 1 <<<"$got"))"; fi
  while read -r at r g b; do
    read -r _ wr wg wb <<<"${expected[$i]}"
    if ! near "$r" "$wr" || ! near "$g" "$wg" || ! near "$b" "$wb"; then bad="$bad ($at: got $r $g $b, want $wr $wg $wb)"; fi
    i=$((i + 1))
  done < <(tail -n +2 <<<"$got")
  if [ "$i" != "${#expected[@]}" ]; then bad="$bad (read $i of ${#expected[@]} pixels)"; fi
  if grep -q "OpenGLES error" <<<"$out"; then bad="$bad (an OpenGLES error)"; fi
  if [ -n "$bad" ]; then
    echo "FAIL $name:$bad"; echo "$out" | grep -v "GL_" | tail -40; fail=1
  else
    echo "ok   $name"
  fi
}

check "ES 3.2" --force-api gles3
MESA_GLES_VERSION_OVERRIDE=2.0 check "ES 2.0" --force-api gles2

# Without a device the renderers are described all the same and nothing is drawn.
out="$("$player" --data "$tmp/s/Data" --frames 2 2>&1)"; rc=$?
if [ "$rc" != 0 ] || [ "$(grep -E "^probe: RenderProbe renderer (Badge|Cube):" <<<"$out")" != "$want_lines" ]; then
  echo "FAIL no device: exit $rc, output:"; echo "$out"; fail=1
else
  echo "ok   no device"
fi
exit $fail
