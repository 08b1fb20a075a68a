#!/usr/bin/env bash
# The sample's clips in the player: "Click" and "Music" load from "sharedassets0.resource" through
# the packed bundle's file system without an audio error. With "Click" damaged, exactly one line
# says its sound could not be created, naming the resource file, and the player still ends well.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../Classes/player_sample.sh" "$@"
build_sample s
build_sample b --damage-clip Click

out="$("$player" --data "$tmp/s/Data" --frames 30 --audio-out "$tmp/a2.wav" 2>&1)"
rc=$?
if [ "$rc" != 0 ] || grep -qi "fmod\|audio\|sound" <<<"$(grep -i "error" <<<"$out")"; then
  echo "FAIL whole clips: exit $rc"; printf '%s\n' "$out" | grep -i "error"; fail=1
fi

out="$("$player" --data "$tmp/b/Data" --frames 30 --audio-out "$tmp/a3.wav" 2>&1)"
rc=$?
lines="$(grep '^Error: Cannot create FMOD::Sound instance for resource' <<<"$out")"
if [ "$rc" != 0 ] || [ "$(grep -c . <<<"$lines")" != 1 ] || ! grep -q 'sharedassets0.resource' <<<"$lines"; then
  echo "FAIL damaged clip: exit $rc, lines:"; printf '%s\n' "$lines"; fail=1
fi
exit $fail
