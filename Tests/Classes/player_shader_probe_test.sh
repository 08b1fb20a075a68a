#!/usr/bin/env bash
# The player runs the sample with ScriptTests.ShaderProbe on level0's World: at the end of each
# frame the probe fills twelve squares with blue and draws one shader case into each through the
# shader runtime's pass application. The frame-2 screenshot is checked pixel by pixel (within 1)
# on ES 3.2 and ES 2.0.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/player_sample.sh" "$@"
build_sample s --with ScriptTests.ShaderProbe

# Prints "x,y r g b" for each pixel asked ("x,y" arguments) of the PNG.
pixels() {
  python3 "$here/png_pixels.py" "$@" | tail -n +2
}

# Square k's centre is (160 (k mod 4) + 80, 160 (k div 4) + 80) from the top left; the stencil case
# (square 4) is checked in each half instead, its centre being the halves' border.
expected=(
  "80,80 255 128 64"     # 0 local _Color
  "240,80 0 255 0"       # 1 only the global _Color
  "400,80 255 0 0"       # 2 Blend [_SrcBlend] [_DstBlend] = One Zero
  "560,80 128 0 128"     # 3 = SrcAlpha OneMinusSrcAlpha
  "240,240 0 0 255"      # 5 back face, Cull Back
  "400,240 255 255 255"  # 6 back face, Cull Off
  "560,240 255 0 0"      # 7 keyword off
  "80,400 0 255 0"       # 8 global _EMISSION
  "240,400 255 0 0"      # 9 the _EMISSION variant broken
  "400,400 255 0 255"    # 10 every variant broken: the stand-in
  "560,400 128 128 128"  # 11 palvo_ColorSpaceGrey
  "48,240 0 255 0"       # 4 left half: stencil 1, green
  "112,240 0 0 255"      # 4 right half: stencil 0, blue
  "4,4 0 0 0"            # no square
)

check() { # name, extra environment...
  local name="$1"; shift
  local out rc got want line x y r g b wr wg wb bad=""
  rm -f "$tmp/sh.png"
  out="$(env "$@" "$player" --data "$tmp/s/Data" --force-api "$api" --frames 2 --screenshot-at 2 --screenshot "$tmp/sh.png" 2>&1)"; rc=$?
  if [ "$rc" != 0 ] || [ ! -f "$tmp/sh.png" ]; then
    echo "FAIL $name: exit $rc, no screenshot; output:"; echo "$out"; fail=1; return
  fi
  local args=()
  for line in "${expected[@]}"; do args+=("${line%% *}"); done
  got="$(pixels "$tmp/sh.png" "${args[@]}" 2>&1)" || { echo "FAIL $name: cannot read the PNG: $got"; fail=1; return; }
  local i=0
  while read -r at r g b; do
    read -r _ wr wg wb _ <<<"${expected[$i]}"
    for pair in "$r $wr" "$g $wg" "$b $wb"; do
      set -- $pair
      if [ $(( $1 - $2 )) -gt 1 ] || [ $(( $2 - $1 )) -gt 1 ]; then bad="$bad ($at: got $r $g $b, want $wr $wg $wb)"; break; fi
    done
    i=$((i + 1))
  done <<<"$got"
  if [ "$i" != "${#expected[@]}" ]; then bad="$bad (read $i of ${#expected[@]} pixels)"; fi
  if ! grep -qF "probe: ShaderProbe built the cases" <<<"$out"; then bad="$bad (the probe built no cases)"; fi
  # A variant that fails is tried once; with both variants broken each is tried once.
  local once twice
  once="$(grep -cF "Creation of internal variant of shader 'Broken variant' failed" <<<"$out")"
  twice="$(grep -cF "Creation of internal variant of shader 'Broken variants' failed" <<<"$out")"
  if [ "$once" != 1 ] || [ "$twice" != 2 ]; then bad="$bad (creation failures: $once and $twice, want 1 and 2)"; fi
  if grep -q "OpenGLES error" <<<"$out"; then bad="$bad (an OpenGLES error)"; fi
  if [ -n "$bad" ]; then
    echo "FAIL $name:$bad"; echo "$out" | grep -v "^ GL_" | tail -40; fail=1
  else
    echo "ok   $name"
  fi
}

api=gles3; check "ES 3.2"
api=gles2; check "ES 2.0" MESA_GLES_VERSION_OVERRIDE=2.0
exit $fail
