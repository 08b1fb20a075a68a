#!/usr/bin/env bash
# The player with ScriptTests.PrimitiveProbe: the six primitives a script creates at Start, their
# lines (components, mesh, the default material), the two collider classes this build lacks
# reported, types outside the table null, and each shape drawn where it was placed, seen from the
# main camera at (0, 4.5, -4), 45 degrees down with a 60 degree view (pixels worked by hand).
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../Classes/player_sample.sh" "$@"
build_sample s --with ScriptTests.PrimitiveProbe

. "$(dirname "${BASH_SOURCE[0]}")/../Player/expect_pixels.sh"

out="$("$player" --data "$tmp/s/Data" --force-api gles3 --size 240x320 --scale 2 --frames 3 --screenshot-at 3 --screenshot "$tmp/p.png" 2>"$tmp/err")"; rc=$?
all="$out$(cat "$tmp/err")"
expected="probe: PrimitiveProbe Sphere: Transform MeshFilter MeshRenderer, mesh New-Sphere, material Hidden/InternalErrorShader
probe: PrimitiveProbe Capsule: Transform MeshFilter MeshRenderer, mesh New-Capsule, material Hidden/InternalErrorShader
probe: PrimitiveProbe Cylinder: Transform MeshFilter MeshRenderer, mesh New-Cylinder, material Hidden/InternalErrorShader
probe: PrimitiveProbe Cube: Transform MeshFilter BoxCollider MeshRenderer, mesh Cube, material Hidden/InternalErrorShader
probe: PrimitiveProbe Quad: Transform MeshFilter MeshCollider MeshRenderer, mesh New-Quad, material Hidden/InternalErrorShader
probe: PrimitiveProbe Plane: Transform MeshFilter MeshCollider MeshRenderer, mesh New-Plane, material Hidden/InternalErrorShader
probe: PrimitiveProbe 6: null
probe: PrimitiveProbe -1: null"
lines="$(grep '^probe: PrimitiveProbe' <<<"$out")"
if [ "$rc" != 0 ] || [ "$lines" != "$expected" ]; then
  echo "FAIL probe lines: exit $rc, got:"; echo "$lines"; echo "output:"; echo "$all"; fail=1
else
  echo "ok   probe lines"
fi
# Each creation reports its missing class once: the sphere's, then the capsule's for the capsule
# and again for the cylinder.
if [ "$(grep -c "Can't add component because class 'SphereCollider' doesn't exist!" <<<"$all")" != 1 ] ||
  [ "$(grep -c "Can't add component because class 'CapsuleCollider' doesn't exist!" <<<"$all")" != 2 ] ||
  [ "$(grep -c "Can't add component because class" <<<"$all")" != 3 ]; then
  echo "FAIL collider-class errors:"; grep "Can't add component" <<<"$all"; fail=1
else
  echo "ok   collider-class errors"
fi
if [ -f "$tmp/p.png" ] && [ "$(python3 "$here/png_pixels.py" "$tmp/p.png" | head -1)" = "480 640" ]; then
  expect_pixels "shapes in the picture" "$tmp/p.png" "95,107 255 0 255" "165,76 255 0 255" "240,76 255 0 255" "312,107 255 0 255" \
    "63,151 255 0 255" "240,181 255 0 255" "240,157 49 77 121" "200,40 49 77 121"
else
  echo "FAIL no 480 x 640 picture"; fail=1
fi
exit $fail
