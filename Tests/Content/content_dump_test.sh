#!/usr/bin/env bash
# The script types of a built level hold their scripts' fields: the dump of level0 shows the
# FieldProbe's field nodes under its type; a build without type trees stores none.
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
exit $fail
