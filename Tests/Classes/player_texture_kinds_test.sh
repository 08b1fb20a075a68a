#!/usr/bin/env bash
# The texture probes in the player on ES 3.2 and ES 2.0: the sample's sprite, cube map, render
# texture and volume as read back from the shared assets, the synthetic camera's device and its
# frames on the capture clock (one every other frame at 30 a second), exit 0; the squares they draw
# at the end of each frame, checked in the screenshot. Without cameras the list is empty; an
# unknown camera mode is a usage error.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/player_sample.sh" "$@"
build_sample s --with ScriptTests.TextureKindsProbe --with ScriptTests.WebCamProbe
data="$tmp/s/Data"

want_kinds='probe: TextureKindsProbe Button: sprite, texture Checker, rect (0,0,32,16), border (4,4,4,4), pixels per unit 100
probe: TextureKindsProbe Sky: Cubemap 32x32 format 4 mips 6
probe: TextureKindsProbe Target: RenderTexture 64x64 colour 0 depth 2 not created
probe: TextureKindsProbe Volume: Texture3D 16x16x16 format 5 mips 1'
# Started in frame 1; frames are read at the end of each frame.
want_cam='probe: WebCamProbe devices: Synthetic Camera (front 0)
probe: WebCamProbe frame 1: not updated
probe: WebCamProbe frame 2: updated 320x240 centre 40,0,215
probe: WebCamProbe frame 3: not updated
probe: WebCamProbe frame 4: updated 320x240 centre 80,0,175'

# Square k is 128 x 128 at (160 (k mod 4) + 16, 160 (k div 4) + 16) from the top left: "x,y r g b
# tolerance".
squares=(
  "24,136 255 0 0 1"      # 0 "Target" after the red and blue checker (8-texel cells) was drawn into
  "40,136 0 0 255 1"      #   it: its bottom-left cell red, the next one blue
  "240,80 255 0 0 1"      # 1-6 "Sky" along +X, -X, +Y, -Y, +Z, -Z
  "400,80 0 255 255 1"
  "560,80 0 255 0 1"
  "80,240 255 0 255 1"
  "240,240 0 0 255 1"
  "400,240 255 255 0 1"
  "560,240 128 0 127 1"   # 7 "Volume" slice 8: (16 * 8, 0, 255 - 16 * 8)
  "48,400 255 0 0 1"      # 8 logo.png: left half red
  "112,400 0 255 0 1"     #   right half green
  "240,400 255 128 0 8"   # 9 logo.jpg
  # 10 the webcam texture. Display-link frame 4 is the probe's sixth end of frame (the start-up
  # runs two frames before the display link): camera frame 3, R = 40 * 3.
  "400,400 120 0 135 2"
  "4,4 0 0 0 1"           # no square
)

for api in gles3 gles2; do
  rm -f "$tmp/t2.png"
  out="$("$player" --data "$data" --force-api "$api" --camera synthetic --frames 4 --screenshot-at 4 --screenshot "$tmp/t2.png" 2>&1)"; rc=$?
  kinds="$(grep '^probe: TextureKindsProbe' <<<"$out")"
  cam="$(grep '^probe: WebCamProbe' <<<"$out" | head -5)"
  bad=""
  [ "$rc" = 0 ] || bad="$bad (exit $rc)"
  [ "$kinds" = "$want_kinds" ] || bad="$bad (texture kinds lines)"
  [ "$cam" = "$want_cam" ] || bad="$bad (webcam lines)"
  grep -q "OpenGLES error" <<<"$out" && bad="$bad (device errors)"
  if [ -s "$tmp/t2.png" ]; then
    points=()
    for e in "${squares[@]}"; do points+=("${e%% *}"); done
    i=0
    while read -r at r g b; do
      read -r _ wr wg wb tol <<<"${squares[$i]}"
      for pair in "$r $wr" "$g $wg" "$b $wb"; do
        set -- $pair
        if [ $(( $1 - $2 )) -gt "$tol" ] || [ $(( $2 - $1 )) -gt "$tol" ]; then bad="$bad ($at: got $r $g $b, want $wr $wg $wb within $tol)"; break; fi
      done
      i=$((i + 1))
    done < <(python3 "$here/png_pixels.py" "$tmp/t2.png" "${points[@]}" | tail -n +2)
  else
    bad="$bad (no screenshot)"
  fi
  if [ -n "$bad" ]; then
    echo "FAIL $api:$bad; output:"; echo "$out"; fail=1
  else
    echo "ok   $api"
  fi
done

out="$("$player" --data "$data" --camera none --frames 1 2>&1)"; rc=$?
if [ "$rc" != 0 ] || ! grep -qx 'probe: WebCamProbe devices: none' <<<"$out"; then
  echo "FAIL --camera none: exit $rc, output:"; echo "$out"; fail=1
else
  echo "ok   --camera none"
fi

out="$("$player" --data "$data" --camera x 2>&1)"; rc=$?
if [ "$rc" != 2 ] || ! grep -q "^usage: palvo-player" <<<"$out"; then
  echo "FAIL --camera x: exit $rc, output:"; echo "$out"; fail=1
else
  echo "ok   --camera x"
fi
exit $fail
