#!/usr/bin/env bash
# Movies in the player: the video probe plays colours.avi into a texture (its polls 1/60 s apart
# from the start of playback) and long.avi full screen until a touch on the cancel view ends it,
# on ES 3.2 and ES 2.0, with no GL error on the way.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/player_sample.sh" "$@"
build_sample v --movies --with ScriptTests.VideoProbe
data="$tmp/v/Data"
printf '30 touch 0 began 100 100\n31 touch 0 ended 100 100\n' >"$tmp/movie.txt"

want='probe: VideoProbe ready 64x48 0.1333 s
probe: VideoProbe poll none
probe: VideoProbe poll 0,255,0
probe: VideoProbe poll 0,0,255
probe: VideoProbe poll same
probe: VideoProbe poll 255,255,255
probe: VideoProbe poll same
probe: VideoProbe poll none
probe: VideoProbe full screen avkit
probe: VideoProbe resumed at display-link frame 31'
for api in gles3 gles2; do
  out="$("$player" --data "$data" --force-api "$api" --frames 40 --events "$tmp/movie.txt" 2>&1)"; rc=$?
  got="$(grep '^probe: VideoProbe' <<<"$out")"
  bad=""
  [ "$rc" = 0 ] || bad="$bad (exit $rc)"
  [ "$got" = "$want" ] || bad="$bad (probe lines)"
  grep -q "OpenGLES error" <<<"$out" && bad="$bad (GL errors)"
  if [ -n "$bad" ]; then
    echo "FAIL video probe on $api:$bad; output:"; echo "$out"; fail=1
  else
    echo "ok   video probe on $api"
  fi
done
exit $fail
