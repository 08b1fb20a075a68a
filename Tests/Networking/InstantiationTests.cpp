// Network instantiation and destruction on the receiving side: a prefab cloned with its views'
// IDs from the payload, refusals that create nothing, and the server's forwarding.
#include <gtest/gtest.h>

#include "Tests/Networking/NetworkViewTestSupport.h"

using namespace palvo_net_test;

// SetUp registers a two-view prefab under one GUID and an empty reference under another. Payload
// then writes what a sending peer would, in the order the receiver reads it, and its defaults can
// be bent to make a bad message. ViewIDs reads the result back from a clone.
class InstantiationTest : public NetworkSessionTest
{
protected:
    void SetUp() override
    {
        NetworkSessionTest::SetUp();
        // "NetBall": a view on the root and one on its child "Part"; a script on the root.
        prefab = CreateGameObject("NetBall", "Transform", "NetworkView", nullptr);
        Palvo::GameObject* child = CreateGameObject("Part", "Transform", "NetworkView", nullptr);
        TransformOfObject(*child).SetParent(&TransformOfObject(*prefab));
        script = AddScript(*prefab);
        // With a message info parameter the script's recorded call carries sender, timestamp and
        // view ID, which the tests compare.
        script->kinds = {RPCParameterKind::kMessageInfo};
        NetworkPrefabGUID guid;
        // The words (1, 0, 0, 2) have to match those Payload writes by default.
        guid.data[0] = 1;
        guid.data[3] = 2;
        manager->GetAssetToPrefabForWrite().push_back({guid, PPtr<Palvo::GameObject>(prefab)});
        // An entry whose GUID is known but whose reference holds no object. It fails differently
        // from a GUID that is not in the table, and the refusal test needs both.
        NetworkPrefabGUID empty;
        empty.data[0] = 9;
        empty.data[3] = 2;
        manager->GetAssetToPrefabForWrite().push_back({empty, PPtr<Palvo::GameObject>()});
    }
    // The result is dereferenced unchecked, so the object must have a Transform, as each one
    // created here does.
    static Transform& TransformOfObject(Palvo::GameObject& go) { return *static_cast<Transform*>(go.FindComponentOfExactClass(Transform::kClassID)); }

    // group 0, GUID (1, 0, 0, 2) unless given, the component, (0, 1, 0), identity, the IDs.
    static void Payload(RakNet::BitStream& payload, uint8_t component, std::vector<uint32_t> ids, uint32_t guid0 = 1, int64_t count = -1)
    {
        payload.Write(static_cast<int32_t>(0));
        for (uint32_t word : {guid0, 0u, 0u, 2u})
            payload.Write(word);
        payload.Write(component);
        // Three floats of position, then the rotation with its 1 in the last place.
        for (float f : {0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f})
            payload.Write(f);
        // A negative count means the true number of IDs. Being 64 bits wide, the parameter can
        // also carry 0x80000000, which the cast writes as a negative 32-bit number.
        payload.Write(static_cast<int32_t>(count >= 0 ? count : static_cast<int64_t>(ids.size())));
        for (uint32_t id : ids)
            NetworkViewID::Allocated(id).Write(payload);
    }
    static std::vector<NetworkViewID> ViewIDs(Palvo::GameObject& root)
    {
        // Root first, then its direct children, the same order in which the IDs are expected to be
        // assigned.
        std::vector<NetworkViewID> ids;
        Transform& t = TransformOfObject(root);
        ids.push_back(static_cast<NetworkView*>(root.FindComponentOfExactClass(NetworkView::kClassID))->GetViewID());
        for (int i = 0; i < t.GetChildCount(); ++i)
            ids.push_back(static_cast<NetworkView*>(t.GetChild(i).GetGameObject().FindComponentOfExactClass(NetworkView::kClassID))->GetViewID());
        return ids;
    }

    Palvo::GameObject* prefab = nullptr;
    ScriptDouble* script = nullptr;
};

TEST_F(InstantiationTest, TheRootThenTheChildTakeTheIDsInOrder)
{
    RakNet::BitStream payload;
    // 255 selects the game object itself; other values are an index into its components.
    Payload(payload, 255, {50, 51});
    Palvo::GameObject* clone = manager->InstantiateFromStream(payload, RakNet::kUnassignedSystemAddress, 3000);
    ASSERT_NE(clone, nullptr);
    EXPECT_STREQ(clone->GetName(), "NetBall(Clone)");
    EXPECT_NE(clone, prefab);
    EXPECT_EQ(ViewIDs(*clone), (std::vector<NetworkViewID>{NetworkViewID::Allocated(50), NetworkViewID::Allocated(51)}));
    EXPECT_EQ(TransformOfObject(*clone).GetLocalPosition(), Vector3f(0, 1, 0));
    ASSERT_EQ(ScriptCalls().size(), 1u);
    EXPECT_EQ(ScriptCalls()[0].what, "OnNetworkInstantiate");
    // The prefab has a script too, so a differing instance ID shows that the call went to the
    // copy.
    EXPECT_NE(ScriptCalls()[0].instanceID, script->GetInstanceID()) << "the clone's script";
    // The time is passed in milliseconds and reaches scripts in seconds: 3000 becomes 3.0.
    EXPECT_EQ(ScriptCalls()[0].info.timestamp, 3.0);
    EXPECT_EQ(ScriptCalls()[0].info.viewID, (NetworkViewID{0, 0, 0}));
    EXPECT_TRUE(LoggedErrors().empty());
}

TEST_F(InstantiationTest, ThreeIDsForTwoViewsAreAMismatchAndTheCloneKeepsTheFirstTwo)
{
    RakNet::BitStream payload;
    Payload(payload, 255, {50, 51, 52});
    Palvo::GameObject* clone = manager->InstantiateFromStream(payload, RakNet::kUnassignedSystemAddress, 0);
    // A surplus ID is logged but does not stop the creation, unlike a count that the payload
    // cannot back up.
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(ViewIDs(*clone), (std::vector<NetworkViewID>{NetworkViewID::Allocated(50), NetworkViewID::Allocated(51)}));
    EXPECT_TRUE(Logged("Network.Instantiate received non-matching number of view id's as contained in prefab"));
}

TEST_F(InstantiationTest, AComponentIndexClonesFromThatComponent)
{
    RakNet::BitStream payload;
    Payload(payload, 1, {60, 61});
    Palvo::GameObject* clone = manager->InstantiateFromStream(payload, RakNet::kUnassignedSystemAddress, 0);
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone, prefab);
    // Cloning from a component still copies the whole object, child included, or 61 would have no
    // view to go to.
    EXPECT_EQ(ViewIDs(*clone), (std::vector<NetworkViewID>{NetworkViewID::Allocated(60), NetworkViewID::Allocated(61)}));
}

TEST_F(InstantiationTest, RefusedPayloadsCreateNothing)
{
    struct Case
    {
        uint8_t component;
        uint32_t guid0;
        int64_t count;
        // Number of bytes dropped from the end of the finished payload.
        size_t cut;
        const char* error;
    };
    const char* mismatch = "Network.Instantiate received non-matching number of view id's as contained in prefab";
    // GUID word 7 is not in the table, 9 is there without an object, and index 5 exceeds the
    // components. The counts are one negative as int32 and one far above the two IDs present. The
    // last case cuts 3 of the 4 bytes that the two IDs occupy, so not even the first is whole.
    for (const Case& c : {Case{255, 7, -1, 0, "Network.Instantiate on the receiving client failed because the asset couldn't be found in the project"},
                          Case{255, 9, -1, 0, "Network.Instantiate sent component but found asset is not a prefab."},
                          Case{5, 1, -1, 0, "Network.Instantiate component index is out of bounds."},
                          Case{255, 1, 0x80000000, 0, mismatch}, Case{255, 1, 0x7FFFFFFF, 0, mismatch},
                          Case{255, 1, -1, 3, mismatch}})
    {
        LoggedLines().clear();
        RakNet::BitStream whole;
        Payload(whole, c.component, {50, 51}, c.guid0, c.count);
        const Bytes bytes = BytesOf(whole);
        RakNet::BitStream payload(bytes.data(), bytes.size() - c.cut, true);
        // Taken before the call so that a clone made and then abandoned would show up as extra
        // views.
        const size_t views = manager->GetViewCount();
        EXPECT_EQ(manager->InstantiateFromStream(payload, RakNet::kUnassignedSystemAddress, 0), nullptr) << c.error;
        EXPECT_EQ(manager->GetViewCount(), views) << c.error;
        EXPECT_TRUE(Logged(c.error)) << c.error;
    }
    EXPECT_TRUE(ScriptCalls().empty());
}

TEST_F(InstantiationTest, TheServerForwardsInstantiationsAndDestroysEvenOfUnknownViews)
{
    ASSERT_EQ(manager->InitializeServer(4, 0), 0);
    RawPeer first, second;
    Join(first);
    Join(second);
    // Both handshakes must be complete before the first call, since the server forwards to the
    // players it knows.
    ASSERT_TRUE(UpdateUntilPlayers(2));

    RakNet::BitStream instantiate;
    Payload(instantiate, 255, {50, 51});
    const RakNet::RakNetTime stamp = 1234;
    ASSERT_TRUE(first.Peer().RPC("__RPCNetworkInstantiate", &instantiate, RakNet::PacketPriority::kHigh, RakNet::PacketReliability::kReliableOrdered,
                                 0, server, false, &stamp));
    Received got;
    ASSERT_TRUE(TakePacket(second, RakNet::kRemoteProcedureCall, got));
    ReceivedRPC rpc;
    ASSERT_TRUE(ParseRPC(got.bytes, rpc));
    EXPECT_EQ(rpc.name, "__RPCNetworkInstantiate");
    // The payload is passed on byte for byte, not rebuilt from what the server read.
    EXPECT_EQ(rpc.payload, BytesOf(instantiate));
    ASSERT_EQ(ScriptCalls().size(), 1u) << "made here too";
    // The sender is the client that asked, player 1, although the script runs on the server.
    EXPECT_EQ(ScriptCalls()[0].info.sender, 1);
    // Besides being carried out and forwarded, the instantiation is kept among the buffered calls.
    ASSERT_EQ(manager->GetBufferedRPCs().size(), 1u);
    EXPECT_EQ(manager->GetBufferedRPCs()[0].name, "__RPCNetworkInstantiate");

    // Allocated 77: 0 1, then 77 (0x4D) in 14 bits: 01 010011 | 01 000000.
    RakNet::BitStream destroy;
    NetworkViewID::Allocated(77).Write(destroy);
    ASSERT_EQ(BytesOf(destroy), (Bytes{0x53, 0x40}));
    ASSERT_TRUE(first.Peer().RPC("__RPCNetworkDestroy", &destroy, RakNet::PacketPriority::kHigh, RakNet::PacketReliability::kReliableOrdered, 0, server,
                                 false, nullptr));
    // The server has no view 77, yet the destroy still reaches the other client, which may have
    // one. The local failure is logged and leads to no destroy request.
    ASSERT_TRUE(TakePacket(second, RakNet::kRemoteProcedureCall, got));
    ASSERT_TRUE(ParseRPC(got.bytes, rpc));
    EXPECT_EQ(rpc.name, "__RPCNetworkDestroy");
    EXPECT_FALSE(rpc.hasTimestamp);
    EXPECT_EQ(rpc.payload, (Bytes{0x53, 0x40}));
    EXPECT_TRUE(Logged("Couldn't perform remote Network.Destroy because the network view 'AllocatedID: 77' could not be located."));
    EXPECT_TRUE(DestroyRequests().empty());

    // A known view: its game object is destroyed through the script side.
    RakNet::BitStream known;
    // View 50 exists on the server because the instantiation above created it there, so this part
    // depends on that one.
    NetworkViewID::Allocated(50).Write(known);
    ASSERT_TRUE(first.Peer().RPC("__RPCNetworkDestroy", &known, RakNet::PacketPriority::kHigh, RakNet::PacketReliability::kReliableOrdered, 0, server,
                                 false, nullptr));
    ASSERT_TRUE(UpdateUntil("the destroy", [] { return !DestroyRequests().empty(); }));
    // The test's script side merely records the request, so the view is still registered and can
    // be looked up to compare its object's instance ID.
    NetworkViewEntry* view = manager->ViewIDToNetworkView(NetworkViewID::Allocated(50));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(DestroyRequests()[0], view->GetViewGameObject()->GetInstanceID());
}
