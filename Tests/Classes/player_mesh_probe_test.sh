#!/usr/bin/env bash
# The player runs the sample with ScriptTests.MeshProbe on level0's World: at Start it describes
# the sample meshes "Quad", "QuadCompressed" and "QuadStrip" (uploaded with a device, not without),
# and at the end of each frame draws them and the quad from a dynamic-buffer quads chunk, with a
# 2x2 texture (bottom row red, green; top row blue, white), into the four 320-pixel squares of the
# top left. The frame-2 screenshot is checked in each square's quarters on ES 3.2 and on ES 2.0
# without extensions (the dynamic buffer in its one-buffer-per-chunk mode).
set -u
. "$(dirname "${BASH_SOURCE[0]}")/player_sample.sh" "$@"
build_sample s --with ScriptTests.MeshProbe

lines() { # "uploaded" or "not uploaded"
  printf '%s\n' \
    "probe: MeshProbe Quad: 4 vertices, channels 0x0B, sub-meshes 1, indices 6, bounds (0,0,0) (1,1,0), $1" \
    "probe: MeshProbe QuadCompressed: 4 vertices, channels 0x0B, sub-meshes 1, indices 6, bounds (0,0,0) (1,1,0), $1" \
    "probe: MeshProbe QuadStrip: 4 vertices, channels 0x0B, sub-meshes 1, indices 4, bounds (0,0,0) (1,1,0), $1"
}

# Each square's quarters from its corner (x0, y0): blue, white / red, green; below them, black.
expected=()
for corner in "0 0" "320 0" "0 320" "320 320"; do
  read -r x0 y0 <<<"$corner"
  expected+=("$((x0 + 80)),$((y0 + 80)) 0 0 255" "$((x0 + 240)),$((y0 + 80)) 255 255 255"
             "$((x0 + 80)),$((y0 + 240)) 255 0 0" "$((x0 + 240)),$((y0 + 240)) 0 255 0")
done
expected+=("320,900 0 0 0")

check() { # name, player arguments...
  local name="$1"; shift
  local out rc got bad="" i=0 at r g b wr wg wb
  rm -f "$tmp/m.png"
  out="$("$player" --data "$tmp/s/Data" "$@" --frames 2 --screenshot-at 2 --screenshot "$tmp/m.png" 2>&1)"; rc=$?
  if [ "$rc" != 0 ] || [ ! -f "$tmp/m.png" ]; then
    echo "FAIL $name: exit $rc, no screenshot; output:"; echo "$out" | grep -v "GL_"; fail=1; return
  fi
  if [ "$(grep "^probe: MeshProbe" <<<"$out")" != "$(lines uploaded)" ]; then
    bad="$bad (probe lines: $(grep "^probe: MeshProbe" <<<"$out"))"
  fi
  local args=()
  for line in "${expected[@]}"; do args+=("${line%% *}"); done
  got="$(python3 "$here/png_pixels.py" "$tmp/m.png" "${args[@]}" 2>&1 | tail -n +2)" || { echo "FAIL $name: cannot read the PNG: $got"; fail=1; return; }
  while read -r at r g b; do
    read -r _ wr wg wb <<<"${expected[$i]}"
    if [ "$r $g $b" != "$wr $wg $wb" ]; then bad="$bad ($at: got $r $g $b, want $wr $wg $wb)"; fi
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
MESA_GLES_VERSION_OVERRIDE=2.0 check "ES 2.0 without extensions" --force-api gles2 -no-extensions

# Without a device the meshes load but nothing is uploaded.
out="$("$player" --data "$tmp/s/Data" --frames 2 2>&1)"; rc=$?
if [ "$rc" != 0 ] || [ "$(grep "^probe: MeshProbe" <<<"$out")" != "$(lines "not uploaded")" ]; then
  echo "FAIL no device: exit $rc, output:"; echo "$out"; fail=1
else
  echo "ok   no device"
fi
exit $fail
