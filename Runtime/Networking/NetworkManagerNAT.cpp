// The network manager's side of NAT punch-through, the proxy relay and the connection tester.
#include <cstring>
#include <string>

#include "Platform/Network/BitStream.h"
#include "Platform/Network/PeerPlugins.h"
#include "Platform/Network/RakPeer.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Networking/ConnectionTester.h"
#include "Runtime/Networking/NetworkManager.h"
#include "Runtime/Networking/NetworkUtility.h"
#include "Runtime/Utilities/Word.h"

#undef NET_ERROR
#undef NET_DROPPABLE_ERROR
#undef NET_INFO
#undef NET_FULL
// The error macros are plain expressions that log whatever the debug level is, so FormatString
// arguments passed to them are evaluated on each call.
#define NET_ERROR(text) LogError((text), __FILE__, __LINE__)
#define NET_DROPPABLE_ERROR(text) LogDroppableError((text), __FILE__, __LINE__)
// The do/while wrapper turns the macro into a single statement, which lets it stand as an unbraced
// else branch. The text is built inside the level check, so below level 1 a FormatString argument
// is never evaluated and must not carry side effects.
#define NET_INFO(text)                                 \
    do                                                 \
    {                                                  \
        if (GetDebugLevel() >= 1)                      \
            LogInfo((text), __FILE__, __LINE__);       \
    } while (0)
#define NET_FULL(text)                                 \
    do                                                 \
    {                                                  \
        if (GetDebugLevel() >= 2)                      \
            LogFull((text), __FILE__, __LINE__);       \
    } while (0)

namespace
{
// Sent right after the identifier in both proxy init messages, the server's and the client's. A
// direct client handshake carries kRelayProtocolVersion in that place.
constexpr int32_t kProxyVersion = 1;
constexpr int32_t kRelayProtocolVersion = 1;
// A proxied message: identifier, then the client's address.
constexpr size_t kProxyHeaderBytes = 7;

// Fills address only when both host and port are usable, so on failure the caller keeps the
// address it had. The range check comes before the narrowing cast: port 70000 is refused here,
// whereas the cast alone would turn it into 4464.
bool ResolveHost(const std::string& host, int port, RakNet::SystemAddress& address)
{
    RakNet::SystemAddress resolved;
    if (port <= 0 || port > 0xFFFF || !resolved.SetBinaryAddress(host.c_str()))
        return false;
    resolved.port = static_cast<uint16_t>(port);
    address = resolved;
    return true;
}

void SendIntToAll(const MessageIdentifier& message, int32_t value)
{
    MessageData data(kMessageDataInt, &value);
    Palvo::SendMessageToEveryActiveGameObject(message, data);
}
}  // namespace

// A failed lookup leaves both the old proxy address and the old port in place, so the two always
// change together.
void NetworkManager::SetProxyAddress(const std::string& host, int port)
{
    if (!ResolveHost(host, port, m_ProxyAddress))
    {
        NET_ERROR("Cannot resolve proxy address, make sure you are connected to the internet before connecting to a server.");
        return;
    }
    m_ProxyPort = port;
}

// The return value only tells whether the facilitator address was resolved. With a running peer
// the connection is started at once and a failure there is just logged; with an idle peer nothing
// is contacted yet.
bool NetworkManager::EnableNat(const std::string& facilitatorHost, int port)
{
    if (!ResolveHost(facilitatorHost, port, m_FacilitatorAddress))
    {
        NET_ERROR("Cannot resolve facilitator address, make sure you are connected to the internet before connecting to a server.");
        return false;
    }
    m_FacilitatorPort = port;
    m_Peer->AttachPlugin(m_NatClient);
    m_NatPunchthrough = true;
    if (m_Peer->IsActive())
        ConnectToFacilitator();
    return true;
}

// Completes address in place and then starts connecting to it. Host and port are filled
// independently: an address with only a host gets the given port, one with only a port gets the
// default host, and a part that is already set wins over the arguments. The caller's member ends
// up holding the full address, which ConnectionAccepted later compares with the sender. A true
// result means the attempt has begun, not that the connection is up.
bool NetworkManager::ConnectToService(RakNet::SystemAddress& address, int port, const char* defaultHost, const char* resolveError,
                                      const std::string& password)
{
    if (address.binaryAddress == RakNet::kUnassignedSystemAddress.binaryAddress)
    {
        // Resolve into a temporary and copy just the IP part, so a port already stored in address
        // survives and a failed lookup changes nothing.
        RakNet::SystemAddress resolved;
        if (!resolved.SetBinaryAddress(defaultHost))
        {
            NET_ERROR(resolveError);
            return false;
        }
        address.binaryAddress = resolved.binaryAddress;
    }
    if (address.port == RakNet::kUnassignedSystemAddress.port)
        address.port = static_cast<uint16_t>(port);
    const std::string host = address.ToString(false);
    return m_Peer->Connect(host.c_str(), address.port, password.data(), static_cast<int>(password.size()), 0, 12, 500, 0);
}

bool NetworkManager::ConnectToProxy()
{
    return ConnectToService(m_ProxyAddress, m_ProxyPort, kDefaultProxyHost,
                            "Cannot resolve proxy address, make sure you are connected to the internet before connecting to a server.", m_ProxyPassword);
}

bool NetworkManager::ConnectToFacilitator()
{
    if (!ConnectToService(m_FacilitatorAddress, m_FacilitatorPort, kDefaultFacilitatorHost,
                          "Cannot resolve facilitator address, make sure you are connected to the internet before connecting to a server.",
                          std::string()))
    {
        NET_ERROR(FormatString("Failed to connect to NAT facilitator at %s\n", m_FacilitatorAddress.ToString().c_str()));
        return false;
    }
    return true;
}

// Reaches the target in stages. This call starts the peer and connects to the facilitator;
// ConnectionAccepted then asks for the punch-through, and ProcessNatResult makes the real
// connection once that succeeds. So 0 means only that the first stage is under way. The other
// results are -1 when the network is already in use and -3 when startup or the facilitator
// connection fails.
int NetworkManager::ConnectToGUID(RakNet::PeerGUID target, const std::string& password)
{
    if (m_Peer->IsActive() || m_PeerType != kDisconnected)
    {
        NET_ERROR("Cannot connect while the network is running. Disconnect first.");
        return -1;
    }
    RakNet::SocketDescriptor descriptor(0, "127.0.0.1");
    if (!m_Peer->Startup(1, 1, &descriptor, 1))
    {
        NET_ERROR("Failed to connect. This is caused by an incorrect parameters, internal error or too many existing connections.");
        return -3;
    }
    // Target and password must be stored before connecting: they are read again in later stages,
    // the GUID by ConnectionAccepted and the password by ProcessNatResult.
    m_NatTargetGUID = target;
    m_ServerPassword = password;
    m_Peer->AttachPlugin(m_NatClient);
    m_NatPunchthrough = true;
    return ConnectToFacilitator() ? 0 : -3;
}

// Moves to another facilitator and remembers the old one in m_PreviousFacilitatorAddress. A new
// connection is opened only if the old one was live; otherwise the address is just stored for the
// next ConnectToFacilitator.
void NetworkManager::ChangeFacilitator(const RakNet::SystemAddress& address)
{
    // The connection is closed at once here: whether it was there is asked first.
    const bool wasConnected = m_FacilitatorAddress != RakNet::kUnassignedSystemAddress && m_Peer->IsConnected(m_FacilitatorAddress);
    if (m_FacilitatorAddress != RakNet::kUnassignedSystemAddress)
        m_Peer->CloseConnection(m_FacilitatorAddress, true, 0, RakNet::PacketPriority::kLow);
    m_PreviousFacilitatorAddress = m_FacilitatorAddress;
    m_FacilitatorAddress = address;
    if (!wasConnected)
        return;
    const std::string host = address.ToString(false);
    if (!m_Peer->Connect(host.c_str(), address.port, nullptr, 0, 0, 12, 500, 0))
        NET_ERROR("Internal problem connecting to new facilitator address");
}

// Pings each candidate address and records when the attempt began. No connection is made here; the
// password is kept for that later step.
void NetworkManager::StartInternalConnect(const std::vector<std::string>& addresses, unsigned short port, const std::string& password)
{
    m_ServerPassword = password;
    for (const std::string& address : addresses)
        m_Peer->Ping(address.c_str(), port, false);
    m_InternalConnectPending = true;
    m_InternalConnectStart = GetNetworkSystemTime();
}

// ---------------------------------------------------------------------------------------------
void NetworkManager::SetConnectionTesterAddress(const std::string& host, int port)
{
    if (ResolveHost(host, port, m_ConnectionTesterAddress))
        m_ConnectionTesterPort = port;
}

// Each call discards the running tester and begins a new one, so the value returned is the status
// of a freshly created test, not a final result.
int32_t NetworkManager::TestConnection(int mode)
{
    DestroyConnectionTester();
    ResolveServiceAddress(m_ConnectionTesterAddress, kDefaultConnectionTesterHost,
                          "Cannot resolve connection tester address, you must be connected to the internet before performing this or set "
                          "the address to something accessible to you.");
    if (m_ConnectionTesterAddress.port == RakNet::kUnassignedSystemAddress.port)
        m_ConnectionTesterAddress.port = static_cast<uint16_t>(m_ConnectionTesterPort);
    m_ConnectionTester = new ConnectionTester(m_ConnectionTesterAddress, mode);
    m_ConnectionTesterStatus = m_ConnectionTester->GetStatus();
    return m_ConnectionTesterStatus;
}

// Clearing the pointer makes repeated calls harmless, since deleting null does nothing.
// TestConnection relies on this when no tester exists yet.
void NetworkManager::DestroyConnectionTester()
{
    delete m_ConnectionTester;
    m_ConnectionTester = nullptr;
}

// ---------------------------------------------------------------------------------------------
void NetworkManager::ConnectionAccepted(const RakNet::Packet& packet)
{
    const RakNet::SystemAddress& sender = packet.systemAddress;
    if (m_FacilitatorAddress != RakNet::kUnassignedSystemAddress && sender == m_FacilitatorAddress)
    {
        NET_INFO(FormatString("Connected to facilitator at %s\n", sender.ToString().c_str()));
        // Only a client asks for a punch-through. A server just stays connected to the
        // facilitator.
        if (m_NatPunchthrough && !IsServer())
        {
            // The cut to 32 characters affects the log line alone; OpenNAT gets the full address.
            std::string facilitator = sender.ToString();
            if (facilitator.size() > 32)
                facilitator.resize(32);
            NET_INFO(FormatString("Doing NAT punch through to %s using %s\n", m_NatTargetGUID.ToString().c_str(), facilitator.c_str()));
            m_NatClient->OpenNAT(m_NatTargetGUID, sender);
        }
        return;
    }
    if (IsServer() && m_ProxyAddress != RakNet::kUnassignedSystemAddress && sender == m_ProxyAddress)
    {
        if (!m_UseProxy)
        {
            NET_ERROR("Connected to proxy server but proxy support not enabled.");
            return;
        }
        RakNet::BitStream request;
        request.Write(static_cast<uint8_t>(kProxyServerInitMsg));
        request.Write(kProxyVersion);
        if (!m_Peer->Send(&request, RakNet::PacketPriority::kHigh, RakNet::PacketReliability::kReliableOrdered, 0, m_ProxyAddress, false))
            NET_ERROR("Failed to send server init to proxy server.");
        else
            NET_INFO(FormatString("Sending init req. to proxy server at %s", m_ProxyAddress.ToString().c_str()));
        return;
    }
    if (m_UseProxy)
    {
        // On a client using the proxy, the accepted peer is the proxy itself. m_ServerAddress must
        // therefore already name the real server, as it is sent along for the proxy to relay to.
        m_ProxyAddress = sender;
        RakNet::BitStream init;
        init.Write(static_cast<uint8_t>(kProxyClientInitMsg));
        init.Write(kProxyVersion);
        m_ServerAddress.Serialize(init);
        // The flag tells the reader whether a length and the password bytes follow. With an empty
        // password both are left out and the NAT flag comes next.
        init.Write(!m_ServerPassword.empty());
        if (!m_ServerPassword.empty())
        {
            init.Write(static_cast<uint64_t>(m_ServerPassword.size()));
            init.Write(m_ServerPassword.data(), m_ServerPassword.size());
        }
        init.Write(m_NatPunchthrough);
        init.Write(kProxyVersion);
        NET_INFO(FormatString("Sending init req. to %s, relayed through proxy", m_ServerAddress.ToString().c_str()));
        if (!m_Peer->Send(&init, RakNet::PacketPriority::kHigh, RakNet::PacketReliability::kReliableOrdered, 0, sender, false))
            NET_ERROR("Failed to send client init to server.");
        return;
    }
    m_ServerAddress = sender;
    RakNet::BitStream request;
    request.Write(static_cast<uint8_t>(kClientInitRequestMsg));
    request.Write(kRelayProtocolVersion);
    if (!m_Peer->Send(&request, RakNet::PacketPriority::kHigh, RakNet::PacketReliability::kReliableOrdered, 0, sender, false))
        NET_ERROR("Failed to send client init to server.");
    NET_INFO(FormatString("Connected to %s\n", sender.ToString().c_str()));
}

// Handled cases return from inside the switch. A break means the payload was too short to read and
// leads to the unhandled message log at the end.
void NetworkManager::ProcessNatResult(int identifier, const RakNet::Packet& packet)
{
    RakNet::BitStream in(packet.data, packet.length, false);
    // A timestamped packet starts with a one-byte marker and an eight-byte time, so the real
    // identifier sits at offset 9 and at least 10 bytes are needed. After the next skip, reading
    // starts at offset 10, or at offset 1 without a timestamp.
    if (packet.data[0] == RakNet::kTimestamp && packet.length >= 10)
        in.IgnoreBytes(9);
    in.IgnoreBytes(1);
    const std::string sender = packet.systemAddress.ToString();
    switch (identifier)
    {
        case RakNet::kNatTargetNotConnected:
        case RakNet::kNatConnectionToTargetLost:
        {
            RakNet::PeerGUID target;
            if (!in.Read(target.g))
                break;
            if (identifier == RakNet::kNatTargetNotConnected)
                NET_ERROR(FormatString("NAT target %s not connected to NAT facilitator %s\n", target.ToString().c_str(), sender.c_str()));
            else
                NET_ERROR(FormatString("Connection to target %s lost\n", target.ToString().c_str()));
            SendIntToAll(kOnFailedToConnect, identifier);
            return;
        }
        case RakNet::kNatPunchthroughFailed:
        {
            bool initiated = false;
            if (!in.Read(initiated))
                break;
            // Game objects are told only on the side that started the attempt. The receiving side
            // had no connect of its own to fail, so it just logs.
            if (initiated)
            {
                NET_ERROR(FormatString("Initiating NAT punchthrough attempt to target %s failed\n", packet.guid.ToString().c_str()));
                SendIntToAll(kOnFailedToConnect, identifier);
            }
            else
                NET_ERROR(FormatString("Receiving NAT punchthrough attempt from target %s failed\n", packet.guid.ToString().c_str()));
            return;
        }
        default:
        {
            // Any identifier not listed above is taken as a successful punch-through. Zero marks
            // the accepting side, which has nothing more to do because the initiator opens the
            // connection.
            uint8_t initiated = 0;
            if (!in.Read(initiated))
                break;
            if (initiated == 0)
            {
                NET_INFO(FormatString("Successfully accepted NAT punchthrough connection from %s\n", sender.c_str()));
                return;
            }
            NET_INFO(FormatString("Successfully performed NAT punchthrough to %s\n", sender.c_str()));
            m_ServerAddress = packet.systemAddress;
            const std::string host = packet.systemAddress.ToString(false);
            if (!m_Peer->Connect(host.c_str(), packet.systemAddress.port, m_ServerPassword.data(), static_cast<int>(m_ServerPassword.size()), 0, 12,
                                 500, 0))
                NET_ERROR("Failed to connect. This is caused by an incorrect parameters, internal error or too many existing connections.");
            return;
        }
    }
    NET_DROPPABLE_ERROR(FormatString("Unhandled message %d from %s", identifier, sender.c_str()));
}

// ---------------------------------------------------------------------------------------------
bool NetworkManager::SendToPlayer(const NetworkPlayerRecord& record, const RakNet::BitStream& message)
{
    if (!record.relayed)
        return m_Peer->Send(&message, RakNet::PacketPriority::kHigh, RakNet::PacketReliability::kReliableOrdered, 0, record.address, false);
    RakNet::BitStream relay;
    relay.Write(static_cast<uint8_t>(kProxyRelayHeaderMsg));
    record.address.Serialize(relay);
    // Copies whole bytes, so a message of 13 bits travels as 2 bytes with its unused bits
    // included.
    relay.Write(message.GetData(), message.GetNumberOfBytesUsed());
    return m_Peer->Send(&relay, RakNet::PacketPriority::kHigh, RakNet::PacketReliability::kReliableOrdered, 0, m_ProxyAddress, false);
}

// Takes the proxy's answer to the init request sent from ConnectionAccepted. Both outcomes raise
// kOnServerInitialized and differ by value: -1 when the proxy reports port 0, meaning none is
// available, and -2 when a relay port was granted. m_RelayPort changes only in the second case.
void NetworkManager::ProcessProxyServerInit(RakNet::Packet& packet)
{
    RakNet::BitStream in(packet.data, packet.length, false);
    int32_t version = 0;
    uint16_t port = 0;
    if (!in.IgnoreBytes(1) || !in.Read(version) || !in.Read(port))
    {
        NET_DROPPABLE_ERROR(FormatString("Unhandled message %d from %s", static_cast<int>(kProxyServerInitMsg), packet.systemAddress.ToString().c_str()));
        return;
    }
    NET_FULL(FormatString("Proxy version %d", version));
    if (port == 0)
    {
        NET_FULL("Failed to initialize relay service from proxy server. No available ports reported.");
        SendIntToAll(kOnServerInitialized, -1);
        return;
    }
    m_RelayPort = port;
    NET_FULL(FormatString("Successfully initialized relay service from proxy server. Using port %u.", static_cast<unsigned>(port)));
    SendIntToAll(kOnServerInitialized, -2);
}

// Strips the proxy header and passes the inner message to the handlers with the client's address
// as its sender.
void NetworkManager::ProcessProxyToServer(RakNet::Packet& packet)
{
    m_Scratch.Reset();
    m_Scratch.Write(packet.data, packet.length);
    m_Scratch.IgnoreBytes(1);
    RakNet::SystemAddress client;
    // The length must exceed the header, because the byte right after it is read as the inner
    // identifier.
    if (!client.Deserialize(m_Scratch) || packet.length <= kProxyHeaderBytes)
    {
        NET_DROPPABLE_ERROR(FormatString("Unhandled relayed message %d from %s", -1, packet.systemAddress.ToString().c_str()));
        return;
    }
    size_t inner = kProxyHeaderBytes;
    // Looks past an inner timestamp to find the identifier. It takes a packet of at least 17
    // bytes, so that index 16 exists. Only the lookup moves: relayed.data still begins at the
    // timestamp.
    if (packet.data[inner] == RakNet::kTimestamp && packet.length > kProxyHeaderBytes + 9)
        inner = kProxyHeaderBytes + 9;
    const int identifier = packet.data[inner];
    // The client's message as a packet of its own, from the client's address.
    RakNet::Packet relayed;
    relayed.systemAddress = client;
    // The GUID is that of the packet's sender, the proxy, so relayed clients are told apart by
    // address.
    relayed.guid = packet.guid;
    // Points into the incoming packet without copying, so it is valid only as long as that packet
    // is.
    relayed.data = packet.data + kProxyHeaderBytes;
    relayed.length = packet.length - static_cast<uint32_t>(kProxyHeaderBytes);
    relayed.bitSize = relayed.length * 8;
    switch (identifier)
    {
        case RakNet::kRemoteProcedureCall:
            if (const char* error = m_Peer->HandleRPCPacket(relayed.data, relayed.length, client))
                NET_DROPPABLE_ERROR(FormatString("Error receiving proxy RPC: %s", error));
            return;
        case RakNet::kDisconnectionNotification:
            NET_INFO(FormatString("A proxied client has disconnected from this server. Player ID %d, IP %s", FindPlayerID(client),
                                  client.ToString().c_str()));
            ClientLeaves(client);
            return;
        case kStateUpdateMsg:
        case kInitialStateMsg:
            NET_FULL(FormatString("State update from client %s, through proxy", client.ToString().c_str()));
            ProcessStateUpdate(relayed);
            return;
        case kClientInitRequestMsg:
        {
            // Identifier, proxy version, then the handshake as a client sends it.
            if (inner != kProxyHeaderBytes || relayed.length < 9 || FindPlayerID(client) != -1)
                break;
            int32_t version = 0;
            std::memcpy(&version, relayed.data + 1, sizeof(version));
            NET_FULL(FormatString("Proxy version %d", version));
            // Drops the proxy version by copying from its last byte and overwriting that byte with
            // the identifier. A 9-byte message becomes 5 bytes: the identifier, then original
            // bytes 5 to 8.
            std::vector<unsigned char> handshake(relayed.data + 4, relayed.data + relayed.length);
            handshake[0] = kClientInitRequestMsg;
            RakNet::Packet request = relayed;
            // The request borrows the vector's memory, so handshake has to outlive the call below.
            request.data = handshake.data();
            request.length = static_cast<uint32_t>(handshake.size());
            request.bitSize = request.length * 8;
            ProcessClientInitRequest(request, true);
            return;
        }
        default: break;
    }
    NET_DROPPABLE_ERROR(FormatString("Unhandled relayed message %d from %s", identifier, client.ToString().c_str()));
}
