#!/usr/bin/env bash
# The player draws the sample's level0 with the sun "Light Anchor" casting shadows (strength
# 0.75, forward (0.5, -0.866, 0)) over "Ground", a slab of "Lit Material" (0.25, 0.5, 0.75) whose
# top is y = 0, beside the unit "Cube" at (0, 0.5, 0). The 480x640 frame-2 screenshot is read
# where the main camera (world (0, 4.5, -4), 45 degrees down, 60 degrees, aspect 0.75) sees three
# ground points: (314, 353) is (0.8, 0, 0), in the cube's shadow (its top edge at x = 0.5 falls
# at x = 1.077): ambient 0.2 and a quarter of the sun's 0.866, (27, 53, 80); (166, 353) is
# (-0.8, 0, 0) and (330, 478) is (0.8, 0, -1.5), both lit: 0.2 + 0.866, (68, 136, 204). So with
# hard shadows, with the sun collected in screen space over four cascades, with soft shadows and
# through the light pre-pass; ES 2.0 draws no shadows, so there all three are lit. The render probe names the casters.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../Classes/player_sample.sh" "$@"

near() { local d=$(($1 - $2)); [ "${d#-}" -le 3 ]; }

# expect NAME DATA API "r g b" "r g b" "r g b": the three points of that run's screenshot, +-3.
expect() {
  local name="$1" data="$2" api="$3" bad="" out rc got at r g b wr wg wb i=0
  shift 3
  local want=("$@")
  rm -f "$tmp/shot.png"
  out="$("$player" --data "$data" --force-api "$api" --size 240x320 --scale 2 --frames 2 --screenshot-at 2 --screenshot "$tmp/shot.png" 2>&1)"; rc=$?
  [ "$rc" = 0 ] || bad="$bad (exit $rc)"
  if grep -qE "OpenGLES error|ERROR: AddressSanitizer|runtime error" <<<"$out"; then bad="$bad (errors in the output)"; fi
  got="$(python3 "$here/../Classes/png_pixels.py" "$tmp/shot.png" 314,353 166,353 330,478 2>&1)" || bad="$bad (cannot read the PNG: $got)"
  if [ "$(head -n 1 <<<"$got")" != "480 640" ]; then bad="$bad (size $(head -n 1 <<<"$got"))"; fi
  while read -r at r g b; do
    read -r wr wg wb <<<"${want[$i]}"
    if ! near "$r" "$wr" || ! near "$g" "$wg" || ! near "$b" "$wb"; then bad="$bad ($at: got $r $g $b, want $wr $wg $wb)"; fi
    i=$((i + 1))
  done < <(tail -n +2 <<<"$got")
  [ "$i" = 3 ] || bad="$bad (read $i of 3 pixels)"
  last_out="$out"
  if [ -n "$bad" ]; then
    echo "FAIL $name:$bad"; echo "$out" | tail -n 20; fail=1
  else
    echo "ok   $name"
  fi
}

# expect_casters NAME "LINE"...: the last run's "shadow casters" probe lines are exactly these.
expect_casters() {
  local name="$1" got want
  shift
  got="$(grep "^probe: RenderProbe shadow casters " <<<"$last_out" | sort)"
  want="$(for line in "$@"; do echo "probe: RenderProbe shadow casters $line"; done | sort)"
  if [ "$got" != "$want" ]; then
    echo "FAIL $name: the casters"; echo "--- got:"; echo "$got"; echo "--- want:"; echo "$want"; fail=1
  else
    echo "ok   $name"
  fi
}

shadow="27 53 80"
lit="68 136 204"
build_sample hard --shadows 1
build_sample screen --shadows 1 --screen-space-shadows --cascades 4
build_sample soft --shadows 2
for sample in hard screen soft; do
  expect "$sample shadows on ES 3.2" "$tmp/$sample/Data" gles3 "$shadow" "$lit" "$lit"
  MESA_GLES_VERSION_OVERRIDE=2.0 expect "$sample shadows on ES 2.0" "$tmp/$sample/Data" gles2 "$lit" "$lit" "$lit"
done

# The light pre-pass (path 2) shadows the sun's light on the ground the same way, from its map or
# collected in screen space.
build_sample prepass --rendering-path 2 --shadows 1
build_sample prepass-screen --rendering-path 2 --shadows 1 --screen-space-shadows --cascades 4
for sample in prepass prepass-screen; do
  expect "$sample shadows on ES 3.2" "$tmp/$sample/Data" gles3 "$shadow" "$lit" "$lit"
  MESA_GLES_VERSION_OVERRIDE=2.0 expect "$sample shadows on ES 2.0" "$tmp/$sample/Data" gles2 "$lit" "$lit" "$lit"
done

# With the render probe the picture is the same and the probe names each camera's casters of the
# sun: the main camera's view, drawn out towards the sun, holds "Cube" and "Lit Cube" (the arms at
# z = -8 lie below its lower plane, the sprite casts nothing, "Hidden Cube" is on a layer it does
# not see, "Ground" does not cast). The inset camera looks straight down; the sun shines at 30
# degrees towards +x, so its planes facing -x, +z and -z and its near plane are dropped and the
# arms behind it stay between what is left. ES 2.0 culls no casters.
build_sample probe --shadows 1 --with ScriptTests.RenderProbe
expect "probed shadows on ES 3.2" "$tmp/probe/Data" gles3 "$shadow" "$lit" "$lit"
expect_casters "probed casters on ES 3.2" "of Light Anchor for Main Camera: Cube, Lit Cube" \
  "of Light Anchor for Inset Camera: Arm, ArmBent, Cube, Lit Cube"
MESA_GLES_VERSION_OVERRIDE=2.0 expect "probed shadows on ES 2.0" "$tmp/probe/Data" gles2 "$lit" "$lit" "$lit"
expect_casters "no casters on ES 2.0"
exit $fail
