#!/usr/bin/env bash
# The player with ScriptTests.SourceProbe and ScriptTests.HumProbe: "Listener" halves the whole mix
# through its script filter and "Hum", a source without clip, plays its script filter (0.25 in
# every sample) from the hum probe's 120th Update. The three probe lines are printed and the kept
# mix passes check_wav.py --hum-check.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../Classes/player_sample.sh" "$@"
check_wav="$here/../Audio/check_wav.py"
build_sample h --with ScriptTests.SourceProbe --with ScriptTests.HumProbe

out="$("$player" --data "$tmp/h/Data" --frames 150 --audio-out "$tmp/a4.wav" 2>"$tmp/err.txt")"
rc=$?
got="$(grep -E '^probe: (SourceProbe|HumProbe)' <<<"$out")"
want="probe: SourceProbe Speaker play
probe: SourceProbe Beeper play 44100
probe: HumProbe Hum play"
if [ "$rc" != 0 ] || [ "$got" != "$want" ]; then
  echo "FAIL the probes: exit $rc, lines:"; printf '%s\n' "$got"; cat "$tmp/err.txt"; fail=1
fi
if ! python3 "$check_wav" "$tmp/a4.wav" --hum-check; then
  echo "FAIL the kept mix"; fail=1
fi

# Mixes the check must refuse: the clicks at their full level, the hum a little off.
python3 - "$tmp" <<'PY'
import struct, sys
path = sys.argv[1] + "/a4.wav"
data = bytearray(open(path, "rb").read())
at = data.index(b"data") + 8
count = (len(data) - at) // 4
samples = list(struct.unpack_from("<%df" % count, data, at))
def write(name, values):
    out = bytearray(data)
    struct.pack_into("<%df" % count, out, at, *values)
    open(sys.argv[1] + "/" + name, "wb").write(out)
write("unhalved.wav", [v * 2.0 if abs(v) != 0.125 else v for v in samples])
write("offhum.wav", samples[:-1] + [0.1251])
PY
for bad in unhalved offhum; do
  if python3 "$check_wav" "$tmp/$bad.wav" --hum-check >/dev/null 2>&1; then
    echo "FAIL the hum check took $bad.wav"; fail=1
  fi
done
exit $fail
