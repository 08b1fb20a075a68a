#!/usr/bin/env bash
# Unused assets and what scripts reference, end to end in the player: ScriptTests.AssetKeeper loads
# three text assets by path, keeps one in a field and one in a static field, drops the third and
# unloads unused assets. The two it keeps are still read afterwards, the dropped one is unloaded.
set -u
tool="$1"
player="$2"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fail=0

"$tool" build --out "$tmp/s" --pack --with ScriptTests.AssetKeeper >/dev/null || { echo "FAIL build"; exit 1; }
"$player" --data "$tmp/s/Data" --frames 3 >"$tmp/out" 2>&1; rc=$?
expected="probe: AssetKeeper field keeper-field
probe: AssetKeeper static keeper-static
probe: AssetKeeper dropped unloaded"
if [ "$rc" != 0 ] || grep -q "AddressSanitizer\|runtime error\|Exception" "$tmp/out" ||
   [ "$(grep '^probe: AssetKeeper' "$tmp/out")" != "$expected" ]; then
  echo "FAIL keeper: exit $rc, output:"; cat "$tmp/out"; fail=1
else
  echo "ok   keeper"
fi

# The script manager lists every script of the bundle: the sample's six and the keeper.
out="$("$player" --data "$tmp/s/Data" --frames 1 --scripting-report 2>&1)"; rc=$?
if [ "$rc" != 0 ] || ! grep -q "^scripting: .*, 7/7 scripts$" <<<"$out"; then
  echo "FAIL report: exit $rc, output:"; echo "$out"; fail=1
else
  echo "ok   report"
fi
exit $fail
