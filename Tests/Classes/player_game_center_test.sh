#!/usr/bin/env bash
# GameCenterProbe in the player over the game service of gc.txt, closing the sign-in screen at
# frame 40 and the achievements screen at frame 150: its eleven lines exactly, with either API
# generation. A photo that is no PNG gives the loader's 8 x 8 picture; a fixture naming a missing
# photo stops the player with exit code 2 and the file's name; a sign-out without a service is
# ignored.
# Usage: player_game_center_test.sh PALVO_CONTENT PALVO_PLAYER
set -u
tool="$1"
player="$2"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# 4 x 4 PNG photos, written here.
python3 - "$tmp" <<'PY'
import struct, sys, zlib
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
rows = b"".join(b"\0" + b"\x80\x40\x20" * 4 for _ in range(4))
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 4, 4, 8, 2, 0, 0, 0)) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")
for name in ("alice.png", "bob.png"):
    open(sys.argv[1] + "/" + name, "wb").write(png)
open(sys.argv[1] + "/text.png", "w").write("not an image\n")
PY
fixture() {  # GENERATION BOB-PHOTO
  printf 'player A1 Alice\nphoto A1 alice.png\nsign-in-screen\nfriend B2 Bob\nphoto B2 %s\nfriend C3 Carol\nfailing-photo C3\nuser D4 Dan\n' "$2"
  printf 'achievement first 50 0\nachievement done 100 0 completed\nleaderboard board Best\nmax-range board 3\nscore board A1 4294967301 0\nscreens\napi %s\n' "$1"
}
printf '40 dismiss\n150 dismiss\n' >"$tmp/gc-events.txt"
expected="probe: GameCenterProbe focus False
probe: GameCenterProbe focus True
probe: GameCenterProbe signed in True, user 'Alice' id 'A1', image 4x4
probe: GameCenterProbe friends 2: Bob 4x4, Carol 76x76
probe: GameCenterProbe progress first 50 False
probe: GameCenterProbe progress first 60 True
probe: GameCenterProbe progress done 80 False
probe: GameCenterProbe board 'Best' max range 3, local 4294967301 rank 1, scores 1
probe: GameCenterProbe focus False
probe: GameCenterProbe focus True
probe: GameCenterProbe users 2: Dan friend False, Bob friend True"
"$tool" build --out "$tmp/g" --pack --with ScriptTests.GameCenterProbe >/dev/null || { echo "FAIL: build"; exit 1; }

run() {  # NAME EXPECTED OPTIONS...
  local name="$1" want="$2"
  shift 2
  "$player" --data "$tmp/g/Data" --frames 200 "$@" >"$tmp/$name.out" 2>"$tmp/$name.err"
  local rc=$?
  local lines
  lines="$(grep '^probe: GameCenterProbe' "$tmp/$name.out")"
  if [ "$rc" != 0 ] || [ "$lines" != "$want" ] || grep -q "AddressSanitizer\|runtime error" "$tmp/$name.err"; then
    echo "FAIL: $name: exit $rc, lines:"; echo "$lines"; echo "stderr:"; cat "$tmp/$name.err"; exit 1
  fi
}
for generation in players identifiers; do
  fixture "$generation" bob.png >"$tmp/gc.txt"
  run "$generation" "$expected" --game-service "$tmp/gc.txt" --events "$tmp/gc-events.txt"
done
fixture players text.png >"$tmp/gc.txt"
run "not a png" "$(printf '%s\n' "$expected" | sed 's/friends 2: Bob 4x4/friends 2: Bob 8x8/')" --game-service "$tmp/gc.txt" --events "$tmp/gc-events.txt"

fixture players gone.png >"$tmp/gc.txt"
"$player" --data "$tmp/g/Data" --frames 1 --game-service "$tmp/gc.txt" >/dev/null 2>"$tmp/missing.err"
rc=$?
if [ "$rc" != 2 ] || ! grep -qF "cannot read the image '$tmp/gone.png'" "$tmp/missing.err"; then
  echo "FAIL: missing photo: exit $rc"; cat "$tmp/missing.err"; exit 1
fi

# Without a service: the sign-in answers False at once (the image a placeholder), every request
# False or empty, no screen, and the sign-out line changes nothing.
printf '5 game-center-signout\n' >"$tmp/signout.txt"
run "no service" "probe: GameCenterProbe signed in False, user '' id '', image 76x76
probe: GameCenterProbe friends 0:
probe: GameCenterProbe progress first 50 False
probe: GameCenterProbe progress first 60 False
probe: GameCenterProbe progress done 80 False
probe: GameCenterProbe board 'unknown' max range 0, local 0 rank -1, scores 0" --events "$tmp/signout.txt"
echo "ok   game center probe"
