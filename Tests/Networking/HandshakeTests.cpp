// Players and the join handshake: a raw layer peer plays the other side, its bytes typed by hand.
#include <gtest/gtest.h>

#include "Tests/Networking/NetworkManagerTestSupport.h"

using namespace palvo_net_test;

namespace
{
// The reply a server with batch size 50 and 100 minimum IDs sends: 129, 1, server 0, the new ID,
// 50, 2 batches, then the two batch indices.
Bytes ExpectedClientInit(uint32_t playerID, uint32_t firstBatch)
{
    Bytes bytes{0x81};
    // ExpectedClientInit(2, 2) gives the words 1, 0, 2, 50, 2, 2, 3: the second player's batches
    // continue after 0 and 1 of the first. With the identifier that is 1 + 7 * 4 = 29 bytes.
    for (uint32_t v : {1u, 0u, playerID, 50u, 2u, firstBatch, firstBatch + 1})
        Append32(bytes, v);
    return bytes;
}
}  // namespace

// Join and TakeClientInit are the two halves of a handshake seen from the client. Join ends once
// the request is sent; the manager answers it during the updates TakeClientInit runs, so a test
// calls them in that order for each client. Finishing one client before joining the next fixes
// which of them gets which player ID.
class HandshakeTest : public NetworkManagerTest
{
protected:
    // A raw client that connected to the manager's server and sent its request.
    void Join(RawPeer& client)
    {
        ASSERT_TRUE(client.Start(1, 0));
        ASSERT_TRUE(client.Peer().Connect("127.0.0.1", static_cast<unsigned short>(manager->GetLocalPort()), nullptr, 0));
        Received accepted;
        ASSERT_TRUE(client.WaitForPacket(RakNet::kConnectionAccepted, accepted));
        // The request goes to the address the acceptance came from, and can be sent only once that
        // connection stands.
        ASSERT_TRUE(client.SendBytes(Bytes{0x83, 0x01, 0x00, 0x00, 0x00}, accepted.from));
    }
    ::testing::AssertionResult TakeClientInit(RawPeer& client, Received& reply)
    {
        return palvo_test::WaitFor("the handshake reply", [&] {
            manager->NetworkUpdate();
            client.Drain();
            for (auto it = client.Pending().begin(); it != client.Pending().end(); ++it)
            {
                if (it->bytes[0] == kClientInitMsg)
                {
                    reply = *it;
                    // Taken out so that a later wait cannot find the same reply again. The erase
                    // invalidates the iterator, which is why the copy comes before it and the
                    // return directly after.
                    client.Pending().erase(it);
                    return true;
                }
            }
            return false;
        });
    }
};

TEST_F(HandshakeTest, TwoClientsGetPlayerIDsOneAndTwoWithTwoBatchesEach)
{
    ASSERT_EQ(manager->InitializeServer(4, 0), 0);
    // The server is itself player 0, so clients are numbered from 1.
    EXPECT_EQ(manager->GetPlayerID(), 0);
    RawPeer first, second;
    Join(first);
    Received reply;
    ASSERT_TRUE(TakeClientInit(first, reply));
    EXPECT_EQ(reply.bytes, ExpectedClientInit(1, 0));
    EXPECT_TRUE(HasMessage("OnPlayerConnected 1"));

    Join(second);
    ASSERT_TRUE(TakeClientInit(second, reply));
    EXPECT_EQ(reply.bytes, ExpectedClientInit(2, 2));
    EXPECT_TRUE(HasMessage("OnPlayerConnected 2"));

    const std::vector<NetworkPlayerRecord> players = manager->GetPlayerList();
    ASSERT_EQ(players.size(), 2u);
    EXPECT_EQ(players[0].playerID, 1);
    // The init index is a slot counted from 0 and separate from the player ID: player 1 holds slot
    // 0, player 2 slot 1.
    EXPECT_EQ(players[0].initIndex, 0);
    EXPECT_EQ(players[0].address, first.Address());
    EXPECT_EQ(players[0].guid, first.Peer().GetMyGUID().ToString());
    EXPECT_EQ(players[1].initIndex, 1);
    EXPECT_EQ(manager->GetPlayerIPAddress(2), "127.0.0.1");
    EXPECT_EQ(manager->GetPlayerPort(2), second.Port());
    EXPECT_EQ(manager->GetPlayerGUID(2), second.Peer().GetMyGUID().ToString());
    // No player 9 exists: an unknown player's GUID reads "0", while the address is an empty
    // string.
    EXPECT_EQ(manager->GetPlayerGUID(9), "0");
    EXPECT_EQ(manager->GetPlayerIPAddress(9), "");
    // -2 on a server without the proxy is an ordinary (absent) player.
    EXPECT_EQ(manager->GetPlayerIPAddress(-2), "");
    // An allocated ID divided by the batch size of 50 gives its batch. 120 falls in batch 2, owned
    // by player 2 with IDs 100 to 199; 60 falls in batch 1, owned by player 1 with 0 to 99.
    EXPECT_EQ(manager->GetViewIDOwner(NetworkViewID::Allocated(120)), 2);
    EXPECT_EQ(manager->GetViewIDOwner(NetworkViewID::Allocated(60)), 1);
}

TEST_F(HandshakeTest, ALeavingClientFreesItsInitIndexForTheNext)
{
    RecordingView view(NetworkViewID::Scene(1));
    manager->AddView(view);
    ASSERT_EQ(manager->InitializeServer(4, 0), 0);
    RawPeer first, second;
    Join(first);
    Received reply;
    ASSERT_TRUE(TakeClientInit(first, reply));
    Join(second);
    ASSERT_TRUE(TakeClientInit(second, reply));
    // Each handshake puts the new player's slot in scope on the registered view.
    EXPECT_EQ(view.calls, (std::vector<std::string>{"scope 0 in", "scope 1 in"}));

    // The client closes its side of the connection, naming the manager's peer by address; `true`
    // sends the notification that the manager turns into the script message.
    first.Peer().CloseConnection(manager->GetPeer()->GetInternalID(), true);
    ASSERT_TRUE(UpdateUntilMessage("OnPlayerDisconnected 1"));
    ASSERT_EQ(manager->GetPlayerList().size(), 1u);
    // Slot 0 is marked free but stays in the vector, so player 2 keeps index 1.
    EXPECT_EQ(manager->GetInitIndices(), (std::vector<bool>{false, true}));

    view.calls.clear();
    RawPeer third;
    Join(third);
    ASSERT_TRUE(TakeClientInit(third, reply));
    // Only the slot is reused. The player ID goes on to 3 and the batches to 4 and 5, so view IDs
    // of the departed player are not handed out again.
    EXPECT_EQ(reply.bytes, ExpectedClientInit(3, 4));
    // The freed index again, and every view owes that player a full state.
    EXPECT_EQ(view.calls, (std::vector<std::string>{"sent 0 no", "scope 0 in"}));
    const std::vector<NetworkPlayerRecord> players = manager->GetPlayerList();
    ASSERT_EQ(players.size(), 2u);
    // The remaining player moves to the front and the new one is appended: list order follows the
    // joins, not the init indices.
    EXPECT_EQ(players[0].playerID, 2);
    EXPECT_EQ(players[1].playerID, 3);
    EXPECT_EQ(players[1].initIndex, 0);
    // The view is a local of this test while the manager belongs to the fixture, so it must be
    // unregistered before it goes out of scope.
    manager->RemoveView(view);
}

TEST_F(HandshakeTest, ADepartureOfAnUnknownClientIsReportedAndChangesNothing)
{
    ASSERT_EQ(manager->InitializeServer(4, 0), 0);
    // No player was ever made for port 4321, so the loss is logged and no OnPlayerDisconnected
    // reaches scripts.
    Dispatch(Bytes{RakNet::kConnectionLost}, Address(4321));
    EXPECT_EQ(LoggedErrors(), std::vector<std::string>{"A client which was not in the connected player list disconnected. ???"});
    EXPECT_TRUE(NetworkMessages().empty());
}

TEST_F(HandshakeTest, BadRequestsMakeNoPlayer)
{
    ASSERT_EQ(manager->InitializeServer(4, 0), 0);
    // Cut before the version; then a request from a client that has one already.
    Dispatch(Bytes{0x83, 0x01, 0x00});
    EXPECT_TRUE(manager->GetPlayerList().empty());
    // Both requests come from Dispatch's default sender. The first makes player 1; the second
    // finds that address already in the list and falls through to the unhandled line, 131 being
    // 0x83.
    Dispatch(Bytes{0x83, 0x01, 0x00, 0x00, 0x00});
    Dispatch(Bytes{0x83, 0x01, 0x00, 0x00, 0x00});
    ASSERT_EQ(manager->GetPlayerList().size(), 1u);
    EXPECT_EQ(manager->GetPlayerList()[0].playerID, 1);
    // The reply cannot go out (no connection): said, and the record stays.
    EXPECT_EQ(LoggedErrors(), (std::vector<std::string>{"Failed to send initialization message to new client", "Unhandled message 131 from 127.0.0.1:1234"}));
    EXPECT_EQ(NetworkMessages(), std::vector<std::string>{"OnPlayerConnected 1"});
}

// ConnectToRawServer stops where the manager has sent its request and waits, so that each test can
// type its own reply. `request` keeps the packet with its sender, the address that reply must go
// to.
class ClientHandshakeTest : public NetworkManagerTest
{
protected:
    // The manager connects to a raw server, which takes the request.
    void ConnectToRawServer()
    {
        ASSERT_TRUE(server.Start());
        ASSERT_EQ(manager->Connect("127.0.0.1", server.Port()), 0);
        ASSERT_TRUE(palvo_test::WaitFor("the request", [&] {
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
    }
    RawPeer server;
    Received request;
};

TEST_F(ClientHandshakeTest, TheRequestIsItsIdentifierAndVersionAndTheReplyMakesAClient)
{
    ConnectToRawServer();
    EXPECT_EQ(request.bytes, (Bytes{0x83, 0x01, 0x00, 0x00, 0x00}));
    // An accepted connection alone does not make a client; the role changes when the server's
    // reply arrives.
    EXPECT_EQ(manager->GetPeerType(), kDisconnected);
    EXPECT_EQ(manager->GetServerAddress(), server.Address());

    // Player 5, server player 0, batch size 20, batches 7 and 9.
    Bytes init{0x81};
    for (uint32_t v : {1u, 0u, 5u, 20u, 2u, 7u, 9u})
        Append32(init, v);
    ASSERT_TRUE(server.SendBytes(init, request.from));
    ASSERT_TRUE(UpdateUntilMessage("OnConnectedToServer"));
    EXPECT_EQ(manager->GetPeerType(), kClient);
    EXPECT_EQ(manager->GetPlayerID(), 5);
    EXPECT_EQ(manager->GetSendGroupMask(), 0xFFFFFFFFu);
    ViewIdBatchAllocator& allocator = manager->GetViewIDAllocator();
    EXPECT_EQ(allocator.GetReceivedBatches(), (std::vector<uint32_t>{7, 9}));
    ASSERT_EQ(allocator.GetRanges().size(), 2u);
    // A range starts at batch index times batch size: batch 7 gives 140 to 159 and batch 9 gives 9
    // * 20 = 180 to 199. ID 145 is therefore this player's own, while 5 lies in neither range and
    // is credited to the server.
    EXPECT_EQ(allocator.GetRanges()[1].first, 180u);
    EXPECT_EQ(allocator.GetRanges()[1].count, 20u);
    EXPECT_TRUE(manager->IsViewIDMine(NetworkViewID::Allocated(145)));
    EXPECT_EQ(manager->GetViewIDOwner(NetworkViewID::Allocated(5)), 0);
    // The server's record, also as player -2.
    ASSERT_EQ(manager->GetPlayerList().size(), 1u);
    EXPECT_EQ(manager->GetPlayerList()[0].playerID, 0);
    // On a client -2 stands for the server, so address and port match those of player 0.
    EXPECT_EQ(manager->GetPlayerIPAddress(-2), "127.0.0.1");
    EXPECT_EQ(manager->GetPlayerPort(-2), server.Port());
    EXPECT_EQ(manager->GetPlayerPort(0), server.Port());
    EXPECT_EQ(manager->GetPlayerGUID(-2), "");
    EXPECT_EQ(manager->GetExternalIP(), "127.0.0.1");
    EXPECT_EQ(manager->GetExternalPort(), manager->GetLocalPort());
    EXPECT_EQ(manager->GetLocalGUID(), manager->GetPeer()->GetMyGUID().ToString());

    // A second reply changes nothing.
    ASSERT_TRUE(server.SendBytes(init, request.from));
    // Waiting for the log line proves that the second reply was handled; without it the count
    // below could be checked too early.
    ASSERT_TRUE(UpdateUntil("the second reply", [] { return LoggedStartingWith("Unhandled message 129"); }));
    EXPECT_EQ(manager->GetPlayerList().size(), 1u);
}

TEST_F(ClientHandshakeTest, ABatchCountFromThePeerIsBoundedByTheBitsLeft)
{
    ConnectToRawServer();
    Bytes init{0x81};
    // The fixed part is 1 + 5 * 4 = 21 bytes and claims 4294967295 batches. After it come two
    // whole indices and one odd byte, so exactly 4 and 5 may be read.
    for (uint32_t v : {1u, 0u, 3u, 50u, 0xFFFFFFFFu, 4u, 5u})
        Append32(init, v);
    init.push_back(0xAA);  // not a whole batch index
    // Replies cut inside the fixed fields make no client, nor does one from another sender.
    for (size_t cut = 1; cut < 21; ++cut)
        Dispatch(Bytes(init.begin(), init.begin() + cut), server.Address());
    // This reply is complete but comes from port 1, not from the server, and so ends up unhandled.
    Dispatch(init, Address(1));
    EXPECT_EQ(manager->GetPeerType(), kDisconnected);
    EXPECT_TRUE(NetworkMessages().empty());
    // One line in all: the twenty cut replies, 1 to 20 bytes long, are dropped without an error.
    EXPECT_EQ(LoggedErrors(), std::vector<std::string>{"Unhandled message 129 from 127.0.0.1:1"});

    // The refused replies have not used up the handshake: the same bytes from the real server
    // still make a client.
    ASSERT_TRUE(server.SendBytes(init, request.from));
    ASSERT_TRUE(UpdateUntilMessage("OnConnectedToServer"));
    EXPECT_EQ(manager->GetViewIDAllocator().GetReceivedBatches(), (std::vector<uint32_t>{4, 5}));
    EXPECT_EQ(manager->GetPlayerID(), 3);
}
