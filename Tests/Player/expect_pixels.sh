# Sourced after player_sample.sh (which sets here, fail): expect_pixels NAME PNG "x,y r g b"...
# checks each pixel (y from the top) within 2 of its colour; prints ok or what differs, sets fail.
expect_pixels() {
  local name="$1" png="$2"; shift 2
  local report
  if report="$(python3 - "$here/png_pixels.py" "$png" "$@" <<'PY'
import subprocess, sys
tool, png, wants = sys.argv[1], sys.argv[2], sys.argv[3:]
got = subprocess.run([sys.executable, tool, png] + [w.split()[0] for w in wants], capture_output=True, text=True)
lines = got.stdout.splitlines()[1:]
bad = []
for want, line in zip(wants, lines + [''] * len(wants)):
    g, w = line.split()[1:], want.split()[1:]
    if len(g) != 3 or any(abs(int(a) - int(b)) > 2 for a, b in zip(g, w)):
        bad.append('pixel %s is %s, want %s' % (want.split()[0], ' '.join(g) or got.stderr.strip(), ' '.join(w)))
print('; '.join(bad))
sys.exit(1 if bad else 0)
PY
)"; then
    echo "ok   $name"
  else
    echo "FAIL $name: $report"; fail=1
  fi
}
