#!/usr/bin/env bash
# The player on bundles the content tool writes: it passes both loading stages on good data,
# loose or packed, and stops with the loading stage's message when a required object is left out.
set -u
tool="$1"
player="$2"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fail=0

build() { # name, build arguments...
  local name="$1"; shift
  if ! "$tool" build --out "$tmp/$name" "$@" >"$tmp/$name.log" 2>&1; then
    echo "FAIL build $name:"; cat "$tmp/$name.log"; fail=1
  fi
}

run() { # name, expected exit code, expected text, unexpected text
  local name="$1" code="$2" text="$3" unwanted="$4"
  local out rc
  out="$("$player" --data "$tmp/$name/Data" --frames 2 2>&1)"; rc=$?
  if [ "$rc" != "$code" ] || ! grep -qF -- "$text" <<<"$out" || { [ -n "$unwanted" ] && grep -qiE -- "$unwanted" <<<"$out"; }; then
    echo "FAIL $name: exit $rc (want $code), output:"; echo "$out"; fail=1
  else
    echo "ok   $name"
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

# Packed: the archive, and the asset bundles beside it.
if [ "$(ls "$tmp/packed/Data" | tr '\n' ' ')" != "StreamingAssets data.palvo3d " ]; then
  echo "FAIL packed: Data holds $(ls "$tmp/packed/Data")"; fail=1
fi

run good 0 "Initialize engine version:" "error|failed|missing|Could"
run packed 0 "Initialize engine version:" "error|failed|missing|Could"
run noquality 1 "PlayerInitEngineNoGraphics settings: Could..... not preload global game manager #11   i=4" ""
run nopreload 1 "PreloadData is missing. It should always be there." ""
exit $fail
