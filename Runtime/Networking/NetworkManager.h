#pragma once

// The legacy multiplayer game's manager (manager slot 13): its peer, role and players, the join
// handshake, view-ID batches, the per-frame message loop and the queue of echo measurements.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "Platform/Network/BitStream.h"
#include "Platform/Network/NetworkTypes.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Networking/NetworkViewID.h"
#include "Runtime/BaseClasses/TransferTraits.h"
#include "Runtime/Threads/Thread.h"

namespace Palvo
{
class GameObject;
}
namespace RakNet
{
class BitStream;
class RakPeer;
class NatPunchthroughClient;
struct RPCParameters;
}
class ConnectionTester;
class PingTime;
struct RPCCall;
struct NetworkMessageInfo;
class NetworkView;

// The engine's own message identifiers: the first byte of a packet, after an optional timestamp.
enum NetworkMessageIdentifier : unsigned char
{
    kStateUpdateMsg = 127,
    kInitialStateMsg = 128,
    kClientInitMsg = 129,
    kRemoveRPCsMsg = 130,
    kClientInitRequestMsg = 131,
    kProxyClientInitMsg = 132,
    kProxyFromClientMsg = 133,
    kProxyRelayHeaderMsg = 134,
    kProxyToServerMsg = 135,
    kProxyServerInitMsg = 136,
    // The master server's own messages.
    kMasterServerRowIdentifierMsg = 200,
    kMasterServerRedirectMsg = 201,
    kMasterServerTextMsg = 202,
    // The connection tester's.
    kConnectionTesterRequestMsg = 253,
    kConnectionTesterBlockedMsg = 254,
};

enum NetworkPeerType : int32_t
{
    kDisconnected = 0,
    kServer = 1,
    kClient = 2,
};

// A prefab's GUID as the asset map stores it: four words, compared in turn.
struct NetworkPrefabGUID
{
    static constexpr const char* kTransferTypeName = "GUID";
    uint32_t data[4] = {0, 0, 0, 0};

    bool operator<(const NetworkPrefabGUID& o) const
    {
        for (int i = 0; i < 4; ++i)
            if (data[i] != o.data[i])
                return data[i] < o.data[i];
        return false;
    }
    bool operator==(const NetworkPrefabGUID& o) const { return !(*this < o) && !(o < *this); }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(data[0], "data[0]");
        transfer.Transfer(data[1], "data[1]");
        transfer.Transfer(data[2], "data[2]");
        transfer.Transfer(data[3], "data[3]");
    }
};

// One connected system: on a server each client, on a client only the server.
struct NetworkPlayerRecord
{
    int32_t playerID = -1;
    int32_t initIndex = 0;
    RakNet::SystemAddress address;
    uint32_t receiveGroupMask = 0xFFFFFFFFu;
    uint32_t sendGroupMask = 0xFFFFFFFFu;
    bool disconnected = false;
    bool relayed = false;
    std::string guid;
};

// A remote call the server keeps for players who join later.
struct BufferedRPC
{
    std::string name;
    int32_t playerID = -1;
    NetworkViewID viewID;
    int32_t group = 0;
    std::vector<uint8_t> payload;
    size_t payloadBits = 0;
};

// What the manager asks of a network view; the network view component answers it.
class NetworkViewEntry
{
public:
    virtual NetworkViewID GetViewID() const = 0;
    virtual int32_t GetViewInstanceID() const { return 0; }
    // The per-player bit sets, indexed by a player's init index.
    virtual void SetInitialStateSent(int32_t initIndex, bool sent) = 0;
    virtual void SetScope(int32_t initIndex, bool inScope) = 0;
    // Forgets what was sent and who owns it (a disconnect).
    virtual void ResetNetworkState() = 0;
    // The state synchronisation a view does itself (a recording view does none).
    virtual int32_t GetGroup() const { return 0; }
    virtual const RakNet::SystemAddress& GetOwnerAddress() const { return RakNet::kUnassignedSystemAddress; }
    virtual void SendState(const RakNet::SystemAddress&, bool) {}
    virtual void UnpackState(RakNet::BitStream&, const struct NetworkMessageInfo&, int) {}
    virtual Palvo::GameObject* GetViewGameObject() const { return nullptr; }

protected:
    ~NetworkViewEntry() {}
};

class NetworkManager : public GlobalGameManager
{
    PALVO_DECLARE_CLASS(NetworkManager, GlobalGameManager, 149)
    PALVO_DECLARE_TRANSFERS()

public:
    static constexpr int32_t kDefaultFacilitatorPort = 50005;
    static constexpr int32_t kDefaultTesterPort = 10737;
    static constexpr int32_t kDefaultProxyPort = 10746;
    static constexpr int32_t kDefaultMinimumViewIDs = 100;
    static constexpr uint32_t kDefaultBatchSize = 50;

    NetworkManager(int32_t memoryLabel, ObjectCreationMode mode);
    ~NetworkManager() override;

    // The loop's network hook updates the managers in slots 13 and 14.
    static void InitializeClass();
    static void CleanupClass();

    void CleanupBeforeDestroy() override;
    void OnAfterLoad(int mode) override;
    void ResetToDefaults() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void NetworkUpdate() override;
    // Only while the application quits.
    void NetworkShutdown() override;
    void Disconnect(int timeoutMs, bool resetParameters = true);

    // Engine operations the script interface does not offer (a server is started, a client
    // connects, a disconnect is asked for), producing the state scripts see. Both bind and
    // connect on the loopback address. 0 on success; else an error was logged.
    int InitializeServer(int maxConnections, int port, const std::string& password = std::string());
    int Connect(const std::string& host, int port, const std::string& password = std::string());
    // The client connect of an answered internal NAT test: -2 proxy refused, -3 failed, 0 queued.
    int ConnectToServer(const char* host, unsigned short port, const char* password);
    // With the proxy in use a server asks the proxy for a relay port once started, and a client
    // connects through the proxy.
    void SetUseProxy(bool use) { m_UseProxy = use; }
    bool GetUseProxy() const { return m_UseProxy; }
    // A host that does not resolve logs the error and leaves the address unset.
    void SetProxyAddress(const std::string& host, int port);
    void SetProxyPassword(const std::string& password) { m_ProxyPassword = password; }
    uint16_t GetRelayPort() const { return m_RelayPort; }
    // NAT punch-through: attaches the punch-through client and, with the peer running, connects
    // to the facilitator. False when the host does not resolve.
    bool EnableNat(const std::string& facilitatorHost, int port);
    bool GetUseNat() const { return m_NatPunchthrough; }
    // A client reaching a server by its GUID through the facilitator (the peer is started here).
    int ConnectToGUID(RakNet::PeerGUID target, const std::string& password = std::string());
    void ChangeFacilitator(const RakNet::SystemAddress& address);
    const RakNet::SystemAddress& GetFacilitatorAddress() const { return m_FacilitatorAddress; }
    const RakNet::SystemAddress& GetPreviousFacilitatorAddress() const { return m_PreviousFacilitatorAddress; }
    void SetPreviousMasterServerAddress(const RakNet::SystemAddress& address) { m_PreviousMasterServerAddress = address; }
    // Pings the server's internal addresses; the first pong connects there, none for 5 s fails.
    void StartInternalConnect(const std::vector<std::string>& addresses, unsigned short port, const std::string& password);
    bool IsInternalConnectPending() const { return m_InternalConnectPending; }
    // The connection tester: mode 1 asks for the NAT type, another positive mode whether the
    // local port can be reached from the tester. The status is kept by the update.
    void SetConnectionTesterAddress(const std::string& host, int port);
    int32_t TestConnection(int mode);
    int32_t GetConnectionTesterStatus() const { return m_ConnectionTesterStatus; }
    ConnectionTester* GetConnectionTester() { return m_ConnectionTester; }
    void SetIncomingPassword(const std::string& password);
    std::string GetIncomingPassword() const;
    bool IsPasswordProtected() const;

    // One packet through the dispatch, as the update hands it (tests and fuzzing feed it too).
    void DispatchPacket(RakNet::Packet& packet);
    // The packet's identifier: its first byte, or byte 9 behind a timestamp in a packet of 10
    // bytes or more.
    static int PacketIdentifier(const RakNet::Packet& packet);

    // Players (-2 on a server using the proxy is the proxy; on a client, the server).
    std::string GetPlayerIPAddress(int32_t playerID) const;
    int32_t GetPlayerPort(int32_t playerID) const;
    std::string GetPlayerGUID(int32_t playerID) const;
    RakNet::SystemAddress GetPlayerAddress(int32_t playerID) const;
    int32_t FindPlayerID(const RakNet::SystemAddress& address) const;
    bool MayReceiveGroupFrom(const RakNet::SystemAddress& address, int group) const;
    bool MaySendGroupTo(const RakNet::SystemAddress& address, int group) const;
    std::vector<NetworkPlayerRecord> GetPlayerList() const { return m_Players; }
    const std::vector<NetworkPlayerRecord>& GetPlayers() const { return m_Players; }
    int32_t GetLocalPort() const;
    std::string GetLocalGUID() const;
    std::string GetExternalIP() const;
    int32_t GetExternalPort() const;
    int32_t GetPlayerID() const { return m_PlayerID; }
    int32_t GetPeerType() const { return m_PeerType; }
    bool IsServer() const { return m_PeerType == kServer; }
    bool IsClient() const { return m_PeerType == kClient; }
    const RakNet::SystemAddress& GetServerAddress() const { return m_ServerAddress; }
    uint32_t GetSendGroupMask() const { return m_SendGroupMask; }
    int32_t GetMaxConnections() const { return m_MaxConnections; }
    bool GetMessageQueueRunning() const { return m_MessageQueueRunning; }
    void SetMessageQueueRunning(bool run) { m_MessageQueueRunning = run; }
    double GetLastSendTime() const { return m_LastSendTime; }
    // Init indices in use, one bit each.
    const std::vector<bool>& GetInitIndices() const { return m_InitIndices; }

    // View IDs.
    ViewIdBatchAllocator& GetViewIDAllocator() { return m_ViewIDAllocator; }
    bool IsViewIDMine(const NetworkViewID& viewID) const { return m_ViewIDAllocator.FindOwner(viewID) == m_PlayerID; }
    int32_t GetViewIDOwner(const NetworkViewID& viewID) const { return m_ViewIDAllocator.FindOwner(viewID); }
    NetworkViewID NextSceneViewID() const;
    NetworkViewID ValidateSceneViewID(const NetworkViewEntry* view, const NetworkViewID& viewID) const;
    int32_t GetLevelPrefix() const { return m_LevelPrefix; }
    int32_t GetMinimumViewIDs() const { return m_MinimumViewIDs; }

    // The views: every view is in the list of all views; a registered one also in the
    // synchronised or non-synchronised list.
    void AddView(NetworkViewEntry& view);
    void RemoveView(NetworkViewEntry& view);
    void RegisterView(NetworkViewEntry& view, bool synchronised);
    void UnregisterView(NetworkViewEntry& view);
    size_t GetViewCount() const { return m_AllViews.size(); }
    // The registered view of that ID, or null (the script bindings' lookup).
    NetworkViewEntry* ViewIDToNetworkView(const NetworkViewID& id) const;

    // The registered view of that ID; none logs the lookup's error.
    NetworkViewEntry* FindNetworkView(const NetworkViewID& id) const;
    // FindNetworkView for a state message of the update now running.
    NetworkViewEntry* FindStateMessageView(const NetworkViewID& id);

    // Remote procedure calls (the receiving side and the server's relaying and buffer).
    // Names carrying the "RPC" attribute, registered with the peer under the one handler.
    void RegisterRPCName(const char* name);
    // Kept until a manager exists.
    static void RememberRPCName(const char* name);
    void SendRPCToPlayers(const char* name, const RakNet::BitStream& payload, const RakNet::SystemAddress& except, RakNet::RakNetTime timestamp,
                          bool withTimestamp, int32_t group);
    void SendRPCToPlayer(const char* name, const RakNet::BitStream& payload, int32_t playerID);
    void RelayRPC(const char* name, int mode, const NetworkViewID& viewID, int32_t group, RakNet::RakNetTime timestamp,
                  const RakNet::SystemAddress& sender, const RakNet::BitStream& payload);
    void BufferRPC(const char* name, int32_t playerID, const NetworkViewID& viewID, int32_t group, const RakNet::BitStream& payload);
    void SendBufferedRPCs(const NetworkPlayerRecord& player);
    void RemoveRPCs(int32_t playerID, const NetworkViewID& viewID, uint32_t groupMask);
    void InvokeRPC(Palvo::GameObject& go, const RPCCall& call, const NetworkViewEntry& view);
    const std::vector<BufferedRPC>& GetBufferedRPCs() const { return m_RPCBuffer; }
    // The clone that an instantiation payload names, or null (logged).
    Palvo::GameObject* InstantiateFromStream(RakNet::BitStream& payload, const RakNet::SystemAddress& sender, RakNet::RakNetTime timestamp);
    // The handlers the peer runs for the calls (tests run them directly).
    static void RPCReceive(RakNet::RPCParameters* parameters);
    static void RPCNetworkInstantiate(RakNet::RPCParameters* parameters);
    static void RPCNetworkDestroy(RakNet::RPCParameters* parameters);
    const RakNet::SystemAddress& GetProxyAddress() const { return m_ProxyAddress; }

    // Queues an echo measurement; the update starts the ping thread on the oldest one.
    void PingWrapper(PingTime* request);
    bool IsPingThreadRunning() const { return m_PingThread.IsRunning(); }

    int32_t GetDebugLevel() const { return m_DebugLevel; }
    void SetDebugLevel(int32_t level) { m_DebugLevel = level; }
    float GetSendRate() const { return m_Sendrate; }
    void SetSendRate(float rate) { m_Sendrate = rate; }
    RakNet::RakPeer* GetPeer() { return m_Peer; }

    typedef vector_map<NetworkPrefabGUID, PPtr<Palvo::GameObject>> AssetToPrefab;
    const AssetToPrefab& GetAssetToPrefab() const { return m_AssetToPrefab; }
    AssetToPrefab& GetAssetToPrefabForWrite() { return m_AssetToPrefab; }
    // The GUID of a prefab by its instance ID, rebuilt after each load; null when not listed.
    const NetworkPrefabGUID* FindPrefabGUID(int32_t prefabInstanceID) const;

    // Log lines by the debug level: errors that the level below 0 drops, informational lines
    // (level 1 and above), full lines (level 2 and above).
    // Lines about one view carry its instance ID.
    void LogDroppableError(const std::string& text, const char* file, int line, int32_t instanceID = 0) const;
    void LogInfo(const std::string& text, const char* file, int line, int32_t instanceID = 0) const;
    void LogFull(const std::string& text, const char* file, int line, int32_t instanceID = 0) const;
    static void LogError(const std::string& text, const char* file, int line, int32_t instanceID = 0);
    static void LogMessage(const std::string& text, const char* file, int line, int32_t instanceID = 0);
    // The debug level of the manager in its slot (0 without one), for the services' helpers.
    static int32_t CurrentDebugLevel();

private:
    void RegisterEngineRPCs();
    void ProcessStateUpdate(RakNet::Packet& packet);
    void ProcessRemoveRPCs(RakNet::Packet& packet);
    void SendViewStates();
    void ProcessClientInitRequest(RakNet::Packet& packet, bool relayed = false);
    void ProcessClientInit(RakNet::Packet& packet);
    void ClientConnectionDisconnected(int identifier, const RakNet::Packet& packet);
    void ClientLeaves(const RakNet::SystemAddress& address);
    void ConnectionAccepted(const RakNet::Packet& packet);
    void ProcessNatResult(int identifier, const RakNet::Packet& packet);
    void ProcessProxyToServer(RakNet::Packet& packet);
    void ProcessProxyServerInit(RakNet::Packet& packet);
    // The message to a client behind the proxy: the relay header in front.
    bool SendToPlayer(const NetworkPlayerRecord& record, const RakNet::BitStream& message);
    bool ConnectToFacilitator();
    bool ConnectToProxy();
    // Connects the peer to a service's address, resolving the default host and taking the
    // default port where none is set.
    bool ConnectToService(RakNet::SystemAddress& address, int port, const char* defaultHost, const char* resolveError, const std::string& password);
    void DestroyConnectionTester();
    void StopPingThread();
    int32_t AllocateInitIndex();
    void ReleaseInitIndex(int32_t index);
    std::vector<NetworkPlayerRecord>::iterator FindPlayer(int32_t playerID);
    const NetworkPlayerRecord* FindPlayerRecord(int32_t playerID) const;
    void SendToAllActiveGameObjects(const struct MessageIdentifier& message, int32_t value, bool withValue);
    static void RPCRequestViewIDBatch(RakNet::RPCParameters* parameters);
    static void RPCReceiveViewIDBatch(RakNet::RPCParameters* parameters);

    // Stored.
    int32_t m_DebugLevel = 0;
    float m_Sendrate = 15.0f;
    AssetToPrefab m_AssetToPrefab;
    std::vector<std::pair<int32_t, NetworkPrefabGUID>> m_PrefabToAsset;

    bool m_MessageQueueRunning = true;
    double m_LastSendTime = -1.0;
    int32_t m_PeerType = kDisconnected;
    int32_t m_PlayerID = -1;
    int32_t m_HighestPlayerID = 0;
    int32_t m_MinimumViewIDs = kDefaultMinimumViewIDs;
    RakNet::RakPeer* m_Peer = nullptr;
    RakNet::Packet* m_Packet = nullptr;
    int32_t m_LevelPrefix = 0;
    RakNet::SystemAddress m_ServerAddress;
    std::string m_ServerPassword;
    uint32_t m_SendGroupMask = 0;
    std::vector<NetworkPlayerRecord> m_Players;
    RakNet::BitStream m_Scratch;
    std::vector<BufferedRPC> m_RPCBuffer;
    // State messages come by the hundred in one update: past the first few, their views are
    // found through an index of the two lists (the first view with an ID wins, as in the lists'
    // search), made for that update and dropped when a list changes, when a message of another
    // kind runs (it may give views other IDs) and when the update ends.
    struct ViewIndexSlot
    {
        NetworkViewID id;
        NetworkViewEntry* view = nullptr;
    };
    void DropViewIndex()
    {
        m_ViewIndexBuilt = false;
        m_StateLookups = 0;
    }
    void BuildViewIndex();
    std::vector<ViewIndexSlot> m_ViewIndex;
    bool m_ViewIndexBuilt = false;
    int m_StateLookups = 0;

    std::vector<NetworkViewEntry*> m_SynchronisedViews;
    std::vector<NetworkViewEntry*> m_NonSynchronisedViews;
    std::vector<NetworkViewEntry*> m_AllViews;
    ViewIdBatchAllocator m_ViewIDAllocator;
    std::vector<bool> m_InitIndices;
    int32_t m_MaxConnections = 0;

    bool m_NatPunchthrough = false;
    RakNet::SystemAddress m_FacilitatorAddress;
    int32_t m_FacilitatorPort = kDefaultFacilitatorPort;
    RakNet::SystemAddress m_ConnectionTesterAddress;
    int32_t m_ConnectionTesterPort = kDefaultTesterPort;
    int32_t m_ConnectionTesterStatus = -1;
    RakNet::SystemAddress m_ProxyAddress;
    int32_t m_ProxyPort = kDefaultProxyPort;
    bool m_UseProxy = false;
    std::string m_ProxyPassword;
    bool m_InternalConnectPending = false;
    double m_InternalConnectStart = 0.0;
    uint16_t m_RelayPort = 0;
    RakNet::PeerGUID m_NatTargetGUID;
    RakNet::NatPunchthroughClient* m_NatClient = nullptr;
    RakNet::SystemAddress m_PreviousFacilitatorAddress;
    RakNet::SystemAddress m_PreviousMasterServerAddress;
    ConnectionTester* m_ConnectionTester = nullptr;

    Thread m_PingThread;
    std::deque<PingTime*> m_PingQueue;
};

NetworkManager* GetNetworkManagerPtr();
NetworkManager& GetNetworkManager();

template<class TransferFunction>
void NetworkManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DebugLevel, "m_DebugLevel");
    transfer.Align();
    transfer.Transfer(m_Sendrate, "m_Sendrate");
    transfer.Align();
    transfer.Transfer(m_AssetToPrefab, "m_AssetToPrefab");
}
