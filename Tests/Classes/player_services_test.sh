#!/usr/bin/env bash
# The phone's services in the player: a remote notification in the launch options, a device token
# and a failed registration from the event script as NotificationProbe reads them; bad
# notification input; a URL a script opens in a window.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/player_sample.sh" "$@"
build_sample n --with ScriptTests.NotificationProbe
data="$tmp/n/Data"

check() { # name, condition status, output on failure
  if [ "$2" = 0 ]; then echo "ok   $1"; else echo "FAIL $1:"; echo "$3"; fail=1; fi
}

cat >"$tmp/remote.plist" <<'PLIST'
<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
  <key>aps</key>
  <dict><key>alert</key><string>Hi</string><key>badge</key><integer>3</integer><key>sound</key><string>ping</string></dict>
  <key>id</key><integer>42</integer>
  <key>blob</key><data>AQID</data>
  <key>when</key><date>2001-01-02T00:00:00Z</date>
</dict>
</plist>
PLIST
printf '5 device-token 0a0b0c\n6 register-failed\n' >"$tmp/n.txt"
out="$("$player" --data "$data" --frames 12 --launch-notification remote "$tmp/remote.plist" --events "$tmp/n.txt" 2>"$tmp/err")"; rc=$?
got="$(grep '^probe: NotificationProbe' <<<"$out")"
want="probe: NotificationProbe remote 1: alert 'Hi' action True badge 3 sound 'ping' info blob=[1,2,3] id=42 when=631139904000000000
probe: NotificationProbe token 0a0b0c error 'unknown error'"
[ "$rc" = 0 ] && [ "$got" = "$want" ]; check "the launch notification, the token and the error" $? "exit $rc; got:
$got
stderr:
$(cat "$tmp/err")"

# Notifications from the event script, a local one among them, and a described error.
cat >"$tmp/local.plist" <<'PLIST'
<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict><key>alertBody</key><string>wake</string><key>applicationIconBadgeNumber</key><integer>2</integer>
<key>userInfo</key><dict><key>k</key><string>v</string></dict></dict>
</plist>
PLIST
printf '1 remote-notification %s fetch\n2 local-notification %s\n3 register-failed The network is down.\n' "$tmp/remote.plist" "$tmp/local.plist" >"$tmp/events.txt"
out="$("$player" --data "$data" --frames 12 --events "$tmp/events.txt" 2>"$tmp/err")"; rc=$?
got="$(grep '^probe: NotificationProbe' <<<"$out")"
want="probe: NotificationProbe remote 1: alert 'Hi' action True badge 3 sound 'ping' info blob=[1,2,3] id=42 when=631139904000000000
probe: NotificationProbe local 1: alert 'wake' badge 2 info k='v'
probe: NotificationProbe token null error 'The network is down.'"
[ "$rc" = 0 ] && [ "$got" = "$want" ]; check "notifications from the event script" $? "exit $rc; got:
$got
stderr:
$(cat "$tmp/err")"

# Bad input names its line and ends the run with 2 before it starts.
echo "hello" >"$tmp/bad.plist"
python3 -c "import sys; d=10000; open(sys.argv[1],'w').write('<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>k</key>'+'<array>'*d+'</array>'*d+'</dict></plist>')" "$tmp/deep.plist"
while IFS='|' read -r line reason; do
  printf '%s\n' "$line" >"$tmp/bad.txt"
  out="$("$player" --data "$data" --frames 2 --events "$tmp/bad.txt" 2>&1)"; rc=$?
  [ "$rc" = 2 ] && grep -qF "line 1 '$line': " <<<"$out" && grep -qF "$reason" <<<"$out"; check "refused: $line" $? "exit $rc: $out"
done <<LINES
3 remote-notification $tmp/bad.plist|not an XML property list
3 remote-notification $tmp/deep.plist|nested deeper than 64 levels
3 local-notification $tmp/remote.plist|unknown key 'aps'
3 remote-notification $tmp/missing.plist|no such file
4 device-token zz|pairs of hexadecimal digits
2 ad banner-bogus|unknown ad event 'banner-bogus'
LINES
out="$("$player" --data "$data" --frames 2 --launch-notification remote "$tmp/deep.plist" 2>&1)"; rc=$?
[ "$rc" = 2 ] && grep -qF "nested deeper than 64 levels" <<<"$out"; check "a launch notification nested too deep" $? "exit $rc: $out"

# A URL a script opens in a window goes to the desktop's opener as one argument, never to a shell.
if command -v xvfb-run >/dev/null 2>&1 && command -v xdg-open >/dev/null 2>&1; then
  build_sample u --with ScriptTests.URLProbe
  printf '#!/bin/sh\nfor a in "$@"; do printf "%%s\\n" "$a" >>"%s"; done\n' "$tmp/urls.log" >"$tmp/browser.sh"
  chmod +x "$tmp/browser.sh"
  mkdir -p "$tmp/run/out"
  whole="$(cd "$(dirname "$player")" && pwd)/$(basename "$player")"
  out="$(cd "$tmp/run" && BROWSER="$tmp/browser.sh" xvfb-run -a "$whole" --data "$tmp/u/Data" --window --frames 5 2>&1)"; rc=$?
  # The opener runs on its own: wait for what it wrote (a generous guard against a hang).
  for _ in $(seq 1 300); do [ -s "$tmp/urls.log" ] && break; sleep 0.1; done
  got="$(cat "$tmp/urls.log" 2>/dev/null)"
  [ "$rc" = 0 ] && grep -q '^probe: URLProbe opened' <<<"$out" && [ "$got" = "http://127.0.0.1:9/a;touch out/palvo-url-ran" ] && [ ! -e "$tmp/run/out/palvo-url-ran" ]
  check "a script's URL reaches the opener as one argument" $? "exit $rc; opener got '$got'
$out"
else
  check "a script's URL reaches the opener as one argument" 1 "xvfb-run or xdg-open is not installed (packages xvfb and xdg-utils, listed in scripts/packages.txt)"
fi
exit $fail
