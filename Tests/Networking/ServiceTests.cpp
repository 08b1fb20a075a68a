// The master-server client, NAT punch-through, the proxy relay and the connection tester, against
// palvo-net's stand-ins (or raw peers where the bytes matter) on loopback, with the services'
// clock moved by hand.
#include <gtest/gtest.h>

#include <cstring>

#include "Platform/Network/PeerPlugins.h"
#include "Runtime/Networking/ConnectionTester.h"
#include "Runtime/Networking/MasterServerInterface.h"
#include "Runtime/Networking/NetworkUtility.h"
#include "Tests/Networking/NetworkManagerTestSupport.h"
#include "Tools/palvo-net/StandIns.h"

using namespace palvo_net_test;
using palvo_net::StandIn;
using palvo_net::StandInKind;
using palvo_net::StandInOptions;

namespace
{
// Seconds, read by FakeNow. It is a global because FakeNow is handed over as a plain function,
// which cannot capture anything. SetUp puts it back to 1000, and tests add to it to pass a time
// limit without waiting.
double g_Now = 1000.0;
double FakeNow()
{
    return g_Now;
}

StandInOptions Options(StandInKind kind)
{
    StandInOptions options;
    options.kind = kind;
    options.print = false;
    return options;
}

bool HasLine(const StandIn& service, const std::string& line)
{
    for (const std::string& l : service.Lines())
        if (l == line)
            return true;
    return false;
}

// A packet with these bytes, as a peer hands it over.
struct BytesPacket
{
    // packet.data points into this object's own bytes, so the object must outlive the use of
    // packet and must not be copied: the copy's packet would still point at the first one's bytes.
    BytesPacket(const Bytes& b, RakNet::SystemAddress from) : bytes(b)
    {
        packet.systemAddress = from;
        packet.data = bytes.data();
        packet.length = static_cast<uint32_t>(bytes.size());
        packet.bitSize = packet.length * 8;
    }
    Bytes bytes;
    RakNet::Packet packet;
};

bool ReadUpdate(const Received& r, RakNet::RowUpdate& update)
{
    // The stream reads r's bytes in place, without a copy. It starts at the first byte, so
    // ReadRowUpdate gets the message identifier too.
    RakNet::BitStream in(r.bytes.data(), r.bytes.size(), false);
    return RakNet::ReadRowUpdate(in, update);
}

double CellNumber(const RakNet::RowUpdate& update, const char* column)
{
    for (const RakNet::UpdateCell& cell : update.cells)
        if (cell.column == column)
            return cell.value.number;
    // A count is not negative, so -1 stands for a column that the update lacks.
    return -1.0;
}
}  // namespace

class ServiceTest : public NetworkManagerTest
{
protected:
    void SetUp() override
    {
        NetworkManagerTest::SetUp();
        g_Now = 1000.0;
        // Set before the master-server client is made, so that a time it notes comes from the fake
        // clock.
        SetNetworkClock(&FakeNow);
        master = NewObjectWithInstanceID<MasterServerInterface>(kMemBaseObject);
        SetManagerByIndex(kMasterServerInterface, master);
    }
    void TearDown() override
    {
        // Takes the fake clock away again, so that tests of other fixtures in the same program do
        // not read g_Now.
        SetNetworkClock(nullptr);
        NetworkManagerTest::TearDown();
    }

    // Runs both managers' updates and the services until the condition holds.
    template<class Predicate>
    ::testing::AssertionResult Run(const char* what, std::initializer_list<StandIn*> services, Predicate predicate)
    {
        return palvo_test::WaitFor(what, [&] {
            for (StandIn* s : services)
                s->Pump();
            manager->NetworkUpdate();
            master->NetworkUpdate();
            return predicate();
        });
    }
    // A packet from a raw peer, waited for while the managers and the services run.
    ::testing::AssertionResult RunUntilPacket(RawPeer& peer, uint8_t identifier, Received& out, std::initializer_list<StandIn*> services = {})
    {
        return palvo_test::WaitFor(("packet " + std::to_string(identifier)).c_str(), [&] {
            for (StandIn* s : services)
                s->Pump();
            manager->NetworkUpdate();
            master->NetworkUpdate();
            peer.Drain();
            for (auto it = peer.Pending().begin(); it != peer.Pending().end(); ++it)
                if (!it->bytes.empty() && it->bytes[0] == identifier)
                {
                    // Copied before the erase, which makes the iterator invalid; the loop is left
                    // at once. Packets that do not match stay pending for later waits.
                    out = *it;
                    peer.Pending().erase(it);
                    return true;
                }
            return false;
        });
    }
    void UseMaster(unsigned short port) { master->SetMasterServerAddress("127.0.0.1", port); }
    // A server behind a raw proxy, its relay request taken.
    void StartServerBehind(RawPeer& proxy, Received& request)
    {
        // A failed ASSERT returns from this helper alone, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_TRUE(proxy.Start());
        // The proxy has to be set before InitializeServer, because the relay request, 0x88,
        // follows from starting the server.
        manager->SetUseProxy(true);
        manager->SetProxyAddress("127.0.0.1", proxy.Port());
        ASSERT_EQ(manager->InitializeServer(4, 0), 0);
        ASSERT_TRUE(RunUntilPacket(proxy, 0x88, request));
    }
    std::vector<std::string> Messages() const { return NetworkMessages(); }

    MasterServerInterface* master = nullptr;
};

// ---------------------------------------------------------------------------------------------
TEST_F(ServiceTest, ARegistrationWithoutItsPartsIsRefused)
{
    StandIn service(Options(StandInKind::kMaster));
    ASSERT_TRUE(service.Start());
    UseMaster(service.Port());
    struct Case
    {
        const char* type;
        const char* name;
        bool running;
        const char* error;
        const char* event;
    };
    const Case cases[] = {
        {"", "Game", true, "Empty game type given during host registration, aborting", "OnMasterServerEvent 0"},
        {"x", "", true, "Empty game name given during host registration, aborting", "OnMasterServerEvent 1"},
        {"x", "Game", false, "It's not possible to register a host until it is running.", "OnMasterServerEvent 2"},
    };
    for (const Case& c : cases)
    {
        // The first two cases share one running server, since their error is the empty text; the
        // third needs it stopped, which Disconnect does.
        if (c.running && manager->GetPeerType() != kServer)
        {
            ASSERT_EQ(manager->InitializeServer(4, 0), 0);
        }
        if (!c.running)
            manager->Disconnect(0);
        // Cleared after the server starts or stops, so what is compared comes from RegisterHost.
        LoggedLines().clear();
        NetworkMessages().clear();
        master->RegisterHost(c.type, c.name, "");
        EXPECT_EQ(LoggedErrors(), std::vector<std::string>{c.error}) << c.event;
        EXPECT_EQ(Messages(), std::vector<std::string>{c.event});
        EXPECT_FALSE(master->IsRegistrationPending()) << "nothing is sent to the master server";
        EXPECT_FALSE(master->IsRegistered());
    }
}

// The row has four cells before the server's own, so those run from 4 to 11. The server counts
// itself as a player: no clients and a maximum of 4 give 1 and 5, in the log line as in the cells.
TEST_F(ServiceTest, ARegisteredRowCarriesTheServersEightCells)
{
    StandIn service(Options(StandInKind::kMaster));
    ASSERT_TRUE(service.Start());
    UseMaster(service.Port());
    manager->SetDebugLevel(2);
    ASSERT_EQ(manager->InitializeServer(4, 0), 0);
    master->RegisterHost("palvo-test", "Game", "hello");
    ASSERT_TRUE(Run("the identifier", {&service}, [&] { return HasMessage("OnMasterServerEvent 3"); }));
    EXPECT_EQ(master->GetRowIdentifier(), 1);
    EXPECT_TRUE(Logged("Sent host registration to master server, registering a non-NAT assisted game as\n \"Game\", 1, 5, not password "
                       "protected, \"hello\""));
    const RakNet::DataTable* table = service.Table("palvo-test");
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rows.size(), 1u);
    const std::vector<RakNet::TableCell>& cells = table->rows[0].cells;
    EXPECT_EQ(cells[4].number, 0.0);
    EXPECT_EQ(cells[5].bytes, "Game");
    EXPECT_EQ(cells[6].number, 1.0) << "the records and the server";
    EXPECT_EQ(cells[7].number, 5.0) << "the maximum and the server";
    EXPECT_EQ(cells[8].number, 0.0);
    // The address cell holds one 16-byte slot per interface address. c_str() ends at the first
    // terminator, so the comparison covers the first slot. A machine without addresses gives an
    // empty cell and skips it.
    char addresses[kInterfaceAddressSlots][kInterfaceAddressLength] = {};
    const int count = GetInterfaceAddresses(addresses);
    EXPECT_EQ(cells[9].bytes.size(), static_cast<size_t>(count) * 16);
    if (count > 0)
    {
        EXPECT_STREQ(cells[9].bytes.c_str(), addresses[0]);
    }
    // The server was started on port 0, so the row must carry the port it really got.
    EXPECT_EQ(cells[10].number, manager->GetLocalPort());
    EXPECT_EQ(cells[11].bytes, "hello");
}

// A raw peer plays the master server, so that the update's bytes can be read and the row number
// can be handed in by the test.
TEST_F(ServiceTest, UpdatesFollowTheRateOnlyWhenTheRowChanged)
{
    RawPeer masterPeer;
    ASSERT_TRUE(masterPeer.Start());
    UseMaster(masterPeer.Port());
    ASSERT_EQ(manager->InitializeServer(4, 0), 0);
    master->RegisterHost("palvo-test", "Game", "");
    Received first;
    ASSERT_TRUE(RunUntilPacket(masterPeer, RakNet::kDatabaseUpdateRow, first));
    RakNet::RowUpdate update;
    ASSERT_TRUE(ReadUpdate(first, update));
    EXPECT_FALSE(update.hasRowID);
    EXPECT_EQ(update.table, "palvo-test");
    EXPECT_EQ(update.updateMode, 1);
    EXPECT_EQ((Bytes{update.version[0], update.version[1], update.version[2]}), (Bytes{2, 0, 0}));
    // A second registration a second later is ignored.
    g_Now += 1.0;
    master->RegisterHost("palvo-test", "Game", "");
    // 0xC8 and a little-endian 7: the answer that gives the row its number. It goes straight to
    // HandlePacket, so there is nothing to wait for.
    BytesPacket identifier({0xC8, 0x07, 0, 0, 0}, master->GetMasterServerAddress());
    master->HandlePacket(identifier.packet);
    EXPECT_EQ(master->GetRowIdentifier(), 7);
    // Ten seconds on with the row unchanged: nothing; one more player: one update with 7.
    g_Now += 10.5;
    // Past the 10-second rate, with nothing changed. If this round did send an update, the wait
    // for second below would take that one first and find 1 player instead of 2.
    manager->NetworkUpdate();
    master->NetworkUpdate();
    RawPeer client;
    ASSERT_TRUE(client.Start());
    ASSERT_TRUE(client.Peer().Connect("127.0.0.1", static_cast<unsigned short>(manager->GetLocalPort()), nullptr, 0));
    Received accepted;
    ASSERT_TRUE(RunUntilPacket(client, RakNet::kConnectionAccepted, accepted));
    ASSERT_TRUE(client.SendBytes({0x83, 1, 0, 0, 0}, accepted.from));
    ASSERT_TRUE(Run("the player", {}, [&] { return HasMessage("OnPlayerConnected 1"); }));
    // Another interval on, the changed row is due. The count becomes 2, the server and one client.
    g_Now += 10.5;
    Received second;
    ASSERT_TRUE(RunUntilPacket(masterPeer, RakNet::kDatabaseUpdateRow, second));
    ASSERT_TRUE(ReadUpdate(second, update));
    EXPECT_TRUE(update.hasRowID);
    EXPECT_EQ(update.rowID, 7u);
    EXPECT_EQ(CellNumber(update, "Connected players"), 2.0);
}

TEST_F(ServiceTest, TheHostListTakesGoodRowsAndReportsBadOnes)
{
    RawPeer masterPeer;
    ASSERT_TRUE(masterPeer.Start());
    UseMaster(masterPeer.Port());
    master->QueryHostList("palvo-test");
    Received query;
    ASSERT_TRUE(RunUntilPacket(masterPeer, RakNet::kDatabaseQueryRequest, query));
    // 0x4B, the bytes 2 0 0 that a row update carries as its version, the table name behind its
    // 32-bit length of 10, then 16 zero bytes.
    EXPECT_EQ(query.bytes, (Bytes{0x4B, 2, 0, 0, 0x0A, 0, 0, 0, 'p', 'a', 'l', 'v', 'o', '-', 't', 'e', 's', 't', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                  0, 0, 0, 0, 0, 0}));

    using RakNet::TableCell;
    RakNet::DataTable table;
    const char* names[] = {"a", "b", "c", "d", "NAT", "Game name", "Connected players", "Player limit", "Password protected", "IP address",
                           "Port", "Comment", "GUID"};
    const RakNet::CellKind kinds[] = {RakNet::CellKind::kBinary, RakNet::CellKind::kText,   RakNet::CellKind::kNumber, RakNet::CellKind::kNumber,
                                      RakNet::CellKind::kNumber, RakNet::CellKind::kText,   RakNet::CellKind::kNumber, RakNet::CellKind::kNumber,
                                      RakNet::CellKind::kNumber, RakNet::CellKind::kBinary, RakNet::CellKind::kNumber, RakNet::CellKind::kText,
                                      RakNet::CellKind::kText};
    for (int i = 0; i < 13; ++i)
        table.columns.push_back({names[i], kinds[i]});
    // Cells 0 to 3 stay unset, and so does the comment when comment is false. 2.9 players shows
    // that the number is cut to 2, not rounded to 3.
    auto row = [](const std::string& ip, double port, bool comment) {
        RakNet::TableRow r;
        r.cells.resize(13);
        r.cells[4] = TableCell::Number(1.0);
        r.cells[5] = TableCell::Text("Game");
        r.cells[6] = TableCell::Number(2.9);
        r.cells[7] = TableCell::Number(5.0);
        r.cells[8] = TableCell::Number(1.0);
        r.cells[9] = TableCell::Binary(ip);
        r.cells[10] = TableCell::Number(port);
        if (comment)
            r.cells[11] = TableCell::Text("hi");
        r.cells[12] = TableCell::Text("42");
        return r;
    };
    // Two slots, the second full without a terminator, then an empty one.
    table.rows.push_back(row(std::string("10.0.0.1\0\0\0\0\0\0\0\0", 16) + "1234567890123456" + std::string(16, '\0'), 25003, true));
    // 33 bytes are not a whole number of 16-byte slots. The row is still listed, but without
    // addresses.
    table.rows.push_back(row(std::string(33, '1'), 25004, false));
    // The address has a good size but the port is 0: this row is left out of the list.
    table.rows.push_back(row(std::string(16, '1'), 0, true));
    RakNet::BitStream reply;
    reply.Write(static_cast<uint8_t>(RakNet::kDatabaseQueryReply));
    RakNet::WriteTable(table, reply);
    LoggedLines().clear();
    ASSERT_TRUE(masterPeer.SendBytes(BytesOf(reply), query.from));
    ASSERT_TRUE(Run("the list", {}, [&] { return HasMessage("OnMasterServerEvent 4"); }));
    // The first error is the second row's, the other the third row's; three rows give two hosts.
    EXPECT_EQ(LoggedErrors(), (std::vector<std::string>{"Malformed data inside IP information packet. Size was 33.000000",
                                                        "Received malformed data in the host list from the master server\n"}));
    const std::vector<HostData>& hosts = master->GetHostList();
    ASSERT_EQ(hosts.size(), 2u);
    EXPECT_EQ(hosts[0].gameType, "palvo-test");
    EXPECT_EQ(hosts[0].useNat, 1);
    EXPECT_EQ(hosts[0].gameName, "Game");
    EXPECT_EQ(hosts[0].connectedPlayers, 2);
    EXPECT_EQ(hosts[0].playerLimit, 5);
    // The full slot is cut at 16 characters instead of running on into the next, and the empty
    // third slot gives no entry.
    EXPECT_EQ(hosts[0].IP, (std::vector<std::string>{"10.0.0.1", "1234567890123456"}));
    EXPECT_EQ(hosts[0].port, 25003);
    EXPECT_TRUE(hosts[0].passwordProtected);
    EXPECT_EQ(hosts[0].comment, "hi");
    EXPECT_EQ(hosts[0].guid, "42");
    EXPECT_TRUE(hosts[1].IP.empty());
    EXPECT_EQ(hosts[1].comment, "");

    // The other answers, and texts whose length is or lies.
    struct Case
    {
        Bytes bytes;
        std::vector<std::string> errors;
        const char* message;
    };
    // A text is a 32-bit length and its bytes. E8 03 claims 1000 where 5 follow, so the message is
    // reported as unknown, 202 being 0xCA; a length cut to two bytes is dropped without an error.
    // The 0x4E reply does not decode and logs nothing, yet it still raises the event.
    const Case cases[] = {
        {{0x4F}, {"Unkown game type"}, nullptr},
        {{0x50}, {"Incorrect master server password"}, nullptr},
        {{0xCA, 5, 0, 0, 0, 'h', 'e', 'l', 'l', 'o'}, {}, "Message from master server: hello"},
        {{0xCA, 0xE8, 0x03, 0, 0, 'h', 'e', 'l', 'l', 'o'}, {"Unknown message from master server (127.0.0.1:" + std::to_string(masterPeer.Port()) + ") 202"}, nullptr},
        {{0xCA, 0, 0}, {}, nullptr},
        {{0x4E, 0xFF, 0xFF, 0xFF, 0xFF}, {}, nullptr},
    };
    for (const Case& c : cases)
    {
        LoggedLines().clear();
        // Cleared in each round, so the messages checked after the loop are those of the last
        // case, the 0x4E reply.
        NetworkMessages().clear();
        BytesPacket packet(c.bytes, master->GetMasterServerAddress());
        master->HandlePacket(packet.packet);
        EXPECT_EQ(LoggedErrors(), c.errors) << int(c.bytes[0]);
        if (c.message != nullptr)
        {
            EXPECT_TRUE(Logged(c.message));
        }
    }
    EXPECT_TRUE(master->GetHostList().empty()) << "a table that does not decode empties the list";
    EXPECT_EQ(Messages(), std::vector<std::string>{"OnMasterServerEvent 4"});

    // Twenty seconds without a query close the query connection.
    ASSERT_TRUE(master->GetQueryPeer()->IsActive());
    // The clock has not moved since the query was sent, so half a second past the limit is enough.
    g_Now += 20.5;
    master->NetworkUpdate();
    EXPECT_FALSE(master->GetQueryPeer()->IsActive());
}

// first answers the query with two new addresses. The client then takes second as its master
// server and asks it without another QueryHostList; second has no such table, and its answer
// becomes the logged error.
TEST_F(ServiceTest, ARedirectMovesQueriesAndTheFacilitator)
{
    StandIn second(Options(StandInKind::kMaster));
    ASSERT_TRUE(second.Start());
    StandInOptions options = Options(StandInKind::kMaster);
    options.redirect = true;
    options.redirectMaster = second.Address();
    options.redirectFacilitator.SetBinaryAddress("127.0.0.1");
    options.redirectFacilitator.port = 50001;
    StandIn first(options);
    ASSERT_TRUE(first.Start());
    UseMaster(first.Port());
    master->QueryHostList("palvo-test");
    ASSERT_TRUE(Run("the query at the second", {&first, &second}, [&] { return HasLine(second, "query palvo-test: unknown"); }));
    EXPECT_EQ(master->GetMasterServerAddress(), second.Address());
    EXPECT_EQ(manager->GetFacilitatorAddress(), options.redirectFacilitator);
    ASSERT_TRUE(Run("the error", {&first, &second}, [&] { return Logged("Unkown game type"); }));
}

TEST_F(ServiceTest, NetworkShutdownResetsTheMasterServerState)
{
    StandIn service(Options(StandInKind::kMaster));
    ASSERT_TRUE(service.Start());
    UseMaster(service.Port());
    ASSERT_EQ(manager->InitializeServer(4, 0), 0);
    // The rate of 3, the flag and the texts differ from the values expected after the shutdown, so
    // the checks can tell a reset from values that were never set.
    master->SetUpdateRate(3);
    master->SetDedicatedServer(true);
    master->RegisterHost("palvo-test", "Game", "hello");
    // -1 is the state without a row number; waiting for a real one makes sure there is a
    // registration to forget.
    ASSERT_TRUE(Run("the identifier", {&service}, [&] { return master->GetRowIdentifier() != -1; }));
    master->NetworkShutdown();
    EXPECT_EQ(master->GetMasterServerAddress().binaryAddress, RakNet::kUnassignedSystemAddress.binaryAddress);
    EXPECT_EQ(master->GetMasterServerAddress().port, 23466);
    EXPECT_EQ(master->GetRowIdentifier(), -1);
    EXPECT_FALSE(master->IsRegistered());
    EXPECT_FALSE(master->IsRegistrationPending());
    EXPECT_FALSE(master->IsQueryPending());
    EXPECT_EQ(master->GetUpdateRate(), 10);
    EXPECT_FALSE(master->GetDedicatedServer());
    EXPECT_EQ(master->GetGameType() + master->GetGameName() + master->GetComment(), "");
    EXPECT_TRUE(master->GetHostList().empty());
}

// ---------------------------------------------------------------------------------------------
TEST_F(ServiceTest, TheProxysRelayPortIsKeptOnlyWhenGranted)
{
    RawPeer proxy;
    Received request;
    ASSERT_NO_FATAL_FAILURE(StartServerBehind(proxy, request));
    EXPECT_EQ(request.bytes, (Bytes{0x88, 1, 0, 0, 0}));
    // The answer repeats the request's number 1 and adds the port, low byte first: 30 2A is
    // 0x2A30, 10800. The event's -2 is also the player number under which the relay address is
    // found.
    ASSERT_TRUE(proxy.SendBytes({0x88, 1, 0, 0, 0, 0x30, 0x2A}, request.from));
    ASSERT_TRUE(Run("granted", {}, [&] { return HasMessage("OnServerInitialized -2"); }));
    EXPECT_EQ(manager->GetRelayPort(), 10800);
    EXPECT_EQ(manager->GetPlayerIPAddress(-2) + ":" + std::to_string(manager->GetPlayerPort(-2)), "127.0.0.1:10800") << "the proxy's player";
    // Port 0 is a refusal: the event says -1, and the port granted before stays.
    ASSERT_TRUE(proxy.SendBytes({0x88, 1, 0, 0, 0, 0, 0}, request.from));
    ASSERT_TRUE(Run("refused", {}, [&] { return HasMessage("OnServerInitialized -1"); }));
    EXPECT_EQ(manager->GetRelayPort(), 10800);
}

// A relayed message is 0x87, the client's address and then the client's own message. That address
// counts when the packet comes from the proxy; the same bytes from port 1234 make no player.
TEST_F(ServiceTest, RelayedMessagesComeFromTheClientsAddressAndOnlyThroughTheProxy)
{
    RawPeer proxy;
    Received request;
    ASSERT_NO_FATAL_FAILURE(StartServerBehind(proxy, request));
    const RakNet::SystemAddress server = request.from;
    // Not the proxy: refused, no player.
    Dispatch({0x87, 0x80, 0xFF, 0xFF, 0xFE, 0x50, 0xC3, 0x83, 1, 0, 0, 0, 1, 0, 0, 0}, Address(1234));
    EXPECT_TRUE(manager->GetPlayers().empty());
    EXPECT_EQ(LoggedErrors(), std::vector<std::string>{"Relayed message 135 from 127.0.0.1:1234, which is not the proxy server, was refused."});
    // Cut short from the proxy: dropped with their errors.
    LoggedLines().clear();
    const std::string proxyText = proxy.Address().ToString();
    // One byte of the port is missing here, and one of the address in the next message. The relay
    // port stays 0, and the -1 in the second error stands for an inner identifier that could not
    // be read.
    Dispatch({0x88, 1, 0, 0, 0, 0x30}, proxy.Address());
    Dispatch({0x87, 0x80, 0xFF, 0xFF}, proxy.Address());
    EXPECT_EQ(LoggedErrors(), (std::vector<std::string>{"Unhandled message 136 from " + proxyText, "Unhandled relayed message -1 from " + proxyText}));
    EXPECT_EQ(manager->GetRelayPort(), 0);

    // The handshake of 127.0.0.1:50000 through the proxy; the reply behind the relay header.
    ASSERT_TRUE(proxy.SendBytes({0x87, 0x80, 0xFF, 0xFF, 0xFE, 0x50, 0xC3, 0x83, 1, 0, 0, 0, 1, 0, 0, 0}, server));
    Received reply;
    ASSERT_TRUE(RunUntilPacket(proxy, 0x86, reply));
    ASSERT_GE(reply.bytes.size(), 8u);
    EXPECT_EQ(Bytes(reply.bytes.begin(), reply.bytes.begin() + 8), (Bytes{0x86, 0x80, 0xFF, 0xFF, 0xFE, 0x50, 0xC3, 0x81}));
    ASSERT_EQ(manager->GetPlayers().size(), 1u);
    EXPECT_EQ(manager->GetPlayers()[0].address.ToString(), "127.0.0.1:50000");
    EXPECT_TRUE(manager->GetPlayers()[0].relayed);

    // A timestamped message takes its identifier from byte 16.
    LoggedLines().clear();
    // Byte 7 is the timestamp marker 0x1B and bytes 8 to 15 are the time; the identifier 99 comes
    // after them. Taken from byte 7, it would be reported as 27.
    ASSERT_TRUE(proxy.SendBytes({0x87, 0x80, 0xFF, 0xFF, 0xFE, 0x50, 0xC3, 0x1B, 0, 0, 0, 0, 0, 0, 0, 0, 99}, server));
    ASSERT_TRUE(Run("the unhandled line", {}, [&] { return Logged("Unhandled relayed message 99 from 127.0.0.1:50000"); }));

    // The client leaves through the proxy.
    ASSERT_TRUE(proxy.SendBytes({0x87, 0x80, 0xFF, 0xFF, 0xFE, 0x50, 0xC3, 0x13}, server));
    ASSERT_TRUE(Run("the leave", {}, [&] { return HasMessage("OnPlayerDisconnected 1"); }));
}

TEST_F(ServiceTest, AClientBehindTheProxyStandInJoinsCallsAndSendsState)
{
    StandIn proxy(Options(StandInKind::kProxy));
    ASSERT_TRUE(proxy.Start());
    manager->SetUseProxy(true);
    manager->SetProxyAddress("127.0.0.1", proxy.Port());
    ASSERT_EQ(manager->InitializeServer(4, 0), 0);
    ASSERT_TRUE(Run("granted", {&proxy}, [&] { return HasMessage("OnServerInitialized -2"); }));
    // A local object, so the manager has to give it up through RemoveView before the test returns.
    RecordingView view(NetworkViewID::Scene(1));
    manager->AddView(view);
    manager->RegisterView(view, true);

    RawPeer client;
    ASSERT_TRUE(client.Start());
    ASSERT_TRUE(client.Peer().Connect("127.0.0.1", proxy.Port(), nullptr, 0));
    Received accepted;
    ASSERT_TRUE(RunUntilPacket(client, RakNet::kConnectionAccepted, accepted, {&proxy}));
    // The client's init: 0x84, the number 1, the server it wants, two false bits and another 1.
    // The first false bit says that there is no password.
    RakNet::BitStream init;
    init.Write(static_cast<uint8_t>(0x84));
    init.Write(static_cast<int32_t>(1));
    RakNet::SystemAddress serverAddress;
    serverAddress.SetBinaryAddress("127.0.0.1");
    serverAddress.port = static_cast<uint16_t>(manager->GetLocalPort());
    serverAddress.Serialize(init);
    init.Write(false);
    init.Write(false);
    init.Write(static_cast<int32_t>(1));
    ASSERT_TRUE(client.SendBytes(BytesOf(init), accepted.from));
    const RakNet::SystemAddress clientAddress = client.Address();
    ASSERT_TRUE(Run("the join", {&proxy}, [&] { return HasMessage("OnPlayerConnected 1"); }));
    EXPECT_EQ(manager->GetPlayers()[0].address, clientAddress);

    // A view-ID batch asked for by RPC is answered through the proxy.
    RakNet::BitStream none;
    ASSERT_TRUE(client.Peer().RPC("__RPCRequestViewIDBatch", &none, RakNet::PacketPriority::kHigh, RakNet::PacketReliability::kReliableOrdered, 0,
                                  accepted.from, false, nullptr));
    Received batch;
    ASSERT_TRUE(RunUntilPacket(client, RakNet::kRemoteProcedureCall, batch, {&proxy}));
    // A state message for a view the client does not own is refused as the client's.
    LoggedLines().clear();
    RakNet::BitStream state;
    // 0x85 is what the client puts in front of a message for the server; here that is 0x7F, a
    // state update with a view ID and nothing after it.
    state.Write(static_cast<uint8_t>(0x85));
    state.Write(static_cast<uint8_t>(0x7F));
    NetworkViewID::Scene(1).Write(state);
    ASSERT_TRUE(client.SendBytes(BytesOf(state), accepted.from));
    ASSERT_TRUE(Run("the state", {&proxy}, [&] { return !LoggedErrors().empty(); }));
    // rfind with position 0 is a starts-with test: the line may go on after this text.
    EXPECT_EQ(LoggedErrors()[0].rfind("State update for view ID SceneID: 1 Level Prefix: 0 was received from player 1", 0), 0u) << LoggedErrors()[0];
    manager->RemoveView(view);
}

TEST_F(ServiceTest, AClientWithoutPasswordSendsItsInitWithoutLength)
{
    RawPeer proxy;
    ASSERT_TRUE(proxy.Start());
    manager->SetUseProxy(true);
    manager->SetProxyAddress("127.0.0.1", proxy.Port());
    ASSERT_EQ(manager->Connect("127.0.0.1", 25003), 0);
    Received init;
    ASSERT_TRUE(RunUntilPacket(proxy, 0x84, init));
    EXPECT_EQ(init.bytes, (Bytes{0x84, 1, 0, 0, 0, 0x80, 0xFF, 0xFF, 0xFE, 0xAB, 0x61, 0x00, 0x40, 0x00, 0x00, 0x00}));

    // The proxy's reader: a password of 2 bytes, and one whose length claims 2^40 bytes.
    struct Case
    {
        Bytes bytes;
        bool ok;
        const char* password;
    };
    // The password flag is one set bit, followed by a 64-bit length, low byte first. So 81 00
    // holds the flag and the length's first byte, 02, and the text is shifted by one bit too: 38
    // 3B 80 contains p and w. In the second case the last 80 before the text sets the lowest bit
    // of the length's sixth byte, 2^40. The third case ends inside the address.
    const Case cases[] = {
        {{0x84, 1, 0, 0, 0, 0x80, 0xFF, 0xFF, 0xFE, 0xAB, 0x61, 0x81, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x38, 0x3B, 0x80, 0x40, 0, 0, 0},
         true, "pw"},
        {{0x84, 1, 0, 0, 0, 0x80, 0xFF, 0xFF, 0xFE, 0xAB, 0x61, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x00, 0x38, 0x3B, 0x80, 0x40, 0, 0, 0},
         false, ""},
        {{0x84, 1, 0, 0, 0, 0x80, 0xFF, 0xFF}, false, ""},
    };
    for (const Case& c : cases)
    {
        RakNet::BitStream in(c.bytes.data(), c.bytes.size(), false);
        palvo_net::ProxyClientInit read;
        EXPECT_EQ(palvo_net::ReadProxyClientInit(in, read), c.ok) << c.bytes.size();
        if (c.ok)
        {
            EXPECT_EQ(read.password, c.password);
            EXPECT_EQ(read.server.ToString(), "127.0.0.1:25003");
        }
    }
}

// ---------------------------------------------------------------------------------------------
TEST_F(ServiceTest, NatResultsReachScripts)
{
    struct Case
    {
        Bytes bytes;
        std::vector<std::string> errors;
        std::vector<std::string> messages;
    };
    // Scripts get the identifier in decimal: 0x45 is 69, 0x47 is 71, 0x49 is 73. The target is 64
    // bits, low byte first, so 2A is 42. After 0x49 a set bit means that this side started the
    // attempt; with a clear bit the failure is logged but raises no event. A target cut to 3 bytes
    // makes the message unhandled.
    const Case cases[] = {
        {{0x45, 0x2A, 0, 0, 0, 0, 0, 0, 0}, {"NAT target 42 not connected to NAT facilitator 127.0.0.1:1234\n"}, {"OnFailedToConnect 69"}},
        {{0x47, 0x2A, 0, 0, 0, 0, 0, 0, 0}, {"Connection to target 42 lost\n"}, {"OnFailedToConnect 71"}},
        {{0x49, 0x80}, {"Initiating NAT punchthrough attempt to target 77 failed\n"}, {"OnFailedToConnect 73"}},
        {{0x49, 0x00}, {"Receiving NAT punchthrough attempt from target 77 failed\n"}, {}},
        {{0x45, 0x2A, 0, 0}, {"Unhandled message 69 from 127.0.0.1:1234"}, {}},
        {{0x4A}, {"Unhandled message 74 from 127.0.0.1:1234"}, {}},
    };
    for (const Case& c : cases)
    {
        LoggedLines().clear();
        NetworkMessages().clear();
        Dispatch(c.bytes);
        EXPECT_EQ(LoggedErrors(), c.errors) << int(c.bytes[0]);
        EXPECT_EQ(Messages(), c.messages) << int(c.bytes[0]);
    }
}

TEST_F(ServiceTest, PunchthroughThroughTheFacilitatorConnectsWithTheKeptPassword)
{
    StandIn facilitator(Options(StandInKind::kFacilitator));
    ASSERT_TRUE(facilitator.Start());
    // Unknown target: 69.
    ASSERT_TRUE(manager->EnableNat("127.0.0.1", facilitator.Port()));
    // No peer with this GUID is connected to the facilitator, so its answer is 69.
    ASSERT_EQ(manager->ConnectToGUID(RakNet::PeerGUID{12345}, ""), 0);
    ASSERT_TRUE(Run("69", {&facilitator}, [&] { return HasMessage("OnFailedToConnect 69"); }));
    EXPECT_TRUE(Logged("NAT target 12345 not connected to NAT facilitator 127.0.0.1:" + std::to_string(facilitator.Port()) + "\n"));
    manager->Disconnect(0);

    // A server known to the facilitator, with a password.
    RawPeer server;
    ASSERT_TRUE(server.Start());
    server.Peer().SetIncomingPassword("pw", 2);
    ASSERT_TRUE(server.Peer().Connect("127.0.0.1", facilitator.Port(), nullptr, 0));
    Received accepted;
    // Waiting here makes sure the facilitator has the server connected before its GUID is asked
    // for; otherwise the result could be 69 again.
    ASSERT_TRUE(RunUntilPacket(server, RakNet::kConnectionAccepted, accepted, {&facilitator}));
    ASSERT_TRUE(manager->EnableNat("127.0.0.1", facilitator.Port()));
    // The password is for the server, not for the facilitator: it has to be kept through the
    // punch-through and used in the connect that follows.
    ASSERT_EQ(manager->ConnectToGUID(server.Peer().GetMyGUID(), "pw"), 0);
    Received request;
    ASSERT_TRUE(RunUntilPacket(server, kClientInitRequestMsg, request, {&facilitator}));
    EXPECT_FALSE(HasMessage("OnFailedToConnect 23"));
}

TEST_F(ServiceTest, AnInternalConnectWithoutPongFailsAfterFiveSeconds)
{
    // The port gives no answer, so the attempt has to end by the time limit. The first update
    // leaves it pending because the clock has not moved; the one at 5.5 seconds ends it.
    SilentPort silent;
    ASSERT_EQ(manager->Connect("127.0.0.1", silent.Port()), 0);
    manager->StartInternalConnect({"127.0.0.1"}, silent.Port(), "");
    manager->NetworkUpdate();
    EXPECT_TRUE(manager->IsInternalConnectPending());
    g_Now += 5.5;
    manager->NetworkUpdate();
    EXPECT_FALSE(manager->IsInternalConnectPending());
    EXPECT_TRUE(Logged("Unable to connect internally to NAT target(s), no response."));
    EXPECT_TRUE(HasMessage("OnFailedToConnect -5"));
}

TEST_F(ServiceTest, ChangingTheFacilitatorClosesTheOldAndConnectsTheNew)
{
    RawPeer oldFacilitator, newFacilitator;
    ASSERT_TRUE(oldFacilitator.Start());
    ASSERT_TRUE(newFacilitator.Start());
    ASSERT_TRUE(manager->EnableNat("127.0.0.1", oldFacilitator.Port()));
    ASSERT_EQ(manager->InitializeServer(4, 0), 0);
    Received incoming;
    ASSERT_TRUE(RunUntilPacket(oldFacilitator, RakNet::kNewIncomingConnection, incoming));
    // The old facilitator can see the connection before the manager does. Without this wait the
    // change could come while the manager's side is still unfinished, and there might be no
    // notification to wait for below.
    ASSERT_TRUE(Run("connected", {}, [&] { return manager->GetPeer()->IsConnected(oldFacilitator.Address()); }));
    manager->ChangeFacilitator(newFacilitator.Address());
    // The old facilitator is told of the end instead of being left to time out, and the new one is
    // contacted without another call from the test.
    ASSERT_TRUE(RunUntilPacket(oldFacilitator, RakNet::kDisconnectionNotification, incoming));
    ASSERT_TRUE(RunUntilPacket(newFacilitator, RakNet::kNewIncomingConnection, incoming));
    EXPECT_EQ(manager->GetPreviousFacilitatorAddress(), oldFacilitator.Address());
}

// ---------------------------------------------------------------------------------------------
TEST_F(ServiceTest, NatTypeAnswersBecomeStatuses)
{
    // Pairs of the tester's NAT type and the status it becomes. 9 is not a valid type and ends as
    // -2 with an error. The statuses all differ, so one left over from the round before would not
    // pass.
    const std::pair<int, int> cases[] = {{0, 2}, {1, 7}, {2, 8}, {3, 5}, {4, 6}, {9, -2}};
    for (const auto& [type, status] : cases)
    {
        StandInOptions options = Options(StandInKind::kTester);
        options.natType = type;
        StandIn tester(options);
        ASSERT_TRUE(tester.Start());
        LoggedLines().clear();
        manager->SetConnectionTesterAddress("127.0.0.1", tester.Port());
        manager->TestConnection(1);
        // -1 is the status while a test is undecided, so any other value ends the wait.
        ASSERT_TRUE(Run("the answer", {&tester}, [&] { return manager->GetConnectionTesterStatus() != -1; })) << type;
        EXPECT_EQ(manager->GetConnectionTesterStatus(), status) << type;
        EXPECT_EQ(LoggedErrors(), type == 9 ? std::vector<std::string>{"Connection Tester returned invalid NAT type."} : std::vector<std::string>{});
        EXPECT_FALSE(manager->GetConnectionTester()->GetPeer()->IsActive());
    }
}

TEST_F(ServiceTest, APortTestIsBlockedReachableOrTimesOut)
{
    // The port test sends the server's own port to the tester, so a server has to be running.
    ASSERT_EQ(manager->InitializeServer(4, 0), 0);
    {
        RawPeer tester;
        ASSERT_TRUE(tester.Start());
        manager->SetConnectionTesterAddress("127.0.0.1", tester.Port());
        manager->TestConnection(2);
        Received request;
        ASSERT_TRUE(RunUntilPacket(tester, 0xFD, request));
        Bytes expected{0xFD};
        // The request is 0xFD and the game port, written as 32 bits and not 16.
        Append32(expected, static_cast<uint32_t>(manager->GetLocalPort()));
        EXPECT_EQ(request.bytes, expected);
        // No answer: a minute on, the test ends.
        g_Now += 61.0;
        manager->NetworkUpdate();
        EXPECT_EQ(manager->GetConnectionTesterStatus(), -2);
        EXPECT_TRUE(Logged("Timeout during connection test"));
    }
    {
        StandInOptions options = Options(StandInKind::kTester);
        options.blocked = true;
        StandIn tester(options);
        ASSERT_TRUE(tester.Start());
        manager->SetConnectionTesterAddress("127.0.0.1", tester.Port());
        manager->TestConnection(2);
        ASSERT_TRUE(Run("blocked", {&tester}, [&] { return manager->GetConnectionTesterStatus() == 3; }));
        EXPECT_FALSE(manager->GetConnectionTester()->GetPeer()->IsActive());
    }
    {
        StandIn tester(Options(StandInKind::kTester));
        ASSERT_TRUE(tester.Start());
        manager->SetConnectionTesterAddress("127.0.0.1", tester.Port());
        manager->TestConnection(2);
        // The wait is for 2 itself, not just for a change. It is the status that NAT type 0 gives
        // in the test above.
        ASSERT_TRUE(Run("reached", {&tester}, [&] { return manager->GetConnectionTesterStatus() == 2; }));
        EXPECT_FALSE(manager->GetConnectionTester()->GetPeer()->IsActive());
    }
}
