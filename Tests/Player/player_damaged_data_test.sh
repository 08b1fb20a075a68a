#!/usr/bin/env bash
# The player on damaged data and hostile files, each fault with its damaged input: a clear message
# naming what is wrong, a defined exit code, no crash, no sanitizer report and no hang (every run
# has a generous timeout as a hang guard only).
set -u
tool="$(realpath "$1")"
player="$(realpath "$2")"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
export XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/share" XDG_CACHE_HOME="$tmp/cache"
fail=0

# check NAME EXPECTED_EXIT EXPECTED_TEXT... -- COMMAND...: every text must be in the output.
check() {
  local name="$1" code="$2"; shift 2
  local texts=()
  while [ "$1" != "--" ]; do texts+=("$1"); shift; done
  shift
  local out rc text ok=1
  out="$(timeout -k 10 600 "$@" 2>&1)"; rc=$?
  [ "$rc" = "$code" ] || ok=0
  for text in "${texts[@]}"; do grep -qF -- "$text" <<<"$out" || ok=0; done
  grep -qE 'ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: ' <<<"$out" && ok=0
  if [ "$ok" = 1 ]; then
    echo "ok   $name"
  else
    echo "FAIL $name: exit $rc (want $code; 124 or 137 is the hang guard), output:"; echo "$out" | tail -40; fail=1
  fi
}

# copy NAME [--pack]: a fresh sample to damage.
sample() {
  local name="$1"; shift
  "$tool" build --out "$tmp/$name" "$@" >/dev/null || { echo "FAIL building the sample $name"; exit 1; }
}

# ---- a global manager whose data cannot be read stops start-up
# The one flipped byte: bit 3 of the low byte of the data offset of "globalgamemanagers" (big-endian
# at 12-15) moves every object 8 bytes. Back, over the end of the metadata, the header is refused;
# forward (the offset's low byte has the bit clear when the layout is aligned wider), the objects'
# records no longer fit the file's data. Either way the file is refused with its reason.
sample flipped
offset=$(od -An -tu1 -j15 -N1 "$tmp/flipped/Data/globalgamemanagers" | tr -d ' ')
printf "\\x$(printf %02x $((offset ^ 8)))" | dd of="$tmp/flipped/Data/globalgamemanagers" bs=1 seek=15 conv=notrunc status=none
if (( offset & 8 )); then
  reason="its header places its metadata over its data."
else
  reason="its metadata is damaged or cut short."
fi
check "flipped data offset of globalgamemanagers" 1 \
  "The serialized file '$tmp/flipped/Data/globalgamemanagers' cannot be loaded: $reason" \
  "PlayerInitEngineNoGraphics settings: Could..... not preload global game manager #0   i=0" "   engine intialization failed" \
  -- "$player" --data "$tmp/flipped/Data" --frames 3 --force-api gles3
# The file opens, but the player settings' stored size (a little-endian word after its start in
# the object table; both as the content tool's dump lists them) says 8 bytes more than its fields hold.
sample grown
"$tool" dump "$tmp/grown/Data/globalgamemanagers" >"$tmp/grown.dump" 2>&1
python3 - "$tmp/grown/Data/globalgamemanagers" "$tmp/grown.dump" <<'PY' || fail=1
import re, struct, sys
path, dump = sys.argv[1], open(sys.argv[2]).read()
found = re.search(r"path 1: class 129 \(PlayerSettings\), type 129, start (\d+), size (\d+)", dump)
assert found, "the dump lists no player settings"
data = bytearray(open(path, "rb").read())
data_offset = struct.unpack(">I", data[12:16])[0]
entry = struct.pack("<II", int(found.group(1)) - data_offset, int(found.group(2)))
at = data.find(entry)
assert at > 0 and data.count(entry) == 1, "the player settings' object entry is not found once"
data[at + 4] ^= 8
open(path, "wb").write(data)
PY
check "grown stored size of the player settings" 1 "Mismatched serialization in the builtin class 'PlayerSettings'." \
  "The global game manager #0 (PlayerSettings) in 'globalgamemanagers' is damaged: its stored data could not be read whole." \
  "PlayerInitEngineNoGraphics settings: Could..... not preload global game manager #0   i=0" "   engine intialization failed" \
  -- "$player" --data "$tmp/grown/Data" --frames 3 --force-api gles3

# ---- files that are no script or no preferences are refused, not waited on
sample good
mkfifo "$tmp/events.fifo"
check "--events /dev/zero" 2 "palvo-player: cannot read the events file '/dev/zero': not a regular file" \
  -- "$player" --data "$tmp/good/Data" --events /dev/zero
check "--events FIFO" 2 "palvo-player: cannot read the events file '$tmp/events.fifo': not a regular file" \
  -- "$player" --data "$tmp/good/Data" --events "$tmp/events.fifo"
check "--events folder" 2 "cannot read the events file '$tmp': Is a directory" -- "$player" --data "$tmp/good/Data" --events "$tmp"
check "--events missing" 2 "cannot read the events file '$tmp/none': No such file or directory" \
  -- "$player" --data "$tmp/good/Data" --events "$tmp/none"
printf '0 resign\n1 jump\x1b[2J\n' >"$tmp/bad-events.txt"
check "--events bad line escaped" 2 "line 2 '1 jump\\x1b[2J': unknown event" -- "$player" --data "$tmp/good/Data" --events "$tmp/bad-events.txt"
printf '99999999999999999999 quit\n' >"$tmp/far-events.txt"
check "--events frame past the range" 2 "the frame must be a number from 0 to 9223372036854775807" \
  -- "$player" --data "$tmp/good/Data" --events "$tmp/far-events.txt"
mkdir -p "$XDG_CONFIG_HOME/palvo3d/Preferences"
prefs="$XDG_CONFIG_HOME/palvo3d/Preferences/player.prefs"
ln -s /dev/zero "$prefs"
check "preferences linked to /dev/zero" 0 "palvo: cannot read the preferences file '$prefs': not a regular file; starting with empty preferences" \
  -- "$player" --data "$tmp/good/Data" --frames 3
rm -f "$prefs" "$prefs.damaged"
mkfifo "$prefs"
check "preferences FIFO" 0 "palvo: cannot read the preferences file '$prefs': not a regular file; starting with empty preferences" \
  -- "$player" --data "$tmp/good/Data" --frames 3
rm -f "$prefs" "$prefs.damaged"

# ---- missing files are named; the first scene's stop the player
for file in sharedassets0.assets level0; do
  sample "no-$file"
  rm "$tmp/no-$file/Data/$file"
  check "missing $file" 1 "The file '$file' was not found." "palvo-player: the first scene's file '$file' is missing" \
    "the first scene could not be loaded" -- "$player" --data "$tmp/no-$file/Data" --frames 3
done
# The sample's first scene loads "Gallery" (level1, sharedassets1.assets) by script.
for file in sharedassets1.assets level1; do
  sample "no-$file"
  rm "$tmp/no-$file/Data/$file"
  check "missing $file" 0 "The file '$file' was not found." -- "$player" --data "$tmp/no-$file/Data" --frames 30
done
sample no-preload
rm "$tmp/no-preload/Data/globalgamemanagers.assets"
check "missing globalgamemanagers.assets" 1 \
  "PlayerInitEngineGraphics: PreloadData is missing. It should always be there. The file 'globalgamemanagers.assets' was not found." \
  "   gfx intialization failed" -- "$player" --data "$tmp/no-preload/Data" --frames 3

# ---- a cut-short player data archive is named with its byte counts, not blamed on its members
sample packed --pack
archive="$tmp/packed/Data/data.palvo3d"
size=$(stat -c %s "$archive")
truncate -s 1000 "$archive"
check "truncated data.palvo3d" 1 \
  "The player data archive '$archive' cannot be used: it is truncated: its header gives $size bytes, 1000 are there." \
  "   engine intialization failed" -- "$player" --data "$tmp/packed/Data" --frames 3

exit $fail
