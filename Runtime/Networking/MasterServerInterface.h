#pragma once

// The master-server client (manager slot 14): registers a running server's row in the master
// server's table of its game type, over the network manager's peer, and asks for the rows of a
// type over a peer of its own. Both go through the kit's database client.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Network/NetworkTypes.h"
#include "Platform/Network/PeerPlugins.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"

namespace RakNet
{
class RakPeer;
}

// One registered host as scripts see it.
struct HostData
{
    int32_t useNat = 0;
    std::string gameType;
    std::string gameName;
    int32_t connectedPlayers = 0;
    int32_t playerLimit = 0;
    std::vector<std::string> IP;
    int32_t port = 0;
    bool passwordProtected = false;
    std::string comment;
    std::string guid;
};

// What the master server tells scripts with "OnMasterServerEvent".
enum MasterServerEvent : int32_t
{
    kRegistrationFailedGameType = 0,
    kRegistrationFailedGameName = 1,
    kRegistrationFailedNoServer = 2,
    kRegistrationSucceeded = 3,
    kHostListReceived = 4,
};

class MasterServerInterface : public GlobalGameManager
{
    PALVO_DECLARE_CLASS(MasterServerInterface, GlobalGameManager, 155)
    PALVO_DECLARE_TRANSFERS()

public:
    static constexpr unsigned short kDefaultMasterServerPort = 23466;
    static constexpr int32_t kDefaultUpdateRate = 10;

    MasterServerInterface(int32_t memoryLabel, ObjectCreationMode mode);
    ~MasterServerInterface() override;

    void CleanupBeforeDestroy() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
    }

    void RegisterHost(const std::string& gameType, const std::string& gameName, const std::string& comment);
    void SendHostUpdate();
    void QueryHostList();
    void QueryHostList(const std::string& gameType);
    void UnregisterHost();
    void ClearHostList() { m_HostList.clear(); }
    void HandlePacket(RakNet::Packet& packet);
    void ShutdownQueryConnection();

    void NetworkUpdate() override;
    void NetworkShutdown() override;

    const std::vector<HostData>& GetHostList() const { return m_HostList; }
    const RakNet::SystemAddress& GetMasterServerAddress() const { return m_MasterServerAddress; }
    // A host that does not resolve logs the resolution error and leaves the address as it was.
    void SetMasterServerAddress(const std::string& host, unsigned short port);
    int32_t GetRowIdentifier() const { return m_RowIdentifier; }
    bool IsRegistered() const { return m_Registered; }
    bool IsRegistrationPending() const { return m_RegistrationPending; }
    bool IsQueryPending() const { return m_QueryPending; }
    int32_t GetUpdateRate() const { return m_UpdateRate; }
    void SetUpdateRate(int32_t rate) { m_UpdateRate = rate; }
    bool GetDedicatedServer() const { return m_DedicatedServer; }
    void SetDedicatedServer(bool dedicated) { m_DedicatedServer = dedicated; }
    const std::string& GetGameType() const { return m_GameType; }
    const std::string& GetGameName() const { return m_GameName; }
    const std::string& GetComment() const { return m_Comment; }
    const std::vector<RakNet::UpdateCell>& GetRegistrationRow() const { return m_Row; }
    RakNet::RakPeer* GetQueryPeer() { return m_QueryPeer; }

private:
    void ReleasePeers();
    bool ResolveMasterServerAddress();
    // True when the network manager's peer is connected now; else a connection was started.
    bool ConnectForRegistration();
    void ConnectForQuery();
    bool RebuildRow();
    void SendRowUpdate(bool withIdentifier);
    void ReadHostList(RakNet::BitStream& in);
    void Redirect(RakNet::BitStream& in);

    RakNet::RakPeer* m_QueryPeer = nullptr;
    RakNet::LightweightDatabaseClient m_QueryPlugin;
    std::unique_ptr<RakNet::LightweightDatabaseClient> m_RegistrationPlugin;
    // The network manager whose peer carries the registration plugin (its instance ID).
    int32_t m_RegistrationOwner = 0;
    bool m_RegistrationPending = false;
    bool m_QueryPending = false;
    std::string m_GameType;
    std::string m_GameName;
    std::string m_Comment;
    std::vector<HostData> m_HostList;
    int32_t m_RowIdentifier = -1;
    bool m_Registered = false;
    double m_LastRegistrationTime = 0.0;
    RakNet::SystemAddress m_MasterServerAddress;
    uint8_t m_Version[3] = {2, 0, 0};
    int32_t m_UpdateRate = kDefaultUpdateRate;
    std::vector<RakNet::UpdateCell> m_Row;
    bool m_DedicatedServer = false;
    double m_LastQueryTime = 0.0;
};

MasterServerInterface* GetMasterServerInterfacePtr();
