#!/usr/bin/env bash
# The player on copies of the sample damaged by hand, one fault each: out-of-order object tables,
# sampling settings, sub-mesh topologies and the default orientation out of range, FIFOs and
# devices in data files' places, broken references, files swapped, objects that read past their
# bytes. Each ends in a clear refusal, or in a warning that names what is wrong and a run that goes
# on; none crashes, hangs or passes in silence. A FIFO without a writer blocks a reader for good,
# so the FIFO cases have a shorter hang guard (120 s: a loaded machine stretched a sanitizer run past
# 5 s); every other run's is 600 s. Where each damaged byte lies comes from the content
# tool's dump of the file (bundle_fields.py).
#   player_damaged_bundle_test.sh PALVO_CONTENT PALVO_PLAYER
set -u
tool="$(realpath "$1")"
player="$(realpath "$2")"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
export XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/share" XDG_CACHE_HOME="$tmp/cache"
fail=0

"$tool" build --out "$tmp/loose" >/dev/null && "$tool" build --out "$tmp/packed" --pack >/dev/null ||
  { echo "FAIL building the sample"; exit 1; }
for f in level0 sharedassets0.assets globalgamemanagers; do
  "$tool" dump "$tmp/loose/Data/$f" >"$tmp/$f.dump" || { echo "FAIL dumping $f"; exit 1; }
done
field() { python3 "$here/bundle_fields.py" "$tmp/$1.dump" "$tmp/loose/Data/$1" "${@:2}"; }

# copy NAME [packed]: a fresh copy of the sample to damage.
copy() {
  rm -rf "${tmp:?}/$1"
  cp -a "$tmp/${2:-loose}" "$tmp/$1"
}
# poke NAME FILE OFFSET HEX: writes the bytes at the offset.
poke() {
  python3 - "$tmp/$1/Data/$2" "$3" "$4" <<'PY'
import sys
path, at, data = sys.argv[1], int(sys.argv[2]), bytes.fromhex(sys.argv[3])
content = bytearray(open(path, "rb").read())
content[at:at + len(data)] = data
open(path, "wb").write(content)
PY
}

# check NAME EXPECTED_EXIT [--within SECONDS] EXPECTED_TEXT... : runs the player on the copy; every
# text must be in the output, and no sanitizer report.
check() {
  local name="$1" code="$2" limit=600; shift 2
  if [ "$1" = --within ]; then limit="$2"; shift 2; fi
  local out rc text ok=1 start end
  start=$(date +%s%N)
  out="$(timeout -k 10 "$limit" "$player" --data "$tmp/$name/Data" --force-api gles3 --frames 3 --screenshot-at 3 \
    --screenshot "$tmp/$name.png" 2>&1)"; rc=$?
  end=$(date +%s%N)
  [ "$rc" = "$code" ] || ok=0
  for text in "$@"; do grep -qF -- "$text" <<<"$out" || { ok=0; echo "  missing: $text"; }; done
  grep -qE 'ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: ' <<<"$out" && ok=0
  if [ "$ok" = 1 ]; then
    echo "ok   $name ($(( (end - start) / 1000000 )) ms)"
  else
    echo "FAIL $name: exit $rc (want $code; 124 or 137 is the timeout), output:"; echo "$out" | grep -v '^GL_\|^probe:' | tail -30; fail=1
  fi
  rm -rf "${tmp:?}/$name"
}

# ---- crashes
# One byte of an object entry's 64-bit path ID: the table is out of order, and lookups by
# bisection would miss entries.
copy unordered
poke unordered level0 $(( $(field level0 entry 5) + 5 )) ff
check unordered 1 "The serialized file '$tmp/unordered/Data/level0' cannot be loaded: its object table is not in ascending path-ID order: entry 5 has path ID 6 after 280375465082885." \
  "palvo-player: the first scene could not be loaded"
# The last 256 bytes of its metadata zeroed: entries of path ID 0 after higher ones.
copy zeroed
python3 - "$tmp/zeroed/Data/level0" <<'PY'
import struct, sys
data = bytearray(open(sys.argv[1], "rb").read())
end = 20 + struct.unpack_from(">I", data, 0)[0]
data[end - 256:end] = bytes(256)
open(sys.argv[1], "wb").write(data)
PY
check zeroed 1 "cannot be loaded: its object table is not in ascending path-ID order: entry" "palvo-player: the first scene could not be loaded"

# A texture's wrap word with its top byte set, another's filter mode -1: clamped, said, drawn.
copy sampling
poke sampling sharedassets0.assets $(( $(field sharedassets0.assets field 15 m_TextureSettings/m_WrapMode) + 3 )) 01
poke sampling sharedassets0.assets "$(field sharedassets0.assets field 11 m_TextureSettings/m_FilterMode)" ffffffff
check sampling 0 "Texture 'Stripes': m_WrapMode 16777216 is out of range 0..1; 1 is used." \
  "Texture 'CheckerDXT5': m_FilterMode -1 is out of range 0..2; 0 is used." "probe: Mover position"

# A sub-mesh topology of 0x10000000, and 2 (quads, a topology the format has) on another mesh.
copy topology
poke topology sharedassets0.assets $(( $(field sharedassets0.assets field 3 m_SubMeshes/topology) + 3 )) 10
check topology 0 "Mesh 'Quad': sub-mesh 0 has topology 268435456, none of 0..5; it draws nothing." "probe: Mover position"

# A stored type-tree node of a plain type given another size: said and read with its type's size.
copy tree
damage="$here/../../Fuzz/sample-damage.py"
node="$(python3 "$damage" list "$tool" "$tmp/loose/Data" | grep -m1 '^tree|sharedassets0.assets|')"
IFS='|' read -r _ file kind arg <<<"$node"
python3 "$damage" apply "$tmp/tree/Data" "$file" "$kind" "$arg"
check tree 0 "The serialized file '$tmp/tree/Data/sharedassets0.assets' is damaged: the stored type tree of type" "a size of 251;" \
  "probe: Mover position"

# The default orientation 5 and -1: no orientation is requested, the view falls back to portrait.
for value in 05000000 ffffffff; do
  copy "orientation-$value"
  poke "orientation-$value" globalgamemanagers "$(field globalgamemanagers field 1 defaultScreenOrientation)" "$value"
  check "orientation-$value" 0 "No interface orientation was requested (orientation 0; see PlayerSettings.defaultScreenOrientation): the view falls back to portrait." \
    "probe: Mover position"
done

# ---- hangs: a FIFO (or a device) where a data file belongs is refused at once
for file in Managed/Metadata/global-metadata.dat sharedassets0.assets.resG sharedassets0.resource level0; do
  name="fifo-${file//\//-}"
  copy "$name"
  rm "$tmp/$name/Data/$file"
  mkfifo "$tmp/$name/Data/$file"
  case "$file" in
    Managed/*) check "$name" 1 --within 120 "'$tmp/$name/Data/$file' is not a regular file" "KOVRA intialization failed" ;;
    level0) check "$name" 1 --within 120 "cannot be loaded: '$tmp/$name/Data/$file' is not a regular file" ;;
    *) check "$name" 0 --within 120 "'$tmp/$name/Data/$file' is not a regular file" ;;
  esac
done
copy fifo-archive packed
rm "$tmp/fifo-archive/Data/data.palvo3d"
mkfifo "$tmp/fifo-archive/Data/data.palvo3d"
check fifo-archive 1 --within 120 "'$tmp/fifo-archive/Data/data.palvo3d' is not a regular file" \
  "The player data archive '$tmp/fifo-archive/Data/data.palvo3d' cannot be used: it is not a regular file."
copy zero-link
rm "$tmp/zero-link/Data/sharedassets0.assets"
ln -s /dev/zero "$tmp/zero-link/Data/sharedassets0.assets"
check zero-link 1 --within 120 "cannot be loaded: '$tmp/zero-link/Data/sharedassets0.assets' is not a regular file"
mkfifo "$tmp/dump.fifo"
out="$(timeout -k 2 120 "$tool" dump "$tmp/dump.fifo" 2>&1)"; rc=$?
if [ "$rc" = 1 ] && [ "$out" = "palvo-content dump: '$tmp/dump.fifo' is not a regular file" ]; then
  echo "ok   dump of a FIFO"
else
  echo "FAIL dump of a FIFO: exit $rc: $out"; fail=1
fi

# ---- silent successes
# A mesh filter whose game object is a path ID the scene does not hold.
filter=$(field level0 object MeshFilter)
copy orphan
poke orphan level0 "$(field level0 field "$filter" m_GameObject/m_PathID)" 3f420f0000000000
check orphan 0 "The MeshFilter at path ID $filter of 'level0' has a broken game-object reference: it belongs to no game object and is left out of the scene." \
  "1 reference of level0 into level0 resolves to no object"
# Two shared-assets files swapped: the scene's references find nothing where they point.
copy swapped-assets
mv "$tmp/swapped-assets/Data/sharedassets0.assets" "$tmp/swapped-assets/x"
mv "$tmp/swapped-assets/Data/sharedassets1.assets" "$tmp/swapped-assets/Data/sharedassets0.assets"
mv "$tmp/swapped-assets/x" "$tmp/swapped-assets/Data/sharedassets1.assets"
check swapped-assets 0 "references of level0 into sharedassets0.assets resolve to no object"
# The scene and its shared assets swapped: each is refused by its kind.
copy swapped-kinds
mv "$tmp/swapped-kinds/Data/sharedassets0.assets" "$tmp/swapped-kinds/x"
mv "$tmp/swapped-kinds/Data/level0" "$tmp/swapped-kinds/Data/sharedassets0.assets"
mv "$tmp/swapped-kinds/x" "$tmp/swapped-kinds/Data/level0"
check swapped-kinds 0 "The scene file 'level0' is a shared-assets file (it holds a PreloadData and no scene objects): it is not loaded as a scene." \
  "The shared-assets file 'sharedassets0.assets' is a scene file (it holds scene objects and no PreloadData): its assets are not loaded."
# An object entry 8 bytes shorter than the texture's data: the object, its class and the offset.
copy short-object
poke short-object sharedassets0.assets $(( $(field sharedassets0.assets entry 15) + 12 )) 68000000
check short-object 0 "[Position out of bounds!]" \
  "The object 15 (class Texture2D) of '$tmp/short-object/Data/sharedassets0.assets' is damaged: a read at offset 84 of the object"
# An audio resource cut short is there: said as damage, not as "could not be found".
copy short-audio
truncate -s 1000 "$tmp/short-audio/Data/sharedassets0.resource"
check short-audio 0 "The AudioClip 'Click' is damaged: its data, bytes 0 to 24044 of 'sharedassets0.resource', lies past the file's end (1000 bytes)."
# Cut inside the streamed clip, which opens its file later: said when the clip loads.
copy short-stream
truncate -s 31383 "$tmp/short-stream/Data/sharedassets0.resource"
check short-stream 0 "The AudioClip 'Music' is damaged: its data, bytes 24048 to 41845 of 'sharedassets0.resource', lies past the file's end (31383 bytes)."
# A damaged archive header, then no managers: two lines, not one.
copy damaged-archive packed
printf 'XXXX' | dd of="$tmp/damaged-archive/Data/data.palvo3d" bs=1 conv=notrunc status=none
out="$(timeout -k 10 600 "$player" --data "$tmp/damaged-archive/Data" --force-api gles3 --frames 3 2>&1)"
if grep -qx "Failed to install Player data archive: $tmp/damaged-archive/Data/data.palvo3d!" <<<"$out" &&
  grep -qx "No GlobalGameManagers file was found, quitting player!" <<<"$out"; then
  echo "ok   damaged-archive"
else
  echo "FAIL damaged-archive: the two messages are not lines of their own:"; echo "$out" | tail -8; fail=1
fi

# ---- the content tool says what is damaged, exits 1 and prints the rest
copy dumped
poke dumped level0 $(( $(field level0 entry 5) + 5 )) ff
out="$("$tool" dump "$tmp/dumped/Data/level0" 2>"$tmp/dump.err")"; rc=$?
if [ "$rc" = 1 ] && [ "$(cat "$tmp/dump.err")" = "palvo-content dump: '$tmp/dumped/Data/level0' is damaged: object entries 4 and 5 are out of path-ID order (path 280375465082885, then path 6)" ] &&
  grep -q "^  path 280375465082885: class" <<<"$out" && grep -q "^externals: " <<<"$out"; then
  echo "ok   dump of an out-of-order table"
else
  echo "FAIL dump of an out-of-order table: exit $rc"; cat "$tmp/dump.err"; fail=1
fi

exit $fail
