#include "Tools/palvo-net/StandIns.h"

#include <cstdio>

#include "Platform/Network/BitStream.h"
#include "Platform/Network/RakPeer.h"

namespace palvo_net
{
namespace
{
constexpr uint8_t kRowIdentifier = 200;
constexpr uint8_t kRedirect = 201;
constexpr uint8_t kText = 202;
constexpr uint8_t kProxyClientInit = 132;
constexpr uint8_t kProxyFromClient = 133;
constexpr uint8_t kRelayHeader = 134;
constexpr uint8_t kProxyToServer = 135;
constexpr uint8_t kProxyServerInit = 136;
constexpr uint8_t kClientInitRequest = 131;
constexpr uint8_t kTesterRequest = 253;
constexpr uint8_t kTesterBlocked = 254;
constexpr int32_t kProxyVersion = 1;

const char* const kHostColumns[] = {"__SystemAddress", "__SystemGuid", "__LastPingResponse", "__NextPing", "NAT",  "Game name", "Connected players",
                                    "Player limit",    "Password protected", "IP address", "Port", "Comment", "GUID"};
const RakNet::CellKind kHostKinds[] = {RakNet::CellKind::kBinary, RakNet::CellKind::kText,   RakNet::CellKind::kNumber, RakNet::CellKind::kNumber,
                                       RakNet::CellKind::kNumber, RakNet::CellKind::kText,   RakNet::CellKind::kNumber, RakNet::CellKind::kNumber,
                                       RakNet::CellKind::kNumber, RakNet::CellKind::kBinary, RakNet::CellKind::kNumber, RakNet::CellKind::kText,
                                       RakNet::CellKind::kText};
constexpr size_t kHostColumnCount = sizeof(kHostColumns) / sizeof(kHostColumns[0]);

RakNet::DataTable NewHostTable()
{
    RakNet::DataTable table;
    for (size_t i = 0; i < kHostColumnCount; ++i)
        table.columns.push_back(RakNet::TableColumn{kHostColumns[i], kHostKinds[i]});
    return table;
}

std::string WireAddress(const RakNet::SystemAddress& address)
{
    RakNet::BitStream out;
    address.Serialize(out);
    return std::string(reinterpret_cast<const char*>(out.GetData()), out.GetNumberOfBytesUsed());
}
}  // namespace

bool ReadProxyClientInit(RakNet::BitStream& in, ProxyClientInit& init)
{
    init = ProxyClientInit();
    uint8_t identifier = 0;
    if (!in.Read(identifier) || identifier != kProxyClientInit || !in.Read(init.version) || !init.server.Deserialize(in) ||
        !in.Read(init.hasPassword))
        return false;
    if (init.hasPassword)
    {
        uint64_t length = 0;
        // The length comes from the client: only what the message holds is taken.
        if (!in.Read(length) || length > in.GetNumberOfUnreadBits() / 8)
            return false;
        init.password.resize(static_cast<size_t>(length));
        if (length != 0 && !in.Read(init.password.data(), init.password.size()))
            return false;
    }
    return in.Read(init.nat) && in.Read(init.trailingVersion);
}

unsigned short DefaultStandInPort(StandInKind kind)
{
    switch (kind)
    {
        case StandInKind::kMaster: return 23466;
        case StandInKind::kFacilitator: return 50005;
        case StandInKind::kProxy: return 10746;
        case StandInKind::kTester: return 10737;
    }
    return 0;
}

const char* StandInName(StandInKind kind)
{
    switch (kind)
    {
        case StandInKind::kMaster: return "master";
        case StandInKind::kFacilitator: return "facilitator";
        case StandInKind::kProxy: return "proxy";
        case StandInKind::kTester: return "tester";
    }
    return "";
}

bool ParseStandInKind(const std::string& word, StandInKind& kind)
{
    for (StandInKind k : {StandInKind::kMaster, StandInKind::kFacilitator, StandInKind::kProxy, StandInKind::kTester})
        if (word == StandInName(k))
        {
            kind = k;
            return true;
        }
    return false;
}

StandIn::StandIn(const StandInOptions& options) : m_Options(options), m_Peer(RakNet::RakNetworkFactory::CreateRakPeer())
{
    m_NextRelayPort = options.firstRelayPort;
}

StandIn::~StandIn()
{
    m_Peer->Shutdown(100);
    RakNet::RakNetworkFactory::DestroyRakPeer(m_Peer);
}

bool StandIn::Start()
{
    RakNet::SocketDescriptor descriptor(m_Options.port, "127.0.0.1");
    if (!m_Peer->Startup(64, 1, &descriptor, 1))
        return false;
    m_Peer->SetMaximumIncomingConnections(64);
    // Tests move their clocks: connections are not dropped for silence.
    m_Peer->SetTimeoutTime(60000, RakNet::kUnassignedSystemAddress);
    return true;
}

unsigned short StandIn::Port() const
{
    return m_Peer->GetInternalID().port;
}

RakNet::SystemAddress StandIn::Address() const
{
    return m_Peer->GetInternalID();
}

const RakNet::DataTable* StandIn::Table(const std::string& type) const
{
    auto found = m_Tables.find(type);
    return found != m_Tables.end() ? &found->second : nullptr;
}

void StandIn::Say(const std::string& line)
{
    m_Lines.push_back(line);
    if (m_Options.print)
    {
        std::printf("%s: %s\n", StandInName(m_Options.kind), line.c_str());
        std::fflush(stdout);
    }
}

void StandIn::Send(const RakNet::BitStream& stream, const RakNet::SystemAddress& to)
{
    m_Peer->Send(&stream, RakNet::PacketPriority::kHigh, RakNet::PacketReliability::kReliableOrdered, 0, to, false);
}

void StandIn::Pump()
{
    while (RakNet::Packet* packet = m_Peer->ReceiveIgnoreRPC())
    {
        if (packet->length > 0)
        {
            switch (m_Options.kind)
            {
                case StandInKind::kMaster: HandleMaster(*packet); break;
                case StandInKind::kFacilitator: HandleFacilitator(*packet); break;
                case StandInKind::kProxy: HandleProxy(*packet); break;
                case StandInKind::kTester: HandleTester(*packet); break;
            }
        }
        RakNet::RakPeer::DeallocatePacket(packet);
    }
}

// ---------------------------------------------------------------------------------------------
void StandIn::NewMasterConnection(const RakNet::SystemAddress& from)
{
    if (m_Options.redirect)
    {
        RakNet::BitStream out;
        out.Write(kRedirect);
        m_Options.redirectMaster.Serialize(out);
        m_Options.redirectFacilitator.Serialize(out);
        Send(out, from);
        Say("redirected " + from.ToString() + " to " + m_Options.redirectMaster.ToString());
    }
    if (!m_Options.motd.empty())
    {
        RakNet::BitStream out;
        out.Write(kText);
        out.Write(static_cast<int32_t>(m_Options.motd.size()));
        out.Write(m_Options.motd.data(), m_Options.motd.size());
        Send(out, from);
    }
}

void StandIn::HandleMaster(RakNet::Packet& packet)
{
    RakNet::BitStream in(packet.data, packet.length, false);
    const std::string from = packet.systemAddress.ToString();
    switch (packet.data[0])
    {
        case RakNet::kNewIncomingConnection: NewMasterConnection(packet.systemAddress); return;
        case RakNet::kDatabaseUpdateRow:
        {
            RakNet::RowUpdate update;
            if (!RakNet::ReadRowUpdate(in, update))
            {
                Say("malformed row update from " + from);
                return;
            }
            RakNet::DataTable& table = m_Tables.try_emplace(update.table, NewHostTable()).first->second;
            RakNet::TableRow* row = nullptr;
            if (update.hasRowID)
                for (RakNet::TableRow& r : table.rows)
                    if (r.rowID == update.rowID)
                        row = &r;
            const bool added = row == nullptr;
            if (added)
            {
                table.rows.push_back(RakNet::TableRow{m_NextRowID++, std::vector<RakNet::TableCell>(kHostColumnCount)});
                row = &table.rows.back();
            }
            row->cells[0] = RakNet::TableCell::Binary(WireAddress(packet.systemAddress));
            row->cells[1] = RakNet::TableCell::Text(packet.guid.ToString());
            row->cells[2] = RakNet::TableCell::Number(0.0);
            row->cells[3] = RakNet::TableCell::Number(0.0);
            row->cells[12] = RakNet::TableCell::Text(packet.guid.ToString());
            for (const RakNet::UpdateCell& cell : update.cells)
                for (size_t c = 4; c < 12; ++c)
                    if (cell.column == kHostColumns[c] && cell.kind == kHostKinds[c])
                        row->cells[c] = cell.value;
            Say(std::string(added ? "new row " : "updated row ") + std::to_string(row->rowID) + " of " + update.table + " from " + from);
            if (added)
            {
                RakNet::BitStream out;
                out.Write(kRowIdentifier);
                out.Write(row->rowID);
                Send(out, packet.systemAddress);
            }
            return;
        }
        case RakNet::kDatabaseQueryRequest:
        {
            RakNet::TableQuery query;
            if (!RakNet::ReadTableQuery(in, query))
            {
                Say("malformed query from " + from);
                return;
            }
            RakNet::BitStream out;
            if (!query.password.empty())
                out.Write(static_cast<uint8_t>(RakNet::kDatabaseIncorrectPassword));
            else if (const RakNet::DataTable* table = Table(query.table))
            {
                out.Write(static_cast<uint8_t>(RakNet::kDatabaseQueryReply));
                RakNet::WriteTable(*table, out);
                Say("query " + query.table + ": " + std::to_string(table->rows.size()) + " rows");
            }
            else
            {
                out.Write(static_cast<uint8_t>(RakNet::kDatabaseUnknownTable));
                Say("query " + query.table + ": unknown");
            }
            Send(out, packet.systemAddress);
            return;
        }
        case RakNet::kDatabaseRemoveRow:
        {
            RakNet::RowRemoval removal;
            if (!RakNet::ReadRowRemoval(in, removal))
                return;
            auto table = m_Tables.find(removal.table);
            if (table == m_Tables.end())
                return;
            std::vector<RakNet::TableRow>& rows = table->second.rows;
            for (auto it = rows.begin(); it != rows.end(); ++it)
                if (it->rowID == removal.rowID)
                {
                    rows.erase(it);
                    Say("removed row " + std::to_string(removal.rowID) + " of " + removal.table);
                    return;
                }
            return;
        }
        default: return;
    }
}

// ---------------------------------------------------------------------------------------------
void StandIn::HandleFacilitator(RakNet::Packet& packet)
{
    switch (packet.data[0])
    {
        case RakNet::kNewIncomingConnection: m_ByGUID[packet.guid.g] = packet.systemAddress; return;
        case RakNet::kDisconnectionNotification:
        case RakNet::kConnectionLost: m_ByGUID.erase(packet.guid.g); return;
        case RakNet::kNatPunchthroughRequest:
        {
            RakNet::BitStream in(packet.data, packet.length, false);
            uint64_t target = 0;
            if (!in.IgnoreBytes(1) || !in.Read(target))
                return;
            auto found = m_ByGUID.find(target);
            if (found == m_ByGUID.end())
            {
                RakNet::BitStream out;
                out.Write(static_cast<uint8_t>(RakNet::kNatTargetNotConnected));
                out.Write(target);
                Send(out, packet.systemAddress);
                Say("target " + std::to_string(target) + " not connected");
                return;
            }
            // On loopback both sides are told to connect at once.
            for (int side = 0; side < 2; ++side)
            {
                RakNet::BitStream out;
                out.Write(static_cast<uint8_t>(RakNet::kNatPunchthroughSucceeded));
                out.Write(static_cast<uint8_t>(side == 0 ? 1 : 0));
                (side == 0 ? found->second : packet.systemAddress).Serialize(out);
                Send(out, side == 0 ? packet.systemAddress : found->second);
            }
            Say("punch-through " + packet.systemAddress.ToString() + " to " + found->second.ToString());
            return;
        }
        default: return;
    }
}

// ---------------------------------------------------------------------------------------------
void StandIn::HandleProxy(RakNet::Packet& packet)
{
    const RakNet::SystemAddress& from = packet.systemAddress;
    RakNet::BitStream in(packet.data, packet.length, false);
    const uint8_t identifier = packet.data[0];
    if (identifier == RakNet::kNewIncomingConnection)
        return;
    if (identifier == kProxyServerInit)
    {
        unsigned short port = 0;
        if (!m_Options.noPorts)
            port = m_NextRelayPort++;
        m_Servers[from] = port;
        RakNet::BitStream out;
        out.Write(kProxyServerInit);
        out.Write(kProxyVersion);
        out.Write(port);
        Send(out, from);
        Say("server " + from.ToString() + " relay port " + std::to_string(port));
        return;
    }
    if (m_Servers.count(from) != 0)
    {
        if (identifier == RakNet::kDisconnectionNotification || identifier == RakNet::kConnectionLost)
        {
            m_Servers.erase(from);
            for (auto it = m_ClientServer.begin(); it != m_ClientServer.end();)
                if (it->second == from)
                {
                    m_Peer->CloseConnection(it->first, true);
                    it = m_ClientServer.erase(it);
                }
                else
                    ++it;
            return;
        }
        RakNet::SystemAddress client;
        if (identifier != kRelayHeader || !in.IgnoreBytes(1) || !client.Deserialize(in) || packet.length <= 7)
            return;
        auto mapped = m_ClientServer.find(client);
        if (mapped == m_ClientServer.end() || mapped->second != from)
            return;
        m_Peer->Send(reinterpret_cast<const char*>(packet.data + 7), static_cast<int>(packet.length - 7), RakNet::PacketPriority::kHigh,
                     RakNet::PacketReliability::kReliableOrdered, 0, client, false);
        return;
    }
    if (identifier == kProxyClientInit)
    {
        ProxyClientInit init;
        if (!ReadProxyClientInit(in, init))
        {
            Say("malformed client init from " + from.ToString());
            m_Peer->CloseConnection(from, true);
            return;
        }
        if (m_Servers.count(init.server) == 0)
        {
            Say("client " + from.ToString() + " names unknown server " + init.server.ToString());
            m_Peer->CloseConnection(from, true);
            return;
        }
        m_ClientServer[from] = init.server;
        RakNet::BitStream out;
        out.Write(kProxyToServer);
        from.Serialize(out);
        out.Write(kClientInitRequest);
        out.Write(kProxyVersion);
        out.Write(static_cast<int32_t>(1));
        Send(out, init.server);
        Say("client " + from.ToString() + " relayed to " + init.server.ToString());
        return;
    }
    auto mapped = m_ClientServer.find(from);
    if (mapped == m_ClientServer.end())
        return;
    const RakNet::SystemAddress server = mapped->second;
    if (identifier == RakNet::kDisconnectionNotification || identifier == RakNet::kConnectionLost)
        m_ClientServer.erase(mapped);
    const size_t skip = identifier == kProxyFromClient ? 1 : 0;
    RakNet::BitStream out;
    out.Write(kProxyToServer);
    from.Serialize(out);
    if (identifier == RakNet::kConnectionLost)
        out.Write(static_cast<uint8_t>(RakNet::kDisconnectionNotification));
    else
        out.Write(packet.data + skip, packet.length - skip);
    m_Peer->Send(&out, RakNet::PacketPriority::kHigh, RakNet::PacketReliability::kReliableOrdered, 0, server, false);
}

// ---------------------------------------------------------------------------------------------
void StandIn::HandleTester(RakNet::Packet& packet)
{
    RakNet::BitStream in(packet.data, packet.length, false);
    switch (packet.data[0])
    {
        case kTesterRequest:
        {
            int32_t port = 0;
            if (!in.IgnoreBytes(1) || !in.Read(port) || port <= 0 || port > 0xFFFF)
                return;
            if (m_Options.blocked)
            {
                RakNet::BitStream out;
                out.Write(kTesterBlocked);
                Send(out, packet.systemAddress);
                Say("port " + std::to_string(port) + " blocked");
                return;
            }
            m_Peer->Connect("127.0.0.1", static_cast<unsigned short>(port), nullptr, 0, 0, 12, 500, 0);
            Say("connecting back to port " + std::to_string(port));
            return;
        }
        case RakNet::kNatTypeDetectionRequest:
        {
            RakNet::BitStream out;
            out.Write(static_cast<uint8_t>(RakNet::kNatTypeDetectionResult));
            out.Write(static_cast<uint8_t>(m_Options.natType));
            Send(out, packet.systemAddress);
            Say("NAT type " + std::to_string(m_Options.natType));
            return;
        }
        default: return;
    }
}
}  // namespace palvo_net
