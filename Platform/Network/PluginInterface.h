#pragma once

namespace RakNet
{
class RakPeer;
struct Packet;

// An extension a peer carries while it is attached (the NAT punch-through client and the other
// helpers of remote services); the peer tells it when it is attached and detached.
class PluginInterface
{
public:
    virtual ~PluginInterface() {}
    virtual void OnAttach(RakPeer* peer) { (void)peer; }
    virtual void OnDetach(RakPeer* peer) { (void)peer; }
    // Each packet the owner takes, before it is handed over (on the owner's thread).
    virtual void OnReceive(Packet& packet) { (void)packet; }
};
}  // namespace RakNet
