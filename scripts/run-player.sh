#!/usr/bin/env bash
# Builds the player and the content tool, writes the sample bundle (packed) and runs the player
# (headless) on it, on the GLES device; the last frame is written as a PNG under the sample's
# folder and its path is the last line printed. Extra arguments go to the player (--window shows
# the scene in a window; --frames N runs N frames, the picture is then of frame N).
# For tests: PALVO_PLAYER_TREE names a built tree to take the two programs from (nothing is
# configured or built), PALVO_SAMPLE_DIR the folder to write the sample into.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
sample="${PALVO_SAMPLE_DIR:-$root/build/sample}"
if [ -n "${PALVO_PLAYER_TREE:-}" ]; then
  build="$PALVO_PLAYER_TREE"
else
  "$root/scripts/install-deps.sh"
  build="$root/build/release"
  # The test command's optimised tree and its settings, so neither run reconfigures it for the other.
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPALVO_TESTS=ON -DPALVO_UNITY_MODULES=ON >/dev/null
  cmake --build "$build" -j "$(nproc)" --target palvo-player palvo-content
fi
# Written on every run, so the sample always matches the tool that reads it.
"$build/Tools/palvo-content/palvo-content" build --out "$sample" --pack --force >/dev/null

# What the player is asked: a device unless one is named, and the last frame as a picture unless
# a picture is asked for already or no last frame is known (a window without --frames runs until
# it is closed).
frames=1
framesGiven=0
window=0
api=0
shot=0
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
  case "${args[$i]}" in
    --frames) frames="${args[$((i + 1))]:-}" framesGiven=1 ;;
    --frames=*) frames="${args[$i]#--frames=}" framesGiven=1 ;;
    --window) window=1 ;;
    --force-api | --force-api=*) api=1 ;;
    --screenshot | --screenshot=* | --screenshot-at | --screenshot-at=*) shot=1 ;;
    --help | -h) shot=1 ;;
  esac
done
extra=()
[ "$api" = 1 ] || extra+=(--force-api gles3)
png="$sample/last-frame.png"
if [ "$shot" = 0 ] && [[ "$frames" =~ ^[1-9][0-9]*$ ]] && { [ "$window" = 0 ] || [ "$framesGiven" = 1 ]; }; then
  rm -f "$png"
  extra+=(--screenshot-at "$frames" --screenshot "$png")
else
  png=""
fi

rc=0
"$build/Classes/palvo-player" --data "$sample/Data" "${extra[@]}" "$@" || rc=$?
if [ "$rc" = 0 ] && [ -n "$png" ] && [ -f "$png" ]; then
  # Width and height are the PNG header's two big-endian words after the signature and chunk head.
  read -r w0 w1 w2 w3 h0 h1 h2 h3 < <(od -An -tu1 -j16 -N8 "$png")
  echo "wrote $png ($(((w0 << 24) | (w1 << 16) | (w2 << 8) | w3))x$(((h0 << 24) | (h1 << 16) | (h2 << 8) | h3)))"
fi
exit "$rc"
