#!/usr/bin/env bash
# The script types of a built level hold their scripts' fields: the dump of level0 shows the
# FieldProbe's field nodes under its type; a build without type trees stores none. The dump of the
# packed build's archive, and its nodes extracted.
set -u
tool="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fail=0

check() {  # name, file, extended regular expression that must (1) or must not (0) match a line
  local name="$1" file="$2" pattern="$3" want="$4" found=0
  grep -qE -- "$pattern" "$file" && found=1
  if [ "$found" = "$want" ]; then echo "ok   $name"; else echo "FAIL $name: /$pattern/ found=$found"; fail=1; fi
}

for form in "" "--no-type-trees"; do
  rm -rf "$tmp/s"
  # shellcheck disable=SC2086
  if ! "$tool" build --out "$tmp/s" $form >"$tmp/build" 2>&1; then
    echo "FAIL build $form"; cat "$tmp/build"; fail=1; continue
  fi
  if ! "$tool" dump "$tmp/s/Data/level0" >"$tmp/dump" 2>"$tmp/err"; then
    echo "FAIL dump $form"; cat "$tmp/err"; fail=1; continue
  fi
  if [ -z "$form" ]; then
    # The field nodes sit one level below the behaviour's root, in the script's type (its tree
    # follows the "script hash" line of a type whose label is "script").
    awk '/^  type -[0-9]+ \(script\)/ { on = 1; next } /^  type / { on = 0 } on' "$tmp/dump" >"$tmp/scripts"
    check "type trees: the count field" "$tmp/scripts" '^        int count size 4 index [0-9]+ version 1 flags 0x800$' 1
    check "type trees: the nested class" "$tmp/scripts" '^        ProbeInner inner size -1 index [0-9]+ version 1 flags 0x8800$' 1
    check "type trees: the reference" "$tmp/scripts" '^        PPtr<\$Transform> target size 12 index [0-9]+ version 1 flags 0x800$' 1
  else
    check "no type trees: said so" "$tmp/dump" '^type trees: no$' 1
    check "no type trees: no field node" "$tmp/dump" ' count size 4 ' 0
  fi
done

# The player's data archive: the dump lists the header, blocks and nodes, then dumps each
# serialized file in it; --extract writes the nodes out as the loose build has them.
rm -rf "$tmp/s" "$tmp/p" "$tmp/x"
if ! "$tool" build --out "$tmp/s" >"$tmp/build" 2>&1 || ! "$tool" build --out "$tmp/p" --pack >"$tmp/build" 2>&1; then
  echo "FAIL build for the archive"; cat "$tmp/build"; exit 1
fi
archive="$tmp/p/Data/data.palvo3d"
if ! "$tool" dump "$archive" >"$tmp/dump" 2>"$tmp/err"; then
  echo "FAIL dump of the archive"; cat "$tmp/err"; fail=1
else
  check "archive: its signature" "$tmp/dump" '^  signature: "PalvoFS"$' 1
  check "archive: a block" "$tmp/dump" '^  block 0: [0-9]+ bytes, [0-9]+ stored, flags 0x[0-9a-f]+, compression 2 \(LZ4\)$' 1
  check "archive: level0's node" "$tmp/dump" '^  node [0-9]+: "level0" offset [0-9]+, size [0-9]+, flags 0x4 serialized-file$' 1
  check "archive: the resource image's node" "$tmp/dump" '^  node [0-9]+: "sharedassets0.resource" offset [0-9]+, size [0-9]+, flags 0x0$' 1
  check "archive: level0 dumped" "$tmp/dump" '^serialized file "level0" \(node [0-9]+\)$' 1
  check "archive: a file's header" "$tmp/dump" '^  byte order: little-endian$' 1
  # The nodes come before the first serialized file, and every serialized node is dumped.
  nodes="$(grep -c 'flags 0x4 serialized-file$' "$tmp/dump")"
  dumped="$(grep -c '^serialized file ' "$tmp/dump")"
  first_file="$(grep -n '^serialized file ' "$tmp/dump" | head -n 1 | cut -d: -f1)"
  last_node="$(grep -n '^  node ' "$tmp/dump" | tail -n 1 | cut -d: -f1)"
  if [ "$nodes" -lt 5 ] || [ "$nodes" != "$dumped" ] || [ "$last_node" -gt "$first_file" ]; then
    echo "FAIL archive: $nodes serialized nodes, $dumped dumped, last node line $last_node, first file line $first_file"; fail=1
  else
    echo "ok   archive: the nodes, then each of the $dumped serialized files"
  fi
fi
if ! "$tool" dump --extract "$tmp/x" "$archive" >"$tmp/out" 2>"$tmp/err"; then
  echo "FAIL extract"; cat "$tmp/err"; fail=1
else
  count=0
  while IFS= read -r node; do
    count=$((count + 1))
    cmp -s "$tmp/x/$node" "$tmp/s/Data/$node" || { echo "FAIL extract: '$node' differs from the loose build's"; fail=1; }
  done < <(cd "$tmp/x" && find . -type f | sed 's|^\./||')
  if [ "$count" -lt 8 ]; then echo "FAIL extract: $count files"; fail=1; else echo "ok   extract: $count files, each the loose build's"; fi
fi
exit $fail
