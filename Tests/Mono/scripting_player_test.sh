#!/usr/bin/env bash
# The player on built data: the script manager finds every assembly and required entry and the sample
# calls no placeholder; a missing, cut or foreign metadata file stops start-up with the runtime's
# message and exit 1.
set -u
tool="$1"
player="$2"
foreign="$3"  # the metadata file of another managed set
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fail=0

"$tool" build --out "$tmp/s" --pack >/dev/null || { echo "FAIL build"; exit 1; }
out="$("$player" --data "$tmp/s/Data" --frames 1 --scripting-report 2>&1)"; rc=$?
if [ "$rc" != 0 ] || ! grep -qxF "scripting: 2/2 assemblies, 38/38 required classes, 46/46 required methods, 6/6 scripts" <<<"$out" ||
   grep -q "^Unable to find" <<<"$out"; then
  echo "FAIL report: exit $rc, output:"; echo "$out"; fail=1
else
  echo "ok   report"
fi

# The sample reaches none of the engine assembly's placeholders (methods whose subsystems come later).
out="$("$player" --data "$tmp/s/Data" --frames 5 2>&1)"; rc=$?
if [ "$rc" != 0 ] || grep -q "Not implemented yet" <<<"$out"; then
  echo "FAIL placeholders: exit $rc, output:"; echo "$out"; fail=1
else
  echo "ok   placeholders"
fi

metadata="$tmp/s/Data/Managed/Metadata/global-metadata.dat"
cp "$metadata" "$tmp/good.dat"
refused() { # name
  local out rc
  out="$("$player" --data "$tmp/s/Data" --frames 1 2>&1)"; rc=$?
  if [ "$rc" != 1 ] || ! grep -qxF "   KOVRA intialization failed" <<<"$out" || grep -q "AddressSanitizer\|runtime error" <<<"$out"; then
    echo "FAIL $1: exit $rc, output:"; echo "$out"; fail=1
  else
    echo "ok   $1"
  fi
}
rm "$metadata"; refused "metadata removed"
head -c 100 "$tmp/good.dat" > "$metadata"; refused "metadata cut to 100 bytes"
cp "$foreign" "$metadata"; refused "metadata of another set"
exit $fail
