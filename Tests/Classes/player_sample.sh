# Sourced by the player scripts with their arguments (the content tool, the player): sets tool,
# player, here (this folder), tmp (removed at exit), a configuration folder of its own, fail=0 and
# the leak suppressions for Mesa and the window layer.
#   build_sample NAME ARGS...: the content tool writes the packed sample into $tmp/NAME with ARGS;
#   a failed build ends the script.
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
