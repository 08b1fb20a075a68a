#!/usr/bin/env bash
# The player draws level0 with the procedural sample: "Baked Quad" shows "Baked Stone"'s stored 2 x 2
# pixels (rows from v = 0 red, green / blue, white; point filtering), "Live Quad" the 2 x 2 checker
# the procedural-graph kit renders for "Live Stone" (rows from v = 0 yellow, cyan / cyan, yellow).
# Both are 0.5 x 0.5 quads facing up, u along +x, v along +z, centred at (1.55, 0.01, -1.75) and
# (0.95, 0.01, -1.75); the main camera (world (0, 4.5, -4), 45 degrees down, 60 degrees, aspect
# 0.75) projects their quadrants into the 480x640 screenshot. "Cached Stone" (behaviour 4, on no
# quad) is generated once into the cache below XDG_DATA_HOME and read back from it by a second run
# on the same folder. The probe waits for the system on its first Update, then describes them.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../Classes/player_sample.sh" "$@"

near() { local d=$(($1 - $2)); [ "${d#-}" -le 2 ]; }

points=(409,518 438,518 403,491 431,491 337,517 362,490 367,517 334,490)
want=("255 0 0" "0 255 0" "0 0 255" "255 255 255" "255 255 0" "255 255 0" "0 255 255" "0 255 255")

# expect NAME API SCREENSHOT RUNS: one run of the player on the sample with the data folder it is
# given, its exit, output and pixels (+-2); RUNS is what the probe should count for "Cached Stone".
expect() {
  local name="$1" api="$2" shot="$3" runs="$4" bad="" out rc got at r g b wr wg wb i=0 said reports
  reports=("probe: ProceduralProbe Baked Stone: behaviour 3, texture state 3, 2x2"
           "probe: ProceduralProbe Live Stone: behaviour 1, linked, texture state 4"
           "probe: ProceduralProbe Cached Stone: kit runs $runs, cache files 1")
  rm -f "$shot"
  out="$("$player" --data "$tmp/s/Data" --force-api "$api" --size 240x320 --scale 2 --frames 3 --screenshot-at 3 --screenshot "$shot" 2>&1)"; rc=$?
  [ "$rc" = 0 ] || bad="$bad (exit $rc)"
  if grep -qE "OpenGLES error|ERROR: AddressSanitizer|runtime error|Failed to (pack|initialize) substance" <<<"$out"; then bad="$bad (errors in the output)"; fi
  [ "$(grep "probe: ProceduralProbe" <<<"$out")" = "$(printf '%s\n' "${reports[@]}")" ] ||
    bad="$bad (probe lines: $(grep "ProceduralProbe" <<<"$out"))"
  got="$(python3 "$here/../Classes/png_pixels.py" "$shot" "${points[@]}" 2>&1)" || bad="$bad (cannot read the PNG: $got)"
  if [ "$(head -n 1 <<<"$got")" != "480 640" ]; then bad="$bad (size $(head -n 1 <<<"$got"))"; fi
  while read -r at r g b; do
    read -r wr wg wb <<<"${want[$i]}"
    if ! near "$r" "$wr" || ! near "$g" "$wg" || ! near "$b" "$wb"; then bad="$bad ($at: got $r $g $b, want $wr $wg $wb)"; fi
    i=$((i + 1))
  done < <(tail -n +2 <<<"$got")
  [ "$i" = "${#points[@]}" ] || bad="$bad (read $i of ${#points[@]} pixels)"
  if [ -n "$bad" ]; then
    echo "FAIL $name:$bad"; echo "$out" | grep -v "^GL_" | grep -E "ERROR|#[0-9]+ |READ|WRITE|freed|allocated|probe" | head -n 40; fail=1
  else
    echo "ok   $name"
  fi
}

build_sample s --procedural --with ScriptTests.ProceduralProbe
mkdir -p "$tmp/data3" "$tmp/data2"
XDG_DATA_HOME="$tmp/data3" expect "procedural materials on ES 3.2" gles3 "$tmp/pm1.png" 1
XDG_DATA_HOME="$tmp/data3" expect "procedural materials on ES 3.2 from the cache" gles3 "$tmp/pm1b.png" 0
XDG_DATA_HOME="$tmp/data2" MESA_GLES_VERSION_OVERRIDE=2.0 expect "procedural materials on ES 2.0" gles2 "$tmp/pm2.png" 1
XDG_DATA_HOME="$tmp/data2" MESA_GLES_VERSION_OVERRIDE=2.0 expect "procedural materials on ES 2.0 from the cache" gles2 "$tmp/pm2b.png" 0
exit $fail
