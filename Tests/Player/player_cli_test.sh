#!/usr/bin/env bash
# The player executable on bad and missing input: a clear message and a defined exit code.
set -u
player="$1"
metadata="$2"  # the product set's managed metadata: without it the runtime refuses to start
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fail=0

expect() { # name, expected exit code, expected text, command...
  local name="$1" code="$2" text="$3"; shift 3
  local out rc
  out="$("$@" 2>&1)"; rc=$?
  if [ "$rc" != "$code" ] || ! grep -qF -- "$text" <<<"$out"; then
    echo "FAIL $name: exit $rc (want $code), output:"; echo "$out"; fail=1
  else
    echo "ok   $name"
  fi
}

expect_stderr() { # name, expected exit code, expected text on standard error, command...
  local name="$1" code="$2" text="$3"; shift 3
  local err rc
  err="$("$@" 2>&1 >/dev/null)"; rc=$?
  if [ "$rc" != "$code" ] || ! grep -qF -- "$text" <<<"$err"; then
    echo "FAIL $name: exit $rc (want $code), standard error:"; echo "$err"; fail=1
  else
    echo "ok   $name"
  fi
}

mkdir -p "$tmp/empty/Data/Managed/Metadata"
cp "$metadata" "$tmp/empty/Data/Managed/Metadata/global-metadata.dat"
expect "empty data folder" 1 "No GlobalGameManagers file was found, quitting player!
   engine intialization failed" "$player" --data "$tmp/empty/Data" --frames 3
expect "missing data folder" 1 "   KOVRA intialization failed" "$player" --data "$tmp/none/Data"
expect_stderr "missing metadata names the file and the reason" 1 \
  "kovra: $tmp/none/Data/Managed/Metadata/global-metadata.dat: cannot be opened (No such file or directory)" "$player" --data "$tmp/none/Data"
# A window needs a display: without one SDL would fall back to showing nothing.
expect_stderr "window without a display" 1 "palvo-player: no display for --window (DISPLAY is not set)" \
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$player" --data "$tmp/empty/Data" --window --frames 5
echo x > "$tmp/file"
expect "data path is a file" 1 "is not a folder" "$player" --data "$tmp/file"
expect "option without value" 2 "option --data needs a value" "$player" --data
expect "frames without value" 2 "option --frames needs a value" "$player" --frames
expect "frames not a number" 2 "--frames needs a non-negative number" "$player" --frames many
expect "help" 0 "usage: palvo-player" "$player" --help
expect "data with equals" 1 "No GlobalGameManagers file was found" "$player" --data="$tmp/empty/Data"
expect "frames with equals" 2 "--frames needs a non-negative number, not 'x'" "$player" --frames=x
expect "empty value after equals" 2 "option --data needs a value" "$player" --data=
expect "unknown option" 2 "unknown option '--fast'" "$player" --fast --data "$tmp/empty/Data"
expect "unknown option with value" 2 "unknown option '--level=3'" "$player" --level=3
printf '1 touch 0 sideways 1 2\n' > "$tmp/sideways.txt"
expect "touch line with an unknown phase" 2 "line 1 '1 touch 0 sideways 1 2': the touch phase must be" \
  "$player" --data "$tmp/empty/Data" --events "$tmp/sideways.txt"
printf '# keys\n3 key space down\n4 key NoSuchKey up\n' > "$tmp/keys.txt"
expect "key line with an unknown name" 2 "keys.txt: line 3 '4 key NoSuchKey up': unknown key name 'NoSuchKey'" "$player" --data "$tmp/empty/Data" --events "$tmp/keys.txt"

# An error in an events file, or one that cannot be read, is one line and a pointer to --help,
# not the whole usage.
expect_one_line() { # name, the whole of standard error, command...
  local name="$1" want="$2"; shift 2
  local err rc
  err="$("$@" 2>&1 >/dev/null)"; rc=$?
  if [ "$rc" != 2 ] || [ "$err" != "$want" ]; then
    echo "FAIL $name: exit $rc (want 2), standard error:"; echo "$err"; echo "wanted:"; echo "$want"; fail=1
  else
    echo "ok   $name"
  fi
}
printf '1 key nosuchkey down\n' > "$tmp/nosuchkey.txt"
expect_one_line "unknown key name, one line" \
  "palvo-player: $tmp/nosuchkey.txt: line 1 '1 key nosuchkey down': unknown key name 'nosuchkey' (see --help)" \
  "$player" --data "$tmp/empty/Data" --events "$tmp/nosuchkey.txt"
expect_one_line "bad touch line, one line" \
  "palvo-player: $tmp/sideways.txt: line 1 '1 touch 0 sideways 1 2': the touch phase must be began, moved, stationary, ended or canceled (see --help)" \
  "$player" --data "$tmp/empty/Data" --events "$tmp/sideways.txt"
expect_one_line "missing events file, one line" \
  "palvo-player: cannot read the events file '$tmp/none.txt': No such file or directory (see --help)" \
  "$player" --data "$tmp/empty/Data" --events "$tmp/none.txt"
exit $fail
