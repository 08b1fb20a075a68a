#!/usr/bin/env bash
# The player with ScriptTests.AudioProbe: a device change at frame 30 reaches the script's
# OnAudioConfigurationChanged handler once, with True; the mix kept with --audio-out is silent and
# holds the whole blocks of the application's clock (60 display-link frames at the default 30 per
# second: 2 s, 93 blocks of 1024 frames at 48,000 Hz). With "m_DisableAudio" set in the data: no
# line, no file, "audio is disabled" on stderr.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../Classes/player_sample.sh" "$@"
check_wav="$here/../Audio/check_wav.py"
build_sample s --with ScriptTests.AudioProbe
build_sample d --with ScriptTests.AudioProbe --audio-disabled
echo "30 audio-device-change" >"$tmp/dev.txt"

out="$("$player" --data "$tmp/s/Data" --frames 60 --events "$tmp/dev.txt" --audio-out "$tmp/a1.wav" 2>"$tmp/err1.txt")"
rc=$?
got="$(grep '^probe: AudioProbe' <<<"$out")"
if [ "$rc" != 0 ] || [ "$got" != "probe: AudioProbe configuration changed True" ]; then
  echo "FAIL device change: exit $rc, lines:"; printf '%s\n' "$got"; cat "$tmp/err1.txt"; fail=1
fi
if ! python3 "$check_wav" "$tmp/a1.wav" --silent --blocks 93; then
  echo "FAIL the kept mix"; fail=1
fi

out="$("$player" --data "$tmp/d/Data" --frames 60 --events "$tmp/dev.txt" --audio-out "$tmp/a2.wav" 2>"$tmp/err2.txt")"
rc=$?
if [ "$rc" != 0 ] || grep -q '^probe: AudioProbe' <<<"$out" || [ -e "$tmp/a2.wav" ] || ! grep -q "audio is disabled" "$tmp/err2.txt"; then
  echo "FAIL disabled audio: exit $rc"; grep '^probe: AudioProbe' <<<"$out"; ls "$tmp"; cat "$tmp/err2.txt"; fail=1
fi

# Files the check must refuse: not RIFF, and a truncated data chunk.
printf 'not a wave file' >"$tmp/bad.wav"
head -c 100 "$tmp/a1.wav" >"$tmp/short.wav"
for bad in bad short; do
  if python3 "$check_wav" "$tmp/$bad.wav" >/dev/null 2>&1; then
    echo "FAIL the check took $bad.wav"; fail=1
  fi
done
exit $fail
