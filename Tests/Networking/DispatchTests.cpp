// The manager's packet dispatch fed packets directly: identifiers, the errors and script reports
// of each, and what the debug level lets through.
#include <gtest/gtest.h>

#include "Tests/Networking/NetworkManagerTestSupport.h"

using namespace palvo_net_test;

using DispatchTest = NetworkManagerTest;

// A timestamped packet is 27, eight bytes of time, then the real identifier at index 9, so ten
// bytes are the least that can hold one. With nine, the 27 itself is taken as the identifier and
// ends up unhandled.
TEST_F(DispatchTest, TheIdentifierFollowsATimestampOnlyInPacketsLongEnoughToHoldOne)
{
    Bytes nine{27, 1, 2, 3, 4, 5, 6, 7, 8};
    Dispatch(nine);
    EXPECT_EQ(LoggedErrors(), std::vector<std::string>{"Unhandled message 27 from 127.0.0.1:1234"});

    // Ten bytes with byte 9 = 14: a connection accepted, as a client does it.
    LoggedLines().clear();
    manager->SetDebugLevel(1);
    Bytes ten{27, 1, 2, 3, 4, 5, 6, 7, 8, 14};
    // The sender becomes the server address as soon as the acceptance is handled, even though the
    // request that should follow cannot be sent.
    Dispatch(ten, Address(999));
    EXPECT_EQ(manager->GetServerAddress(), Address(999));
    // The peer is not running, so the request cannot go out.
    EXPECT_EQ(LoggedErrors(), std::vector<std::string>{"Failed to send client init to server."});
    EXPECT_TRUE(Logged("Connected to 127.0.0.1:999\n"));

    Dispatch(Bytes{200, 1});
    EXPECT_TRUE(Logged("Unhandled message 200 from 127.0.0.1:1234"));
    // An empty packet has no identifier to read, and an internal ping is passed over silently. The
    // count therefore stays at two: the failed client init and the unhandled 200.
    Dispatch(Bytes{});
    Dispatch(Bytes{RakNet::kInternalPing});
    EXPECT_EQ(LoggedErrors().size(), 2u);
}

TEST_F(DispatchTest, FailuresAreLoggedAndReportedWithTheirCodes)
{
    // For these identifiers the packet's own number is the code scripts receive, so one field
    // serves both as input and as expected report.
    struct Case
    {
        uint8_t identifier;
        const char* error;
    } const cases[] = {
        {15, "The connection request to 127.0.0.1:1234 failed. Are you sure the server can be connected to?"},
        {16, "Failed to connect to 127.0.0.1:1234 because this system is already connected. This can occur when the network connection is "
             "disconnected too quickly for the remote system to receive the disconnect notification, for example when using "
             "Network.Disconnect(0)."},
        {18, "The system we attempted to connect to is not accepting new connections."},
        {21, "We preset an RSA public key which does not match what the system we connected to is using."},
        {22, "We are banned from the system we attempted to connect to."},
        {23, "The remote system is using a password and has refused our connection because we did not set the correct password."},
    };
    for (const Case& c : cases)
    {
        LoggedLines().clear();
        NetworkMessages().clear();
        Dispatch(Bytes{c.identifier});
        EXPECT_EQ(LoggedErrors(), std::vector<std::string>{c.error}) << int(c.identifier);
        EXPECT_EQ(NetworkMessages(), std::vector<std::string>{"OnFailedToConnect " + std::to_string(c.identifier)});
    }
    LoggedLines().clear();
    NetworkMessages().clear();
    // Tampering is logged but is no failed connection attempt, so scripts hear nothing of it.
    Dispatch(Bytes{26});
    EXPECT_EQ(LoggedErrors(), std::vector<std::string>{"A packet has been tampered with in transit."});
    EXPECT_TRUE(NetworkMessages().empty());
}

TEST_F(DispatchTest, BelowLevelZeroSomeErrorsAreDroppedAndOthersKept)
{
    // Six packets follow. The unhandled 200, the incoming connection without a server, the already
    // connected notice and the cut remote call lose their lines; 26 and 18 keep theirs.
    manager->SetDebugLevel(-1);
    Dispatch(Bytes{200});
    Dispatch(Bytes{RakNet::kNewIncomingConnection});
    Dispatch(Bytes{RakNet::kAlreadyConnected});
    // The name length says 3 but no name bytes follow, which makes the call malformed.
    Dispatch(Bytes{RakNet::kRemoteProcedureCall, 3});
    Dispatch(Bytes{26});
    Dispatch(Bytes{18});
    EXPECT_EQ(LoggedErrors(),
              (std::vector<std::string>{"A packet has been tampered with in transit.", "The system we attempted to connect to is not accepting new connections."}));
    // The script reports stay.
    EXPECT_EQ(NetworkMessages(), (std::vector<std::string>{"OnFailedToConnect 16", "OnFailedToConnect 18"}));
}

TEST_F(DispatchTest, LevelOneShowsInformationalLinesAndLevelTwoFullOnes)
{
    ASSERT_EQ(manager->InitializeServer(4, 0), 0);
    // 131, then version 1 in four bytes, low byte first.
    const Bytes request{0x83, 0x01, 0x00, 0x00, 0x00};
    for (int level : {0, 1, 2})
    {
        LoggedLines().clear();
        manager->SetDebugLevel(level);
        // Each level uses its own port, 100 to 102, because a second request from a known address
        // would be unhandled and allocate nothing. The players made are 1, 2 and 3, hence level +
        // 1 in the text below.
        Dispatch(Bytes{RakNet::kNewIncomingConnection}, Address(static_cast<unsigned short>(100 + level)));
        Dispatch(request, Address(static_cast<unsigned short>(100 + level)));
        const std::string port = std::to_string(100 + level);
        // Comparing with `level >= 1` checks both directions: the line must appear from its level
        // on and be absent below it.
        EXPECT_EQ(Logged("New connection established (127.0.0.1:" + port + ")"), level >= 1) << level;
        EXPECT_EQ(Logged("Network protocol version 1 connected"), level >= 2) << level;
        EXPECT_EQ(Logged("Allocated 2 batches of size 50 for player " + std::to_string(level + 1)), level >= 2) << level;
        for (const LoggedLine& line : LoggedLines())
        {
            // At level 0 errors alone may be logged, such as the one for a reply that cannot reach
            // these unconnected addresses.
            if ((line.mode & kLogError) == 0)
            {
                EXPECT_GE(level, 1) << line.message;
            }
        }
    }
}

TEST_F(DispatchTest, AnIncomingConnectionOutsideAServerIsClosed)
{
    // InitializeServer was not called, so the manager has no role in which it could take a client.
    Dispatch(Bytes{RakNet::kNewIncomingConnection});
    EXPECT_EQ(LoggedErrors(), std::vector<std::string>{"New incoming connection but not a server."});
    LoggedLines().clear();
    Dispatch(Bytes{RakNet::kPong, 1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_TRUE(Logged("Received pong from 127.0.0.1:1234"));
    EXPECT_TRUE(LoggedErrors().empty());
}

TEST_F(DispatchTest, AMalformedRemoteCallIsLoggedWithTheLayersReason)
{
    // The length byte claims 200 name bytes where one is present, so reading the name would run
    // past the end.
    Dispatch(Bytes{RakNet::kRemoteProcedureCall, 200, 'a'});
    EXPECT_EQ(LoggedErrors(), std::vector<std::string>{"Malformed remote procedure call from 127.0.0.1:1234"});
    LoggedLines().clear();
    // Well formed this time: length 3, the name and zeros for the remaining fields. Parsing
    // succeeds and the refusal comes from the lookup of the name.
    Bytes call{RakNet::kRemoteProcedureCall, 3, 'A', 'b', 'c', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Dispatch(call);
    EXPECT_EQ(LoggedErrors(), std::vector<std::string>{"Remote procedure 'Abc' called by 127.0.0.1:1234 is not registered"});
}

TEST_F(DispatchTest, RandomAndCutPacketsAreHandledInsideTheirBytes)
{
    // Each packet is an exact heap copy (Dispatch), so a read past one is caught.
    uint32_t state = 12345;
    // A fixed seed gives the same packets on every run, so a failure can be repeated. The top byte
    // is taken because the low bits of such a generator repeat after short periods.
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<uint8_t>(state >> 24);
    };
    const uint8_t identifiers[] = {11, 14, 17, 19, 20, 27, 28, 127, 128, 129, 130, 131, 134, 135, 136};
    for (int role = 0; role < 2; ++role)
    {
        // The first round runs without a role and the second as a server, since several
        // identifiers are treated differently in the two.
        if (role == 1)
        {
            ASSERT_EQ(manager->InitializeServer(4, 0), 0);
        }
        for (int i = 0; i < 400; ++i)
        {
            // Lengths run from 0 to 39, which covers the empty packet and both sides of the
            // ten-byte timestamp limit.
            Bytes packet(next() % 40);
            for (uint8_t& b : packet)
                b = next();
            // Purely random first bytes would seldom reach the handlers, so about half the packets
            // get an identifier from the list.
            if (!packet.empty() && (next() & 1))
                packet[0] = identifiers[next() % std::size(identifiers)];
            // About half of the packets that can hold a timestamp start with 27, which moves the
            // identifier to the random byte at index 9.
            if (packet.size() >= 10 && (next() & 1))
                packet[0] = 27;
            // Senders are limited to ports 2000 to 2002, which is where the bound of three players
            // below comes from.
            Dispatch(packet, Address(static_cast<unsigned short>(2000 + next() % 3)));
        }
    }
    // Nothing the packets claimed made more players than senders.
    EXPECT_LE(manager->GetPlayerList().size(), 3u);
}
