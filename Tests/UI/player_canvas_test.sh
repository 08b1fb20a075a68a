#!/usr/bin/env bash
# The player with ScriptTests.CanvasProbe on ES 3.2, ES 2.0 and Metal: its nine lines exactly, and the
# frame-2 picture at points worked out from the fixture (screen pixels, from the top left of the
# 480 x 640 picture), each within 2:
#   (40, 590) red, (80, 590) blue over red, (100, 590) green (the nested canvas, drawn at its
#   marker over blue), (130, 590) blue over the yellow of the canvas below, (150, 590) yellow,
#   (210, 590) white at group alpha 0.5 (byte 128) over the background (49, 77, 121), (380, 590)
#   cyan and (420, 590) the background (clipped to its left half), (410, 510) the background
#   (culled), (320, 510) the camera canvas's green (2 tan 30 / 640 units per pixel one unit away),
#   (109, 505) magenta (the world quad's centre (-1, 0.5, -2) through the main camera at
#   (0, 4.5, -4) looking 45 degrees down), (0, 639) the background, and (220, 510) the orange
#   (255, 128, 0) of "Scripted" (overlay "UI Scripted", sorting 1), which the probe's script filled
#   through the engine API alone (0.5 x 255 + 0.5 -> 128; no world, camera or scene object reaches it).
# Turned to landscape at display-link frame 1 (640 x 480) the overlay follows the screen: (40, 430) red.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../Classes/player_sample.sh" "$@"
build_sample s --with ScriptTests.CanvasProbe

expected="probe: CanvasProbe depths Red 0, Blue 1, Dot 2, Faded 3, Clipped 4, Culled 5
probe: CanvasProbe UI Overlay: draw groups 3, sub-batches 3, vertices 16, indices 24
probe: CanvasProbe UI Overlay placed: size (480, 640), position (240, 320), scale 1
probe: CanvasProbe UI Camera placed: size (480, 640), scale 0.0018042
probe: CanvasProbe managed: UI Overlay mode 0, root True, Under first True; UI Camera camera Main Camera; Nested root False
probe: CanvasProbe Blue: depth 1, materials 1, moved False; Culled cull True
probe: CanvasProbe hit Red: (80, 50) True, (20, 50) True, (10, 50) False
probe: CanvasProbe pixel adjust Red (10.4, 20.6) -> (10, 21)
probe: CanvasProbe streams: split 6 -> 6 positions, indices 0..5; 6 indices over 4 -> 6 vertices"

points=("40,590 255 0 0" "80,590 0 0 255" "100,590 0 255 0" "130,590 0 0 255" "150,590 255 255 0" "210,590 152 166 188"
        "380,590 0 255 255" "420,590 49 77 121" "410,510 49 77 121" "320,510 0 255 0" "109,505 255 0 255" "0,639 49 77 121"
        "220,510 255 128 0")

run() { # NAME PNG PLAYER-ARGUMENTS...
  local name="$1" png="$2" out rc
  shift 2
  rm -f "$png"
  local env=()
  [ "$name" = gles2 ] && env=(MESA_GLES_VERSION_OVERRIDE=2.0)
  out="$(env "${env[@]}" "$player" --data "$tmp/s/Data" --size 240x320 --scale 2 --frames 2 --screenshot-at 2 --screenshot "$png" "$@" 2>&1)"; rc=$?
  bad=""
  if [ "$rc" != 0 ]; then bad="$bad (exit $rc)"; fi
  if [ "$(grep '^probe: CanvasProbe' <<<"$out")" != "$expected" ]; then bad="$bad (probe lines: $(grep '^probe: CanvasProbe' <<<"$out"))"; fi
  if grep -q "AddressSanitizer\|runtime error\|OpenGLES error" <<<"$out"; then bad="$bad (a sanitizer report or GL error)"; fi
  last_output="$out"
}

report() { # NAME
  if [ -n "$bad" ]; then
    echo "FAIL $1:$bad"; grep -v "GL_" <<<"$last_output" | tail -30; fail=1
  else
    echo "ok   $1"
  fi
}

for api in gles3 gles2 metal; do
  run "$api" "$tmp/c-$api.png" --force-api "$api"
  [ -f "$tmp/c-$api.png" ] && check_pixels "$tmp/c-$api.png" 480 640 "${points[@]}"
  report "$api"
done

printf '1 orient 3\n' >"$tmp/orient.txt"
# The lines come from frame 2, before the turn (display-link frame 1 is the third frame).
run landscape "$tmp/landscape.png" --force-api gles3 --events "$tmp/orient.txt"
[ -f "$tmp/landscape.png" ] && check_pixels "$tmp/landscape.png" 640 480 "40,430 255 0 0"
report "landscape (1 orient 3)"
exit $fail
