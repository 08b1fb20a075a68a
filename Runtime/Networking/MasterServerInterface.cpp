/*
 * Announces a running game server to a master server and fetches the list of announced hosts for
 * scripts. Announcing runs over the network manager's peer, listing over m_QueryPeer, and both aim
 * at m_MasterServerAddress. Work that finds no connection starts one, sets a pending flag and is
 * run again by HandlePacket once the connection is accepted. HandlePacket is fed from two sides:
 * the network manager forwards what its peer received from the master server, and NetworkUpdate
 * drains the query peer. m_GameType serves both directions, and results reach scripts as messages
 * to active game objects.
 */
#include "Runtime/Networking/MasterServerInterface.h"

#include <cstring>

#include "Platform/Network/BitStream.h"
#include "Platform/Network/RakPeer.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Networking/NetworkManager.h"
#include "Runtime/Networking/NetworkUtility.h"
#include "Runtime/Utilities/Word.h"

PALVO_IMPLEMENT_CLASS(MasterServerInterface)
PALVO_IMPLEMENT_TRANSFERS(MasterServerInterface)

namespace
{
// Columns of the master server's host table: 0 to 3 are the database's own.
enum HostColumn
{
    // The values run on from 4, so the name is 5, the IP cell 9, the port 10 and the GUID 12,
    // which makes kHostColumnCount 13. ReadHostList turns away a table with fewer columns than
    // that.
    kNatColumn = 4,
    kNameColumn,
    kPlayersColumn,
    kLimitColumn,
    kPasswordColumn,
    kIPColumn,
    kPortColumn,
    kCommentColumn,
    kGUIDColumn,
    kHostColumnCount
};

void NotifyFromMaster(const MessageIdentifier& message, int32_t value)
{
    // MessageData is given the address of the by-value parameter, which lives until the send has
    // returned.
    MessageData data(kMessageDataInt, &value);
    Palvo::SendMessageToEveryActiveGameObject(message, data);
}

const char* const kResolveError =
    "Cannot resolve master server address, you must be connected to the internet before using it or set the address to something accessible to you.";

// Compares the column name and kind as well as the content, so RebuildRow also sees a reordered
// row as changed.
bool SameCell(const RakNet::UpdateCell& a, const RakNet::UpdateCell& b)
{
    return a.column == b.column && a.kind == b.kind && a.value.number == b.value.number && a.value.bytes == b.value.bytes;
}

// A number cell of the table's row, when the column holds numbers.
bool NumberCell(const RakNet::DataTable& table, const RakNet::TableRow& row, int column, int32_t& value)
{
    const RakNet::TableCell& cell = row.cells[static_cast<size_t>(column)];
    if (table.columns[static_cast<size_t>(column)].kind != RakNet::CellKind::kNumber || !cell.present)
        return false;
    // Truncated like the cast it is; values out of range are none.
    if (!(cell.number > -2147483649.0 && cell.number < 2147483648.0))
        return false;
    // The bounds lie one outside the int32 range because the cast drops the fraction: 2147483647.9
    // passes and becomes 2147483647. NaN fails both comparisons and is turned away by the negated
    // test. On a false return the caller's value is untouched, so its default stands.
    value = static_cast<int32_t>(cell.number);
    return true;
}

const RakNet::TableCell* BytesCell(const RakNet::DataTable& table, const RakNet::TableRow& row, int column)
{
    const RakNet::TableCell& cell = row.cells[static_cast<size_t>(column)];
    if (table.columns[static_cast<size_t>(column)].kind == RakNet::CellKind::kNumber || !cell.present)
        return nullptr;
    // The pointer leads into the row itself, so it holds only as long as the decoded table does.
    // Text and binary columns are both accepted; the test excludes numbers alone.
    return &cell;
}
}  // namespace

// The texts are made only at the levels that log them.
#define MS_LOG_AT(level, log, text)                             \
    do                                                          \
    {                                                           \
        if (NetworkManager::CurrentDebugLevel() >= (level))     \
            NetworkManager::log((text), __FILE__, __LINE__);    \
    } while (0)
#define MS_ERROR(text) NetworkManager::LogError((text), __FILE__, __LINE__)
// Dropped only at a negative debug level, since level 0 passes the test; MS_ERROR has no such
// test. Without a network manager the level reads as 0, so these errors are still logged.
#define MS_DROPPABLE_ERROR(text) MS_LOG_AT(0, LogError, text)
#define MS_INFO(text) MS_LOG_AT(1, LogMessage, text)
#define MS_FULL(text) MS_LOG_AT(2, LogMessage, text)

MasterServerInterface* GetMasterServerInterfacePtr()
{
    Object* manager = GetManagerPtrFromContext(kMasterServerInterface);
    // The class ID is compared before the cast, so a slot that is empty or holds an object of
    // another class gives null.
    return manager != nullptr && manager->GetClassID() == MasterServerInterface::kClassID ? static_cast<MasterServerInterface*>(manager) : nullptr;
}

MasterServerInterface::MasterServerInterface(int32_t memoryLabel, ObjectCreationMode mode)
    : GlobalGameManager(memoryLabel, mode), m_RegistrationPlugin(new RakNet::LightweightDatabaseClient())
{
    m_QueryPeer = RakNet::RakNetworkFactory::CreateRakPeer();
    m_MasterServerAddress.port = kDefaultMasterServerPort;
    // The idle time that NetworkUpdate measures for the query peer starts here, not at time zero.
    m_LastQueryTime = GetNetworkSystemTime();
}

MasterServerInterface::~MasterServerInterface()
{
    ReleasePeers();
}

void MasterServerInterface::CleanupBeforeDestroy()
{
    ReleasePeers();
    Super::CleanupBeforeDestroy();
}

// Runs from both CleanupBeforeDestroy and the destructor. The second run does nothing, because the
// first leaves m_QueryPeer null and m_RegistrationOwner 0.
void MasterServerInterface::ReleasePeers()
{
    if (m_QueryPeer != nullptr)
    {
        // The plugin is a member of this object and not the peer's, so it is taken off before the
        // peer is destroyed.
        m_QueryPeer->DetachPlugin(&m_QueryPlugin);
        RakNet::RakNetworkFactory::DestroyRakPeer(m_QueryPeer);
        m_QueryPeer = nullptr;
    }
    // The network manager's peer may still carry the registration plugin, when it still lives.
    if (Object* owner = m_RegistrationOwner != 0 ? Object::IDToPointer(m_RegistrationOwner) : nullptr;
        owner != nullptr && owner->GetClassID() == NetworkManager::kClassID && m_RegistrationPlugin)
        if (RakNet::RakPeer* peer = static_cast<NetworkManager*>(owner)->GetPeer())
            peer->DetachPlugin(m_RegistrationPlugin.get());
    // The owner is kept as an instance ID and looked up when needed, so a network manager that was
    // destroyed first is found missing here instead of being reached through a stale pointer.
    m_RegistrationOwner = 0;
}

void MasterServerInterface::SetMasterServerAddress(const std::string& host, unsigned short port)
{
    RakNet::SystemAddress address;
    if (!address.SetBinaryAddress(host.c_str()))
    {
        MS_ERROR(kResolveError);
        return;
    }
    m_MasterServerAddress.binaryAddress = address.binaryAddress;
    m_MasterServerAddress.port = port;
}

// Fills in the default host on first need and leaves an address that is already set alone. Only
// the binary address is written, so a port chosen earlier survives the lookup.
bool MasterServerInterface::ResolveMasterServerAddress()
{
    if (m_MasterServerAddress.binaryAddress != RakNet::kUnassignedSystemAddress.binaryAddress)
        return true;
    RakNet::SystemAddress resolved;
    if (!resolved.SetBinaryAddress(kDefaultMasterServerHost))
    {
        MS_ERROR(kResolveError);
        return false;
    }
    m_MasterServerAddress.binaryAddress = resolved.binaryAddress;
    return true;
}

// A false result covers three cases: no manager or address, a connect call that failed at once,
// and a connection now under way. Only the last sets m_RegistrationPending, and the caller must
// then stop and leave the rest to HandlePacket.
bool MasterServerInterface::ConnectForRegistration()
{
    NetworkManager* network = GetNetworkManagerPtr();
    if (network == nullptr || !ResolveMasterServerAddress())
        return false;
    RakNet::RakPeer& peer = *network->GetPeer();
    if (peer.IsActive() && peer.IsConnected(m_MasterServerAddress))
        return true;
    const std::string host = m_MasterServerAddress.ToString(false);
    if (!peer.Connect(host.c_str(), m_MasterServerAddress.port, nullptr, 0, 0, 12, 500, 0))
    {
        MS_ERROR("Internal error while attempting to connect to master server\n");
        // Failures found on this side are reported with negative values, while those the peer
        // reports as packets carry the packet identifier, so scripts can tell them apart.
        NotifyFromMaster(kOnFailedToConnectToMasterServer, -5);
        return false;
    }
    MS_INFO(FormatString("Attempting to connect to master server at %s:%d", host.c_str(), m_MasterServerAddress.port));
    // While this is set, RegisterHost returns at once and the periodic update is held back, so a
    // second connect is not started on top of the first. HandlePacket clears it when the attempt
    // is accepted or fails.
    m_RegistrationPending = true;
    return false;
}

void MasterServerInterface::ConnectForQuery()
{
    if (!ResolveMasterServerAddress())
        return;
    // Port 0 leaves the choice of local port to the system, and the peer is started for a single
    // connection, the one to the master server.
    RakNet::SocketDescriptor descriptor(0, "");
    if (!m_QueryPeer->Startup(1, 30, &descriptor, 1, -99999))
        NotifyFromMaster(kOnFailedToConnectToMasterServer, -2);
    m_QueryPeer->AttachPlugin(&m_QueryPlugin);
    const std::string host = m_MasterServerAddress.ToString(false);
    if (!m_QueryPeer->Connect(host.c_str(), m_MasterServerAddress.port, nullptr, 0, 0, 12, 500, 0))
    {
        // A refused connect while the peer still has room is an internal error and is told to
        // scripts. When the single place is already taken, it is logged only.
        if (m_QueryPeer->NumberOfConnections() < m_QueryPeer->GetMaximumNumberOfPeers())
        {
            MS_ERROR("Internal error while attempting to connect to master server.");
            NotifyFromMaster(kOnFailedToConnectToMasterServer, -3);
        }
        else
            MS_ERROR("Internal error while connecting to master server. Too many connected peers.");
    }
}

// ---------------------------------------------------------------------------------------------
void MasterServerInterface::RegisterHost(const std::string& gameType, const std::string& gameName, const std::string& comment)
{
    const double now = GetNetworkSystemTime();
    // Calls within two seconds of the last registration are dropped without a message: after one
    // at 10.0, a call at 11.5 returns here and one at 12.0 goes on. A time of 0.0 means nothing
    // was sent yet, so the first call is not held back.
    if (m_RegistrationPending || (m_LastRegistrationTime > 0.0 && now - m_LastRegistrationTime < 2.0))
        return;
    NetworkManager* network = GetNetworkManagerPtr();
    if (gameType.empty())
    {
        MS_ERROR("Empty game type given during host registration, aborting");
        NotifyFromMaster(kOnMasterServerEvent, kRegistrationFailedGameType);
        return;
    }
    if (gameName.empty())
    {
        MS_ERROR("Empty game name given during host registration, aborting");
        NotifyFromMaster(kOnMasterServerEvent, kRegistrationFailedGameName);
        return;
    }
    // GetLocalPort gives 0 while the peer is not active, which is how a server that is not running
    // is recognised.
    if (network == nullptr || network->GetLocalPort() == 0)
    {
        MS_ERROR("It's not possible to register a host until it is running.");
        NotifyFromMaster(kOnMasterServerEvent, kRegistrationFailedNoServer);
        return;
    }
    // The three texts are stored before connecting, because HandlePacket calls RegisterHost again
    // with these members when the connection is accepted.
    m_GameType = gameType;
    m_GameName = gameName;
    m_Comment = comment;
    // Rows are sent through this plugin, so it must sit on the network manager's peer before
    // SendRowUpdate. The owner's ID lets ReleasePeers detach it later.
    network->GetPeer()->AttachPlugin(m_RegistrationPlugin.get());
    m_RegistrationOwner = network->GetInstanceID();
    // Without a connection the method ends here, and neither the registration time nor
    // m_Registered has changed. The later call from HandlePacket runs through from the top.
    if (!ConnectForRegistration())
        return;
    // The result is ignored on purpose of the flow here: a registration sends the row even when no
    // cell has changed, unlike SendHostUpdate.
    RebuildRow();
    m_LastRegistrationTime = now;
    SendRowUpdate(false);
    if (NetworkManager::CurrentDebugLevel() >= 2)
    {
        // These indexes follow the order in which RebuildRow lists its cells (0 NAT, 2 players, 3
        // limit, 4 password), not the HostColumn values of a received table. Reordering the list
        // there changes what is logged here.
        const bool nat = m_Row[0].value.number != 0.0;
        MS_FULL(FormatString("Sent host registration to master server, registering a %sNAT assisted game as\n \"%s\", %d, %d, %s, \"%s\"",
                             nat ? "" : "non-", m_GameName.c_str(), static_cast<int>(m_Row[2].value.number),
                             static_cast<int>(m_Row[3].value.number),
                             m_Row[4].value.number != 0.0 ? "password protected" : "not password protected", m_Comment.c_str()));
    }
    m_Registered = true;
}

// Builds a fresh row from the network manager's present state, compares it with m_Row and keeps it
// if it differs. The result says whether there is something new to send.
bool MasterServerInterface::RebuildRow()
{
    NetworkManager* network = GetNetworkManagerPtr();
    char addresses[kInterfaceAddressSlots][kInterfaceAddressLength] = {};
    const int count = GetInterfaceAddresses(addresses);
    std::string addressCell;
    if (count <= 0)
        MS_ERROR("Could not retrieve internal IP address. Host registration failed.");
    else
        addressCell.assign(&addresses[0][0], static_cast<size_t>(count) * kInterfaceAddressLength);
    // The interface texts were packed into one cell of fixed-length slots, which ReadHostList
    // splits again. A server that is not dedicated counts itself as a player: with 3 players and a
    // limit of 8 it reports 4 of 9, a dedicated one 3 of 8.
    const int32_t self = m_DedicatedServer ? 0 : 1;
    const int32_t players = network != nullptr ? static_cast<int32_t>(network->GetPlayers().size()) : 0;
    const int32_t limit = network != nullptr ? network->GetMaxConnections() : 0;
    using RakNet::CellKind;
    using RakNet::TableCell;
    std::vector<RakNet::UpdateCell> row{
        {"NAT", CellKind::kNumber, TableCell::Number(network != nullptr && network->GetUseNat() ? 1.0 : 0.0)},
        {"Game name", CellKind::kText, TableCell::Text(m_GameName)},
        {"Connected players", CellKind::kNumber, TableCell::Number(players + self)},
        {"Player limit", CellKind::kNumber, TableCell::Number(limit + self)},
        {"Password protected", CellKind::kNumber, TableCell::Number(network != nullptr && network->IsPasswordProtected() ? 1.0 : 0.0)},
        {"IP address", CellKind::kBinary, TableCell::Binary(addressCell)},
        {"Port", CellKind::kNumber, TableCell::Number(network != nullptr ? network->GetLocalPort() : 0)},
        {"Comment", CellKind::kText, TableCell::Text(m_Comment)},
    };
    // On the first call m_Row is empty, so the sizes differ and the row counts as changed without
    // a cell being compared.
    bool changed = row.size() != m_Row.size();
    for (size_t i = 0; !changed && i < row.size(); ++i)
        changed = !SameCell(row[i], m_Row[i]);
    if (changed)
        m_Row.swap(row);
    return changed;
}

// Sends m_Row as it stands, so RebuildRow has to run first.
void MasterServerInterface::SendRowUpdate(bool withIdentifier)
{
    RakNet::RowUpdate update;
    std::memcpy(update.version, m_Version, sizeof(m_Version));
    update.table = m_GameType;
    update.updateMode = 1;
    update.hasRowID = withIdentifier;
    // Without an identifier m_RowIdentifier is -1, which this cast turns into 4294967295; hasRowID
    // tells whether a row number was meant.
    update.rowID = static_cast<uint32_t>(m_RowIdentifier);
    update.cells = m_Row;
    m_RegistrationPlugin->UpdateRow(update, m_MasterServerAddress);
}

void MasterServerInterface::SendHostUpdate()
{
    // The connection is tested first for a reason: RebuildRow stores what it builds, so running it
    // while unconnected would mark a change as known although it was not sent.
    if (!ConnectForRegistration() || !RebuildRow())
        return;
    m_LastRegistrationTime = GetNetworkSystemTime();
    const bool withIdentifier = m_RowIdentifier != -1;
    SendRowUpdate(withIdentifier);
    if (withIdentifier)
        MS_INFO(FormatString("Sent host update to master server with identifier %d", m_RowIdentifier));
    else
        MS_INFO("Sent new host update to master server");
    m_Registered = true;
}

void MasterServerInterface::QueryHostList()
{
    // This hands m_GameType to the other overload by reference, which then assigns it to itself;
    // std::string allows that.
    QueryHostList(m_GameType);
}

void MasterServerInterface::QueryHostList(const std::string& gameType)
{
    // Stamped before the checks below, so even a call that is turned away renews the 20 seconds
    // for which NetworkUpdate keeps the query peer open.
    m_LastQueryTime = GetNetworkSystemTime();
    if (m_QueryPending)
        return;
    if (gameType.empty())
    {
        MS_ERROR("Empty game type given in QueryHostList(), aborting query.");
        return;
    }
    // Kept for two later uses: HandlePacket repeats the query with it after connecting, and
    // ReadHostList writes it into each host, as the game type is not taken from the reply.
    m_GameType = gameType;
    if (!ResolveMasterServerAddress())
        return;
    if (m_QueryPeer->IsActive() && m_QueryPeer->IsConnected(m_MasterServerAddress))
    {
        RakNet::TableQuery query;
        std::memcpy(query.version, m_Version, sizeof(m_Version));
        query.table = m_GameType;
        m_QueryPlugin.QueryTable(query, m_MasterServerAddress);
        return;
    }
    ConnectForQuery();
    // From here on further calls return early until HandlePacket clears the flag and repeats the
    // query.
    m_QueryPending = true;
}

void MasterServerInterface::UnregisterHost()
{
    NetworkManager* network = GetNetworkManagerPtr();
    // The row can be removed on the master server only over a live connection, but the local
    // registration state below is cleared either way.
    if (network != nullptr && network->GetPeer()->IsConnected(m_MasterServerAddress))
    {
        RakNet::RowRemoval removal;
        removal.table = m_GameType;
        removal.rowID = static_cast<uint32_t>(m_RowIdentifier);
        m_RegistrationPlugin->RemoveRow(removal, m_MasterServerAddress);
        // The plugin comes off after RemoveRow, which goes through it. NetworkManager::Disconnect
        // calls this method before it resets the peer type, so IsServer still answers for the
        // session that is ending.
        if (network->IsServer())
            network->GetPeer()->DetachPlugin(m_RegistrationPlugin.get());
    }
    m_RowIdentifier = -1;
    m_GameType.clear();
    m_GameName.clear();
    m_Comment.clear();
    m_Registered = false;
}

void MasterServerInterface::ShutdownQueryConnection()
{
    m_QueryPeer->Shutdown(200, 0, RakNet::PacketPriority::kLow);
    // ConnectForQuery attaches the plugin again when the next query needs the peer.
    m_QueryPeer->DetachPlugin(&m_QueryPlugin);
}

// ---------------------------------------------------------------------------------------------
void MasterServerInterface::NetworkUpdate()
{
    // The peer is null once CleanupBeforeDestroy has run.
    if (m_QueryPeer == nullptr)
        return;
    const double now = GetNetworkSystemTime();
    // SendHostUpdate stamps the time only when it sends. With a rate of 10 and a row sent at 100,
    // nothing happens until 110; after that the row is rebuilt on each update until a cell
    // differs, and that change goes out at once. A rate of 0 or less turns this off.
    if (m_UpdateRate > 0 && m_Registered && now - m_LastRegistrationTime > m_UpdateRate && m_GameName.size() >= 2 && !m_RegistrationPending)
        SendHostUpdate();
    if (!m_QueryPeer->IsActive())
        return;
    // After a query at 50 the peer stays up until just past 70 and is then shut down; the next
    // QueryHostList starts it again. A host that is registered or registering keeps it open.
    if (!m_Registered && !m_RegistrationPending && now - m_LastQueryTime > 20.0)
        m_QueryPeer->Shutdown(50, 0, RakNet::PacketPriority::kLow);
    while (RakNet::Packet* packet = m_QueryPeer->ReceiveIgnoreRPC())
    {
        // HandlePacket only borrows the packet. It goes back to the peer's allocator right after,
        // so nothing may keep a pointer into its data.
        HandlePacket(*packet);
        RakNet::RakPeer::DeallocatePacket(packet);
    }
}

void MasterServerInterface::NetworkShutdown()
{
    if (m_QueryPeer != nullptr)
        m_QueryPeer->Shutdown(100, 0, RakNet::PacketPriority::kLow);
    m_HostList.clear();
    m_MasterServerAddress = RakNet::kUnassignedSystemAddress;
    // The assignment above overwrites the port as well, so the default is put back. With the
    // address unassigned, the next use looks up the default host again.
    m_MasterServerAddress.port = kDefaultMasterServerPort;
    m_GameType.clear();
    m_GameName.clear();
    m_Comment.clear();
    m_RegistrationPending = false;
    m_QueryPending = false;
    m_RowIdentifier = -1;
    m_Registered = false;
    m_UpdateRate = kDefaultUpdateRate;
    m_DedicatedServer = false;
}

// ---------------------------------------------------------------------------------------------
void MasterServerInterface::HandlePacket(RakNet::Packet& packet)
{
    // A packet without data gives -1 and is dropped before its bytes are touched.
    const int identifier = NetworkManager::PacketIdentifier(packet);
    if (identifier < 0)
        return;
    const std::string sender = packet.systemAddress.ToString();
    NetworkManager* network = GetNetworkManagerPtr();
    const bool server = network != nullptr && network->IsServer();
    RakNet::BitStream in(packet.data, packet.length, false);
    in.IgnoreBytes(1);
    switch (identifier)
    {
        case RakNet::kConnectionAccepted:
            MS_INFO(FormatString("Connected to master server at %s", sender.c_str()));
            if (m_RegistrationPending)
            {
                // The flag must fall before the call, since RegisterHost returns at once while it
                // is set. The texts are copied so that the arguments are not the very members
                // RegisterHost assigns to.
                m_RegistrationPending = false;
                const std::string type = m_GameType, name = m_GameName, comment = m_Comment;
                RegisterHost(type, name, comment);
            }
            if (m_QueryPending)
            {
                // Same order as above: QueryHostList would turn the call away with the flag still
                // set.
                m_QueryPending = false;
                const std::string type = m_GameType;
                QueryHostList(type);
            }
            return;
        case RakNet::kConnectionAttemptFailed:
            MS_ERROR(FormatString("Failed to connect to master server at %s", sender.c_str()));
            NotifyFromMaster(kOnFailedToConnectToMasterServer, identifier);
            m_RegistrationPending = false;
            m_Registered = false;
            return;
        case RakNet::kAlreadyConnected:
            MS_DROPPABLE_ERROR("Already connected to the master server, the server probably hasn't cleaned up because of an abrupt disconnection.");
            NotifyFromMaster(kOnFailedToConnectToMasterServer, identifier);
            m_QueryPending = false;
            return;
        case RakNet::kDisconnectionNotification:
            MS_INFO("Disconnected from master server");
            NotifyFromMaster(kOnDisconnectedFromMasterServer, identifier);
            m_QueryPending = false;
            return;
        case RakNet::kConnectionLost:
            if (server)
            {
                MS_INFO("Lost connection to master server, reconnecting and resending host info");
                // A server recovers without telling scripts. SendHostUpdate finds no connection
                // and starts one, and the accepted packet then leads to RegisterHost with the
                // stored texts.
                m_RegistrationPending = false;
                m_Registered = false;
                SendHostUpdate();
                return;
            }
            MS_ERROR("Connection with master server lost");
            NotifyFromMaster(kOnDisconnectedFromMasterServer, identifier);
            m_QueryPending = false;
            return;
        case RakNet::kConnectionBanned:
            MS_ERROR("Temporarily banned from the master server");
            NotifyFromMaster(kOnFailedToConnectToMasterServer, identifier);
            return;
        case RakNet::kDatabaseQueryReply: ReadHostList(in); return;
        case RakNet::kDatabaseUnknownTable: MS_ERROR("Unkown game type"); return;
        case RakNet::kDatabaseIncorrectPassword: MS_ERROR("Incorrect master server password"); return;
        case kMasterServerRowIdentifierMsg:
        {
            uint32_t id = 0;
            // A message too short for its number leaves the switch and is logged below as unknown.
            if (!in.Read(id))
                break;
            MS_INFO(FormatString("Received identifier %u from master server", id));
            NotifyFromMaster(kOnMasterServerEvent, kRegistrationSucceeded);
            // Later calls of SendHostUpdate send this number along, which ties the update to the
            // existing row.
            m_RowIdentifier = static_cast<int32_t>(id);
            return;
        }
        case kMasterServerRedirectMsg: Redirect(in); return;
        case kMasterServerTextMsg:
        {
            int32_t length = 0;
            if (!in.Read(length) || length < 1)
                return;
            // The length comes from the sender: only what the packet holds is read.
            if (static_cast<size_t>(length) > in.GetNumberOfUnreadBits() / 8)
                break;
            std::string text(static_cast<size_t>(length), '\0');
            in.Read(text.data(), text.size());
            // Cuts the text at its first zero byte: ten bytes with a zero in sixth place leave
            // five characters.
            text.resize(std::strlen(text.c_str()));
            NetworkManager::LogMessage(FormatString("Message from master server: %s", text.c_str()), __FILE__, __LINE__);
            return;
        }
        default: break;
    }
    MS_DROPPABLE_ERROR(FormatString("Unknown message from master server (%s) %d", sender.c_str(), identifier));
}

void MasterServerInterface::ReadHostList(RakNet::BitStream& in)
{
    MS_INFO("Incoming host list query response from master server.");
    RakNet::DataTable table;
    const bool decoded = RakNet::ReadTable(in, table);
    // The old list goes even when the reply could not be decoded, and the message at the end is
    // sent regardless, so scripts then find an empty list.
    m_HostList.clear();
    if (decoded && table.columns.size() >= kHostColumnCount)
    {
        for (const RakNet::TableRow& row : table.rows)
        {
            HostData host;
            host.gameType = m_GameType;
            int32_t password = 0;
            const RakNet::TableCell* name = BytesCell(table, row, kNameColumn);
            const RakNet::TableCell* ip = BytesCell(table, row, kIPColumn);
            const RakNet::TableCell* guid = BytesCell(table, row, kGUIDColumn);
            const RakNet::TableCell* comment = BytesCell(table, row, kCommentColumn);
            // Name, IP cell, port and GUID are required, and a row lacking one is skipped while
            // the others are kept. The port is written straight into the host as part of the test.
            // A missing comment merely becomes an empty text.
            if (name == nullptr || ip == nullptr || ip->bytes.empty() || !NumberCell(table, row, kPortColumn, host.port) || host.port == 0 ||
                guid == nullptr)
            {
                MS_ERROR("Received malformed data in the host list from the master server\n");
                continue;
            }
            // The results are not looked at, because a cell that is missing or out of range leaves
            // the field at its default of 0.
            NumberCell(table, row, kNatColumn, host.useNat);
            NumberCell(table, row, kPlayersColumn, host.connectedPlayers);
            NumberCell(table, row, kLimitColumn, host.playerLimit);
            NumberCell(table, row, kPasswordColumn, password);
            host.passwordProtected = password != 0;
            host.gameName = name->bytes;
            host.comment = comment != nullptr ? comment->bytes : std::string();
            host.guid = guid->bytes;
            const size_t size = ip->bytes.size();
            // A cell that does not divide into whole slots costs the host its addresses but not
            // its place in the list.
            if (size % kInterfaceAddressLength != 0)
                MS_ERROR(FormatString("Malformed data inside IP information packet. Size was %f", static_cast<double>(size)));
            else
            {
                // Each slot holds a text of at most its 16 bytes.
                for (size_t slot = 0; slot < size / kInterfaceAddressLength; ++slot)
                {
                    const char* text = ip->bytes.data() + slot * kInterfaceAddressLength;
                    // A text may fill its slot without a closing zero, so the search stops at the
                    // slot's end. The first empty slot ends the list: three slots with texts in
                    // the first two give two entries.
                    const size_t length = strnlen(text, kInterfaceAddressLength);
                    if (length == 0)
                        break;
                    host.IP.emplace_back(text, length);
                }
            }
            m_HostList.push_back(std::move(host));
        }
    }
    NotifyFromMaster(kOnMasterServerEvent, kHostListReceived);
}

void MasterServerInterface::Redirect(RakNet::BitStream& in)
{
    RakNet::SystemAddress master, facilitator;
    // Both addresses must be read before anything changes, so a short message leaves the present
    // master server in use.
    if (!master.Deserialize(in) || !facilitator.Deserialize(in))
    {
        MS_DROPPABLE_ERROR(FormatString("Unknown message from master server (%s) %d", m_MasterServerAddress.ToString().c_str(),
                                        static_cast<int>(kMasterServerRedirectMsg)));
        return;
    }
    NetworkManager* network = GetNetworkManagerPtr();
    // A copy, because the member is overwritten below while the old address is still needed to
    // close that connection.
    const RakNet::SystemAddress old = m_MasterServerAddress;
    if (network != nullptr)
    {
        network->ChangeFacilitator(facilitator);
        // Once m_MasterServerAddress has changed, the old server's disconnect packet goes to the
        // network manager's own dispatch. There this remembered address keeps it from being taken
        // for a leaving client.
        network->SetPreviousMasterServerAddress(old);
    }
    m_MasterServerAddress = master;
    m_RegistrationPending = false;
    m_Registered = false;
    if (network != nullptr && network->IsServer())
    {
        network->GetPeer()->CloseConnection(old, true, 0, RakNet::PacketPriority::kLow);
        MS_INFO(FormatString("Redirecting master server host updates to %s", master.ToString().c_str()));
        MS_INFO(FormatString("Changing facilitator location to %s", facilitator.ToString().c_str()));
        // No connection to the new address exists yet, so this normally starts one, and the row
        // follows through RegisterHost when it is accepted.
        SendHostUpdate();
        return;
    }
    MS_INFO(FormatString("Redirecting master server host list queries to %s", master.ToString().c_str()));
    MS_INFO(FormatString("Changing facilitator location to %s", facilitator.ToString().c_str()));
    // The query peer has room for one connection, so the old one must go before the new server can
    // be reached.
    ShutdownQueryConnection();
    const std::string type = m_GameType;
    QueryHostList(type);
}
