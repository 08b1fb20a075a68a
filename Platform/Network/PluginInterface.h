#pragma once

namespace RakNet
{
class RakPeer;

// An extension a peer carries while it is attached (the NAT punch-through client and the other
// helpers of remote services); the peer tells it when it is attached and detached.
class PluginInterface
{
public:
    virtual ~PluginInterface() {}
    virtual void OnAttach(RakPeer* peer) { (void)peer; }
    virtual void OnDetach(RakPeer* peer) { (void)peer; }
};
}  // namespace RakNet
