#!/usr/bin/env bash
# Two players over loopback: a server (net-server PORT 4) and a client (net-connect) of the sample
# built with ScriptTests.NetProbe. The client prints its connection and quits; the server prints
# the player joining and leaving, then quits; both end well. The port is a free one, so runs side
# by side do not meet.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../Classes/player_sample.sh" "$@"
build_sample s --with ScriptTests.NetProbe
port="$(python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
echo "0 net-server $port 4" >"$tmp/server.txt"
echo "0 net-connect 127.0.0.1 $port" >"$tmp/client.txt"

timeout 300 "$player" --data "$tmp/s/Data" --frames 100000 --events "$tmp/server.txt" >"$tmp/server.out" 2>&1 &
server=$!
timeout 300 "$player" --data "$tmp/s/Data" --frames 100000 --events "$tmp/client.txt" >"$tmp/client.out" 2>&1
client_rc=$?
wait "$server"
server_rc=$?

expected_server="probe: NetProbe OnPlayerConnected 1, guid set True
probe: NetProbe OnPlayerDisconnected 1"
expected_client="probe: NetProbe OnConnectedToServer, player 1, server 127.0.0.1:$port"
if [ "$server_rc" != 0 ] || [ "$(grep '^probe: Net' "$tmp/server.out")" != "$expected_server" ]; then
  echo "FAIL server: exit $server_rc"; cat "$tmp/server.out" | grep -v '^probe: Mover'; fail=1
fi
if [ "$client_rc" != 0 ] || [ "$(grep '^probe: Net' "$tmp/client.out")" != "$expected_client" ]; then
  echo "FAIL client: exit $client_rc"; cat "$tmp/client.out" | grep -v '^probe: Mover'; fail=1
fi
exit $fail
