#!/usr/bin/env bash
# The sample's players with palvo-net's master server and proxy stand-ins: a server behind the
# proxy registers with the master server; a second player asks for the host list and quits when it
# arrives; a third joins the server through the proxy and quits once connected, and the server
# quits when it leaves. The services and the server listen on their default ports (players have no
# setting for the master server's), which the test's resource lock keeps to one run at a time.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../Classes/player_sample.sh" "$1" "$2"
net="$3"
build_sample s --with ScriptTests.NetProbe
port=25003
"$net" master --for 30 >"$tmp/master.out" 2>&1 &
master=$!
"$net" proxy --for 30 >"$tmp/proxy.out" 2>&1 &
proxy=$!
wait_for() {  # FILE PATTERN COUNT: until FILE holds COUNT lines matching PATTERN (at most 30 s)
  for _ in $(seq 300); do
    [ "$(grep -c "$2" "$1" 2>/dev/null)" -ge "$3" ] && return 0
    sleep 0.1
  done
  return 1
}
wait_for "$tmp/master.out" 'listening' 1 && wait_for "$tmp/proxy.out" 'listening' 1 || { echo "FAIL: the stand-ins did not start"; cat "$tmp"/*.out; exit 1; }
proxy_port=10746
printf '0 net-use-proxy 127.0.0.1 %s\n0 net-server %s 4\n1 net-register palvo-test Game hello\n' "$proxy_port" "$port" >"$tmp/server.txt"
echo "0 net-query palvo-test" >"$tmp/query.txt"
printf '0 net-use-proxy 127.0.0.1 %s\n0 net-connect 127.0.0.1 %s\n' "$proxy_port" "$port" >"$tmp/client.txt"

timeout 300 "$player" --data "$tmp/s/Data" --frames 100000 --events "$tmp/server.txt" >"$tmp/server.out" 2>&1 &
server=$!
wait_for "$tmp/server.out" '^probe: Net' 2 || echo "the server did not register"
timeout 300 "$player" --data "$tmp/s/Data" --frames 100000 --events "$tmp/query.txt" >"$tmp/query.out" 2>&1
query_rc=$?
timeout 300 "$player" --data "$tmp/s/Data" --frames 100000 --events "$tmp/client.txt" >"$tmp/client.out" 2>&1
client_rc=$?
wait "$server"
server_rc=$?
kill "$master" "$proxy" 2>/dev/null
wait "$master" "$proxy" 2>/dev/null

server_lines="$(grep '^probe: Net' "$tmp/server.out")"
first_two="$(echo "$server_lines" | head -2 | sort)"
last_two="$(echo "$server_lines" | tail -n +3)"
if [ "$server_rc" != 0 ] || [ "$first_two" != "probe: NetProbe OnMasterServerEvent 3
probe: NetProbe OnServerInitialized -2" ] || [ "$last_two" != "probe: NetProbe OnPlayerConnected 1, guid set True
probe: NetProbe OnPlayerDisconnected 1" ]; then
  echo "FAIL server: exit $server_rc"; grep -v '^probe: Mover' "$tmp/server.out"; fail=1
fi
if [ "$query_rc" != 0 ] || [ "$(grep '^probe: Net' "$tmp/query.out")" != "probe: NetProbe OnMasterServerEvent 4" ]; then
  echo "FAIL query: exit $query_rc"; grep -v '^probe: Mover' "$tmp/query.out"; fail=1
fi
if [ "$client_rc" != 0 ] || [ "$(grep '^probe: Net' "$tmp/client.out")" != "probe: NetProbe OnConnectedToServer, player 1, server 127.0.0.1:$proxy_port" ]; then
  echo "FAIL client: exit $client_rc"; grep -v '^probe: Mover' "$tmp/client.out"; fail=1
fi
[ "$fail" = 0 ] || { echo "--- master"; cat "$tmp/master.out"; echo "--- proxy"; cat "$tmp/proxy.out"; }
[ -n "${PALVO_SHOW:-}" ] && cat "$tmp"/*.out
exit $fail
