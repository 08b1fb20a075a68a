#pragma once

// A peer of the network layer over ENet: one UDP socket, connections to other peers with a
// password check, messages in four delivery kinds, remote procedure calls, unconnected pings.
//
// While started, a peer runs one network thread that services its socket: what the caller sends
// is queued to that thread, and what arrives is queued for the caller in arrival order, taken
// with ReceiveIgnoreRPC on the caller's thread. A ReceiveIgnoreRPC that finds nothing waiting
// services the socket itself when the thread is not doing so at that moment. A connection is reported (14 to the side that
// connected, 17 to the side that accepted) only once the two peers have exchanged their hello:
// the password, each side's GUID and the address each side sees. Refusals arrive as 23 (wrong
// password), 18 (no free incoming connection) and 16 (already connected); a connection attempt
// that gets no answer within its attempts as 15; a connection that the other side closes as 19,
// one that stops answering as 20.
//
// Every operation is called from one thread, the owner's (the main thread), unless it says
// otherwise.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "Platform/Network/NetworkTypes.h"

namespace RakNet
{
class BitStream;
class PluginInterface;
struct PeerState;

class RakPeer
{
public:
    RakPeer();
    ~RakPeer();
    RakPeer(const RakPeer&) = delete;
    RakPeer& operator=(const RakPeer&) = delete;

    // Binds the first descriptor's socket (none: any free port on the loopback address) for at
    // most `maxConnections` connections and starts the network thread, which waits at most
    // `threadSleepTimer` ms (1 to 10) between services. False when the socket cannot be bound or
    // the transport library cannot be opened. A started peer answers true.
    bool Startup(unsigned short maxConnections, int threadSleepTimer, const SocketDescriptor* descriptors, unsigned descriptorCount,
                 int threadPriority = 0);
    // Closes every connection, waiting at most `blockDuration` ms for the other sides to take
    // the notification (0: none is sent, the other sides lose the connection), stops the thread
    // and drops whatever was not taken.
    void Shutdown(unsigned blockDuration, unsigned char orderingChannel = 0, PacketPriority priority = PacketPriority::kLow);
    bool IsActive() const;

    // How many of the connections may be incoming ones (0 until set).
    void SetMaximumIncomingConnections(unsigned short count);
    unsigned short GetMaximumIncomingConnections() const;

    // Starts connecting to host:port, giving up after `sendConnectionAttemptCount` attempts
    // `timeBetweenSendConnectionAttemptsMS` apart. True when the attempt was queued; its outcome
    // arrives as a packet. A connection to that address already open or being opened answers
    // with 16.
    bool Connect(const char* host, unsigned short remotePort, const char* passwordData, int passwordDataLength, unsigned socketIndex = 0,
                 unsigned sendConnectionAttemptCount = 12, unsigned timeBetweenSendConnectionAttemptsMS = 500, RakNetTime timeoutTime = 0);
    bool IsConnected(SystemAddress address, bool includeInProgress = false, bool includeDisconnecting = false) const;
    // Closes one connection, telling the other side (19) or not (it loses the connection).
    void CloseConnection(SystemAddress target, bool sendDisconnectionNotification, unsigned char orderingChannel = 0,
                         PacketPriority priority = PacketPriority::kLow);

    // Sends to one connection, or (broadcast) to every connection but `address`. False when the
    // peer is not started, the data is empty or no connection takes it.
    bool Send(const BitStream* bitStream, PacketPriority priority, PacketReliability reliability, char orderingChannel, SystemAddress address,
              bool broadcast);
    bool Send(const char* data, int length, PacketPriority priority, PacketReliability reliability, char orderingChannel, SystemAddress address,
              bool broadcast);

    // Remote procedure calls: a packet of identifier 11 carrying the name, the caller's
    // timestamp (when one is given), the payload's bit length and the payload. The receiver takes
    // it like any packet and runs the procedure with HandleRPCPacket.
    bool RPC(const char* name, const BitStream* parameters, PacketPriority priority, PacketReliability reliability, char orderingChannel,
             SystemAddress address, bool broadcast, const RakNetTime* includedTimestamp);
    // The same call behind a relay header (identifier 134, then `finalAddress` in its wire form),
    // sent to `relayAddress`, which forwards it.
    bool RPCRelay(const char* name, const BitStream* parameters, PacketPriority priority, PacketReliability reliability, char orderingChannel,
                  SystemAddress relayAddress, SystemAddress finalAddress, const RakNetTime* includedTimestamp);
    void RegisterAsRemoteProcedureCall(const char* name, RPCFunction function, void* userData = nullptr);
    void UnregisterAsRemoteProcedureCall(const char* name);
    // Runs the procedure a packet of identifier 11 names, on this thread. Null when it ran; else
    // why not (a malformed packet, an unknown name), valid until the next call.
    const char* HandleRPCPacket(const unsigned char* data, size_t length, SystemAddress sender);

    // The next packet that arrived, remote-procedure packets included; null when none waits.
    Packet* ReceiveIgnoreRPC();
    // Any thread.
    static void DeallocatePacket(Packet* packet);

    // The password an incoming connection must present (bytes, compared exactly).
    void SetIncomingPassword(const char* passwordData, int passwordDataLength);
    std::string GetIncomingPassword() const;
    // No security is offered: nothing to turn off.
    void DisableSecurity() {}
    void SetOccasionalPing(bool doPing) { m_OccasionalPing = doPing; }
    bool GetOccasionalPing() const { return m_OccasionalPing; }
    // Connections not heard from for this long are lost (default 10 s); applies to the one given,
    // or to all (and later ones) for the unassigned address.
    void SetTimeoutTime(RakNetTime timeMs, SystemAddress target);

    unsigned short NumberOfConnections() const;
    unsigned short GetMaximumNumberOfPeers() const;
    // The bound socket's address: 0.0.0.0:0 while not started.
    SystemAddress GetInternalID(SystemAddress address = kUnassignedSystemAddress) const;
    // This peer's address as the given connection sees it (the unassigned address: the first
    // connection that told it); 0.0.0.0:0 when none did.
    SystemAddress GetExternalID(SystemAddress target) const;
    // The connection's GUID (none when there is no such connection); this peer's own for the
    // unassigned address.
    PeerGUID GetGuidFromSystemAddress(SystemAddress address) const;
    // Drawn when the peer starts; none while it is not started.
    PeerGUID GetMyGUID() const;

    void AttachPlugin(PluginInterface* plugin);
    void DetachPlugin(PluginInterface* plugin);

    // An unconnected ping: the peer at host:port answers (when it takes incoming connections, or
    // always) with a pong, which arrives as identifier 28 followed by the 8-byte time the ping
    // was sent.
    bool Ping(const char* host, unsigned short remotePort, bool onlyReplyOnAcceptingConnections);

private:
    std::unique_ptr<PeerState> m_State;
    bool m_OccasionalPing = false;
};

// Peers are made and destroyed here.
class RakNetworkFactory
{
public:
    static RakPeer* CreateRakPeer();
    static void DestroyRakPeer(RakPeer* peer);
};
}  // namespace RakNet
