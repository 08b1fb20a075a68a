#!/usr/bin/env bash
# The player runs the sample with ScriptTests.RenderProbe on level0's World: it describes the
# light and the render settings, then, once the renderers have joined the renderer scene,
# "Badge", "Cube", "Hidden Cube" and "Lit Cube", and at the end of each frame each screen camera
# culls, clears its viewport to black and draws what it sees, "Lit Cube" with its forward-base
# pass lit by the ambient sky colour (0.2) and the sun "Light Anchor" shining straight down:
# "Main Camera" (world (0, 4.5, -4), 45 degrees down at the cube; 60 degrees, 0.3-1000, the
# screen's aspect) sees all but "Hidden Cube", on layer 3, then "Inset Camera" (world (0, 6, 0),
# looking straight down) draws the cube's top into the top right corner. The
# main camera's background is a command buffer's instead: a 64x64 temporary cleared red and
# copied over the screen; the pool then holds it, free. The 480x640 frame-2 screenshot is checked
# on ES 3.2 and on ES 2.0: the cube's top and front face in "Sample Material"'s colour, two of the
# badge's checker cells, red where "Hidden Cube" would show and in the corners, black in the
# inset's own clear; "Lit Cube"'s top in (0.25, 0.5, 0.75) x (0.2 + 1) and its front, which the
# sun does not reach, in x 0.2. Headless, the lines but the pool's come all the same.
# Arguments after the content tool and the player go to the build: with --bad-cameras the scene
# gains cameras that must not render, and the lines and the picture stay the same; with --skybox
# the main camera draws "Sample Skybox" in place of its clear: red (+z) at the top left and
# behind "Hidden Cube", magenta (-y) at the bottom left.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../Classes/player_sample.sh" "$@"
build_sample s --with ScriptTests.RenderProbe "${@:3}"
# The NaN position, NaN near plane, infinite field of view and NaN custom projection (set by the
# probe before its first draw) are each reported once.
nonfinite=0
[[ " ${*:3} " == *" --bad-cameras "* ]] && nonfinite=4

# With --extra-lights "Point Near" lights the view of both cameras; "Point Behind" lies outside
# both views and "Point Masked" sees no layer.
# "Point Near" also reaches every visible renderer: one more per-pixel light for each, within the
# budget of 4 of the sample's quality level.
lights="probe: RenderProbe light Light Anchor: type 1, intensity 1, range 10, registered 1"
seen="lights 1, main Light Anchor, point 0, spot 0, off screen 0"
additional=0
if [[ " ${*:3} " == *" --extra-lights "* ]]; then
  lights="$lights
probe: RenderProbe light Point Behind: type 2, intensity 1, range 2, registered 1
probe: RenderProbe light Point Masked: type 2, intensity 1, range 2, registered 1
probe: RenderProbe light Point Near: type 2, intensity 1, range 2, registered 1"
  seen="lights 2, main Light Anchor, point 1, spot 0, off screen 0"
  additional=1
fi
# The main camera's background takes one temporary, given back; a skybox camera draws its sky
# instead and takes none.
sky=none
pool="1 free, 0 taken"
if [[ " ${*:3} " == *" --skybox "* ]]; then
  sky="Sample Skybox"
  pool="0 free, 0 taken"
fi
headless_lines="$lights
probe: RenderProbe render settings: fog 0, ambient mode 3, sun Light Anchor, skybox $sky
probe: RenderProbe renderer Badge: SpriteRenderer, mesh none, materials 1, bounds (-1.5,0.5,0) (0.16,0.08,0.1)
probe: RenderProbe renderer Cube: MeshRenderer, mesh Cube, materials 1, bounds (0,0.5,0) (0.5,0.5,0.5)
probe: RenderProbe renderer Hidden Cube: MeshRenderer, mesh Cube, materials 1, bounds (0,0.5,2) (0.5,0.5,0.5)
probe: RenderProbe renderer Lit Cube: MeshRenderer, mesh Cube, materials 1, bounds (1.5,0.5,0) (0.5,0.5,0.5)"
# "Hidden Cube" is on layer 3, which both cameras leave out; "Inset Camera" draws after the main
# camera into the top right corner (rect from the bottom left). Each camera's visible renderers
# have the sun as their main light.
light_sets="probe: RenderProbe light set Badge: main Light Anchor, additional $additional, vertex 0
probe: RenderProbe light set Cube: main Light Anchor, additional $additional, vertex 0
probe: RenderProbe light set Lit Cube: main Light Anchor, additional $additional, vertex 0"
want_lines="$headless_lines
probe: RenderProbe camera Main Camera: depth 0, path 1, rect 0 0 480 640, visible 3, $seen
$light_sets
probe: RenderProbe camera Inset Camera: depth 1, path 1, rect 360 480 120 160, visible 3, $seen
$light_sets
probe: RenderProbe pool: $pool"

# "x,y r g b" from the top left, each channel within 2. Without a sky the main camera's
# background is the command buffer's red; with one, the sky shows past the scene instead: +z
# (red) above the horizon and behind "Hidden Cube", -y (magenta) below the ground's edge.
corners=("5,5 255 0 0" "0,639 255 0 0" "479,639 255 0 0")
[ "$sky" != none ] && corners=("5,5 255 0 0" "5,634 255 0 255")
expected=(
  "240,283 64 128 191"  # the cube's top
  "240,357 64 128 191"  # its front
  "81,317 0 0 255"      # a blue cell of the badge
  "89,317 255 0 0"      # the red cell beside it
  "240,209 255 0 0"     # where "Hidden Cube" would show: the background's red
  "420,80 64 128 191"   # the cube's top seen from above by "Inset Camera"
  "397,283 77 153 230"  # "Lit Cube"'s top: ambient 0.2 and the sun straight on
  "397,357 13 26 38"    # its front: ambient only
  "365,5 0 0 0"         # the inset camera's own clear
  "${corners[@]}"
)

# The probe's lines but the skinned arms' (the skinning tests check those).
# The skinned arms have a probe of their own.
probe_lines() { grep "^probe: RenderProbe" | grep -v "^probe: RenderProbe renderer Arm"; }

near() { local d=$(($1 - $2)); [ "${d#-}" -le 2 ]; }

check() { # name, player arguments...
  local name="$1"; shift
  local out rc got bad="" i=0 at r g b wr wg wb
  rm -f "$tmp/r.png"
  out="$("$player" --data "$tmp/s/Data" "$@" --size 240x320 --scale 2 --frames 2 --screenshot-at 2 --screenshot "$tmp/r.png" 2>&1)"; rc=$?
  if [ "$rc" != 0 ] || [ ! -f "$tmp/r.png" ]; then
    echo "FAIL $name: exit $rc, no screenshot; output:"; echo "$out" | grep -v "GL_"; fail=1; return
  fi
  if [ "$(probe_lines <<<"$out")" != "$want_lines" ]; then
    bad="$bad (probe lines: $(probe_lines <<<"$out"))"
  fi
  local args=()
  for line in "${expected[@]}"; do args+=("${line%% *}"); done
  got="$(python3 "$here/png_pixels.py" "$tmp/r.png" "${args[@]}" 2>&1)" || { echo "FAIL $name: cannot read the PNG: $got"; fail=1; return; }
  if [ "$(head -n 1 <<<"$got")" != "480 640" ]; then bad="$bad (size $(head -n 1 <<<"$got"))"; fi
  while read -r at r g b; do
    read -r _ wr wg wb <<<"${expected[$i]}"
    if ! near "$r" "$wr" || ! near "$g" "$wg" || ! near "$b" "$wb"; then bad="$bad ($at: got $r $g $b, want $wr $wg $wb)"; fi
    i=$((i + 1))
  done < <(tail -n +2 <<<"$got")
  if [ "$i" != "${#expected[@]}" ]; then bad="$bad (read $i of ${#expected[@]} pixels)"; fi
  if [ "$(grep -c "^Camera has a value that is not a finite number" <<<"$out")" != "$nonfinite" ]; then bad="$bad (not $nonfinite non-finite camera reports)"; fi
  if grep -q "OpenGLES error" <<<"$out"; then bad="$bad (an OpenGLES error)"; fi
  if [ -n "$bad" ]; then
    echo "FAIL $name:$bad"; echo "$out" | grep -v "GL_" | tail -40; fail=1
  else
    echo "ok   $name"
  fi
}

check "ES 3.2" --force-api gles3
MESA_GLES_VERSION_OVERRIDE=2.0 check "ES 2.0" --force-api gles2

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
