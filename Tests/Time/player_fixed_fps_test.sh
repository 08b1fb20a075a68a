#!/usr/bin/env bash
# The player at a fixed frame rate with ScriptTests.TimeProbe: the script sees every frame advance
# by exactly one tick, however fast the machine runs it. Frames 1 and 2 are the start's (at tick
# 0), display-link frame j is frame j + 2 (at tick j): in the frame whose Time.frameCount is k,
# Time.time is (k - 1)/N, Time.deltaTime 1/N, Time.realtimeSinceStartup max(k - 2, 0)/N and
# Time.unscaledDeltaTime 1/N from frame 3 (0 before), each the float nearest the double quotient.
# The mix kept with --audio-out holds exactly frames x rate/N samples. Bad values exit 2.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../Classes/player_sample.sh" "$@"
build_sample s --with ScriptTests.TimeProbe

run() { # N FRAMES
  out="$("$player" --data "$tmp/s/Data" --fixed-fps "$1" --frames "$2" --audio-out "$tmp/mix-$1.wav" 2>&1)"; rc=$?
}

for case in "50 100" "60 600" "7 30"; do
  read -r fps frames <<<"$case"
  run "$fps" "$frames"
  if [ "$rc" != 0 ]; then
    echo "FAIL --fixed-fps $fps: exit $rc"; echo "$out" | tail -20; fail=1; continue
  fi
  if got="$(grep '^probe: TimeProbe ' <<<"$out" | python3 -c '
import struct, sys
fps, frames = int(sys.argv[1]), int(sys.argv[2])
def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]
lines = sys.stdin.read().split("\n")
lines = [l for l in lines if l]
bad = []
if len(lines) != frames + 2:
    bad.append("%d probe lines, want %d" % (len(lines), frames + 2))
for i, line in enumerate(lines):
    w = line.split()
    k = i + 1
    got = {"frame": int(w[3]), "time": f32(float(w[5])), "delta": f32(float(w[7])), "realtime": f32(float(w[9])), "unscaled": f32(float(w[11]))}
    want = {"frame": k, "time": f32((k - 1) / fps), "delta": f32(1 / fps), "realtime": f32(max(k - 2, 0) / fps),
            "unscaled": f32(1 / fps) if k >= 3 else 0.0}
    for name in want:
        if got[name] != want[name]:
            bad.append("frame %d: %s %r, want %r" % (k, name, got[name], want[name]))
print("\n".join(bad[:10]))
sys.exit(1 if bad else 0)
' "$fps" "$frames")"; then
    echo "ok   --fixed-fps $fps: $((frames + 2)) frames, each exactly 1/$fps s"
  else
    echo "FAIL --fixed-fps $fps:"; echo "$got"; fail=1
  fi
  # The output mixes the same span in every frame: frames x rate / N, rounded down once.
  report="$(python3 "$here/../Audio/check_wav.py" "$tmp/mix-$fps.wav" 2>&1)"
  samples="$(sed -nE 's/.* frames=([0-9]+) .*/\1/p' <<<"$report")"
  rate="$(sed -nE 's/.* rate=([0-9]+) .*/\1/p' <<<"$report")"
  want=$((frames * ${rate:-0} / fps))
  if [ "$samples" != "$want" ]; then
    echo "FAIL --fixed-fps $fps: the mix holds '$samples' frames, want $want"; fail=1
  else
    echo "ok   --fixed-fps $fps: the mix holds $want frames"
  fi
done

for bad in 0 1001 -5 2.5 x ""; do
  err="$("$player" --data "$tmp/s/Data" --fixed-fps "$bad" --frames 1 2>&1)"; rc=$?
  if [ "$rc" != 2 ] || ! grep -qE -- "--fixed-fps needs a whole number of frames per second from 1 to 1000|option --fixed-fps needs a value" <<<"$err"; then
    echo "FAIL --fixed-fps '$bad': exit $rc"; echo "$err" | head -3; fail=1
  else
    echo "ok   --fixed-fps '$bad' refused"
  fi
done
err="$(DISPLAY=:99 "$player" --data "$tmp/s/Data" --fixed-fps 60 --window --frames 1 2>&1)"; rc=$?
if [ "$rc" != 2 ] || ! grep -qF -- "--fixed-fps keeps the headless clock; a window runs at real time" <<<"$err"; then
  echo "FAIL --fixed-fps with --window: exit $rc"; echo "$err" | head -3; fail=1
else
  echo "ok   --fixed-fps with --window refused"
fi
exit $fail
