#!/usr/bin/env bash
# The player draws level0 with realtime GI: "GI Floor" (2 x 2, facing up, centred on (-2, 0, 4),
# white) lit by "GI Wall" (2 x 1.5 on z = 5 from x -3 to -1, facing -z, black, emitting red) and by
# the flat ambient environment (sky 0.2, linear 0.0331) over the part of its hemisphere the wall
# leaves open, each one system of the 16 x 16 atlas, solved to the end before each frame (the
# probe's synchronous flag). A floor texel sees the wall through the form factor F of a point to
# the wall's rectangle, worked out by hand, and the environment through 1 - F, shown through
# LinearToGammaSpace: the texel centre (-1.875, 0, 4.625), F = 0.3402: red 0.3402 + 0.0331 x
# 0.6598, green and blue 0.0218, at (128, 146) -> (162, 41, 41); (-2.125, 0, 3.125), F = 0.0576:
# 0.0888 and 0.0312, at (97, 195) -> (84, 49, 49); the wall itself at (117, 92) is its emission
# (255, 0, 0), being black. The realtime "Light Anchor" lights the floor's clusters, which only
# the black wall sees. The main camera (world (0, 4.5, -4), 45 degrees down, 60 degrees, aspect
# 0.75) projects them into the 480x640 frame-2 screenshot. The sample's cubes and corners stay as
# they were (nothing else of the sample lies left of x 180 above y 250).
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../Classes/player_sample.sh" "$@"

near() { local d=$(($1 - $2)); [ "${d#-}" -le 4 ]; }

points=(128,146 97,195 117,92)
want=("162 41 41" "84 49 49" "255 0 0")
report="probe: GIProbe systems 2, atlases 1 (16x16)"

# expect NAME API SCREENSHOT: one run of the player on the sample, its exit, output and pixels, +-4.
expect() {
  local name="$1" api="$2" shot="$3" bad="" out rc got at r g b wr wg wb i=0 cube
  rm -f "$shot"
  out="$("$player" --data "$tmp/s/Data" --force-api "$api" --size 240x320 --scale 2 --frames 2 --screenshot-at 2 --screenshot "$shot" 2>&1)"; rc=$?
  [ "$rc" = 0 ] || bad="$bad (exit $rc)"
  if grep -qE "OpenGLES error|ERROR: AddressSanitizer|runtime error|GI output for inputsystem" <<<"$out"; then bad="$bad (errors in the output)"; fi
  grep -qxF "$report" <<<"$out" || bad="$bad (no line \"$report\": $(grep "GIProbe" <<<"$out"))"
  got="$(python3 "$here/../Classes/png_pixels.py" "$shot" "${points[@]}" 2>&1)" || bad="$bad (cannot read the PNG: $got)"
  if [ "$(head -n 1 <<<"$got")" != "480 640" ]; then bad="$bad (size $(head -n 1 <<<"$got"))"; fi
  while read -r at r g b; do
    read -r wr wg wb <<<"${want[$i]}"
    if ! near "$r" "$wr" || ! near "$g" "$wg" || ! near "$b" "$wb"; then bad="$bad ($at: got $r $g $b, want $wr $wg $wb)"; fi
    i=$((i + 1))
  done < <(tail -n +2 <<<"$got")
  [ "$i" = "${#points[@]}" ] || bad="$bad (read $i of ${#points[@]} pixels)"
  cube="$(python3 "$here/../Camera/check_cube.py" "$shot" 2>&1)" || bad="$bad (the sample: $cube)"
  if [ -n "$bad" ]; then
    echo "FAIL $name:$bad"; echo "$out" | grep -v "^GL_" | tail -n 20; fail=1
  else
    echo "ok   $name"
  fi
}

build_sample s --realtime-gi --with ScriptTests.GIProbe
[ -f "$tmp/s/Data/data.palvo3d" ] || { echo "FAIL: the sample is not packed"; exit 1; }
expect "realtime GI on ES 3.2" gles3 "$tmp/gi1.png"
MESA_GLES_VERSION_OVERRIDE=2.0 expect "realtime GI on ES 2.0" gles2 "$tmp/gi2.png"
expect "realtime GI on Metal" metal "$tmp/gim.png"
exit $fail
