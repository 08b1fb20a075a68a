#pragma once

// What the script bindings ask of the network manager: the players and this peer, view IDs and the
// lookup of a view by its ID. Without a network manager every answer is a disconnected peer's: own
// player -1, no players, no views, no peer (external "0.0.0.0" and port 0, GUIDs "0", local port 0).

#include <cstdint>
#include <string>

#include "Runtime/Networking/NetworkViewID.h"

class Object;

namespace NetworkingScriptApi
{
int32_t OwnPlayerIndex();
// An unknown player: "", 0 and "0". On a connected client -2 answers for the server.
std::string PlayerIPAddress(int32_t player);
int32_t PlayerPort(int32_t player);
std::string PlayerGUID(int32_t player);
std::string ExternalIP();
int32_t ExternalPort();
// 0 while the peer is not active.
int32_t LocalPort();
std::string LocalGUID();
// The local interface address (GetLocalIP).
std::string LocalIP();
// The player that allocated the ID.
int32_t ViewIDOwner(const NetworkViewID& id);
bool IsViewIDMine(const NetworkViewID& id);
// The network view component registered under the ID; none is logged and gives null.
Object* FindNetworkView(const NetworkViewID& id);
}
