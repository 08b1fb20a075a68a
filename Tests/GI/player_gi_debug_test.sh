#!/usr/bin/env bash
# The GI debug view in the player: ScriptTests.GIDebugProbe makes the solve synchronous, selects
# "GI Floor" with its input lighting (kind 7) and disables "Light Anchor" on its third frame. The
# floor system's 64 samples make an 8 x 9 texture, drawn at (5, 5, 469, 528) from the bottom left
# of the 480x640 frame (height min(630, 470 x 9 / 8) = 528, width 528 x 8 / 9 = 469), the floor's
# UVs over all of it in (125, 176, 250) at 95 / 255. At frame 2, (120, 400) is a white sample under
# the overlay, (207, 226, 253) (the light straight down, intensity 1), and (120, 130) the zeroed
# last row under it, (47, 66, 93); at frame 5 (120, 400) is (47, 66, 93): the light left the set.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../Classes/player_sample.sh" "$@"

near() { local d=$(($1 - $2)); [ "${d#-}" -le 3 ]; }

# expect NAME API FRAME "POINTS" "WANT;WANT": one run of the player on the sample, ±3.
expect() {
  local name="$1" api="$2" at="$3" shot="$tmp/gid-$2-$3.png" bad="" out rc got r g b wr wg wb i=0 point
  local -a points wants
  read -r -a points <<<"$4"
  IFS=';' read -r -a wants <<<"$5"
  rm -f "$shot"
  out="$("$player" --data "$tmp/d/Data" --force-api "$api" --size 240x320 --scale 2 --frames 5 --screenshot-at "$at" --screenshot "$shot" 2>&1)"; rc=$?
  [ "$rc" = 0 ] || bad="$bad (exit $rc)"
  if grep -qE "OpenGLES error|ERROR: AddressSanitizer|runtime error" <<<"$out"; then bad="$bad (errors in the output)"; fi
  grep -qxF "probe: GIDebugProbe selected GI Floor, kind 7" <<<"$out" || bad="$bad (no selection: $(grep GIDebugProbe <<<"$out"))"
  grep -qxF "probe: GIDebugProbe disabled Light Anchor" <<<"$out" || bad="$bad (the light stayed)"
  got="$(python3 "$here/../Classes/png_pixels.py" "$shot" "${points[@]}" 2>&1)" || bad="$bad (cannot read the PNG: $got)"
  while read -r point r g b; do
    read -r wr wg wb <<<"${wants[$i]}"
    if ! near "$r" "$wr" || ! near "$g" "$wg" || ! near "$b" "$wb"; then bad="$bad ($point: got $r $g $b, want $wr $wg $wb)"; fi
    i=$((i + 1))
  done < <(tail -n +2 <<<"$got")
  [ "$i" = "${#points[@]}" ] || bad="$bad (read $i of ${#points[@]} pixels)"
  if [ -n "$bad" ]; then
    echo "FAIL $name:$bad"; echo "$out" | grep -v "^GL_" | tail -n 20; fail=1
  else
    echo "ok   $name"
  fi
}

build_sample d --realtime-gi --with ScriptTests.GIDebugProbe
[ -f "$tmp/d/Data/data.palvo3d" ] || { echo "FAIL: the sample is not packed"; exit 1; }
expect "GI debug view at frame 2 on ES 3.2" gles3 2 "120,400 120,130" "207 226 253;47 66 93"
expect "GI debug view at frame 5 on ES 3.2" gles3 5 "120,400" "47 66 93"
MESA_GLES_VERSION_OVERRIDE=2.0 expect "GI debug view at frame 2 on ES 2.0" gles2 2 "120,400 120,130" "207 226 253;47 66 93"
MESA_GLES_VERSION_OVERRIDE=2.0 expect "GI debug view at frame 5 on ES 2.0" gles2 5 "120,400" "47 66 93"
exit $fail
