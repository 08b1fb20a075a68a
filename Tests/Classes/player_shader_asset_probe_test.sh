#!/usr/bin/env bash
# The player runs the sample with ScriptTests.ShaderAssetProbe on level0's World: at Start it
# prints what the error shader and the sample's shader are; at the end of each frame it draws
# into four squares the sample shader's pass with its defaults, the same with the global keyword
# "_EMISSION", the error shader's pass, and the clear shader's colour pass with (255, 255, 0).
# The frame-2 screenshot's square centres are checked (within 1) on ES 3.2 and ES 2.0, with no
# shader warnings and exit 0.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/player_sample.sh" "$@"
build_sample s --with ScriptTests.ShaderAssetProbe

# Square k's centre is (160 (k mod 4) + 80, 160 (k div 4) + 80) from the top left.
expected=(
  "80,80 255 128 64"    # 0 the sample shader, _Color (1, 0.5, 0.25, 1)
  "240,80 0 255 0"      # 1 with _EMISSION: _EmissionColor (0, 1, 0, 1)
  "400,80 255 0 255"    # 2 the error shader
  "560,80 255 255 0"    # 3 the clear shader's quad
  "4,4 0 0 0"           # no square
)
lines=(
  "probe: ShaderAssetProbe Hidden/InternalErrorShader: error shader, subshaders 1, passes 1, queue 2000"
  "probe: ShaderAssetProbe Sample/Unlit Color: supported, subshaders 1, passes 2, queue 2000"  # its colour pass and its shadow caster
)

for api in gles3 gles2; do
  rm -f "$tmp/sh.png"
  out="$("$player" --data "$tmp/s/Data" --force-api "$api" --frames 2 --screenshot-at 2 --screenshot "$tmp/sh.png" 2>&1)"; rc=$?
  bad=""
  [ "$rc" = 0 ] || bad="$bad (exit $rc)"
  grep -qE "^(WARNING|ERROR): Shader" <<<"$out" && bad="$bad (shader warnings)"
  for line in "${lines[@]}"; do grep -qFx "$line" <<<"$out" || bad="$bad (no line '$line')"; done
  if [ -f "$tmp/sh.png" ]; then
    args=()
    for e in "${expected[@]}"; do args+=("${e%% *}"); done
    i=0
    while read -r at r g b; do
      read -r _ wr wg wb <<<"${expected[$i]}"
      for pair in "$r $wr" "$g $wg" "$b $wb"; do
        set -- $pair
        if [ $(( $1 - $2 )) -gt 1 ] || [ $(( $2 - $1 )) -gt 1 ]; then bad="$bad ($at: got $r $g $b, want $wr $wg $wb)"; break; fi
      done
      i=$((i + 1))
    done < <(python3 "$here/png_pixels.py" "$tmp/sh.png" "${args[@]}" | tail -n +2)
  else
    bad="$bad (no screenshot)"
  fi
  if [ -n "$bad" ]; then
    echo "FAIL $api:$bad; output:"; echo "$out"; fail=1
  else
    echo "ok   $api"
  fi
done
exit $fail
