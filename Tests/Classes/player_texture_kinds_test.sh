#!/usr/bin/env bash
# The texture probes in the player on ES 3.2 and ES 2.0: the sample's sprite, cube map, render
# texture and volume as read back from the shared assets, the synthetic camera's device and its
# frames on the capture clock (one every other frame at 30 a second), exit 0. Without cameras the
# list is empty; an unknown camera mode is a usage error.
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

for api in gles3 gles2; do
  out="$("$player" --data "$data" --force-api "$api" --camera synthetic --frames 4 --screenshot-at 4 --screenshot "$tmp/t2.png" 2>&1)"; rc=$?
  kinds="$(grep '^probe: TextureKindsProbe' <<<"$out")"
  cam="$(grep '^probe: WebCamProbe' <<<"$out" | head -5)"
  if [ "$rc" != 0 ] || [ "$kinds" != "$want_kinds" ] || [ "$cam" != "$want_cam" ] || [ ! -s "$tmp/t2.png" ]; then
    echo "FAIL $api: exit $rc, output:"; echo "$out"; fail=1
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
