#!/usr/bin/env bash
# The content tool from the command line: help, errors on stderr in words, and a build that
# never deletes files it did not write.
set -u
tool="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fail=0

# name, expected exit code, expected text on stdout ("" = empty), expected text on stderr ("" = empty), command...
expect() {
  local name="$1" code="$2" out_text="$3" err_text="$4"; shift 4
  local rc
  "$@" >"$tmp/out" 2>"$tmp/err"; rc=$?
  local ok=1
  [ "$rc" = "$code" ] || ok=0
  if [ -z "$out_text" ]; then [ ! -s "$tmp/out" ] || ok=0; else grep -qF -- "$out_text" "$tmp/out" || ok=0; fi
  if [ -z "$err_text" ]; then [ ! -s "$tmp/err" ] || ok=0; else grep -qF -- "$err_text" "$tmp/err" || ok=0; fi
  if [ "$ok" = 1 ]; then echo "ok   $name"; else
    echo "FAIL $name: exit $rc (want $code)"; echo "--- stdout:"; cat "$tmp/out"; echo "--- stderr:"; cat "$tmp/err"; fail=1
  fi
}

expect "help" 0 "usage: palvo-content COMMAND" "" "$tool" --help
expect "short help" 0 "usage: palvo-content COMMAND" "" "$tool" -h
expect "dump help" 0 "usage: palvo-content dump [--extract DIR] FILE" "" "$tool" dump --help
expect "build help" 0 "usage: palvo-content build --out DIR" "" "$tool" build --help
expect "no command" 2 "" "usage: palvo-content COMMAND" "$tool"
expect "unknown command" 2 "" "palvo-content: unknown command 'frobnicate'" "$tool" frobnicate
expect "build option without a value" 2 "" "palvo-content build: option --with needs a value" "$tool" build --out "$tmp/x" --with
expect "build unknown option" 2 "" "palvo-content build: unexpected argument '--bogus'" "$tool" build --bogus
expect "build shadow type out of range" 2 "" "palvo-content build: --shadows needs a number from 1 to 2, not '3'" \
  "$tool" build --out "$tmp/x" --shadows 3
expect "build cascade count out of range" 2 "" "palvo-content build: --cascades needs a number from 1 to 4, not '5'" \
  "$tool" build --out "$tmp/x" --cascades 5
expect "build cascade count without a value" 2 "" "palvo-content build: option --cascades needs a value" "$tool" build --out "$tmp/x" --cascades
expect "build clip version out of range" 2 "" "palvo-content build: --clip-version needs a number from 4 to 6, not '3'" \
  "$tool" build --out "$tmp/x" --clip-version 3

expect "dump missing file" 1 "" "cannot read '$tmp/none': No such file or directory" "$tool" dump "$tmp/none"
mkdir "$tmp/folder"
expect "dump folder" 1 "" "'$tmp/folder' is a folder, not a file" "$tool" dump "$tmp/folder"
printf 'hi' > "$tmp/short"
expect "dump short file" 1 "" "is not a serialized file this tool reads: it holds 2 bytes, fewer than a serialized file header" \
  "$tool" dump "$tmp/short"
expect "dump --extract of no archive" 1 "" "'$tmp/short' is no archive: --extract takes an archive" "$tool" dump --extract "$tmp/ex" "$tmp/short"
expect "dump --extract without a folder" 2 "" "usage: palvo-content dump [--extract DIR] FILE" "$tool" dump "$tmp/short" --extract
# A header that gives 4096 bytes (big-endian at offset 4), version 15, in a 24-byte file.
printf '\x00\x00\x00\x10\x00\x00\x10\x00\x00\x00\x00\x0f\x00\x00\x00\x30\x00\x00\x00\x00\x00\x00\x00\x00' > "$tmp/cut"
expect "dump truncated file" 1 "" "it is truncated: its header gives 4096 bytes, 24 are there" "$tool" dump "$tmp/cut"

# A Data folder with a file of the user's is left alone unless --force is given.
mkdir -p "$tmp/out1/Data"
echo mine > "$tmp/out1/Data/notes.txt"
expect "build refuses foreign files" 1 "" "notes.txt" "$tool" build --out "$tmp/out1"
if [ ! -f "$tmp/out1/Data/notes.txt" ] || [ -f "$tmp/out1/Data/level0" ]; then
  echo "FAIL build refuses foreign files: the Data folder was changed"; fail=1
fi
expect "build over its own files" 0 "Built $tmp/out2/Data" "" "$tool" build --out "$tmp/out2"
expect "build again, packed" 0 "Built $tmp/out2/Data/data.palvo3d" "" "$tool" build --out "$tmp/out2" --pack
expect "build with --force" 0 "Built $tmp/out1/Data" "" "$tool" build --out "$tmp/out1" --force
if [ -e "$tmp/out1/Data/notes.txt" ] || [ ! -f "$tmp/out1/Data/level0" ]; then
  echo "FAIL build with --force: the Data folder was not replaced"; fail=1
fi
# The image files a probe's build adds are the tool's own: a build without that probe replaces them.
expect "build with the StreamingAssets images" 0 "Built $tmp/out3/Data" "" "$tool" build --out "$tmp/out3" --with ScriptTests.TextureKindsProbe
if [ ! -f "$tmp/out3/Data/StreamingAssets/logo.png" ] || [ ! -f "$tmp/out3/Data/StreamingAssets/logo.jpg" ]; then
  echo "FAIL build with the StreamingAssets images: they were not written"; fail=1
fi
expect "build without them over it" 0 "Built $tmp/out3/Data" "" "$tool" build --out "$tmp/out3"
if [ -e "$tmp/out3/Data/StreamingAssets/logo.png" ]; then
  echo "FAIL build without them over it: the old images stayed"; fail=1
fi
if ls -A "$tmp/out1" "$tmp/out2" "$tmp/out3" | grep -q '^\.'; then
  echo "FAIL a staging folder was left behind"; fail=1
fi
exit $fail
