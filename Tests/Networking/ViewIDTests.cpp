// View IDs: text and compact wire forms, owners by batch, the scene-ID repair and the batch
// remote calls between server and client.
#include <gtest/gtest.h>

#include "Platform/Network/BitStream.h"
#include "Tests/Networking/NetworkManagerTestSupport.h"

using namespace palvo_net_test;

// The short form takes 16 bits and the long form 32, chosen by the first bit. Numbers of more than
// 8 bits go low byte first, then their high bits. Prefix 20 and ID 2000 pass the short form's 4
// and 10 bits, and 16383 is the last allocated ID that fits its 14.
TEST(NetworkViewIDForms, EncodingsAreTheCompactBitFields)
{
    struct Case
    {
        NetworkViewID id;
        Bytes bytes;
    } const cases[] = {
        // 0 0, prefix 0011, ID 00000101 then 00.
        {NetworkViewID::Scene(5, 3), {0x0C, 0x14}},
        // 0 1 and fourteen zero bits.
        {NetworkViewID::Allocated(0), {0x40, 0x00}},
        // 1 0 1 and 29 bits of 16384.
        {NetworkViewID::Allocated(16384), {0xA0, 0x08, 0x00, 0x00}},
        // 1 0 0, prefix 20 in 15 bits, ID 2000 in 14 bits.
        {NetworkViewID::Scene(2000, 20), {0x82, 0x80, 0x34, 0x07}},
        {NetworkViewID::Allocated(16383), {0x7F, 0xFF}},
    };
    for (const Case& c : cases)
    {
        RakNet::BitStream stream;
        ASSERT_TRUE(c.id.Write(stream)) << c.id.ToString();
        EXPECT_EQ(BytesOf(stream), c.bytes) << c.id.ToString();
        // Starts as an ID that is in none of the cases, so a match can only come from what Read
        // took.
        NetworkViewID back = NetworkViewID::Scene(99, 9);
        ASSERT_TRUE(back.Read(stream));
        EXPECT_EQ(back, c.id);
        // Read has to use up exactly what Write wrote, or whatever follows the ID in a message
        // would be read from the wrong bit.
        EXPECT_EQ(stream.GetNumberOfUnreadBits(), 0u);
    }
    NetworkViewID zero;
    RakNet::BitStream stream;
    NetworkViewID::Allocated(0).Write(stream);
    ASSERT_TRUE(zero.Read(stream));
    // Allocated ID 0 is the unassigned ID, so a view without an ID can be sent and comes back as
    // such.
    EXPECT_EQ(zero, NetworkViewID::Unassigned());
}

TEST(NetworkViewIDForms, OutOfRangeIDsWriteNothingAndShortStreamsFailToRead)
{
    // Each value is the first one past its field in the long form: 2^29 for an allocated ID, 2^14
    // for a scene ID and 2^15 for a prefix.
    for (const NetworkViewID& id : {NetworkViewID::Allocated(536870912), NetworkViewID::Scene(16384), NetworkViewID::Scene(5, 32768)})
    {
        RakNet::BitStream stream;
        EXPECT_FALSE(id.Write(stream));
        // The range is checked before the first bit is written, so a refused ID leaves no partial
        // field in the message.
        EXPECT_EQ(stream.GetNumberOfBitsUsed(), 0u);
    }
    // 15 bits; a long form cut to 24 bits.
    for (size_t bits : {15u, 24u})
    {
        RakNet::BitStream stream;
        const Bytes bytes{0xA0, 0x08, 0x00, 0x00};
        stream.WriteBits(bytes.data(), bits, false);
        // The ID starts out assigned, which shows that a failed Read clears it and does not leave
        // the old value.
        NetworkViewID id = NetworkViewID::Scene(3, 1);
        EXPECT_FALSE(id.Read(stream)) << bits;
        EXPECT_EQ(id, NetworkViewID::Unassigned());
        // A failed Read also puts the read position back to where it began.
        EXPECT_EQ(stream.GetReadOffset(), 0u);
    }
    // The 64-bit form: only its kind is read, its 64 bits passed.
    RakNet::BitStream wide;
    const Bytes eight{0xE0, 0, 0, 0, 0, 0, 0, 0};
    wide.Write(eight.data(), eight.size());
    NetworkViewID id;
    ASSERT_TRUE(id.Read(wide));
    EXPECT_EQ(id, NetworkViewID::Allocated(0));
    // All 64 bits count as read, so the next field of a message is still found.
    EXPECT_EQ(wide.GetReadOffset(), 64u);
}

// The owner follows from the batch: the ID divided by the batch size gives the batch number, and
// the allocator knows who holds that.
TEST(NetworkViewIDForms, TextsAndOwners)
{
    EXPECT_EQ(NetworkViewID::Scene(5, 3).ToString(), "SceneID: 5 Level Prefix: 3");
    EXPECT_EQ(NetworkViewID::Allocated(7).ToString(), "AllocatedID: 7");

    ViewIdBatchAllocator server;
    server.Initialize(50, 100, 0, 0);
    EXPECT_EQ(server.AllocateBatch(1), 0u);
    EXPECT_EQ(server.AllocateBatch(1), 1u);
    EXPECT_EQ(server.AllocateBatch(2), 2u);
    // 120 / 50 is batch 2, held by player 2, and 49 / 50 is batch 0, held by player 1. 150 would
    // be batch 3, which nobody has yet, hence -1. Scene IDs give 0 whatever their number.
    EXPECT_EQ(server.FindOwner(NetworkViewID::Allocated(120)), 2);
    EXPECT_EQ(server.FindOwner(NetworkViewID::Allocated(49)), 1);
    EXPECT_EQ(server.FindOwner(NetworkViewID::Allocated(150)), -1);
    EXPECT_EQ(server.FindOwner(NetworkViewID::Scene(120)), 0);

    ViewIdBatchAllocator client;
    client.Initialize(50, 100, 0, 4);
    client.AddReceivedBatch(2);
    // A client knows only its own batches. ID 120 lies in batch 2 and gives its own number, 4. For
    // other IDs it answers 0, where the server's allocator gives -1.
    EXPECT_EQ(client.FindOwner(NetworkViewID::Allocated(120)), 4);
    EXPECT_EQ(client.FindOwner(NetworkViewID::Allocated(10)), 0);
    ViewIdBatchAllocator none;
    none.Initialize(0, 100, 0, 4);
    none.AllocateBatch(9);
    // With a batch size of 0 the ID cannot be divided into batches. The holder of the one batch
    // handed out, player 9, is the owner even of ID 1234.
    EXPECT_EQ(none.FindOwner(NetworkViewID::Allocated(1234)), 9);
}

using ViewIDTest = NetworkManagerTest;

// A scene ID is kept if it is a scene ID, not zero and held by no other view. Otherwise the caller
// gets the highest scene ID in use plus one.
TEST_F(ViewIDTest, ADuplicateOrZeroSceneIDIsRenumberedPastTheHighest)
{
    RecordingView first(NetworkViewID::Scene(5)), second(NetworkViewID::Scene(5)), high(NetworkViewID::Scene(9)), allocated(NetworkViewID::Allocated(40));
    for (RecordingView* view : {&first, &second, &high, &allocated})
    {
        manager->AddView(*view);
        manager->RegisterView(*view, view != &high);
    }
    // 9 + 1 = 10. The view with ID 9 counts although it was registered with false, and the
    // allocated ID 40 does not.
    EXPECT_EQ(manager->NextSceneViewID(), NetworkViewID::Scene(10));
    EXPECT_EQ(manager->ValidateSceneViewID(&high, NetworkViewID::Scene(9)), NetworkViewID::Scene(9));
    // An ID that is kept logs nothing, so the log lines below come from repairs alone.
    EXPECT_TRUE(LoggedLines().empty());
    EXPECT_EQ(manager->ValidateSceneViewID(&second, NetworkViewID::Scene(5)), NetworkViewID::Scene(10));
    EXPECT_TRUE(Logged("Fixing invalid scene view ID SceneID: 5 Level Prefix: 0"));
    LoggedLines().clear();
    // An allocated ID is no scene ID, so it is replaced as well. The answer is 10 again, because
    // the call returns a new ID without giving it to the view, and 9 stays the highest.
    EXPECT_EQ(manager->ValidateSceneViewID(&allocated, NetworkViewID::Allocated(40)), NetworkViewID::Scene(10));
    EXPECT_EQ(manager->ValidateSceneViewID(&first, NetworkViewID::Scene(0)), NetworkViewID::Scene(10));
    EXPECT_EQ(LoggedLines().size(), 2u);
    // A disconnect resets every view.
    manager->Disconnect(0);
    EXPECT_EQ(first.calls, std::vector<std::string>{"reset"});
    // The views are local objects, so each is taken out of the manager before the test returns.
    for (RecordingView* view : {&first, &second, &high, &allocated})
        manager->RemoveView(*view);
}

namespace
{
// Lays out a remote call as it travels: message byte, name length in one byte, name, nine zero
// bytes, payload length in bits, payload. With the 23 letters of __RPCReceiveViewIDBatch and a
// 4-byte batch number this is 1 + 1 + 23 + 9 + 4 + 4 = 42 bytes.
Bytes RemoteCall(const std::string& name, const Bytes& payload, uint32_t bits)
{
    Bytes bytes{RakNet::kRemoteProcedureCall, static_cast<uint8_t>(name.size())};
    bytes.insert(bytes.end(), name.begin(), name.end());
    bytes.insert(bytes.end(), 9, 0);  // no timestamp
    Append32(bytes, bits);
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}
}  // namespace

// The client joins by hand, message by message, and then asks for a batch over the wire. The
// answer is compared byte for byte.
TEST_F(ViewIDTest, TheServerHandsABatchToAPlayerThatAsks)
{
    ASSERT_EQ(manager->InitializeServer(4, 0), 0);
    manager->SetDebugLevel(2);
    RawPeer client;
    ASSERT_TRUE(client.Start(1, 0));
    ASSERT_TRUE(client.Peer().Connect("127.0.0.1", static_cast<unsigned short>(manager->GetLocalPort()), nullptr, 0));
    Received accepted, init, batch;
    ASSERT_TRUE(client.WaitForPacket(RakNet::kConnectionAccepted, accepted));
    // The sender of the accept message is the server, so its address serves for this send and for
    // the request below.
    ASSERT_TRUE(client.SendBytes(Bytes{0x83, 1, 0, 0, 0}, accepted.from));
    ASSERT_TRUE(UpdateUntilMessage("OnPlayerConnected 1"));
    ASSERT_TRUE(client.WaitForPacket(kClientInitMsg, init));
    ASSERT_TRUE(client.Peer().RPC("__RPCRequestViewIDBatch", nullptr, RakNet::PacketPriority::kHigh, RakNet::PacketReliability::kReliableOrdered, 0,
                                  accepted.from, false, nullptr));
    // Both ends run in this thread. Each round has to update the manager, so that it answers, and
    // drain the client, so that the answer is seen.
    ASSERT_TRUE(palvo_test::WaitFor("the batch", [&] {
        manager->NetworkUpdate();
        client.Drain();
        return !client.Pending().empty() && client.Pending().back().bytes[0] == RakNet::kRemoteProcedureCall;
    }));
    // Joining already gave the player batches 0 and 1, so the next free one is 2.
    EXPECT_EQ(client.Pending().back().bytes, RemoteCall("__RPCReceiveViewIDBatch", Bytes{2, 0, 0, 0}, 32));
    EXPECT_TRUE(Logged("Sent batch 2 of size 50 to 1\n"));
    // The position in the list is the batch number, and the value is the player that holds it.
    EXPECT_EQ(manager->GetViewIDAllocator().GetBatchOwners(), (std::vector<int32_t>{1, 1, 1}));

    // A request from a system without a player record.
    LoggedLines().clear();
    Dispatch(RemoteCall("__RPCRequestViewIDBatch", Bytes{}, 0), Address(7));
    EXPECT_EQ(LoggedErrors(), std::vector<std::string>{"Failed to send RPC batch to because he is not in the player list!"});
}

// The raw peer plays the server. The manager has to finish connecting before a batch can count as
// coming from its server.
TEST_F(ViewIDTest, AClientTakesBatchesOnlyFromItsServer)
{
    RawPeer server;
    ASSERT_TRUE(server.Start());
    ASSERT_EQ(manager->Connect("127.0.0.1", server.Port()), 0);
    Received request;
    ASSERT_TRUE(palvo_test::WaitFor("the request", [&] {
        manager->NetworkUpdate();
        server.Drain();
        // Other connection messages may be pending as well, so the whole list is searched. The
        // request is copied because its sender's address is needed afterwards.
        for (const Received& r : server.Pending())
            if (r.bytes[0] == kClientInitRequestMsg)
            {
                request = r;
                return true;
            }
        return false;
    }));
    Bytes init{0x81};
    for (uint32_t v : {1u, 0u, 1u, 50u, 0u})
        Append32(init, v);
    ASSERT_TRUE(server.SendBytes(init, request.from));
    ASSERT_TRUE(UpdateUntilMessage("OnConnectedToServer"));

    ASSERT_TRUE(server.SendBytes(RemoteCall("__RPCReceiveViewIDBatch", Bytes{7, 0, 0, 0}, 32), request.from));
    ViewIdBatchAllocator& allocator = manager->GetViewIDAllocator();
    ASSERT_TRUE(UpdateUntil("the batch", [&] { return !allocator.GetReceivedBatches().empty(); }));
    EXPECT_EQ(allocator.GetReceivedBatches(), std::vector<uint32_t>{7});
    // Batch 7 of size 50 starts at 7 x 50 = 350 and ends at 399, so ID 360 below is the client's
    // own.
    EXPECT_EQ(allocator.GetRanges()[0].first, 350u);
    // Each batch received takes one off the count of open requests. This one was sent without
    // being asked for, so the count falls below zero.
    EXPECT_EQ(allocator.pendingRequests, -1);
    EXPECT_TRUE(manager->IsViewIDMine(NetworkViewID::Allocated(360)));

    // Too short a payload, and a batch from another system.
    Dispatch(RemoteCall("__RPCReceiveViewIDBatch", Bytes{7, 0}, 16), server.Address());
    // The payload is complete here, so only the sender's address is left as the reason to refuse.
    // The error text is the same as for the short payload.
    Dispatch(RemoteCall("__RPCReceiveViewIDBatch", Bytes{8, 0, 0, 0}, 32), Address(5));
    EXPECT_EQ(LoggedErrors(), (std::vector<std::string>{"Failed receiving RPC batch index", "Failed receiving RPC batch index"}));
    // Neither call added a batch: 7 is still the only one.
    EXPECT_EQ(allocator.GetReceivedBatches().size(), 1u);
}
