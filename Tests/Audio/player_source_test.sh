#!/usr/bin/env bash
# The player with ScriptTests.SourceProbe: "Speaker" plays "Click" in 2D at volume 0.5 in the
# probe's 30th Update and "Beeper", 2 units to the listener's right in 3D, after 44,100 samples in
# its 60th; exactly the two probe lines are printed (the deprecation warning of Play(44100) goes to
# the log) and the kept mix passes check_wav.py --click-check: 150 frames of 1/30 s, 234 blocks.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../Classes/player_sample.sh" "$@"
check_wav="$here/../Audio/check_wav.py"
build_sample s --with ScriptTests.SourceProbe

out="$("$player" --data "$tmp/s/Data" --frames 150 --audio-out "$tmp/a3.wav" 2>"$tmp/err.txt")"
rc=$?
got="$(grep '^probe: SourceProbe' <<<"$out")"
want="probe: SourceProbe Speaker play
probe: SourceProbe Beeper play 44100"
if [ "$rc" != 0 ] || [ "$got" != "$want" ]; then
  echo "FAIL the probe: exit $rc, lines:"; printf '%s\n' "$got"; cat "$tmp/err.txt"; fail=1
fi
if ! grep -q "Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!" <<<"$out"; then
  echo "FAIL no deprecation warning in the log"; fail=1
fi
if ! python3 "$check_wav" "$tmp/a3.wav" --click-check --blocks 234; then
  echo "FAIL the kept mix"; fail=1
fi

# Mixes the check must refuse: the click a little louder, a frame late, the 3D click on the left.
python3 - "$tmp" <<'PY'
import struct, sys
path = sys.argv[1] + "/a3.wav"
data = bytearray(open(path, "rb").read())
at = data.index(b"data") + 8
count = (len(data) - at) // 4
samples = list(struct.unpack_from("<%df" % count, data, at))
def write(name, values):
    out = bytearray(data)
    struct.pack_into("<%df" % count, out, at, *values)
    open(sys.argv[1] + "/" + name, "wb").write(out)
write("louder.wav", [v * 1.01 for v in samples])
write("late.wav", [0.0, 0.0] + samples[:-2])
write("swapped.wav", [samples[i ^ 1] for i in range(count)])
PY
for bad in louder late swapped; do
  if python3 "$check_wav" "$tmp/$bad.wav" --click-check >/dev/null 2>&1; then
    echo "FAIL the click check took $bad.wav"; fail=1
  fi
done
exit $fail
