#!/usr/bin/env bash
# The phone's services in the player: a remote notification in the launch options, a device token
# and a failed registration from the event script as NotificationProbe reads them; bad
# notification input; ads a script made; the hardware report; a URL a script opens in a window.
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

# Ads a script made hear the ad network's events through the ad objects: a load and a click in one
# frame arrive click first; a failure is printed and reported; an interstitial is shown and viewed.
build_sample ads --with ScriptTests.AdProbe
printf '2 ad banner-loaded\n2 ad banner-action\n3 ad banner-action-done\n3 ad banner-loaded\n4 ad banner-failed no fill\n5 ad interstitial-loaded\n7 ad interstitial-action\n8 ad interstitial-action-done\n8 ad dismiss\n9 ad interstitial-failed\n' >"$tmp/ads.txt"
out="$("$player" --data "$tmp/ads/Data" --frames 12 --events "$tmp/ads.txt" 2>"$tmp/err")"; rc=$?
got="$(grep -E '^probe: AdProbe|error:' <<<"$out")"
want="probe: AdProbe banner shown
probe: AdProbe banner clicked
probe: AdProbe banner loaded
ADBannerView error: no fill
probe: AdProbe banner failed
probe: AdProbe interstitial shown
probe: AdProbe interstitial loaded
probe: AdProbe interstitial viewed"
[ "$rc" = 0 ] && [ "$got" = "$want" ]; check "ads hear the ad network's events" $? "exit $rc; got:
$got
stderr:
$(cat "$tmp/err")"

# The hardware report: one POST to the stats host on the first start of an installation, none on
# the second, none in batch mode; an endpoint that refuses the connection is silence.
python3 "$here/stats_server.py" "$tmp/requests.json" "$tmp/port" &
server=$!
for _ in $(seq 1 300); do [ -s "$tmp/port" ] && break; sleep 0.1; done
port="$(cat "$tmp/port" 2>/dev/null)"
host="http://127.0.0.1:$port"
export XDG_CONFIG_HOME="$tmp/install1"
out="$("$player" --data "$data" --force-api gles3 --frames 2 --stats-host "$host" 2>&1)"; rc=$?
# The request completes on its own: wait for the server to record it.
for _ in $(seq 1 300); do [ -s "$tmp/requests.json" ] && break; sleep 0.1; done
report="$(python3 - "$tmp/requests.json" <<'PY'
import json, sys
lines = [json.loads(l) for l in open(sys.argv[1])] if open(sys.argv[1]).read() else []
for r in lines:
    keys = [p.split("=", 1)[0] for p in r["body"].split("&")]
    values = dict(p.split("=", 1) for p in r["body"].split("&"))
    print(r["method"], r["path"], r["headers"].get("Content-Type"), "version" if r["headers"].get("X-Palvo-Version") else "no-version")
    print(",".join(keys))
    print("gfxapi=" + values.get("gfxapi", "?"), "platform=" + values.get("platform", "?"), "flags-negative" if values.get("flags", "0").startswith("-") else "flags=" + values.get("flags", "?"))
PY
)"
want="POST /HWStats.cgi application/x-www-form-urlencoded version
os,cpu,gfxname,gfxvendor,gfxversion,gfxdriver,gfxshader,gfxapi,gfxtex,gfxrt,gfxflags,cpucount,cpufreq,ram,vram,screen,dpi,platform,flags,hash,appId,uuid,model,palvo,build
gfxapi=11 platform=8 flags-negative"
[ "$rc" = 0 ] && [ "$report" = "$want" ]; check "the first start reports the hardware once" $? "exit $rc; got:
$report
$out"
out="$("$player" --data "$data" --force-api gles3 --frames 2 --stats-host "$host" 2>&1)"; rc=$?
export XDG_CONFIG_HOME="$tmp/install2"
out2="$("$player" --data "$data" --force-api gles3 --frames 2 --stats-host "$host" -batchmode 2>&1)"; rc2=$?
# A third run reaches the server after both: anything they had sent would be recorded before it.
export XDG_CONFIG_HOME="$tmp/install3"
"$player" --data "$data" --force-api gles3 --frames 2 --stats-host "$host" >/dev/null 2>&1
for _ in $(seq 1 300); do [ "$(wc -l <"$tmp/requests.json")" -ge 2 ] && break; sleep 0.1; done
count="$(wc -l <"$tmp/requests.json")"
# The batch run leaves the installation's once-only mark unset; the first run set it.
[ "$rc" = 0 ] && [ "$rc2" = 0 ] && [ "$count" = 2 ] && ! grep -rqs StatsDone "$tmp/install2" && grep -rqs StatsDone "$tmp/install1"
check "a second start and a batch run send nothing" $? "exits $rc $rc2, $count requests
$out
$out2"
kill "$server" 2>/dev/null; wait "$server" 2>/dev/null
export XDG_CONFIG_HOME="$tmp/install4"
out="$("$player" --data "$data" --force-api gles3 --frames 2 --stats-host "$host" 2>&1)"; rc=$?
[ "$rc" = 0 ] && ! grep -qi "HWStats\|refused" <<<"$out"; check "an endpoint refusing the connection is silence" $? "exit $rc: $out"
out="$("$player" --data "$data" --frames 1 --stats-host ftp://x 2>&1)"; rc=$?
[ "$rc" = 2 ] && grep -qF -- "--stats-host needs http://HOST or https://HOST" <<<"$out"; check "a stats host that is no web address" $? "exit $rc: $out"
export XDG_CONFIG_HOME="$tmp/config"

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
