// Connections of the manager as a client: refusals, failures and the ends of a connection, each
// reported to scripts with its code.
#include <gtest/gtest.h>

#include <chrono>

#include "Tests/Networking/NetworkManagerTestSupport.h"

using namespace palvo_net_test;

// Each test here begins either with a bare Connect to a peer that refuses, stays silent or
// accepts, or with JoinRawServer, which leaves the manager a full client. The raw server speaks no
// handshake of its own, so the helper types the reply by hand. `client` is the manager's address
// as the server sees it, needed to close the connection from that side.
class ConnectionTest : public NetworkManagerTest
{
protected:
    // The manager as a client of a raw server, the handshake done.
    void JoinRawServer()
    {
        ASSERT_TRUE(server.Start());
        ASSERT_EQ(manager->Connect("127.0.0.1", server.Port()), 0);
        Received request;
        ASSERT_TRUE(palvo_test::WaitFor("the request", [&] {
            // Both ends are pumped in one loop: the update lets the manager react to the accepted
            // connection and send its request, and Drain moves what arrived into Pending.
            manager->NetworkUpdate();
            server.Drain();
            for (const Received& r : server.Pending())
                if (r.bytes[0] == kClientInitRequestMsg)
                {
                    request = r;
                    return true;
                }
            return false;
        }));
        // The reply is 129 and five words: 1, server player 0, new player 1, batch size 50 and
        // zero batches, so no batch index follows and the packet ends after 21 bytes.
        Bytes init{0x81};
        for (uint32_t v : {1u, 0u, 1u, 50u, 0u})
            Append32(init, v);
        ASSERT_TRUE(server.SendBytes(init, request.from));
        ASSERT_TRUE(UpdateUntilMessage("OnConnectedToServer"));
        client = request.from;
        // Emptied so that the tests can compare whole lists and see just what happened after the
        // join.
        LoggedLines().clear();
        NetworkMessages().clear();
    }
    RawPeer server;
    RakNet::SystemAddress client;
};

TEST_F(ConnectionTest, AWrongPasswordIsRefused)
{
    ASSERT_TRUE(server.Start());
    server.Peer().SetIncomingPassword("secret", 6);
    ASSERT_EQ(manager->Connect("127.0.0.1", server.Port(), "guess"), 0);
    ASSERT_TRUE(UpdateUntilMessage("OnFailedToConnect 23"));
    EXPECT_EQ(LoggedErrors(),
              std::vector<std::string>{"The remote system is using a password and has refused our connection because we did not set the correct password."});
    EXPECT_EQ(manager->GetPeerType(), kDisconnected);
}

TEST_F(ConnectionTest, AFullServerRefusesTheConnection)
{
    // With 0 as second argument the peer takes no incoming connection. It still answers, which
    // gives code 18 and not the 15 of a port where nobody replies.
    ASSERT_TRUE(server.Start(4, 0));
    ASSERT_EQ(manager->Connect("127.0.0.1", server.Port()), 0);
    ASSERT_TRUE(UpdateUntilMessage("OnFailedToConnect 18"));
    EXPECT_EQ(LoggedErrors(), std::vector<std::string>{"The system we attempted to connect to is not accepting new connections."});
}

TEST_F(ConnectionTest, NothingListeningFailsAfterTwelveAttemptsHalfASecondApart)
{
    SilentPort silent;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(manager->Connect("127.0.0.1", silent.Port()), 0);
    ASSERT_TRUE(UpdateUntilMessage("OnFailedToConnect 15"));
    // Twelve attempts of 500 ms make 6000 ms. There is no upper bound, since a busy machine may
    // take longer.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(6000));
    EXPECT_EQ(LoggedErrors(), std::vector<std::string>{"The connection request to 127.0.0.1:" + std::to_string(silent.Port()) +
                                                       " failed. Are you sure the server can be connected to?"});
}

TEST_F(ConnectionTest, ASecondConnectToTheSameServerIsAlreadyConnected)
{
    JoinRawServer();
    ASSERT_EQ(manager->ConnectToServer("127.0.0.1", server.Port(), ""), 0);
    ASSERT_TRUE(UpdateUntilMessage("OnFailedToConnect 16"));
    ASSERT_EQ(LoggedErrors().size(), 1u);
    // rfind with position 0 can match at the start alone, so 0 means the line begins with this
    // text; the rest of the message is left open.
    EXPECT_EQ(LoggedErrors()[0].rfind("Failed to connect to 127.0.0.1:" + std::to_string(server.Port()) + " because this system is already connected.", 0),
              0u);
    EXPECT_EQ(manager->GetPeerType(), kClient);
}

TEST_F(ConnectionTest, AServerThatDisconnectsEndsTheConnectionOrderly)
{
    JoinRawServer();
    // The `true` sends the client a notification, which is what separates code 19 here from the 20
    // of a server that goes silent.
    server.Peer().CloseConnection(client, true);
    ASSERT_TRUE(UpdateUntilMessage("OnDisconnectedFromServer 19"));
    EXPECT_TRUE(Logged("The server has disconnected from the client. Most likely the server has shut down."));
    EXPECT_EQ(manager->GetPeerType(), kDisconnected);
    EXPECT_TRUE(manager->GetPlayerList().empty());
}

TEST_F(ConnectionTest, AServerThatVanishesIsLost)
{
    JoinRawServer();
    // A shorter timeout on the manager's side, set while the connection still lives, keeps the
    // wait for the loss brief.
    manager->GetPeer()->SetTimeoutTime(500, RakNet::kUnassignedSystemAddress);
    server.Peer().Shutdown(0);
    ASSERT_TRUE(UpdateUntilMessage("OnDisconnectedFromServer 20"));
    EXPECT_EQ(manager->GetPeerType(), kDisconnected);
}

TEST_F(ConnectionTest, ADisconnectOnRequestTellsScriptsAndResetsTheState)
{
    JoinRawServer();
    manager->Disconnect(200);
    // No update runs between Disconnect and this check, so the report has to be made inside the
    // call itself.
    EXPECT_EQ(NetworkMessages(), std::vector<std::string>{"OnDisconnectedFromServer 19"});
    EXPECT_EQ(manager->GetPeerType(), kDisconnected);
    EXPECT_EQ(manager->GetPlayerID(), -1);
    EXPECT_EQ(manager->GetLocalPort(), 0);
    EXPECT_EQ(manager->GetLocalGUID(), "0");
    EXPECT_EQ(manager->GetExternalIP(), "0.0.0.0");
    EXPECT_EQ(manager->GetServerAddress(), RakNet::kUnassignedSystemAddress);
    Received closed;
    // The remote side must learn of the departure by a notification, not by a timeout.
    ASSERT_TRUE(server.WaitForPacket(RakNet::kDisconnectionNotification, closed));
    EXPECT_EQ(closed.from, client);
}

TEST_F(ConnectionTest, AServerWithAPasswordTakesOnlyClientsThatKnowIt)
{
    ASSERT_EQ(manager->InitializeServer(2, 0, "secret"), 0);
    EXPECT_TRUE(manager->IsPasswordProtected());
    RawPeer wrong, right;
    ASSERT_TRUE(wrong.Start(1, 0));
    ASSERT_TRUE(right.Start(1, 0));
    const unsigned short port = static_cast<unsigned short>(manager->GetLocalPort());
    ASSERT_TRUE(wrong.Peer().Connect("127.0.0.1", port, "nope", 4));
    ASSERT_TRUE(right.Peer().Connect("127.0.0.1", port, "secret", 6));
    Received refused, accepted;
    ASSERT_TRUE(wrong.WaitForPacket(RakNet::kInvalidPassword, refused));
    ASSERT_TRUE(right.WaitForPacket(RakNet::kConnectionAccepted, accepted));
    // Raised before the test's first NetworkUpdate, because that update handles the new connection
    // and the line is informational, hidden at level 0.
    manager->SetDebugLevel(1);
    ASSERT_TRUE(UpdateUntil("the new connection", [&] { return Logged("New connection established (" + right.Address().ToString() + ")"); }));
    // A second server start while this one runs is refused.
    EXPECT_EQ(manager->InitializeServer(2, 0), -1);
}
