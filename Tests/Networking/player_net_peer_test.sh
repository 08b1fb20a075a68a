#!/usr/bin/env bash
# The server player of the sample with ScriptTests.NetProbe against palvo-net's peer: the peer
# receives the beacon's initial state and its moves, then sends an RPC, an instantiation and a
# destruction, which the server's scripts print. A second peer sends a state for the beacon,
# which is the server's: the server refuses it. Free ports, so runs side by side do not meet.
set -u
net="$3"
. "$(dirname "${BASH_SOURCE[0]}")/../Classes/player_sample.sh" "$1" "$2"
build_sample s --with ScriptTests.NetProbe
free_port() { python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

# Runs the server on a free port and the peer with the script; the outputs go to $tmp/NAME.*.
session() {
  local name="$1" port
  port="$(free_port)"
  echo "0 net-server $port 4" >"$tmp/$name.events"
  timeout 300 "$player" --data "$tmp/s/Data" --fixed-fps 60 --frames 100000 --events "$tmp/$name.events" >"$tmp/$name.server" 2>&1 &
  local server=$!
  # The server listens once its first frame ran: the peer retries its connection meanwhile.
  timeout 300 "$net" peer 127.0.0.1 "$port" --script "$tmp/$name.script" >"$tmp/$name.peer" 2>&1
  peer_rc=$?
  wait "$server"
  server_rc=$?
}

cat >"$tmp/main.script" <<'SCRIPT'
wait-state 2
rpc Echo SceneID:1 0 "hi" 7
instantiate 1,0,0,2 255 0 1 0 AllocatedID:50 AllocatedID:51
destroy AllocatedID:50
quit
SCRIPT
session main
expected="probe: NetProbe OnPlayerConnected 1, guid set True
probe: NetBeacon rpc Echo hi 7 from 1
probe: NetBall instantiated NetBall(Clone) views AllocatedID: 50 AllocatedID: 51
probe: NetBall destroyed NetBall(Clone)
probe: NetProbe OnPlayerDisconnected 1"
if [ "$server_rc" != 0 ] || [ "$(grep '^probe: Net' "$tmp/main.server")" != "$expected" ]; then
  echo "FAIL server: exit $server_rc"; grep -v '^probe: \(Mover\|LifecycleProbe Update\)' "$tmp/main.server"; fail=1
fi
# The beacon's start, then moves of 0.25 each.
if [ "$peer_rc" != 0 ] || [ "$(grep -m1 '^initial' "$tmp/main.peer")" != "initial SceneID: 1 Level Prefix: 0 at 1 0.5 2" ] ||
   ! python3 - "$tmp/main.peer" <<'CHECK'
import sys
xs = [float(l.split(" at ")[1].split()[0]) for l in open(sys.argv[1]) if l.startswith("update SceneID: 1 ")]
steps = [round(b - a, 6) for a, b in zip([1.0] + xs, xs)]
sys.exit(0 if xs and all(s == 0.25 for s in steps) else 1)
CHECK
then
  echo "FAIL peer: exit $peer_rc"; cat "$tmp/main.peer"; fail=1
fi

cat >"$tmp/refused.script" <<'SCRIPT'
state SceneID:1 9 9 9
wait-state 1
quit
SCRIPT
session refused
if [ "$peer_rc" != 0 ] || ! grep -q "State update for view ID SceneID: 1 Level Prefix: 0 was received from player 1, who does not own it. Packet was ignored." "$tmp/refused.server" ||
   grep -q "at 9 9 9" "$tmp/refused.peer"; then
  echo "FAIL refusal: peer exit $peer_rc"; grep -v '^probe: \(Mover\|LifecycleProbe Update\)' "$tmp/refused.server"; cat "$tmp/refused.peer"; fail=1
fi
exit $fail
