#!/usr/bin/env bash
# The player draws level0 with baked lighting: "Ground" (top y = 0) lit only by its lightmap, a
# 4x4 texture of (128, 64, 32) with decode x 1; "Cube" lit by four light probes around it whose
# constant terms are (0.75, 0.5, 0.25); "Mirror" showing the default reflection, a custom cube of
# one colour per face, along its normals; and "Projector", orthographic of size 0.5 at (1.5, 3, 2)
# looking down, multiplying red onto what lies under x 1..2, z 1.5..2.5. The 480x640 frame-2
# screenshot is read where the main camera (world (0, 4.5, -4), 45 degrees down, 60 degrees,
# aspect 0.75) sees: (-1.5, 0, -1.5) at (72, 478), 4.95 ahead, 1.41 below and 1.5 left of the
# view axis; (1.5, 0, 2) at (352, 241), under the projector; (1.5, 0, 3.5) at (338, 181), beyond
# it; the cube's top at (240, 283) and the mirror's, facing +y (blue), at (109, 197). The same on
# ES 3.2 and ES 2.0, and on the Metal device from the shaders' Metal texts; the render probe says
# what the lightmap settings hold. Then the mirror under a realtime probe (below).
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../Classes/player_sample.sh" "$@"

near() { local d=$(($1 - $2)); [ "${d#-}" -le 3 ]; }

points=(72,478 352,241 338,181 240,283 109,197)
want=("128 64 32" "128 0 0" "128 64 32" "191 128 64" "0 0 255")
settings="probe: RenderProbe lightmap settings: lightmaps 1, mode 0, probes 4"
# The ground is on lightmap 0; the probe-lit cube and the mirror use none (65535).
renderers="probe: RenderProbe renderer Cube: MeshRenderer, mesh Cube, materials 1, bounds (0,0.5,0) (0.5,0.5,0.5), lightmap 65535
probe: RenderProbe renderer Ground: MeshRenderer, mesh Cube, materials 1, bounds (0,-0.05,0) (5,0.05,5), lightmap 0
probe: RenderProbe renderer Mirror: MeshRenderer, mesh Cube, materials 1, bounds (-1.5,0.5,1.5) (0.5,0.5,0.5), lightmap 65535"

# expect NAME API SCREENSHOT: one run of the player on the sample, its exit, output and pixels, +-3.
expect() {
  local name="$1" api="$2" shot="$3" bad="" out rc got at r g b wr wg wb i=0
  rm -f "$shot"
  out="$("$player" --data "$tmp/b/Data" --force-api "$api" --size 240x320 --scale 2 --frames 2 --screenshot-at 2 --screenshot "$shot" 2>&1)"; rc=$?
  [ "$rc" = 0 ] || bad="$bad (exit $rc)"
  if grep -qE "OpenGLES error|ERROR: AddressSanitizer|runtime error" <<<"$out"; then bad="$bad (errors in the output)"; fi
  grep -qxF "$settings" <<<"$out" || bad="$bad (no line \"$settings\")"
  if [ "$(grep -E "^probe: RenderProbe renderer (Cube|Ground|Mirror):" <<<"$out")" != "$renderers" ]; then
    bad="$bad (renderer lines: $(grep "^probe: RenderProbe renderer " <<<"$out"))"
  fi
  got="$(python3 "$here/../Classes/png_pixels.py" "$shot" "${points[@]}" 2>&1)" || bad="$bad (cannot read the PNG: $got)"
  if [ "$(head -n 1 <<<"$got")" != "480 640" ]; then bad="$bad (size $(head -n 1 <<<"$got"))"; fi
  while read -r at r g b; do
    read -r wr wg wb <<<"${want[$i]}"
    if ! near "$r" "$wr" || ! near "$g" "$wg" || ! near "$b" "$wb"; then bad="$bad ($at: got $r $g $b, want $wr $wg $wb)"; fi
    i=$((i + 1))
  done < <(tail -n +2 <<<"$got")
  [ "$i" = "${#points[@]}" ] || bad="$bad (read $i of ${#points[@]} pixels)"
  if [ -n "$bad" ]; then
    echo "FAIL $name:$bad"; echo "$out" | grep -v "^GL_" | tail -n 20; fail=1
  else
    echo "ok   $name"
  fi
}

build_sample b --baked-lighting --with ScriptTests.RenderProbe
expect "baked lighting on ES 3.2" gles3 "$tmp/b3.png"
MESA_GLES_VERSION_OVERRIDE=2.0 expect "baked lighting on ES 2.0" gles2 "$tmp/b2.png"
expect "baked lighting on Metal" metal "$tmp/bm.png"

# A realtime probe (ScriptTests.RealtimeProbe) 2.5 above the mirror, its box around it, refreshed
# every frame one face a frame and cleared orange (255, 128, 0), rendering every layer: until its six
# faces and the convolution have run, the mirror samples the black cube of an unfinished realtime
# probe; then its top shows the probe's upward face, the orange it was cleared to. The ground
# stays as it was.
# probe_frame NAME API FRAMES "r g b": the mirror's top in that frame's screenshot, +-3.
probe_frame() {
  local name="$1" api="$2" frames="$3" bad="" out rc got at r g b wr wg wb
  read -r wr wg wb <<<"$4"
  rm -f "$tmp/p.png"
  out="$("$player" --data "$tmp/p/Data" --force-api "$api" --size 240x320 --scale 2 --frames "$frames" --screenshot-at "$frames" --screenshot "$tmp/p.png" 2>&1)"; rc=$?
  [ "$rc" = 0 ] || bad="$bad (exit $rc)"
  if grep -qE "OpenGLES error|ERROR: AddressSanitizer|runtime error" <<<"$out"; then bad="$bad (errors in the output)"; fi
  grep -qxF "probe: RealtimeProbe added above Mirror: realtime, refreshed every frame, one face a frame, cleared orange" <<<"$out" ||
    bad="$bad (no line of the probe being added)"
  if [ "$frames" -ge 12 ] && ! grep -qE "^probe: RealtimeProbe finished in frame [0-9]+$" <<<"$out"; then bad="$bad (no line of the probe finishing)"; fi
  got="$(python3 "$here/../Classes/png_pixels.py" "$tmp/p.png" 109,197 72,478 2>&1)" || bad="$bad (cannot read the PNG: $got)"
  read -r at r g b <<<"$(sed -n 2p <<<"$got")"
  if ! near "$r" "$wr" || ! near "$g" "$wg" || ! near "$b" "$wb"; then bad="$bad (mirror: got $r $g $b, want $wr $wg $wb)"; fi
  read -r at r g b <<<"$(sed -n 3p <<<"$got")"
  if ! near "$r" 128 || ! near "$g" 64 || ! near "$b" 32; then bad="$bad (ground: got $r $g $b)"; fi
  if [ -n "$bad" ]; then
    echo "FAIL $name:$bad"; echo "$out" | grep -v "^GL_" | tail -n 20; fail=1
  else
    echo "ok   $name"
  fi
}
build_sample p --baked-lighting --with ScriptTests.RealtimeProbe
probe_frame "an unfinished realtime probe on ES 3.2" gles3 2 "0 0 0"
probe_frame "the finished realtime probe on ES 3.2" gles3 12 "255 128 0"
MESA_GLES_VERSION_OVERRIDE=2.0 probe_frame "an unfinished realtime probe on ES 2.0" gles2 2 "0 0 0"
MESA_GLES_VERSION_OVERRIDE=2.0 probe_frame "the finished realtime probe on ES 2.0" gles2 12 "255 128 0"
probe_frame "the finished realtime probe on Metal" metal 12 "255 128 0"
exit $fail
