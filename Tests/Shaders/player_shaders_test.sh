#!/usr/bin/env bash
# The sample's baked shaders in the player on ES 3.2 and ES 2.0: no shader warnings, exit 0; the
# shader asset probe's lines on each and without a device. A
# text with errors stops the content build with "FILE:LINE: error: MESSAGE"; a text that only falls
# back finds its fallback. Damaged stored
# shaders (a text that does not parse, "decompressedSize" past what its bytes can give, or wrong)
# print their warnings and the player goes on.
set -u
tool="$1"
player="$2"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$root/Tests/GfxDeviceGLES/lsan-mesa.supp:suppressions=$root/Tests/Classes/lsan-window.supp:print_suppressions=0"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
export XDG_CONFIG_HOME="$tmp/config"
fail=0
sample_text="$root/Tools/palvo-content/Shaders/Sample-UnlitColor.shader"

run_player() { # data folder, api -> output in $tmp/out.log, exit code in $rc
  "$player" --data "$1" --force-api "$2" --frames 2 --screenshot-at 2 --screenshot "$tmp/shot.png" >"$tmp/out.log" 2>&1
  rc=$?
}

for pack in "" "--pack"; do
  rm -rf "$tmp/s"
  if ! "$tool" build --out "$tmp/s" $pack >"$tmp/build.log" 2>&1; then
    echo "FAIL building the sample $pack:"; cat "$tmp/build.log"; exit 1
  fi
  for api in gles3 gles2; do
    run_player "$tmp/s/Data" "$api"
    if [ "$rc" != 0 ] || grep -qE "^(WARNING|ERROR): Shader|could not be loaded" "$tmp/out.log"; then
      echo "FAIL sample $pack on $api: exit $rc, output:"; cat "$tmp/out.log"; fail=1
    else
      echo "ok   sample $pack on $api"
    fi
  done
done

# The shader asset probe's lines at Start, with each device and without one.
rm -rf "$tmp/p"
if ! "$tool" build --out "$tmp/p" --pack --with ScriptTests.ShaderAssetProbe >"$tmp/build.log" 2>&1; then
  echo "FAIL building the sample with the probe:"; cat "$tmp/build.log"; exit 1
fi
for api in gles3 gles2 none; do
  if [ "$api" = none ]; then
    "$player" --data "$tmp/p/Data" --frames 2 >"$tmp/out.log" 2>&1; rc=$?
  else
    run_player "$tmp/p/Data" "$api"
  fi
  if [ "$rc" != 0 ] || grep -qE "^(WARNING|ERROR): Shader" "$tmp/out.log" ||
     ! grep -qFx "probe: ShaderAssetProbe Hidden/InternalErrorShader: error shader, subshaders 1, passes 1, queue 2000" "$tmp/out.log" ||
     ! grep -qFx "probe: ShaderAssetProbe Sample/Unlit Color: supported, subshaders 1, passes 2, queue 2000" "$tmp/out.log"; then
    echo "FAIL shader asset probe on $api: exit $rc, output:"; cat "$tmp/out.log"; fail=1
  else
    echo "ok   shader asset probe on $api"
  fi
done

rm -rf "$tmp/b"
out="$("$tool" build --out "$tmp/b" --shader-text "Sample/Unlit Color=$here/data/broken.shader" 2>&1)"; rc=$?
if [ "$rc" != 1 ] || ! grep -q "broken.shader:6: error: Parse error: syntax error" <<<"$out" || [ -e "$tmp/b/Data" ]; then
  echo "FAIL broken text: exit $rc, Data $( [ -e "$tmp/b/Data" ] && echo written || echo absent ), output:"; echo "$out"; fail=1
else
  echo "ok   broken text stops the build"
fi

# A text of properties and a fallback only: the content tool lists the fallback among the shader's
# dependencies, so the player finds it in the same run.
rm -rf "$tmp/f"
if ! "$tool" build --out "$tmp/f" --pack --shader-text "Sample/Unlit Texture=$here/data/fallback.shader" >"$tmp/build.log" 2>&1; then
  echo "FAIL building with the fallback text:"; cat "$tmp/build.log"; fail=1
else
  run_player "$tmp/f/Data" gles3
  if [ "$rc" != 0 ] || grep -qE "fallback shader .* not found|Setting to default shader|^(WARNING|ERROR): Shader" "$tmp/out.log"; then
    echo "FAIL fallback text: exit $rc, output:"; cat "$tmp/out.log"; fail=1
  else
    echo "ok   a fallback shader is found"
  fi
fi

damaged() { # name, expected output line (regular expression), patch arguments...
  local name="$1" want="$2"; shift 2
  rm -rf "$tmp/d"
  "$tool" build --out "$tmp/d" >"$tmp/build.log" 2>&1 || { echo "FAIL building for $name"; cat "$tmp/build.log"; fail=1; return; }
  if ! python3 "$here/patch_shader_asset.py" "$tmp/d/Data/sharedassets0.assets" "$sample_text" "$@"; then
    echo "FAIL patching for $name"; fail=1; return
  fi
  run_player "$tmp/d/Data" gles3
  if [ "$rc" != 0 ] || ! grep -qE "$want" "$tmp/out.log"; then
    echo "FAIL $name: exit $rc, want '$want', output:"; cat "$tmp/out.log"; fail=1
  else
    echo "ok   $name"
  fi
}

damaged "garbage text" "^WARNING: Shader Unsupported: '.*' - Setting to default shader\.$" garbage
damaged "decompressedSize 0xFFFFFFFF" "sub-program data does not decompress \(4294967295 bytes" size 0xFFFFFFFF
damaged "decompressedSize one past the data" "sub-program data does not decompress" size +1

exit $fail
