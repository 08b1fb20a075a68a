#!/usr/bin/env bash
# The player on bundles the content tool writes: it passes both loading stages on good data,
# loose or packed, and stops with the loading stage's message when a required object is left out.
set -u
tool="$(realpath "$1")"
player="$(realpath "$2")"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fail=0

build() { # name, build arguments...
  local name="$1"; shift
  if ! "$tool" build --out "$tmp/$name" "$@" >"$tmp/$name.log" 2>&1; then
    echo "FAIL build $name:"; cat "$tmp/$name.log"; fail=1
  fi
}

run() { # name, expected exit code, expected text, unexpected text[, data folder]
  local name="$1" code="$2" text="$3" unwanted="$4" data="${5:-$tmp/$1/Data}"
  local out rc
  out="$("$player" --data "$data" --frames 2 2>&1)"; rc=$?
  if [ "$rc" != "$code" ] || ! grep -qF -- "$text" <<<"$out" || { [ -n "$unwanted" ] && grep -qiE -- "$unwanted" <<<"$out"; }; then
    echo "FAIL $name ($data): exit $rc (want $code), output:"; echo "$out"; fail=1; return 1
  else
    echo "ok   $name ($data)"
  fi
}

build good
build again
if ! diff -r "$tmp/good/Data" "$tmp/again/Data" >/dev/null; then
  echo "FAIL two builds differ"; fail=1
fi
build packed --pack
build noquality --without QualitySettings
build nopreload --without PreloadData

# Packed: the archive, and the asset bundles and the managed metadata (mapped by the runtime) beside it.
if [ "$(LC_ALL=C ls "$tmp/packed/Data" | tr '\n' ' ')" != "Bundles Managed data.palvo3d " ]; then
  echo "FAIL packed: Data holds $(ls "$tmp/packed/Data")"; fail=1
fi

run good 0 "Initialize engine version:" "error|failed|missing|Could"
run packed 0 "Initialize engine version:" "error|failed|missing|Could"
# The data folder in any spelling, loose or packed: climbing back, doubled slashes, "./".
mkdir -p "$tmp/elsewhere"
for form in good packed; do
  run "$form" 0 "Initialize engine version:" "error|failed|missing|Could" "$tmp/elsewhere/../$form/Data"
  run "$form" 0 "Initialize engine version:" "error|failed|missing|Could" "$tmp//$form//Data/"
  (cd "$tmp" && run "$form" 0 "Initialize engine version:" "error|failed|missing|Could" "./$form/Data") || fail=1
done

# The physics manager is stored with the global managers, and the physics world starts and steps
# through a longer run.
if [ "$("$tool" dump "$tmp/good/Data/globalgamemanagers" | grep -o 'class 55 (PhysicsManager), type 55, start [0-9]*, size 176' | wc -l)" != 1 ]; then
  echo "FAIL good: globalgamemanagers does not hold the physics manager once:"; "$tool" dump "$tmp/good/Data/globalgamemanagers" | grep -i physics; fail=1
else
  echo "ok   physics manager stored"
fi
# The 2D settings too: eleven floats after gravity, so 8 + 12 + 8 + 44 + 3 + 1 + 4 + 128 bytes.
if [ "$("$tool" dump "$tmp/good/Data/globalgamemanagers" | grep -o 'class 19 (Physics2DSettings), type 19, start [0-9]*, size 208' | wc -l)" != 1 ]; then
  echo "FAIL good: globalgamemanagers does not hold the 2D physics settings once:"; "$tool" dump "$tmp/good/Data/globalgamemanagers" | grep -i physics; fail=1
else
  echo "ok   2D physics settings stored"
fi
out="$("$player" --data "$tmp/good/Data" --frames 120 2>&1)"; rc=$?
if [ "$rc" != 0 ] || grep -qF "Couldn't load physics" <<<"$out"; then
  echo "FAIL good, 120 frames: exit $rc, output:"; echo "$out"; fail=1
else
  echo "ok   good, 120 frames with physics"
fi

# A cut-short file of the first scene: named with its reason, and the player exits 1. Packed,
# the archive holds the cut-short file.
for file in sharedassets0.assets level0; do
  for form in loose packed; do
    name="cut-$form-${file%%.*}"
    cp -r "$tmp/good" "$tmp/$name"
    head -c 100 "$tmp/good/Data/$file" > "$tmp/$name/Data/$file"
    if [ "$form" = packed ]; then
      mkdir "$tmp/$name/Loose" && mv "$tmp/$name/Data/"* "$tmp/$name/Loose/" && mv "$tmp/$name/Loose/Bundles" "$tmp/$name/Loose/Managed" "$tmp/$name/Data/"
      "$tool" pack "$tmp/$name/Loose" --out "$tmp/$name/Data/data.palvo3d" >/dev/null || fail=1
    fi
    run "$name" 1 "$file' cannot be loaded: it is truncated: its header gives" ""
    out="$("$player" --data "$tmp/$name/Data" 2>&1)"
    if [ "$(grep -c "$file' cannot be loaded" <<<"$out")" != 1 ] || ! grep -qF "the first scene could not be loaded" <<<"$out"; then
      echo "FAIL $name: the failure is not said exactly once:"; echo "$out"; fail=1
    fi
  done
done
rm -f "$tmp/good/Data/level0"
run good 1 "the first scene's file 'level0' is missing" ""

run noquality 1 "PlayerInitEngineNoGraphics settings: Could..... not preload global game manager #11   i=4" ""
run nopreload 1 "PreloadData is missing. It should always be there." ""

# The sample written in the other byte order gives the same meshes, so the same picture, on ES 3.2.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build little
build big --big-endian
for name in little big; do
  out="$(LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$here/../GfxDeviceGLES/lsan-mesa.supp:print_suppressions=0" \
    "$player" --data "$tmp/$name/Data" --force-api gles3 --frames 2 --screenshot-at 2 --screenshot "$tmp/$name.png" 2>&1)"; rc=$?
  if [ "$rc" != 0 ] || grep -q "Failed setting triangles" <<<"$out" || [ ! -f "$tmp/$name.png" ]; then
    echo "FAIL $name-endian picture: exit $rc, output:"; grep -v "^GL_" <<<"$out" | tail -n 20; fail=1
  fi
done
if cmp -s "$tmp/little.png" "$tmp/big.png"; then
  echo "ok   the big-endian sample draws the little-endian picture"
else
  echo "FAIL the big-endian sample's picture differs from the little-endian one"; fail=1
fi
exit $fail
