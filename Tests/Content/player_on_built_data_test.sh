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
exit $fail
