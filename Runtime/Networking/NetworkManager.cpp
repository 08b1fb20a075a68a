/*
 * Runs the network session: it owns the peer, starts it as server or client, and keeps the player
 * records and the lists of network views. The player loop hook calls NetworkUpdate, which gives
 * each received packet to the master server interface or to DispatchPacket, depending on its
 * sender. A joining client's request is answered in ProcessClientInitRequest with a player ID and
 * view ID batches, which the client takes over in ProcessClientInit. Disconnect puts the session
 * state back to its start, for the constructor as well as for a shutdown. The view index is
 * dropped wherever the view lists change.
 */
#include "Runtime/Networking/NetworkManager.h"

#include <algorithm>
#include <cstring>

#include "Platform/Network/BitStream.h"
#include "Platform/Network/PeerPlugins.h"
#include "Platform/Network/RakPeer.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Networking/ConnectionTester.h"
#include "Runtime/Networking/MasterServerInterface.h"
#include "Runtime/Networking/NetworkUtility.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Utilities/Word.h"

PALVO_IMPLEMENT_CLASS(NetworkManager)
PALVO_IMPLEMENT_TRANSFERS(NetworkManager)

namespace
{
// The loop's hook for the network update of the managers in slots 13 and 14.
constexpr int kNetworkUpdateHookSlot = 36;
// Sent in the server's reply to a joining client. ProcessClientInit reads it past without
// comparing it.
constexpr int kProtocolVersion = 1;

void NetworkUpdateHook(int)
{
    // The network manager comes first, so master server packets that arrived on its peer are
    // handled before the master server interface runs its own update.
    for (int slot : {kNetworkManager, kMasterServerInterface})
    {
        if (Object* manager = GetManagerPtrFromContext(slot))
            static_cast<GameManager*>(manager)->NetworkUpdate();
    }
}

void LogPlain(const std::string& text, const char* file, int line)
{
    LogDebugMessage(text.c_str(), 0, file, line, kLogLog, 0, 0);
}

void LogAlwaysError(const std::string& text, const char* file, int line)
{
    LogDebugMessage(text.c_str(), 0, file, line, kLogError, 0, 0);
}
}  // namespace

#define NET_ERROR(text) LogAlwaysError((text), __FILE__, __LINE__)
// This and the INFO and FULL macros expand to member calls, so static functions write them as
// manager.NET_FULL(...), while ERROR and PLAIN use free functions. The text is built before the
// level is tested, so a costly text is paid for even when it is not logged.
#define NET_DROPPABLE_ERROR(text) LogDroppableError((text), __FILE__, __LINE__)
#define NET_PLAIN(text) LogPlain((text), __FILE__, __LINE__)
#define NET_INFO(text) LogInfo((text), __FILE__, __LINE__)
#define NET_FULL(text) LogFull((text), __FILE__, __LINE__)

NetworkManager* GetNetworkManagerPtr()
{
    Object* manager = GetManagerPtrFromContext(kNetworkManager);
    // An empty slot or an object of another class gives null.
    return manager != nullptr && manager->GetClassID() == NetworkManager::kClassID ? static_cast<NetworkManager*>(manager) : nullptr;
}

// For callers that know the manager exists; the pointer is not tested before it is dereferenced.
NetworkManager& GetNetworkManager()
{
    return *GetNetworkManagerPtr();
}

// ---------------------------------------------------------------------------------------------
NetworkManager::NetworkManager(int32_t memoryLabel, ObjectCreationMode mode) : GlobalGameManager(memoryLabel, mode)
{
    m_Peer = RakNet::RakNetworkFactory::CreateRakPeer();
    m_NatClient = new RakNet::NatPunchthroughClient();
    // The object itself is registered as user data, which is how the two static callbacks find
    // their manager again.
    m_Peer->RegisterAsRemoteProcedureCall("__RPCReceiveViewIDBatch", &RPCReceiveViewIDBatch, this);
    m_Peer->RegisterAsRemoteProcedureCall("__RPCRequestViewIDBatch", &RPCRequestViewIDBatch, this);
    RegisterEngineRPCs();
    m_Peer->SetOccasionalPing(true);
    m_NatPunchthrough = false;
    m_MinimumViewIDs = kDefaultMinimumViewIDs;
    // Used here to give the session fields their starting values. It works on m_Peer, so the peer
    // has to be created first.
    Disconnect(0, true);
    m_PingThread.SetName("Network Ping");
}

NetworkManager::~NetworkManager()
{
    // The ping thread is joined before the members it may rely on go away.
    StopPingThread();
    DestroyConnectionTester();
    // The peer is already gone when CleanupBeforeDestroy has run. The NAT client is not freed
    // there, so it is deleted here in either case, after the peer that carried it.
    if (m_Peer != nullptr)
    {
        m_Peer->DetachPlugin(m_NatClient);
        RakNet::RakNetworkFactory::DestroyRakPeer(m_Peer);
    }
    delete m_NatClient;
}

void NetworkManager::InitializeClass()
{
    GetPlayerLoopHooks().hooks[kNetworkUpdateHookSlot] = &NetworkUpdateHook;
}

void NetworkManager::CleanupClass()
{
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    // Clears the slot only while it still holds this hook, so a function placed there by other
    // code stays.
    if (hooks.hooks[kNetworkUpdateHookSlot] == &NetworkUpdateHook)
        hooks.hooks[kNetworkUpdateHookSlot] = nullptr;
}

void NetworkManager::CleanupBeforeDestroy()
{
    // The ping thread is joined here too: a manager destroyed without a quit leaves none behind.
    StopPingThread();
    DestroyConnectionTester();
    if (m_Peer != nullptr)
    {
        m_Peer->DetachPlugin(m_NatClient);
        RakNet::RakNetworkFactory::DestroyRakPeer(m_Peer);
        m_Peer = nullptr;
    }
    // Gives back the references PingWrapper took for requests still waiting. A request already
    // handed to the thread has left the queue and is not released here.
    for (PingTime* request : m_PingQueue)
        request->Release();
    m_PingQueue.clear();
    m_SynchronisedViews.clear();
    m_NonSynchronisedViews.clear();
    m_AllViews.clear();
    DropViewIndex();
    Super::CleanupBeforeDestroy();
}

void NetworkManager::ResetToDefaults()
{
    m_DebugLevel = 0;
    m_Sendrate = 15.0f;
    m_AssetToPrefab.clear();
    m_PrefabToAsset.clear();
}

void NetworkManager::OnAfterLoad(int)
{
    // Sorts by GUID, and stably, so entries with equal GUIDs keep their loaded order. The reverse
    // list is then rebuilt from scratch, which makes a repeated load harmless.
    std::stable_sort(m_AssetToPrefab.begin(), m_AssetToPrefab.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    m_PrefabToAsset.clear();
    for (const auto& entry : m_AssetToPrefab)
        m_PrefabToAsset.emplace_back(entry.second.GetInstanceID(), entry.first);
}

// Returns a pointer into m_PrefabToAsset, good until that list is next cleared or rebuilt. When
// several GUIDs name the same prefab, the one that sorts first is found.
const NetworkPrefabGUID* NetworkManager::FindPrefabGUID(int32_t prefabInstanceID) const
{
    for (const auto& entry : m_PrefabToAsset)
        if (entry.first == prefabInstanceID)
            return &entry.second;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
void NetworkManager::LogError(const std::string& text, const char* file, int line, int32_t instanceID)
{
    LogDebugMessage(text.c_str(), 0, file, line, kLogError, instanceID, 0);
}

void NetworkManager::LogMessage(const std::string& text, const char* file, int line, int32_t instanceID)
{
    LogDebugMessage(text.c_str(), 0, file, line, kLogLog, instanceID, 0);
}

int32_t NetworkManager::CurrentDebugLevel()
{
    const NetworkManager* manager = GetNetworkManagerPtr();
    // Without a manager the level is 0, at which errors pass and the info and full messages do
    // not.
    return manager != nullptr ? manager->m_DebugLevel : 0;
}

void NetworkManager::LogDroppableError(const std::string& text, const char* file, int line, int32_t instanceID) const
{
    // Level 0 passes, so these errors disappear only at a negative level. Level 1 adds the info
    // messages and level 2 the full ones.
    if (m_DebugLevel >= 0)
        LogError(text, file, line, instanceID);
}

void NetworkManager::LogInfo(const std::string& text, const char* file, int line, int32_t instanceID) const
{
    if (m_DebugLevel >= 1)
        LogMessage(text, file, line, instanceID);
}

void NetworkManager::LogFull(const std::string& text, const char* file, int line, int32_t instanceID) const
{
    if (m_DebugLevel >= 2)
        LogMessage(text, file, line, instanceID);
}

void NetworkManager::SendToAllActiveGameObjects(const MessageIdentifier& message, int32_t value, bool withValue)
{
    MessageData data;
    // Without a value the message goes out with empty data. Otherwise the data gets the address of
    // the parameter, which outlives the send.
    if (withValue)
        data = MessageData(kMessageDataInt, &value);
    Palvo::SendMessageToEveryActiveGameObject(message, data);
}

// ---------------------------------------------------------------------------------------------
void NetworkManager::Disconnect(int timeoutMs, bool resetParameters)
{
    // This must come before the peer is shut down and the type is reset: removing the host's row
    // needs the open connection, and UnregisterHost asks IsServer before it detaches its plugin.
    if (MasterServerInterface* master = GetMasterServerInterfacePtr())
    {
        master->UnregisterHost();
        master->ShutdownQueryConnection();
    }
    // A negative timeout is raised to 0; cast as it is, -50 would become a wait of over four
    // billion milliseconds.
    m_Peer->Shutdown(static_cast<unsigned>(std::max(0, timeoutMs)), 0, RakNet::PacketPriority::kLow);
    // Sent only when a session existed, and before the fields below are reset, so handlers still
    // see the peer type and the players.
    if (m_PeerType == kServer || m_PeerType == kClient)
        SendToAllActiveGameObjects(kOnDisconnectedFromServer, RakNet::kDisconnectionNotification, true);
    // Security and the incoming password outlast a disconnect unless the caller asks for a reset.
    if (resetParameters)
    {
        m_Peer->DisableSecurity();
        m_Peer->SetIncomingPassword(nullptr, 0);
    }
    m_RPCBuffer.clear();
    m_PeerType = kDisconnected;
    // A queue paused during the old session would keep NetworkUpdate from receiving anything in
    // the next one.
    m_MessageQueueRunning = true;
    m_SendGroupMask = 0;
    m_LevelPrefix = 0;
    m_Players.clear();
    m_ServerAddress = RakNet::kUnassignedSystemAddress;
    m_ServerPassword.clear();
    m_PlayerID = -1;
    m_HighestPlayerID = 0;
    // Lies before any real time, so the first round of view states in a new session is not held
    // back by the old one.
    m_LastSendTime = -1.0;
    m_InternalConnectPending = false;
    m_InitIndices.clear();
    // The views stay in their lists and lose only what belonged to the session, in step with the
    // cleared m_InitIndices.
    for (NetworkViewEntry* view : m_AllViews)
        view->ResetNetworkState();
}

void NetworkManager::NetworkShutdown()
{
    InputManager* input = GetInputManagerPtr();
    // The session and its settings are given up only when the application is quitting. Any other
    // call leaves a running connection as it is.
    if (input == nullptr || !input->GetQuitRequested())
        return;
    Disconnect(100, true);
    m_MinimumViewIDs = kDefaultMinimumViewIDs;
    m_Peer->DetachPlugin(m_NatClient);
    m_NatPunchthrough = false;
    m_NatTargetGUID = RakNet::kUnassignedPeerGUID;
    m_FacilitatorAddress = RakNet::kUnassignedSystemAddress;
    m_FacilitatorPort = kDefaultFacilitatorPort;
    m_PreviousFacilitatorAddress = RakNet::kUnassignedSystemAddress;
    m_PreviousMasterServerAddress = RakNet::kUnassignedSystemAddress;
    m_ConnectionTesterAddress = RakNet::kUnassignedSystemAddress;
    m_ConnectionTesterPort = kDefaultTesterPort;
    DestroyConnectionTester();
    // Set after the tester is destroyed, so no status of a finished test is left to be read.
    m_ConnectionTesterStatus = -1;
    m_MaxConnections = 0;
    StopPingThread();
    m_ProxyAddress = RakNet::kUnassignedSystemAddress;
    m_ProxyPort = kDefaultProxyPort;
    m_UseProxy = false;
    m_ProxyPassword.clear();
    m_RelayPort = 0;
}

// Returns 0 when the server runs and -1 when it does not. Trouble with the proxy or the
// facilitator is not part of the result, since the server is already up by then.
int NetworkManager::InitializeServer(int maxConnections, int port, const std::string& password)
{
    if (m_Peer->IsActive() || m_PeerType != kDisconnected)
    {
        NET_ERROR("Cannot start a server while the network is running. Disconnect first.");
        return -1;
    }
    // The upper limit is 65535 - 8 = 65527 connections. Both numbers are cast to 16 bits below,
    // and this test keeps those casts from cutting anything off.
    if (maxConnections < 0 || maxConnections > 0xFFFF - 8 || port < 0 || port > 0xFFFF)
    {
        NET_ERROR(FormatString("Cannot start a server for %d connections on port %d.", maxConnections, port));
        return -1;
    }
    RakNet::SocketDescriptor descriptor(static_cast<unsigned short>(port), "127.0.0.1");
    // A server of no connections still runs a peer.
    const unsigned short peers = static_cast<unsigned short>(std::max(1, maxConnections));
    if (!m_Peer->Startup(peers, 1, &descriptor, 1))
    {
        NET_ERROR(FormatString("Failed to initialize network interface. Is the listen port %d already in use?", port));
        return -1;
    }
    // Uses the number asked for, not the one the peer was started with: for 0 connections the peer
    // has one place but admits nobody.
    m_Peer->SetMaximumIncomingConnections(static_cast<unsigned short>(maxConnections));
    SetIncomingPassword(password);
    m_PeerType = kServer;
    // The server is player 0. Clients start at 1, because ProcessClientInitRequest raises
    // m_HighestPlayerID before using it.
    m_PlayerID = 0;
    m_HighestPlayerID = 0;
    m_SendGroupMask = 0xFFFFFFFFu;
    m_MaxConnections = maxConnections;
    m_ViewIDAllocator.Initialize(kDefaultBatchSize, static_cast<uint32_t>(m_MinimumViewIDs), 0, 0);
    NET_INFO(FormatString("Running as server. Player ID is %d.", m_PlayerID));
    if (m_UseProxy && !ConnectToProxy())
        NET_ERROR(FormatString("Failed to connect to proxy server at %s\n", m_ProxyAddress.ToString().c_str()));
    if (m_NatPunchthrough)
        ConnectToFacilitator();
    return 0;
}

// Starts the peer and asks for the connection; 0 means only that the request is under way. The
// peer type becomes kClient later, in ProcessClientInit.
int NetworkManager::Connect(const std::string& host, int port, const std::string& password)
{
    if (m_Peer->IsActive() || m_PeerType != kDisconnected)
    {
        NET_ERROR("Cannot connect while the network is running. Disconnect first.");
        return -1;
    }
    RakNet::SocketDescriptor descriptor(0, "127.0.0.1");
    // The port is tested first, so a bad one returns without the peer having been started.
    if (port <= 0 || port > 0xFFFF || !m_Peer->Startup(1, 1, &descriptor, 1))
    {
        NET_ERROR("Failed to connect. This is caused by an incorrect parameters, internal error or too many existing connections.");
        return -3;
    }
    const int result = ConnectToServer(host.c_str(), static_cast<unsigned short>(port), password.c_str());
    // The peer was started above and must be stopped again, or the next attempt would be refused
    // because the peer is active.
    if (result != 0)
        m_Peer->Shutdown(0);
    return result;
}

// Connects directly or through the proxy and expects a peer that is already started. It is also
// used for the pong that answers an internal connect attempt.
int NetworkManager::ConnectToServer(const char* host, unsigned short port, const char* password)
{
    // Connecting as a client turns NAT punchthrough off and takes its plugin from the peer.
    if (m_NatPunchthrough)
    {
        m_Peer->DetachPlugin(m_NatClient);
        m_NatPunchthrough = false;
    }
    const int passwordLength = password != nullptr ? static_cast<int>(std::strlen(password)) : 0;
    if (m_UseProxy)
    {
        if (!ConnectToProxy())
        {
            NET_ERROR(FormatString("Failed to connect to proxy server at %s\n", m_ProxyAddress.ToString().c_str()));
            return -2;
        }
        NET_INFO(FormatString("Sent connect request to proxy at %s\n", m_ProxyAddress.ToString().c_str()));
        RakNet::SystemAddress server;
        if (server.SetBinaryAddress(host))
            server.port = port;
        // The proxy is the system being connected to here, so the wanted server's address and
        // password are kept for when the proxy has answered. If the host does not resolve, the
        // port is not filled in either.
        m_ServerAddress = server;
        m_ServerPassword = passwordLength > 0 ? std::string(password, static_cast<size_t>(passwordLength)) : std::string();
        NET_INFO("Running as client. No player ID set yet.");
        return 0;
    }
    if (!m_Peer->Connect(host, port, password, passwordLength, 0, 12, 500, 0))
    {
        NET_ERROR("Failed to connect. This is caused by an incorrect parameters, internal error or too many existing connections.");
        return -3;
    }
    NET_INFO("Running as client. No player ID set yet.");
    return 0;
}

void NetworkManager::SetIncomingPassword(const std::string& password)
{
    // An empty text means no password and is passed on as null with length 0, which makes
    // IsPasswordProtected answer false.
    if (password.empty())
        m_Peer->SetIncomingPassword(nullptr, 0);
    else
        m_Peer->SetIncomingPassword(password.data(), static_cast<int>(password.size()));
}

std::string NetworkManager::GetIncomingPassword() const
{
    return m_Peer->GetIncomingPassword();
}

bool NetworkManager::IsPasswordProtected() const
{
    return !m_Peer->GetIncomingPassword().empty();
}

// ---------------------------------------------------------------------------------------------
void NetworkManager::NetworkUpdate()
{
    // The index serves the lookups of consecutive state updates. Views may have changed since the
    // last update, so it starts out dropped.
    DropViewIndex();
    m_Packet = nullptr;
    // While the message queue is paused no packet is taken, and the timeouts, the tester and the
    // sending below still run.
    if (m_MessageQueueRunning)
        m_Packet = m_Peer->ReceiveIgnoreRPC();
    // If no pong has come within five seconds the attempt is given up. Clearing the flag also
    // keeps a late pong from starting a connection.
    if (m_InternalConnectPending && GetNetworkSystemTime() - m_InternalConnectStart > 5.0)
    {
        m_InternalConnectPending = false;
        NET_DROPPABLE_ERROR("Unable to connect internally to NAT target(s), no response.");
        SendToAllActiveGameObjects(kOnFailedToConnect, -5, true);
    }
    if (m_ConnectionTester != nullptr)
        m_ConnectionTesterStatus = m_ConnectionTester->Update();
    // One measurement runs at a time; further requests wait for a later update.
    if (!m_PingQueue.empty() && !m_PingThread.IsRunning())
    {
        // The previous measurement's thread has ended; its handle is let go before the next.
        m_PingThread.WaitForExit(false);
        PingTime* request = m_PingQueue.front();
        // The reference taken by PingWrapper leaves the queue together with the request, so
        // CleanupBeforeDestroy will not release it.
        m_PingQueue.pop_front();
        m_PingThread.SetPriority(kNormalPriority);
        m_PingThread.Launch(&PingThreadMain, request);
    }
    while (m_Packet != nullptr)
    {
        // Read now because it is needed once more after the packet has been freed.
        const int identifier = PacketIdentifier(*m_Packet);
        MasterServerInterface* master = GetMasterServerInterfacePtr();
        // The sender's address decides, so everything the master server sends over this peer goes
        // to its interface, ordinary connection messages included.
        if (master != nullptr && m_Packet->systemAddress == master->GetMasterServerAddress())
            master->HandlePacket(*m_Packet);
        else
            DispatchPacket(*m_Packet);
        RakNet::RakPeer::DeallocatePacket(m_Packet);
        // Other packets may run handlers that add or remove views, so the index is dropped after
        // them. A run of state messages keeps it, which spares rebuilding it for each one.
        if (identifier != kStateUpdateMsg && identifier != kInitialStateMsg)
            DropViewIndex();
        m_Packet = nullptr;
        // A handler may have paused the queue; the packets not yet taken then stay with the peer.
        if (!m_MessageQueueRunning)
            break;
        m_Packet = m_Peer->ReceiveIgnoreRPC();
    }
    DropViewIndex();
    TimeManager* time = GetTimeManagerPtr();
    // The rate is tested for being positive before it is used as a divisor.
    if (time != nullptr && m_Peer->IsActive() && !m_Players.empty() && m_Sendrate > 0.0f)
    {
        const double now = time->GetRealtime();
        // At the default rate of 15 the gap is 1/15, about 0.067 seconds. The time is set to now
        // instead of being advanced by one gap, so a long frame is followed by one round and not
        // by several to catch up.
        if (now > m_LastSendTime + 1.0 / static_cast<double>(m_Sendrate))
        {
            SendViewStates();
            m_LastSendTime = now;
        }
    }
}

// Finds the message number behind an optional timestamp: one marker byte and eight bytes of time
// put it at index 9, so ten bytes are needed. A shorter packet with the marker yields the marker
// itself, and an empty one -1.
int NetworkManager::PacketIdentifier(const RakNet::Packet& packet)
{
    if (packet.length == 0 || packet.data == nullptr)
        return -1;
    if (packet.data[0] == RakNet::kTimestamp && packet.length >= 10)
        return packet.data[9];
    return packet.data[0];
}

// A case that returns has dealt with the packet. One that breaks, because the message does not fit
// the present role or sender, ends at the line that logs it as unhandled.
void NetworkManager::DispatchPacket(RakNet::Packet& packet)
{
    const int identifier = PacketIdentifier(packet);
    if (identifier < 0)
        return;
    const RakNet::SystemAddress& sender = packet.systemAddress;
    // The sender's text is made only for the lines that name it: state messages come by the hundred.
    switch (identifier)
    {
        case RakNet::kInternalPing: return;
        case RakNet::kRemoteProcedureCall:
            // The result is null when the call went through and an error text otherwise.
            if (const char* error = m_Peer->HandleRPCPacket(packet.data, packet.length, sender))
                NET_DROPPABLE_ERROR(FormatString("%s", error));
            return;
        case RakNet::kConnectionAccepted: ConnectionAccepted(packet); return;
        case RakNet::kConnectionAttemptFailed:
            NET_ERROR(FormatString("The connection request to %s failed. Are you sure the server can be connected to?", sender.ToString().c_str()));
            SendToAllActiveGameObjects(kOnFailedToConnect, identifier, true);
            return;
        case RakNet::kAlreadyConnected:
            NET_DROPPABLE_ERROR(FormatString("Failed to connect to %s because this system is already connected. This can occur when the network "
                                             "connection is disconnected too quickly for the remote system to receive the disconnect "
                                             "notification, for example when using Network.Disconnect(0).",
                                             sender.ToString().c_str()));
            SendToAllActiveGameObjects(kOnFailedToConnect, identifier, true);
            return;
        case RakNet::kNewIncomingConnection:
            // The tester makes the other side connect back, so this incoming connection is a test
            // result and not a player.
            if (m_ConnectionTesterAddress != RakNet::kUnassignedSystemAddress && sender == m_ConnectionTesterAddress)
            {
                if (m_ConnectionTester != nullptr)
                    m_ConnectionTesterStatus = m_ConnectionTester->ConnectedBack();
                return;
            }
            if (IsServer())
            {
                NET_INFO(FormatString("New connection established (%s)", sender.ToString().c_str()));
                return;
            }
            // A client or an idle peer takes no connections and closes this one again.
            m_Peer->CloseConnection(sender, true, 0, RakNet::PacketPriority::kLow);
            NET_DROPPABLE_ERROR("New incoming connection but not a server.");
            return;
        case RakNet::kNoFreeIncomingConnections:
            NET_ERROR("The system we attempted to connect to is not accepting new connections.");
            SendToAllActiveGameObjects(kOnFailedToConnect, identifier, true);
            return;
        case RakNet::kDisconnectionNotification:
        case RakNet::kConnectionLost: ClientConnectionDisconnected(identifier, packet); return;
        case RakNet::kPublicKeyMismatch:
            NET_ERROR("We preset an RSA public key which does not match what the system we connected to is using.");
            SendToAllActiveGameObjects(kOnFailedToConnect, identifier, true);
            return;
        case RakNet::kConnectionBanned:
            NET_ERROR("We are banned from the system we attempted to connect to.");
            SendToAllActiveGameObjects(kOnFailedToConnect, identifier, true);
            return;
        case RakNet::kInvalidPassword:
            // The proxy and the server can both refuse a password, and the sender tells which one
            // it was.
            if (m_ProxyAddress != RakNet::kUnassignedSystemAddress && sender == m_ProxyAddress)
                NET_ERROR("The proxy server is using a password and has refused our connection because we did not set it correctly.");
            else
                NET_ERROR("The remote system is using a password and has refused our connection because we did not set the correct password.");
            SendToAllActiveGameObjects(kOnFailedToConnect, identifier, true);
            return;
        case RakNet::kModifiedPacket: NET_ERROR("A packet has been tampered with in transit."); return;
        case RakNet::kPong:
            NET_PLAIN(FormatString("Received pong from %s", sender.ToString().c_str()));
            if (m_InternalConnectPending)
            {
                // The first pong wins. With the flag cleared, further pongs are only logged and
                // the five-second timeout no longer fires.
                m_InternalConnectPending = false;
                const std::string host = sender.ToString(false);
                ConnectToServer(host.c_str(), sender.port, m_ServerPassword.c_str());
            }
            return;
        case RakNet::kNatTargetNotConnected:
        case RakNet::kNatConnectionToTargetLost:
        case RakNet::kNatPunchthroughFailed:
        case RakNet::kNatPunchthroughSucceeded: ProcessNatResult(identifier, packet); return;
        case kProxyToServerMsg:
        case kProxyServerInitMsg:
            // Only the proxy this server connected to speaks for other addresses.
            if (!IsServer() || !m_UseProxy || sender != m_ProxyAddress)
            {
                NET_DROPPABLE_ERROR(FormatString("Relayed message %d from %s, which is not the proxy server, was refused.", identifier,
                                                 sender.ToString().c_str()));
                return;
            }
            if (identifier == kProxyToServerMsg)
                ProcessProxyToServer(packet);
            else
                ProcessProxyServerInit(packet);
            return;
        case kStateUpdateMsg:
        case kInitialStateMsg: ProcessStateUpdate(packet); return;
        case kRemoveRPCsMsg:
            if (!IsServer())
                break;
            ProcessRemoveRPCs(packet);
            return;
        case kClientInitMsg:
            // Accepted only before a role is set, and only from the system this peer joined, which
            // is the proxy when one is used. A second init would otherwise replace the player ID
            // in mid-session.
            if (IsServer() || IsClient() || sender != (m_UseProxy ? m_ProxyAddress : m_ServerAddress))
                break;
            ProcessClientInit(packet);
            return;
        case kClientInitRequestMsg:
            // A sender that already has a record is refused, so a repeated request does not create
            // a second player for one address.
            if (!IsServer() || FindPlayerID(sender) != -1)
                break;
            ProcessClientInitRequest(packet);
            return;
        default: break;
    }
    NET_DROPPABLE_ERROR(FormatString("Unhandled message %d from %s", identifier, sender.ToString().c_str()));
}

// Sorts out who has gone. The helper connections (tester, earlier master server and facilitator,
// present facilitator, proxy) are tested first, and only what is left counts as a client leaving
// or as the server going away.
void NetworkManager::ClientConnectionDisconnected(int identifier, const RakNet::Packet& packet)
{
    const RakNet::SystemAddress& sender = packet.systemAddress;
    if (m_ConnectionTesterAddress != RakNet::kUnassignedSystemAddress && sender == m_ConnectionTesterAddress)
        return;
    // After a redirect the server has closed its link to the old master server or facilitator
    // itself, so their leaving needs no reaction.
    if (IsServer() && ((m_PreviousMasterServerAddress != RakNet::kUnassignedSystemAddress && sender == m_PreviousMasterServerAddress) ||
                       (m_PreviousFacilitatorAddress != RakNet::kUnassignedSystemAddress && sender == m_PreviousFacilitatorAddress)))
        return;
    if (IsServer() && m_FacilitatorAddress != RakNet::kUnassignedSystemAddress && sender == m_FacilitatorAddress)
    {
        const std::string host = m_FacilitatorAddress.ToString(false);
        // A true result means that the attempt has started, not that the facilitator has been
        // reached again.
        if (m_Peer->Connect(host.c_str(), m_FacilitatorAddress.port, nullptr, 0, 0, 12, 500, 0))
            NET_PLAIN("Connection lost to NAT facilitator, reconnecting.\n");
        else
            NET_ERROR(FormatString("Failed to reconnect to NAT facilitator at %s\n", m_FacilitatorAddress.ToString().c_str()));
        return;
    }
    if (m_ProxyAddress != RakNet::kUnassignedSystemAddress && sender == m_ProxyAddress)
    {
        NET_FULL(FormatString("Lost connection to proxy server at %s", sender.ToString().c_str()));
        if (IsClient())
            SendToAllActiveGameObjects(kOnDisconnectedFromServer, identifier, true);
        return;
    }
    if (IsServer())
    {
        // Logged before ClientLeaves, which erases the record the player ID is looked up from.
        NET_INFO(FormatString("A client has disconnected from this server. Player ID %d, IP %s", FindPlayerID(sender), sender.ToString().c_str()));
        ClientLeaves(sender);
        return;
    }
    NET_PLAIN("The server has disconnected from the client. Most likely the server has shut down.");
    // Sent while the peer type is still kClient and the player list is filled, so handlers can
    // read both.
    SendToAllActiveGameObjects(kOnDisconnectedFromServer, identifier, true);
    m_PeerType = kDisconnected;
    m_Players.clear();
}

void NetworkManager::ClientLeaves(const RakNet::SystemAddress& sender)
{
    const int32_t playerID = FindPlayerID(sender);
    auto record = FindPlayer(playerID);
    if (playerID == -1 || record == m_Players.end())
    {
        NET_ERROR("A client which was not in the connected player list disconnected. ???");
        return;
    }
    // The record stays in the list while the handlers run, so they can still look the player up;
    // the mark shows that it is leaving.
    record->disconnected = true;
    SendToAllActiveGameObjects(kOnPlayerDisconnected, playerID, true);
    // The handlers may have changed the list: find the record again.
    record = FindPlayer(playerID);
    // A handler may have ended the session, which empties the list, and then nothing is left to
    // release or erase.
    if (record != m_Players.end())
    {
        ReleaseInitIndex(record->initIndex);
        m_Players.erase(record);
    }
}

// ---------------------------------------------------------------------------------------------
void NetworkManager::ProcessClientInitRequest(RakNet::Packet& packet, bool relayed)
{
    RakNet::BitStream in(packet.data, packet.length, false);
    if (packet.data[0] == RakNet::kTimestamp && packet.length >= 10)
        in.IgnoreBytes(9);
    int32_t version = 0;
    // A packet without room for the version is dropped before an ID or an index is used up.
    if (!in.IgnoreBytes(1) || !in.Read(version))
        return;
    // Raised first, so the first client gets 1. A departed player's number is not given out again
    // within the session, because the counter only goes up until it is reset.
    const int32_t playerID = ++m_HighestPlayerID;
    NET_FULL(FormatString("Network protocol version %d connected", version));

    NetworkPlayerRecord record;
    record.playerID = playerID;
    record.initIndex = AllocateInitIndex();
    record.address = packet.systemAddress;
    record.guid = packet.guid.ToString();
    record.relayed = relayed;
    // The list gets a copy. The sends below use the local record, which stays valid whatever
    // happens to the vector.
    m_Players.push_back(record);

    RakNet::BitStream reply;
    // The order of these writes is the format that ProcessClientInit reads: message byte, version,
    // server's player ID, client's player ID, batch size, batch count, then the batches. Both
    // functions must change together.
    reply.Write(static_cast<uint8_t>(kClientInitMsg));
    reply.Write(static_cast<int32_t>(kProtocolVersion));
    reply.Write(m_PlayerID);
    reply.Write(playerID);
    const uint32_t batchSize = m_ViewIDAllocator.GetBatchSize();
    // Rounds up to whole batches: a minimum of 100 with batches of 50 gives 99 / 50 + 1 = 2, and a
    // minimum of 101 gives 3. A batch size of 0 is caught first, as it would be a division by
    // zero.
    const uint32_t batches = batchSize == 0 ? 1 : (static_cast<uint32_t>(m_MinimumViewIDs) - 1) / batchSize + 1;
    reply.Write(batchSize);
    reply.Write(batches);
    for (uint32_t i = 0; i < batches; ++i)
        reply.Write(m_ViewIDAllocator.AllocateBatch(playerID));
    NET_FULL(FormatString("Allocated %u batches of size %u for player %d", batches, batchSize, playerID));
    if (SendToPlayer(record, reply))
        NET_INFO(FormatString("Sent initalization to player %d", playerID));
    else
        NET_ERROR("Failed to send initialization message to new client");
    // The buffered calls follow the init message, which gives the client its player ID, and
    // scripts on the server hear of the player last.
    SendBufferedRPCs(record);
    SendToAllActiveGameObjects(kOnPlayerConnected, playerID, true);
}

void NetworkManager::ProcessClientInit(RakNet::Packet& packet)
{
    RakNet::BitStream in(packet.data, packet.length, false);
    if (packet.data[0] == RakNet::kTimestamp && packet.length >= 10)
        in.IgnoreBytes(9);
    int32_t ignored = 0, ownPlayerID = 0;
    uint32_t serverPlayerID = 0, batchSize = 0, batchCount = 0;
    // Everything is read before anything is stored, so a truncated packet leaves the client
    // unconnected instead of half set up.
    if (!in.IgnoreBytes(1) || !in.Read(ignored) || !in.Read(serverPlayerID) || !in.Read(ownPlayerID) || !in.Read(batchSize) ||
        !in.Read(batchCount))
        return;
    m_ViewIDAllocator.Initialize(batchSize, static_cast<uint32_t>(m_MinimumViewIDs), static_cast<int32_t>(serverPlayerID), ownPlayerID);
    // The count comes from the peer: only the batches the packet holds are taken.
    for (uint32_t i = 0; i < batchCount && in.GetNumberOfUnreadBits() >= 32; ++i)
    {
        // Each batch takes 32 bits: with a count of 1000 and 64 bits left, two are read and the
        // loop ends.
        uint32_t batch = 0;
        in.Read(batch);
        m_ViewIDAllocator.AddReceivedBatch(batch);
    }
    m_PlayerID = ownPlayerID;
    // The server is the client's entry in its own player list, with the sender's address, which is
    // the proxy's when one is used.
    NetworkPlayerRecord server;
    server.playerID = static_cast<int32_t>(serverPlayerID);
    server.initIndex = 0;
    server.address = packet.systemAddress;
    m_Players.push_back(server);
    m_PeerType = kClient;
    // Behind a proxy the server's messages arrive from the proxy, so this address is the one that
    // later sender checks have to match.
    if (m_UseProxy)
        m_ServerAddress = m_ProxyAddress;
    m_SendGroupMask = 0xFFFFFFFFu;
    // Sent once the ID, the player list and the role are set, so handlers can use the network at
    // once.
    SendToAllActiveGameObjects(kOnConnectedToServer, 0, false);
    NET_INFO(FormatString("Set player ID to %d\n", m_PlayerID));
}

// Gives a player a small index under which each view keeps its per-player flags. The lowest free
// one is taken: when the player with 1 out of 0, 1 and 2 leaves, the next to join gets 1.
int32_t NetworkManager::AllocateInitIndex()
{
    for (size_t i = 0; i < m_InitIndices.size(); ++i)
    {
        if (m_InitIndices[i])
            continue;
        m_InitIndices[i] = true;
        for (NetworkViewEntry* view : m_AllViews)
        {
            // A reused index still carries the flags of the player who had it before. Without this
            // reset, views would count their initial state as already sent to the newcomer.
            view->SetInitialStateSent(static_cast<int32_t>(i), false);
            view->SetScope(static_cast<int32_t>(i), true);
        }
        return static_cast<int32_t>(i);
    }
    const int32_t index = static_cast<int32_t>(m_InitIndices.size());
    // A new index has no earlier user, so there is no sent flag to take back and only the scope is
    // set.
    m_InitIndices.push_back(true);
    for (NetworkViewEntry* view : m_AllViews)
        view->SetScope(index, true);
    return index;
}

void NetworkManager::ReleaseInitIndex(int32_t index)
{
    // The bounds matter because Disconnect may have emptied the list since the index was given
    // out.
    if (index >= 0 && static_cast<size_t>(index) < m_InitIndices.size())
        m_InitIndices[static_cast<size_t>(index)] = false;
}

// ---------------------------------------------------------------------------------------------
std::vector<NetworkPlayerRecord>::iterator NetworkManager::FindPlayer(int32_t playerID)
{
    // Gives the end of the list when no player matches, and the iterator is void once m_Players
    // changes.
    return std::find_if(m_Players.begin(), m_Players.end(), [playerID](const NetworkPlayerRecord& r) { return r.playerID == playerID; });
}

const NetworkPlayerRecord* NetworkManager::FindPlayerRecord(int32_t playerID) const
{
    // -2 on a client is the server.
    if (playerID == -2 && IsClient())
    {
        // The server's record holds its real player ID and not -2, so it is found by address.
        for (const NetworkPlayerRecord& r : m_Players)
            if (r.address == m_ServerAddress)
                return &r;
        return nullptr;
    }
    for (const NetworkPlayerRecord& r : m_Players)
        if (r.playerID == playerID)
            return &r;
    return nullptr;
}

std::string NetworkManager::GetPlayerIPAddress(int32_t playerID) const
{
    // On a server behind a proxy, -2 stands for the proxy, which has no record in the player list,
    // so it is answered before the lookup.
    if (playerID == -2 && IsServer() && m_UseProxy)
        return m_ProxyAddress != RakNet::kUnassignedSystemAddress ? m_ProxyAddress.ToString(false) : std::string();
    const NetworkPlayerRecord* record = FindPlayerRecord(playerID);
    if (record == nullptr || record->address == RakNet::kUnassignedSystemAddress)
        return std::string();
    return record->address.ToString(false);
}

int32_t NetworkManager::GetPlayerPort(int32_t playerID) const
{
    // The proxy's player is its relay port.
    if (playerID == -2 && IsServer() && m_UseProxy)
        return m_RelayPort;
    const NetworkPlayerRecord* record = FindPlayerRecord(playerID);
    // An unknown player gives port 0, as GetPlayerIPAddress gives an empty text and GetPlayerGUID
    // the text "0".
    return record != nullptr ? record->address.port : 0;
}

std::string NetworkManager::GetPlayerGUID(int32_t playerID) const
{
    if (playerID == -2 && IsServer() && m_UseProxy)
        return m_Peer->GetGuidFromSystemAddress(m_ProxyAddress).ToString();
    const NetworkPlayerRecord* record = FindPlayerRecord(playerID);
    return record != nullptr ? record->guid : std::string("0");
}

RakNet::SystemAddress NetworkManager::GetPlayerAddress(int32_t playerID) const
{
    const NetworkPlayerRecord* record = FindPlayerRecord(playerID);
    return record != nullptr ? record->address : RakNet::kUnassignedSystemAddress;
}

int32_t NetworkManager::FindPlayerID(const RakNet::SystemAddress& address) const
{
    for (const NetworkPlayerRecord& r : m_Players)
        if (r.address == address)
            return r.playerID;
    // Player 0 is the server, so a missing player is told by -1.
    return -1;
}

bool NetworkManager::MayReceiveGroupFrom(const RakNet::SystemAddress& address, int group) const
{
    for (const NetworkPlayerRecord& r : m_Players)
        if (r.address == address)
            return group >= 0 && group < 32 && (r.receiveGroupMask & (1u << group)) != 0;
    return false;
}

bool NetworkManager::MaySendGroupTo(const RakNet::SystemAddress& address, int group) const
{
    for (const NetworkPlayerRecord& r : m_Players)
        if (r.address == address)
            return group >= 0 && group < 32 && (r.sendGroupMask & (1u << group)) != 0;
    // Unlike MayReceiveGroupFrom, an address without a record is also logged at the info level.
    NET_INFO(FormatString("NetworkPlayer instance not found for address %s, probably not connected", address.ToString().c_str()));
    return false;
}

int32_t NetworkManager::GetLocalPort() const
{
    // The 0 of an inactive peer is what RegisterHost takes as the sign that no server is running.
    return m_Peer->IsActive() ? m_Peer->GetInternalID().port : 0;
}

std::string NetworkManager::GetLocalGUID() const
{
    return m_Peer->GetMyGUID().ToString();
}

std::string NetworkManager::GetExternalIP() const
{
    return m_Peer->GetExternalID(RakNet::kUnassignedSystemAddress).ToString(false);
}

int32_t NetworkManager::GetExternalPort() const
{
    return m_Peer->GetExternalID(RakNet::kUnassignedSystemAddress).port;
}

// ---------------------------------------------------------------------------------------------
NetworkViewID NetworkManager::NextSceneViewID() const
{
    uint32_t highest = 0;
    for (const NetworkViewEntry* view : m_AllViews)
    {
        const NetworkViewID id = view->GetViewID();
        if (id.IsSceneID())
            highest = std::max(highest, id.id);
    }
    // One above the highest scene ID in use, so gaps are not filled: with 1 and 4 present the
    // result is 5. With no scene views it is 1, as 0 counts as invalid.
    return NetworkViewID::Scene(highest + 1, 0);
}

NetworkViewID NetworkManager::ValidateSceneViewID(const NetworkViewEntry* view, const NetworkViewID& viewID) const
{
    // An ID is kept when it is not 0, is a scene ID and belongs to no other registered view; the
    // view's own entry is passed over. Otherwise a new ID is returned, and the caller has to
    // assign it, since the view is not changed here.
    bool valid = viewID.id != 0 && viewID.IsSceneID();
    for (const std::vector<NetworkViewEntry*>* list : {&m_SynchronisedViews, &m_NonSynchronisedViews})
    {
        for (const NetworkViewEntry* other : *list)
            if (valid && other != view && other->GetViewID() == viewID)
                valid = false;
    }
    if (valid)
        return viewID;
    NET_PLAIN(FormatString("Fixing invalid scene view ID %s", viewID.ToString().c_str()));
    return NextSceneViewID();
}

void NetworkManager::AddView(NetworkViewEntry& view)
{
    DropViewIndex();
    // A view that is already listed is not added again, so calling this twice does no harm.
    if (std::find(m_AllViews.begin(), m_AllViews.end(), &view) == m_AllViews.end())
        m_AllViews.push_back(&view);
}

void NetworkManager::RemoveView(NetworkViewEntry& view)
{
    DropViewIndex();
    // The view leaves the two registration lists as well, as these hold plain pointers that would
    // dangle once it is destroyed.
    UnregisterView(view);
    m_AllViews.erase(std::remove(m_AllViews.begin(), m_AllViews.end(), &view), m_AllViews.end());
}

void NetworkManager::RegisterView(NetworkViewEntry& view, bool synchronised)
{
    DropViewIndex();
    // Taken out of both lists first, so a view sits in one of them, once, even when it is
    // registered again or changes its kind.
    UnregisterView(view);
    (synchronised ? m_SynchronisedViews : m_NonSynchronisedViews).push_back(&view);
}

void NetworkManager::UnregisterView(NetworkViewEntry& view)
{
    DropViewIndex();
    for (std::vector<NetworkViewEntry*>* list : {&m_SynchronisedViews, &m_NonSynchronisedViews})
        list->erase(std::remove(list->begin(), list->end(), &view), list->end());
}

// ---------------------------------------------------------------------------------------------
void NetworkManager::RPCRequestViewIDBatch(RakNet::RPCParameters* parameters)
{
    // Runs on the server when a client has run short of view IDs; the manager comes from the user
    // data given at registration.
    NetworkManager& manager = *static_cast<NetworkManager*>(parameters->userData);
    // Batches are the server's to hand out.
    if (!manager.IsServer())
        return;
    const int32_t playerID = manager.FindPlayerID(parameters->sender);
    // A batch belongs to a player ID, so a sender without a record gets none.
    if (playerID == -1)
    {
        manager.NET_DROPPABLE_ERROR("Failed to send RPC batch to because he is not in the player list!");
        return;
    }
    const uint32_t batch = manager.m_ViewIDAllocator.AllocateBatch(playerID);
    RakNet::BitStream payload;
    payload.Write(batch);
    // A client behind the proxy is answered through it.
    const NetworkPlayerRecord* record = manager.FindPlayerRecord(playerID);
    // The record is tested for null before its relayed flag is read; without a record the answer
    // goes directly to the sender.
    const bool sent = record != nullptr && record->relayed
                          ? manager.m_Peer->RPCRelay("__RPCReceiveViewIDBatch", &payload, RakNet::PacketPriority::kHigh,
                                                     RakNet::PacketReliability::kReliableOrdered, 0, manager.m_ProxyAddress, parameters->sender, nullptr)
                          : manager.m_Peer->RPC("__RPCReceiveViewIDBatch", &payload, RakNet::PacketPriority::kHigh,
                                                RakNet::PacketReliability::kReliableOrdered, 0, parameters->sender, false, nullptr);
    if (sent)
        manager.NET_FULL(FormatString("Sent batch %u of size %u to %d\n", batch, manager.m_ViewIDAllocator.GetBatchSize(), playerID));
    else
        manager.NET_DROPPABLE_ERROR("Failed to send RPC batch to client!");
}

void NetworkManager::RPCReceiveViewIDBatch(RakNet::RPCParameters* parameters)
{
    NetworkManager& manager = *static_cast<NetworkManager*>(parameters->userData);
    // The size comes in bits and is rounded up to whole bytes: 32 bits give 4 bytes and 33 give 5.
    RakNet::BitStream in(parameters->input, (parameters->numberOfBitsOfData + 7) / 8, false);
    uint32_t batch = 0;
    // Fewer than 32 bits cannot hold a batch number, and only the server this client belongs to
    // may supply one.
    if (parameters->numberOfBitsOfData < 32 || !in.Read(batch) || parameters->sender != manager.m_ServerAddress)
    {
        manager.NET_DROPPABLE_ERROR("Failed receiving RPC batch index");
        return;
    }
    manager.m_ViewIDAllocator.AddReceivedBatch(batch);
    // Each received batch settles one outstanding request of the allocator.
    manager.m_ViewIDAllocator.pendingRequests -= 1;
}

// ---------------------------------------------------------------------------------------------
void NetworkManager::PingWrapper(PingTime* request)
{
    if (request == nullptr)
        return;
    // The queue holds its own reference, so the request stays alive even if the caller lets go of
    // it before the thread gets to it.
    request->Retain();
    m_PingQueue.push_back(request);
}

void NetworkManager::StopPingThread()
{
    // Asks the thread to end and then waits for it, so no measurement is running on return.
    // Requests still queued stay there.
    m_PingThread.SignalQuit();
    m_PingThread.WaitForExit(true);
}
