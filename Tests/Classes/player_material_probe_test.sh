#!/usr/bin/env bash
# The player runs the sample with ScriptTests.MaterialProbe on level0's World: at Start it
# describes "Checker Material", "Sample Material" and an instance of it; at the end of each frame
# it fills nine 128-pixel squares blue and draws "Quad" over each with a material: the sample,
# its copies with the emission keyword, with alpha blending and the instance in red, the checker
# and a copy shifted by one cell, a material on the mapper's "Sample/Unlit Color", one from a text
# the device cannot run and the default material (both on the error shader). The frame-2
# screenshot is checked, within 1, on ES 3.2 and ES 2.0.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/player_sample.sh" "$@"
build_sample s --with ScriptTests.MaterialProbe

lines='probe: MaterialProbe Checker Material: shader Sample/Unlit Texture, queue 2000, keywords none
probe: MaterialProbe Sample Material: shader Sample/Unlit Color, queue 2000, keywords none
probe: MaterialProbe Sample Material (Instance): shader Sample/Unlit Color, queue 2000, keywords none'

# Square k's centre is (160 (k mod 4) + 80, 160 (k div 4) + 80).
expected=(
  "80,80 64 128 191"      # the sample material: (0.25, 0.5, 0.75)
  "240,80 0 255 0"        # its emission colour
  "400,80 32 64 223"      # half of it over the blue
  "560,80 255 0 0"        # the instance in red
  "24,296 255 0 0"        # the checker's bottom-left cell, red
  "40,296 0 0 255"        # its neighbour, blue
  "184,296 0 0 255"       # shifted by one cell: blue first
  "400,240 255 128 64"    # the shader's own colour
  "560,240 255 0 255"     # the error shader
  "80,400 255 0 255"      # the default material
)

check() { # name, player arguments...
  local name="$1"; shift
  local out rc got bad="" i=0 at r g b wr wg wb
  rm -f "$tmp/m.png"
  out="$("$player" --data "$tmp/s/Data" "$@" --frames 2 --screenshot-at 2 --screenshot "$tmp/m.png" 2>&1)"; rc=$?
  if [ "$rc" != 0 ] || [ ! -f "$tmp/m.png" ]; then
    echo "FAIL $name: exit $rc, no screenshot; output:"; echo "$out" | grep -v "GL_"; fail=1; return
  fi
  if [ "$(grep "^probe: MaterialProbe" <<<"$out")" != "$lines" ]; then
    bad="$bad (probe lines: $(grep "^probe: MaterialProbe" <<<"$out"))"
  fi
  if grep -q "GPU not supported" <<<"$out"; then bad="$bad (GPU not supported)"; fi
  for warning in "WARNING: Shader Unsupported: 'Probe/Core Only' - Pass '' has no vertex shader" \
                 "WARNING: Shader Unsupported: 'Probe/Core Only' - Setting to default shader."; do
    if [ "$(grep -cxF "$warning" <<<"$out")" != 1 ]; then bad="$bad (not once: $warning)"; fi
  done
  local args=()
  for line in "${expected[@]}"; do args+=("${line%% *}"); done
  got="$(python3 "$here/png_pixels.py" "$tmp/m.png" "${args[@]}" 2>&1 | tail -n +2)" || { echo "FAIL $name: cannot read the PNG: $got"; fail=1; return; }
  while read -r at r g b; do
    read -r _ wr wg wb _ <<<"${expected[$i]}"
    for pair in "$r $wr" "$g $wg" "$b $wb"; do
      read -r v w <<<"$pair"
      if [ $((v - w)) -gt 1 ] || [ $((w - v)) -gt 1 ]; then bad="$bad ($at: got $r $g $b, want $wr $wg $wb)"; break; fi
    done
    i=$((i + 1))
  done <<<"$got"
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
exit $fail
