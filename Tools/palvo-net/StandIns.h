#pragma once

// Loopback stand-ins of the remote services (test support), over the peer layer: the master
// server (tables of host rows by game type), the NAT facilitator, the proxy relay and the
// connection tester. Each binds 127.0.0.1 and is driven by Pump on its owner's thread; what it
// does is printed as lines (and kept for tests).

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Platform/Network/NetworkTypes.h"
#include "Platform/Network/PeerPlugins.h"

namespace RakNet
{
class RakPeer;
}

namespace palvo_net
{
enum class StandInKind
{
    kMaster,
    kFacilitator,
    kProxy,
    kTester,
};

struct StandInOptions
{
    StandInKind kind = StandInKind::kMaster;
    // 0: a free port the system picks.
    unsigned short port = 0;
    bool print = true;
    // Master: a redirect (201) and a text (202) sent to each new connection.
    bool redirect = false;
    RakNet::SystemAddress redirectMaster;
    RakNet::SystemAddress redirectFacilitator;
    std::string motd;
    // Proxy: no relay ports to give (0); the first port given.
    bool noPorts = false;
    unsigned short firstRelayPort = 10800;
    // Tester: port tests answered as blocked (254); the NAT type answered (108).
    bool blocked = false;
    int natType = 0;
};

// A client's init message to the proxy, as the proxy reads it: the password length is bounded by
// the bytes left.
struct ProxyClientInit
{
    int32_t version = 0;
    RakNet::SystemAddress server;
    bool hasPassword = false;
    std::string password;
    bool nat = false;
    int32_t trailingVersion = 0;
};
bool ReadProxyClientInit(RakNet::BitStream& in, ProxyClientInit& init);

// The service's default port.
unsigned short DefaultStandInPort(StandInKind kind);
const char* StandInName(StandInKind kind);
// "master", "facilitator", "proxy", "tester"; false for another word.
bool ParseStandInKind(const std::string& word, StandInKind& kind);

class StandIn
{
public:
    explicit StandIn(const StandInOptions& options);
    ~StandIn();
    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;

    bool Start();
    unsigned short Port() const;
    RakNet::SystemAddress Address() const;
    // Handles every packet waiting now.
    void Pump();
    const std::vector<std::string>& Lines() const { return m_Lines; }
    // Master: the table of a game type, or null.
    const RakNet::DataTable* Table(const std::string& type) const;

private:
    void Say(const std::string& line);
    void Send(const RakNet::BitStream& stream, const RakNet::SystemAddress& to);
    void HandleMaster(RakNet::Packet& packet);
    void HandleFacilitator(RakNet::Packet& packet);
    void HandleProxy(RakNet::Packet& packet);
    void HandleTester(RakNet::Packet& packet);
    void NewMasterConnection(const RakNet::SystemAddress& from);

    StandInOptions m_Options;
    RakNet::RakPeer* m_Peer = nullptr;
    std::vector<std::string> m_Lines;
    // Master.
    std::map<std::string, RakNet::DataTable> m_Tables;
    uint32_t m_NextRowID = 1;
    // Facilitator: the connected peers by GUID.
    std::map<uint64_t, RakNet::SystemAddress> m_ByGUID;
    // Proxy: servers with their relay port, clients with their server.
    std::map<RakNet::SystemAddress, unsigned short> m_Servers;
    std::map<RakNet::SystemAddress, RakNet::SystemAddress> m_ClientServer;
    unsigned short m_NextRelayPort = 0;
};
}  // namespace palvo_net
