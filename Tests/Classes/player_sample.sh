# Sourced by the player scripts with their arguments (the content tool, the player): sets tool,
# player, here (this folder), tmp (removed at exit), a configuration folder of its own, fail=0 and
# the leak suppressions for Mesa and the window layer.
#   build_sample NAME ARGS...: the content tool writes the packed sample into $tmp/NAME with ARGS;
#   a failed build ends the script.
#   check_pixels PNG WIDTH HEIGHT "x,y r g b"...: each point within 2 in the picture (x, y from the
#   top left); what differs is appended to $bad.
#   check_probe_run API PROBE EXPECTED PLAYER-ARGS... -- "x,y r g b"...: the player on $tmp/g/Data
#   with --force-api API, PLAYER-ARGS and a screenshot to $tmp/API.png; its "probe: PROBE" lines must
#   be EXPECTED and the 480 x 640 screenshot show the points; prints ok/FAIL lines, sets fail=1.
tool="$1"
player="$2"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$here/../GfxDeviceGLES/lsan-mesa.supp:suppressions=$here/lsan-window.supp:print_suppressions=0"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
export XDG_CONFIG_HOME="$tmp/config"
fail=0

build_sample() {
  local name="$1"
  shift
  if ! "$tool" build --out "$tmp/$name" --pack "$@" >"$tmp/build.log" 2>&1; then
    echo "FAIL building the sample:"; cat "$tmp/build.log"; exit 1
  fi
}

check_pixels() {
  local png="$1" width="$2" height="$3" got i=0 at r g b wr wg wb
  shift 3
  local want=("$@") args=()
  for line in "${want[@]}"; do args+=("${line%% *}"); done
  got="$(python3 "$here/png_pixels.py" "$png" "${args[@]}" 2>&1)" || { bad="$bad (cannot read the picture: $got)"; return; }
  if [ "$(head -1 <<<"$got")" != "$width $height" ]; then bad="$bad (picture $(head -1 <<<"$got"), want $width $height)"; fi
  while read -r at r g b; do
    read -r _ wr wg wb <<<"${want[$i]}"
    if [ $((r - wr)) -gt 2 ] || [ $((wr - r)) -gt 2 ] || [ $((g - wg)) -gt 2 ] || [ $((wg - g)) -gt 2 ] ||
       [ $((b - wb)) -gt 2 ] || [ $((wb - b)) -gt 2 ]; then
      bad="$bad ($at: got $r $g $b, want $wr $wg $wb)"
    fi
    i=$((i + 1))
  done < <(tail -n +2 <<<"$got")
  if [ "$i" != "${#want[@]}" ]; then bad="$bad (read $i of ${#want[@]} pixels)"; fi
}

check_probe_run() {
  local api="$1" probe="$2" expected="$3" out rc lines
  shift 3
  local args=()
  while [ "$#" -gt 0 ] && [ "$1" != "--" ]; do args+=("$1"); shift; done
  shift
  out="$("$player" --data "$tmp/g/Data" --force-api "$api" "${args[@]}" --screenshot "$tmp/$api.png" 2>"$tmp/err")"; rc=$?
  lines="$(grep "^probe: $probe " <<<"$out")"
  if [ "$rc" != 0 ] || [ "$lines" != "$expected" ]; then
    echo "FAIL $api probe lines: exit $rc, got:"; echo "$lines"; echo "output:"; echo "$out"; cat "$tmp/err"; fail=1
  else
    echo "ok   $api probe lines"
  fi
  if [ ! -s "$tmp/$api.png" ]; then
    echo "FAIL $api: no screenshot"; fail=1; return
  fi
  bad=""
  check_pixels "$tmp/$api.png" 480 640 "$@"
  if [ -n "$bad" ]; then
    echo "FAIL $api pixels:$bad"; fail=1
  else
    echo "ok   $api pixels"
  fi
}
