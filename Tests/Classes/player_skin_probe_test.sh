#!/usr/bin/env bash
# The player runs the sample with ScriptTests.SkinProbe on level0's World: the probe makes the
# skinned arms "Arm" and "ArmBent" visible, describes them at the end of frame 1 and draws their
# skinned geometry in white at each end of frame, "Arm" over pixels (0, 0)-(319, 319) and
# "ArmBent" (elbow raised by 0.5, "Bulge" at 100) over (320, 0)-(639, 319). The frame-2 screenshot
# is checked on ES 3.2 (skinned on the GPU) and on ES 2.0 (on the CPU).
set -u
. "$(dirname "${BASH_SOURCE[0]}")/player_sample.sh" "$@"
build_sample s --with ScriptTests.SkinProbe

lines() { # GPU or CPU
  printf '%s\n' \
    "probe: SkinProbe Arm: mesh ArmMesh, bones 2, root Shoulder, blend shapes 1, skinned on $1" \
    "probe: SkinProbe ArmBent: mesh ArmMesh, bones 2, root Shoulder, blend shapes 1, skinned on $1"
}

# "Arm": a band from y -0.25 to 0.25 (pixels 120-200); "ArmBent": its left half from -0.25 to
# 0.5 (lifted by the blend shape), its right half raised by the elbow to 0.25-1.0.
expected=("16,160 255 255 255" "304,160 255 255 255" "304,96 0 0 0"
          "336,160 255 255 255" "336,100 255 255 255" "624,80 255 255 255" "624,160 0 0 0")

check() { # name, GPU or CPU, player arguments...
  local name="$1" where="$2"; shift 2
  local out rc got bad="" i=0 at r g b wr wg wb
  rm -f "$tmp/k.png"
  out="$("$player" --data "$tmp/s/Data" "$@" --frames 2 --screenshot-at 2 --screenshot "$tmp/k.png" 2>&1)"; rc=$?
  if [ "$rc" != 0 ] || [ ! -f "$tmp/k.png" ]; then
    echo "FAIL $name: exit $rc, no screenshot; output:"; echo "$out" | grep -v "GL_"; fail=1; return
  fi
  if [ "$(grep "^probe: SkinProbe" <<<"$out")" != "$(lines "$where")" ]; then
    bad="$bad (probe lines: $(grep "^probe: SkinProbe" <<<"$out"))"
  fi
  local args=()
  for line in "${expected[@]}"; do args+=("${line%% *}"); done
  got="$(python3 "$here/png_pixels.py" "$tmp/k.png" "${args[@]}" 2>&1 | tail -n +2)" || { echo "FAIL $name: cannot read the PNG: $got"; fail=1; return; }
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

check "ES 3.2" GPU --force-api gles3
MESA_GLES_VERSION_OVERRIDE=2.0 check "ES 2.0" CPU --force-api gles2
exit $fail
