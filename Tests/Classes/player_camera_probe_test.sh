#!/usr/bin/env bash
# Cameras in the player: two synthetic devices, the front one opened at 640x480 and 60 frames a
# second turns with the device and is flipped on GL; a denied permission keeps it closed; an
# unknown camera source stops the player (exit 2).
set -u
. "$(dirname "${BASH_SOURCE[0]}")/player_sample.sh" "$@"
build_sample k --with ScriptTests.CameraProbe
data="$tmp/k/Data"
printf '3 orient 3\n' >"$tmp/rot.txt"

check() { # name, expected lines, player arguments...
  local name="$1" want="$2" out rc got
  shift 2
  out="$("$player" --data "$data" --force-api gles3 "$@" 2>&1)"; rc=$?
  got="$(grep '^probe: CameraProbe' <<<"$out")"
  if [ "$rc" != 0 ] || [ "$got" != "$want" ]; then
    echo "FAIL $name: exit $rc; output:"; echo "$out"; fail=1
  else
    echo "ok   $name"
  fi
}

check "front camera" 'probe: CameraProbe devices: Synthetic Camera (front 0), Synthetic Front Camera (front 1)
probe: CameraProbe Synthetic Front Camera 640x480 rotation 90 mirrored True
probe: CameraProbe rotation 180' --camera synthetic,synthetic-front --events "$tmp/rot.txt" --frames 6
check "permission denied" 'probe: CameraProbe devices: Synthetic Camera (front 0), Synthetic Front Camera (front 1)
probe: CameraProbe Synthetic Front Camera not opened' --camera synthetic,synthetic-front --camera-permission denied --frames 3

out="$("$player" --data "$data" --camera x 2>&1)"; rc=$?
if [ "$rc" != 2 ] || ! grep -qF "not 'x'" <<<"$out"; then
  echo "FAIL --camera x: exit $rc; output:"; echo "$out"; fail=1
else
  echo "ok   --camera x"
fi
exit $fail
