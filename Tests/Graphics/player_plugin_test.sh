#!/usr/bin/env bash
# The player loads a native plug-in library given with --plugin and registers it after graphics
# start; a missing file or a library without entry functions stops it before the engine starts.
set -u
tool="$1"
player="$2"
plugin="$3"
notplugin="$4"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fail=0

if ! "$tool" build --out "$tmp/sample" >"$tmp/build.log" 2>&1; then
  echo "FAIL build:"; cat "$tmp/build.log"; exit 1
fi

expect() { # name, expected exit code, expected text, unexpected text, arguments...
  local name="$1" code="$2" text="$3" absent="$4"; shift 4
  local out rc
  out="$("$player" --data "$tmp/sample/Data" "$@" 2>&1)"; rc=$?
  if [ "$rc" != "$code" ] || ! grep -qF -- "$text" <<<"$out" || { [ -n "$absent" ] && grep -qF -- "$absent" <<<"$out"; }; then
    echo "FAIL $name: exit $rc (want $code), output:"; echo "$out"; fail=1
  else
    echo "ok   $name"
  fi
}

expect "plug-in without a device" 0 "test plugin: loaded, graphics interface found, renderer 4" "device event" --plugin "$plugin" --frames 1
expect "missing plug-in" 2 "$tmp/missing.so" "Initialize engine version:" --plugin "$tmp/missing.so" --frames 1
expect "library without entries" 2 "$notplugin" "Initialize engine version:" --plugin "$notplugin" --frames 1
expect "plug-in without a value" 2 "option --plugin needs a value" "" --plugin
exit $fail
