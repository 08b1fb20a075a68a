#!/usr/bin/env bash
# The player creates a graphics device only for a forced rendering API; when the device cannot be
# made the player stops. The GLES device and the Metal layer run on headless contexts.
set -u
tool="$1"
player="$2"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fail=0

if ! "$tool" build --out "$tmp/sample" >"$tmp/build.log" 2>&1; then
  echo "FAIL build:"; cat "$tmp/build.log"; exit 1
fi

expect() { # name, expected exit code, expected text, arguments...
  local name="$1" code="$2" text="$3"; shift 3
  local out rc
  out="$("$player" --data "$tmp/sample/Data" "$@" 2>&1)"; rc=$?
  if [ "$rc" != "$code" ] || ! grep -qF -- "$text" <<<"$out"; then
    echo "FAIL $name: exit $rc (want $code), output:"; echo "$out"; fail=1
  else
    echo "ok   $name"
  fi
}

expect "no device" 0 "Initialize engine version:" --frames 1
expect "metal" 0 "Initializing Metal device caps" --force-api metal --frames 2
expect "metal screen size" 0 "Init: screen size 480x640" --force-api metal --size 240x320 --scale 2 --frames 1
# Under Mesa's ES 2.0 override the Metal layer has no device.
out="$(MESA_GLES_VERSION_OVERRIDE=2.0 "$player" --data "$tmp/sample/Data" --force-api metal --frames 1 2>&1)"; rc=$?
if [ "$rc" != 1 ] || ! grep -qF -- "   gfx device intialization failed" <<<"$out"; then
  echo "FAIL metal under the ES 2.0 override: exit $rc (want 1), output:"; echo "$out"; fail=1
else
  echo "ok   metal under the ES 2.0 override"
fi
expect "gles3" 0 "OPENGL LOG: Creating OpenGL ES 3.2 graphics device" --force-api gles3 --frames 2
expect "gles2" 0 "OPENGL LOG: Creating OpenGL ES 2.0 graphics device" --force-api gles2 --frames 2
expect "unknown api" 2 "--force-api needs gles2, gles3 or metal, not 'vulkan'" --force-api vulkan
expect "usage after unknown api" 2 "usage: palvo-player" --force-api vulkan
expect "api without value" 2 "--force-api needs gles2, gles3 or metal" --force-api
exit $fail
