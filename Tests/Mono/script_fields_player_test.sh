#!/usr/bin/env bash
# Script fields end to end: level0's "Props" holds a ScriptTests.FieldProbe and a ScriptTests.ValueProbe
# whose fields the content tool set and wrote; the probes' Start print them natively. Each form sends
# the player through another reader: with type trees the checked read (fields found by name), without
# them the streamed read, and in the other byte order the byte-swapped read.
set -u
tool="$1"
player="$2"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fail=0
expected="probe: FieldProbe count=7 speed=2.5 label=hi mode=1 list=1,2,3 inner=4,x target=Crate values=0.5,1.5
probe: ValueProbe offset=1,2,3,4 curve=0:0,1:2 items=a:1,b:2"

for form in "" "--no-type-trees" "--no-type-trees --pack" "--no-type-trees --big-endian"; do
  name="${form:-type trees}"
  rm -rf "$tmp/s"
  # shellcheck disable=SC2086
  if ! "$tool" build --out "$tmp/s" $form >"$tmp/build" 2>&1; then
    echo "FAIL $name: build"; cat "$tmp/build"; fail=1; continue
  fi
  "$player" --data "$tmp/s/Data" --frames 1 >"$tmp/out" 2>"$tmp/err"; rc=$?
  probe="$(grep -E '^probe: (FieldProbe|ValueProbe)' "$tmp/out")"
  if [ "$rc" != 0 ] || [ "$probe" != "$expected" ] || grep -q "AddressSanitizer\|runtime error\|different serialization layout" "$tmp/err"; then
    echo "FAIL $name: exit $rc, stdout:"; cat "$tmp/out"; echo "stderr:"; cat "$tmp/err"; fail=1
  else
    echo "ok   $name"
  fi
done
exit $fail
