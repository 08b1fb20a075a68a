#!/usr/bin/env bash
# The README's first command as a newcomer runs it, on the programs of this tree: the sample is
# drawn on the GLES device, the last line names the picture of the last frame with its size, and
# that picture shows the scene (the cube's top and the lit cube where check_cube.py projects them,
# the backgrounds in the corners); so does a window's under a virtual X server.
set -u
tree="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$here/../.."
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$here/../GfxDeviceGLES/lsan-mesa.supp:suppressions=$here/lsan-window.supp:print_suppressions=0"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
export XDG_CONFIG_HOME="$tmp/config"
fail=0

check() { # name, command...
  local name="$1"; shift
  local out rc last png size
  out="$(PALVO_PLAYER_TREE="$tree" PALVO_SAMPLE_DIR="$tmp/sample" "$@" 2>&1)"; rc=$?
  last="$(tail -n 1 <<<"$out")"
  png="$tmp/sample/last-frame.png"
  if [ "$rc" != 0 ] || [ "$last" != "wrote $png (640x1136)" ] || [ ! -f "$png" ]; then
    echo "FAIL $name: exit $rc, last line '$last'"; tail -n 20 <<<"$out"; fail=1; return
  fi
  size="$(python3 "$here/png_pixels.py" "$png" 0,0 | head -n 1)"
  if [ "$size" != "640 1136" ]; then
    echo "FAIL $name: the picture is '$size'"; fail=1; return
  fi
  if ! cube="$(python3 "$here/../Camera/check_cube.py" "$png" 2>&1)"; then
    echo "FAIL $name: the picture does not show the scene: $cube"; fail=1; return
  fi
  echo "ok   $name"
}

check "bash scripts/run-player.sh" bash "$root/scripts/run-player.sh"
check "bash scripts/run-player.sh --frames 5" bash "$root/scripts/run-player.sh" --frames 5
if command -v xvfb-run >/dev/null 2>&1; then
  check "bash scripts/run-player.sh --window --frames 3" xvfb-run -a bash "$root/scripts/run-player.sh" --window --frames 3
else
  echo "FAIL xvfb-run is not installed (package xvfb)"; fail=1
fi
exit $fail
