#!/usr/bin/env bash
# The player runs the sample with ScriptTests.RenderProbe on level0's World: the probe describes
# the lights and the render settings, then, once the renderers have joined the renderer scene,
# each renderer, and at the end of each frame what each screen camera culls, the first time with
# each visible renderer's forward lights. The cameras draw the frame: "Main Camera" (world
# (0, 4.5, -4), 45 degrees down at the cube; 60 degrees, 0.3-1000, the screen's aspect) clears to
# its background (49, 77, 121) and draws all but "Hidden Cube", on layer 3, "Lit Cube" with its
# forward-base pass lit by the ambient sky colour (0.2) and the sun "Light Anchor" shining
# straight down; then "Inset Camera" (world (0, 6, 0), looking straight down) clears the screen's
# top right corner to white and draws the cube's top there. The 480x640 frame-2 screenshot is checked on ES 3.2, on
# ES 2.0 and in a window under a virtual X server: fixed pixels from the top left, and the
# cubes where check_cube.py projects them. Headless, the lines come all the same.
# Arguments after the content tool and the player go to the build: with --bad-cameras the scene
# gains cameras that must not render, and the lines and the picture stay the same; with
# --rendering-path N the main camera asks for path N (2 runs the light pre-pass, 3 renders forward:
# no device here has deferred shading); with --skybox the main camera draws "Sample Skybox" in place of its clear;
# with --cubes N (no probe, no lines) a grid of N cubes stands in place of "Cube"; with
# --extra-lights --halo the near point light's halo brightens what lies behind it.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../Classes/player_sample.sh" "$@"
args=" ${*:3} "

near() { local d=$(($1 - $2)); [ "${d#-}" -le "${3:-2}" ]; }

# pixels NAME PNG "x,y r g b"...: each listed pixel within 2; appends what differs to $bad.
pixels() {
  local name="$1" png="$2" got at r g b wr wg wb i=0
  shift 2
  local coords=()
  for line in "$@"; do coords+=("${line%% *}"); done
  got="$(python3 "$here/png_pixels.py" "$png" "${coords[@]}" 2>&1)" || { bad="$bad (cannot read the PNG: $got)"; return; }
  if [ "$(head -n 1 <<<"$got")" != "480 640" ]; then bad="$bad (size $(head -n 1 <<<"$got"))"; fi
  local expected=("$@")
  while read -r at r g b; do
    read -r _ wr wg wb tolerance <<<"${expected[$i]}"
    if ! near "$r" "$wr" "$tolerance" || ! near "$g" "$wg" "$tolerance" || ! near "$b" "$wb" "$tolerance"; then bad="$bad ($at: got $r $g $b, want $wr $wg $wb)"; fi
    i=$((i + 1))
  done < <(tail -n +2 <<<"$got")
  if [ "$i" != "$#" ]; then bad="$bad (read $i of $# pixels)"; fi
}

shot() { # PNG, player arguments...: runs the player for two frames and a frame-2 screenshot
  local png="$1"; shift
  rm -f "$png"
  out="$("$@" --size 240x320 --scale 2 --frames 2 --screenshot-at 2 --screenshot "$png" 2>&1)"; rc=$?
}

if [[ "$args" == *" --cubes "* ]]; then
  # Many cubes: it renders and ends; the cube where "Cube" stood and one a row behind to its
  # right are drawn, the ground between the first row's cubes in front of them shows the
  # background, and a cube six columns to the left lies outside the view (the grid's far rows
  # reach the picture's top corners, so those are not checked).
  build_sample s "${@:3}"
  for api in gles3 gles2; do
    bad=""
    if [ "$api" = gles2 ]; then export MESA_GLES_VERSION_OVERRIDE=2.0; else unset MESA_GLES_VERSION_OVERRIDE; fi
    shot "$tmp/c.png" "$player" --data "$tmp/s/Data" --force-api "$api"
    if [ "$rc" != 0 ] || [ ! -f "$tmp/c.png" ]; then
      echo "FAIL cubes on $api: exit $rc"; echo "$out" | grep -v "GL_" | tail -20; fail=1; continue
    fi
    got="$(python3 "$here/../Camera/check_cube.py" "$tmp/c.png" --cube 0,0.5,0 --cube 2,0.5,2 --gone 1,0,-0.9 --culled -12,0.5,0 --no-corners 2>&1)" || bad=" $got"
    if grep -q "OpenGLES error\|AddressSanitizer\|runtime error" <<<"$out"; then bad="$bad (an error in the output)"; fi
    if [ -n "$bad" ]; then echo "FAIL cubes on $api:$bad"; fail=1; else echo "ok   cubes on $api"; fi
  done
  exit $fail
fi

build_sample s --with ScriptTests.RenderProbe "${@:3}"
# The NaN position and NaN custom projection (both set by the probe when it first describes the
# scene), the NaN near plane and the infinite field of view are each reported once.
nonfinite=0
[[ "$args" == *" --bad-cameras "* ]] && nonfinite=4
path=1
[[ "$args" == *" --rendering-path 0 "* ]] && path=0
# Path 2 runs the light pre-pass on both contexts: the lit cube's light goes through an 8-bit light
# buffer, so its pixels are checked within 3.
lit_tolerance=2
if [[ "$args" == *" --rendering-path 2 "* ]]; then path=2; lit_tolerance=3; fi

# With --extra-lights "Point Near" lights the view of both cameras; "Point Behind" lies outside
# both views and "Point Masked" sees no layer. "Point Near" also reaches every visible renderer:
# one more per-pixel light for each, within the budget of 4 of the sample's quality level.
lights="probe: RenderProbe light Light Anchor: type 1, intensity 1, range 10, registered 1"
seen="lights 1, main Light Anchor, point 0, spot 0, off screen 0"
additional=0
if [[ "$args" == *" --extra-lights "* ]]; then
  lights="$lights
probe: RenderProbe light Point Behind: type 2, intensity 1, range 2, registered 1
probe: RenderProbe light Point Masked: type 2, intensity 1, range 2, registered 1
probe: RenderProbe light Point Near: type 2, intensity 1, range 2, registered 1"
  seen="lights 2, main Light Anchor, point 1, spot 0, off screen 0"
  additional=1
fi
sky=none
[[ "$args" == *" --skybox "* ]] && sky="Sample Skybox"
headless_lines="$lights
probe: RenderProbe render settings: fog 0, ambient mode 3, sun Light Anchor, skybox $sky
probe: RenderProbe lightmap settings: lightmaps 0, mode 1, probes 0
probe: RenderProbe renderer Badge: SpriteRenderer, mesh none, materials 1, bounds (-1.5,0.5,0) (0.16,0.08,0.1), lightmap 65535
probe: RenderProbe renderer Cube: MeshRenderer, mesh Cube, materials 1, bounds (0,0.5,0) (0.5,0.5,0.5), lightmap 65535
probe: RenderProbe renderer Hidden Cube: MeshRenderer, mesh Cube, materials 1, bounds (0,0.5,2) (0.5,0.5,0.5), lightmap 65535
probe: RenderProbe renderer Lit Cube: MeshRenderer, mesh Cube, materials 1, bounds (1.5,0.5,0) (0.5,0.5,0.5), lightmap 65535"
# "Hidden Cube" is on layer 3, which both cameras leave out; "Inset Camera" draws after the main
# camera into the top right corner (rect from the bottom left). Each camera's visible renderers
# have the sun as their main light.
light_sets="probe: RenderProbe light set Badge: main Light Anchor, additional $additional, vertex 0
probe: RenderProbe light set Cube: main Light Anchor, additional $additional, vertex 0
probe: RenderProbe light set Lit Cube: main Light Anchor, additional $additional, vertex 0"
want_lines="$headless_lines
probe: RenderProbe camera Main Camera: depth 0, path $path, rect 0 0 480 640, visible 3, $seen
$light_sets
probe: RenderProbe camera Inset Camera: depth 1, path 1, rect 360 480 120 160, visible 3, $seen
$light_sets"

# "x,y r g b" from the top left, each channel within 2. With a sky, the main camera's corners are
# the sky's: red (+z) at the top left, magenta (-y) at the bottom left.
background="49 77 121"
corners=("0,0 $background" "0,639 $background")
cube_check=()
if [[ "$args" == *" --skybox "* ]]; then
  corners=("5,5 255 0 0" "5,634 255 0 255")
  cube_check=(--clear none)
fi
# "Point Near" (0, 1.5, 0), 1.58 from that point of the top (1.5, 1, 0): its additive pass adds
# _Color x 1/(1 + 25 x 0.625) x N.L 0.316, about (1, 2, 4).
lit_top="77 153 230"
[[ "$args" == *" --extra-lights "* ]] && { lit_top="78 155 233"; cube_check+=(--lit-top 78,155,233); }
# With --halo "Point Near" (range 2, halo strength 0.5: size 1, white x 0.7354: 188) lies 4.95 in
# front of the main camera, so at full colour; its ring spans x 128-352, y 129-353 of the picture.
# A point adds 188 x the falloff texture there (1 - r^2 of the texel centres, bilinear): 1 at the
# raised centre (240, 236), 0.947 at (240, 209), 0.841 on the cube's top (240, 283); "Inset Camera"
# sees it 4.5 below, centred over the cube's top (420, 80). Both cameras add it over what they drew.
# The cube's front (240, 357), the lit cube, the badge, (240, 60) and the corners lie outside it.
cube_top="64 128 191"
inset_top="64 128 191"
hidden_spot="$background"
halo_points=()
if [[ "$args" == *" --halo "* ]]; then
  cube_top="222 255 255"
  inset_top="252 255 255"
  hidden_spot="227 255 255"
  halo_points=("240,236 237 255 255" "240,60 $background")
  cube_check+=(--top 222,255,255)
fi
expected=(
  "${corners[@]}"
  "240,283 $cube_top"   # the cube's top
  "240,357 64 128 191"  # its front
  "397,283 $lit_top $lit_tolerance"  # the lit cube's top: ambient 0.2 and the sun straight on
  "397,357 13 26 38 $lit_tolerance"  # its front: ambient only
  "81,317 0 0 255"      # a blue cell of the badge
  "89,317 255 0 0"      # the red cell beside it
  "365,5 255 255 255"   # the inset camera's corner: its background
  "420,80 $inset_top"   # the cube's top seen from above by "Inset Camera"
  "${halo_points[@]}"
)
# Where "Hidden Cube" would show: the main camera's background (culled by its layer), with a sky
# its +z face.
if [[ "$args" == *" --skybox "* ]]; then expected+=("240,209 255 0 0"); else expected+=("240,209 $hidden_spot"); fi

# The probe's lines but the skinned arms' (the skinning tests check those).
probe_lines() { grep "^probe: RenderProbe" | grep -v "^probe: RenderProbe renderer Arm"; }

check() { # name, player arguments...
  local name="$1"; shift
  bad=""
  shot "$tmp/r.png" "$@" --data "$tmp/s/Data"
  if [ "$rc" != 0 ] || [ ! -f "$tmp/r.png" ]; then
    echo "FAIL $name: exit $rc, no screenshot; output:"; echo "$out" | grep -v "GL_"; fail=1; return
  fi
  if [ "$(probe_lines <<<"$out")" != "$want_lines" ]; then
    bad="$bad (probe lines: $(probe_lines <<<"$out"))"
  fi
  pixels "$name" "$tmp/r.png" "${expected[@]}"
  local projected
  projected="$(python3 "$here/../Camera/check_cube.py" "$tmp/r.png" "${cube_check[@]}" 2>&1)" || bad="$bad ($projected)"
  if [ "$(grep -c "^Camera has a value that is not a finite number" <<<"$out")" != "$nonfinite" ]; then bad="$bad (not $nonfinite non-finite camera reports)"; fi
  if grep -q "OpenGLES error" <<<"$out"; then bad="$bad (an OpenGLES error)"; fi
  if [ -n "$bad" ]; then
    echo "FAIL $name:$bad"; echo "$out" | grep -v "GL_" | tail -40; fail=1
  else
    echo "ok   $name"
  fi
}

check "ES 3.2" "$player" --force-api gles3
MESA_GLES_VERSION_OVERRIDE=2.0 check "ES 2.0" "$player" --force-api gles2
if command -v xvfb-run >/dev/null 2>&1; then
  check "ES 3.2 in a window" xvfb-run -a "$player" --force-api gles3 --window
else
  echo "FAIL xvfb-run is not installed (package xvfb)"; fail=1
fi

# Turned to landscape at frame 1 the camera's viewport follows the screen: the camera is described
# again with its 640x480 rectangle, and a 640x480 picture has the cube's top and front face where
# the wider view puts them.
if [ $# -eq 2 ]; then
  echo "1 orient 3" > "$tmp/orient.txt"
  rm -f "$tmp/o.png"
  out="$("$player" --data "$tmp/s/Data" --force-api gles3 --size 240x320 --scale 2 --events "$tmp/orient.txt" --frames 3 --screenshot-at 3 --screenshot "$tmp/o.png" 2>&1)"; rc=$?
  got="$(python3 "$here/png_pixels.py" "$tmp/o.png" 320,212 320,268 2>&1)"
  want="640 480
320,212 64 128 191
320,268 64 128 191"
  if [ "$rc" != 0 ] || [ "$got" != "$want" ] ||
     ! grep -q "^probe: RenderProbe camera Main Camera: depth 0, path 1, rect 0 0 640 480, " <<<"$out"; then
    echo "FAIL landscape: exit $rc, pixels: $got"; echo "$out" | grep -v "GL_" | tail -20; fail=1
  else
    echo "ok   landscape"
  fi
fi

# Without a device the renderers are described all the same and nothing is drawn.
out="$("$player" --data "$tmp/s/Data" --frames 2 2>&1)"; rc=$?
if [ "$rc" != 0 ] || [ "$(probe_lines <<<"$out")" != "$headless_lines" ]; then
  echo "FAIL no device: exit $rc, output:"; echo "$out"; fail=1
else
  echo "ok   no device"
fi
exit $fail
