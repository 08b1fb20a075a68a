// Remote procedure calls on the receiving side: relaying, the buffer, matching a script method and
// unpacking its arguments. Payloads typed by hand.
#include <gtest/gtest.h>

#include "Tests/Networking/NetworkViewTestSupport.h"

using namespace palvo_net_test;

namespace
{
// Scene ID 1 of prefix 0 (16 bits 00 04), then the 3 mode bits.
void WriteHeader(RakNet::BitStream& payload, uint8_t mode)
{
    // The view ID takes 16 bits and the mode 3, so whatever the caller writes next begins at bit
    // 19, off a byte boundary. The low three bits of mode go out, highest first: 6 becomes 110.
    NetworkViewID::Scene(1).Write(payload);
    payload.WriteBits(&mode, 3, true);
}
}  // namespace

// There are two ways in. SendRPC goes over loopback from a raw peer, so the server also relays and
// buffers the call; Invoke hands an RPCCall straight to InvokeRPC, which leaves just the method
// matching and the unpacking of arguments. Calls that reach a ScriptDouble are read back from
// ScriptCalls().
class RPCTest : public NetworkSessionTest
{
protected:
    void SetUp() override
    {
        NetworkSessionTest::SetUp();
        manager->SetDebugLevel(1);
        manager->RegisterRPCName("Echo");
    }
    // A view with scene ID 1 on "Beacon" with a script that has Echo(int).
    ScriptDouble* MakeBeacon()
    {
        // Kept in the member because Invoke takes its object, view ID and instance ID from there,
        // so a view has to be made before Invoke is used.
        view = MakeView("Beacon", Vector3f(1, 0.5f, 2), NetworkViewID::Scene(1));
        ScriptDouble* script = AddScript(view->GetGameObject());
        script->kinds = {RPCParameterKind::kInt};
        return script;
    }
    // Echo(7) sent by a client.
    static void EchoPayload(RakNet::BitStream& payload, uint8_t mode)
    {
        WriteHeader(payload, mode);
        payload.Write(static_cast<int32_t>(7));
    }
    bool SendRPC(RawPeer& client, const char* name, const RakNet::BitStream& payload, RakNet::RakNetTime timestamp = 4321)
    {
        // The default time of 4321 lets a test tell the caller's time from one that the server
        // puts in.
        return client.Peer().RPC(name, &payload, RakNet::PacketPriority::kHigh, RakNet::PacketReliability::kReliableOrdered, 0, server, false,
                                 &timestamp);
    }
    ::testing::AssertionResult UpdateUntilCalls(size_t count)
    {
        return UpdateUntil("the script calls", [&] { return ScriptCalls().size() >= count; });
    }
    // A direct call of Echo with this payload after the header.
    void Invoke(const RakNet::BitStream& arguments, RakNet::RakNetTime timestamp = 2500)
    {
        RakNet::BitStream payload;
        WriteHeader(payload, 0);
        // Taken before the arguments are appended: 19 bits. They follow without padding, as in a
        // call that came over the network.
        const size_t offset = payload.GetNumberOfBitsUsed();
        payload.WriteBitsFrom(arguments, arguments.GetNumberOfBitsUsed());
        RPCCall call;
        call.name = "Echo";
        call.payload = &payload;
        call.argumentOffset = offset;
        call.viewID = view->GetViewID();
        call.timestamp = timestamp;
        call.senderPlayer = 1;
        call.viewInstanceID = view->GetInstanceID();
        manager->InvokeRPC(view->GetGameObject(), call, *view);
    }

    NetworkView* view = nullptr;
};

// Mode 6 is the buffered call to everyone. Players are numbered in the order they join, so first
// is player 1, the number the buffer files the call under.
TEST_F(RPCTest, ABufferedCallToEveryoneRunsOnTheServerReachesTheOthersAndWaitsForLaterPlayers)
{
    ASSERT_EQ(manager->InitializeServer(4, 0), 0);
    MakeBeacon();
    RawPeer first, second, later;
    Join(first);
    Join(second);
    ASSERT_TRUE(UpdateUntilPlayers(2));
    RakNet::BitStream payload;
    EchoPayload(payload, 6);
    ASSERT_TRUE(SendRPC(first, "Echo", payload));
    ASSERT_TRUE(UpdateUntilCalls(1));
    EXPECT_EQ(ScriptCalls()[0].texts, std::vector<std::string>{"7"});

    Received got;
    ASSERT_TRUE(TakePacket(second, RakNet::kRemoteProcedureCall, got));
    ReceivedRPC rpc;
    ASSERT_TRUE(ParseRPC(got.bytes, rpc));
    EXPECT_EQ(rpc.name, "Echo");
    EXPECT_TRUE(rpc.hasTimestamp);
    EXPECT_EQ(rpc.timestamp, 4321u) << "the caller's time";
    // 00 04, mode 110 and 7's bytes from bit 19: 35 bits.
    EXPECT_EQ(rpc.bits, 51u);
    // The mode bits shift the integer by three: 110 and the first five bits of 07 make C0, the
    // remaining 111 makes E0. 16 + 3 + 32 bits are 51, so the seventh byte has three used bits.
    EXPECT_EQ(rpc.payload, (Bytes{0x00, 0x04, 0xC0, 0xE0, 0x00, 0x00, 0x00}));
    EXPECT_TRUE(NothingBefore(first, "the caller's marker")) << "not back to the caller";
    ASSERT_EQ(manager->GetBufferedRPCs().size(), 1u);
    EXPECT_EQ(manager->GetBufferedRPCs()[0].playerID, 1);

    // The two clock readings bracket the join: the buffered call is replayed with a new time from
    // within it, not with the 4321 it came with.
    const RakNet::RakNetTime beforeJoin = RakNet::GetTime();
    Join(later);
    const RakNet::RakNetTime afterJoin = RakNet::GetTime();
    ASSERT_TRUE(TakePacket(later, RakNet::kRemoteProcedureCall, got));
    ASSERT_TRUE(ParseRPC(got.bytes, rpc));
    EXPECT_EQ(rpc.payload, (Bytes{0x00, 0x04, 0xC0, 0xE0, 0x00, 0x00, 0x00}));
    EXPECT_GE(rpc.timestamp, beforeJoin) << "the join's time";
    EXPECT_LE(rpc.timestamp, afterJoin);

    // Player -1 and the all-zero view ID act as wildcards, and the mask has every group bit set,
    // so the call of player 1 on scene ID 1 goes.
    manager->RemoveRPCs(-1, NetworkViewID{0, 0, 0}, 0xFFFFFFFFu);
    EXPECT_TRUE(manager->GetBufferedRPCs().empty());
    EXPECT_TRUE(Logged("1 RPC function were removed with RemoveRPC"));
}

TEST_F(RPCTest, ACallForOnePlayerIsForwardedToItWithTheRelayBitCleared)
{
    ASSERT_EQ(manager->InitializeServer(4, 0), 0);
    MakeBeacon();
    RawPeer first, second;
    Join(first);
    Join(second);
    ASSERT_TRUE(UpdateUntilPlayers(2));
    RakNet::BitStream payload;
    WriteHeader(payload, 3);
    // A set relay bit says that the target's player number follows. The server clears the bit and
    // leaves the number out, so the 84 bits sent here reach player 2 as 52.
    payload.Write1();
    payload.Write(static_cast<int32_t>(2));
    payload.Write(static_cast<int32_t>(7));
    ASSERT_TRUE(SendRPC(first, "Echo", payload));
    Received got;
    ASSERT_TRUE(TakePacket(second, RakNet::kRemoteProcedureCall, got));
    ReceivedRPC rpc;
    ASSERT_TRUE(ParseRPC(got.bytes, rpc));
    // 00 04, mode 011, relay 0, then 7: 16 + 3 + 1 + 32 bits.
    EXPECT_EQ(rpc.bits, 52u);
    // 011, the cleared relay bit and the high half of 07 make 60; the low half 0111 starts the
    // next byte, 70.
    EXPECT_EQ(rpc.payload, (Bytes{0x00, 0x04, 0x60, 0x70, 0x00, 0x00, 0x00}));
    EXPECT_TRUE(ScriptCalls().empty()) << "not run on the server";
    EXPECT_TRUE(manager->GetBufferedRPCs().empty());
}

TEST_F(RPCTest, AMethodGetsItsValuesAndTheMessageInfo)
{
    ASSERT_EQ(manager->InitializeServer(4, 0), 0);
    ScriptDouble* script = MakeBeacon();
    // kMessageInfo takes nothing from the payload: just the integer and the string are written
    // below, and the info is filled from the call's own fields.
    script->kinds = {RPCParameterKind::kInt, RPCParameterKind::kString, RPCParameterKind::kMessageInfo};
    RakNet::BitStream arguments;
    arguments.Write(static_cast<int32_t>(7));
    RakNet::StringCompressor::EncodeString("hi", 4096, arguments);
    Invoke(arguments, 2500);
    ASSERT_EQ(ScriptCalls().size(), 1u);
    EXPECT_EQ(ScriptCalls()[0].texts, (std::vector<std::string>{"7", "hi"}));
    EXPECT_EQ(ScriptCalls()[0].info.timestamp, 2.5);
    EXPECT_EQ(ScriptCalls()[0].info.sender, 1);
    EXPECT_EQ(ScriptCalls()[0].info.viewID, NetworkViewID::Scene(1));
}

TEST_F(RPCTest, ArraysTakeTheirCountAndElements)
{
    ASSERT_EQ(manager->InitializeServer(4, 0), 0);
    ScriptDouble* script = MakeBeacon();
    script->kinds = {RPCParameterKind::kVector3Array};
    // Count 2, then (1, 2, 3) and (4, 5, 6): 24 bytes.
    const Bytes bytes{2, 0, 0, 0, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x40, 0x40,
                      0x00, 0x00, 0x80, 0x40, 0x00, 0x00, 0xA0, 0x40, 0x00, 0x00, 0xC0, 0x40};
    RakNet::BitStream arguments(bytes.data(), bytes.size(), true);
    Invoke(arguments);
    ASSERT_EQ(ScriptCalls().size(), 1u);
    EXPECT_EQ(ScriptCalls()[0].texts, std::vector<std::string>{"2: 1.00 2.00 3.00 4.00 5.00 6.00"});
}

TEST_F(RPCTest, ArrayCountsBeyondThePayloadAreAMismatchAndAllocateNothing)
{
    view = MakeView("Beacon", Vector3f(0, 0, 0), NetworkViewID::Scene(1));
    struct Case
    {
        uint32_t count;
        size_t elementBytes;
    };
    // An element takes 12 bytes. In 32 bits 0x80000000 times 12 is 0 and 0x7FFFFFFF times 12 wraps
    // to -12, so a size check done in 32 bits could be fooled. 3 elements need 36 bytes where 24
    // follow, and the last count has nothing behind it.
    for (const Case& c : {Case{0x80000000u, 24}, Case{0x7FFFFFFFu, 24}, Case{3, 24}, Case{0xFFFFFFFFu, 0}})
    {
        RakNet::BitStream payload;
        payload.Write(c.count);
        for (size_t i = 0; i < c.elementBytes; ++i)
            payload.Write(static_cast<uint8_t>(0));
        RPCCall call;
        call.payload = &payload;
        RPCArena arena;
        const RPCParameterKind kind = RPCParameterKind::kVector3Array;
        RPCArgument argument;
        EXPECT_FALSE(UnpackRPCArguments(&kind, 1, call, arena, &argument)) << c.count;
        // The arena is new for each case, so zero means the count was turned down before room was
        // taken for the elements.
        EXPECT_EQ(arena.GetBytesAllocated(), 0u) << c.count;
    }
}

TEST_F(RPCTest, OnlyTheFirstScriptWithTheMethodRuns)
{
    ScriptDouble* first = MakeBeacon();
    ScriptDouble* second = AddScript(view->GetGameObject());
    // Both scripts have the same parameters, so their order on the object decides.
    second->kinds = {RPCParameterKind::kInt};
    RakNet::BitStream arguments;
    arguments.Write(static_cast<int32_t>(7));
    Invoke(arguments);
    ASSERT_EQ(ScriptCalls().size(), 1u);
    EXPECT_EQ(ScriptCalls()[0].instanceID, first->GetInstanceID());
}

// One script is changed step by step, and a setting stays for the steps after it. That is why
// found goes back to kCompleted before the method name changes: otherwise the missing attribute
// could be the reason again.
TEST_F(RPCTest, FailedCallsNameTheMethodAndTheScript)
{
    ScriptDouble* script = MakeBeacon();
    RakNet::BitStream seven;
    seven.Write(static_cast<int32_t>(7));

    script->found = RPCInvokeResult::kNoAttribute;
    Invoke(seven);
    EXPECT_TRUE(Logged("RPC call failed because the function 'Echo' in 'Echoer' does not have the RPC attribute. You need to add the RPC attribute in "
                       "front of the function declaration"));

    script->found = RPCInvokeResult::kCompleted;
    script->method = "Other";
    Invoke(seven);
    EXPECT_TRUE(Logged("RPC call failed because the function 'Echo' does not exist in any script attached to'Beacon'"));

    script->method = "Echo";
    // The payload ends after the integer, so the string has nothing to read.
    script->kinds = {RPCParameterKind::kInt, RPCParameterKind::kString};
    Invoke(seven);
    EXPECT_TRUE(Logged("Failed to invoke arriving RPC method because the parameters didn't match the function declaration. 'Echo' of 'Echoer'."));
    EXPECT_TRUE(ScriptCalls().empty());

    script->hasInstance = false;
    Invoke(seven);
    EXPECT_TRUE(Logged("RPC call failed because the script couldn't be loaded. The function was 'Echo'."));
}

TEST_F(RPCTest, ARemovalRequestFromAClientTakesOnlyItsPlayersCalls)
{
    ASSERT_EQ(manager->InitializeServer(4, 0), 0);
    MakeBeacon();
    RawPeer first, second;
    Join(first);
    Join(second);
    ASSERT_TRUE(UpdateUntilPlayers(2));
    RakNet::BitStream payload;
    EchoPayload(payload, 6);
    ASSERT_TRUE(SendRPC(first, "Echo", payload));
    ASSERT_TRUE(UpdateUntilCalls(1));
    // Both calls carry the same bytes and differ in their sender, so view and group cannot tell
    // them apart in the removal.
    ASSERT_TRUE(SendRPC(second, "Echo", payload));
    ASSERT_TRUE(UpdateUntilCalls(2));
    ASSERT_EQ(manager->GetBufferedRPCs().size(), 2u);
    // 130, player 1, the all-zero view ID (01 then 14 zero bits: 40 00), every group.
    ASSERT_TRUE(first.SendBytes(Bytes{130, 1, 0, 0, 0, 0x40, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}, server));
    ASSERT_TRUE(UpdateUntil("the removal", [&] { return manager->GetBufferedRPCs().size() == 1; }));
    EXPECT_EQ(manager->GetBufferedRPCs()[0].playerID, 2);
    EXPECT_TRUE(Logged("RPC Echo with SceneID: 1 Level Prefix: 0, player ID 1 and group 0, removed from RPC buffer."));
}

TEST_F(RPCTest, AClientAsksTheServerToRemoveBufferedCalls)
{
    RawPeer raw;
    JoinRawServer(raw);
    // The manager is the client here and raw plays the server, so the request goes out as message
    // 130, with the same three fields that the test above sends by hand.
    manager->RemoveRPCs(3, NetworkViewID::Scene(1), 0x0F);
    Received got;
    ASSERT_TRUE(raw.WaitForPacket(130, got));
    // 130, player 3, scene ID 1 (00 04), the mask.
    EXPECT_EQ(got.bytes, (Bytes{130, 3, 0, 0, 0, 0x00, 0x04, 0x0F, 0x00, 0x00, 0x00}));
    EXPECT_TRUE(Logged("Sent remove RPCs player command to server"));
}
