// The manager's stored form, its defaults, the loop's network hook and the shutdown at quit.
#include <gtest/gtest.h>

#include "Runtime/Input/InputManager.h"
#include "Runtime/Networking/NetworkUtility.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Tests/Misc/SettingsTestSupport.h"
#include "Tests/Networking/NetworkManagerTestSupport.h"

using namespace palvo_net_test;

using ManagerTest = NetworkManagerTest;

// Pins how the network manager is stored, what it answers before any connection, and how the
// player loop and quitting drive it. The storage tests compare its type tree and its exact bytes,
// reading a hand-built object and writing it back. The later tests start a real server on a free
// port, then let only the loop hook update it, or call the shutdown under different quit states.
// The fixture supplies the manager under test and the messages and log lines it has produced.
TEST_F(ManagerTest, TheStoredFieldsAreTheDebugLevelTheSendRateAndTheAssetMap)
{
    const TypeTree tree = TreeOf(*manager);
    EXPECT_EQ(tree[0].type, "NetworkManager");
    const struct
    {
        const char* name;
        const char* type;
        bool aligned;
    } fields[] = {{"m_DebugLevel", "int", true}, {"m_Sendrate", "float", true}, {"m_AssetToPrefab", "map", false}};
    int previous = 0;
    for (const auto& f : fields)
    {
        // Starting from the root at 0 and moving up to each found node, the comparison below
        // checks the order of the fields as well as their presence.
        const int node = FindNode(tree, f.name);
        ASSERT_GT(node, previous) << f.name;
        EXPECT_EQ(tree[node].type, f.type) << f.name;
        EXPECT_EQ((tree[node].metaFlags & 0x4000) != 0, f.aligned) << f.name;
        previous = node;
    }
    // Each search starts at the node found before it, so a name as common as "data" or "first" is
    // looked up inside the map.
    const int array = FindNode(tree, "Array", FindNode(tree, "m_AssetToPrefab"));
    const int pair = FindNode(tree, "data", array);
    ASSERT_GT(pair, 0);
    EXPECT_EQ(tree[pair].type, "pair");
    const int guid = FindNode(tree, "first", pair);
    EXPECT_EQ(tree[guid].type, "GUID");
    for (const char* word : {"data[0]", "data[1]", "data[2]", "data[3]"})
        EXPECT_EQ(tree[FindNode(tree, word, guid)].type, "unsigned int") << word;
    const int prefab = FindNode(tree, "second", pair);
    EXPECT_EQ(tree[prefab].type, "PPtr<GameObject>");
    EXPECT_EQ(tree[FindNode(tree, "m_FileID", prefab)].type, "int");
    EXPECT_EQ(tree[FindNode(tree, "m_PathID", prefab)].type, "SInt64");
}

TEST_F(ManagerTest, TheMapIsReadInGUIDOrderAndTheReverseMapRebuilt)
{
    ByteFixture stored;
    // Debug level, send rate and pair count, followed by the pairs. They are stored out of order
    // on purpose: the GUID starting with 1 precedes the one starting with 0.
    stored.Int(2).Float(15.0f).Int(2);
    stored.UInt(1).UInt(0).UInt(0).UInt(2).Ref(55);
    stored.UInt(0).UInt(0).UInt(0).UInt(9).Ref(66);
    EXPECT_EQ(Bytes(stored.bytes.begin(), stored.bytes.begin() + 12), (Bytes{2, 0, 0, 0, 0x00, 0x00, 0x70, 0x41, 2, 0, 0, 0}));

    NetworkManager* read = NewObjectWithInstanceID<NetworkManager>(kMemBaseObject);
    ReadObjectStreamed(*read, stored.bytes);
    read->OnAfterLoad(0);
    EXPECT_EQ(read->GetDebugLevel(), 2);
    EXPECT_EQ(read->GetSendRate(), 15.0f);
    const NetworkManager::AssetToPrefab& map = read->GetAssetToPrefab();
    ASSERT_EQ(map.size(), 2u);
    // The first word decides the order: 0 comes before 1, although the last words are 9 and 2.
    EXPECT_EQ(map[0].first.data[3], 9u);
    EXPECT_EQ(map[0].second.GetInstanceID(), 66);
    EXPECT_EQ(map[1].first.data[0], 1u);
    // This lookup goes from prefab to GUID, a direction that is not stored, so it relies on what
    // loading rebuilt.
    const NetworkPrefabGUID* guid = read->FindPrefabGUID(55);
    ASSERT_NE(guid, nullptr);
    EXPECT_EQ(guid->data[3], 2u);
    EXPECT_EQ(read->FindPrefabGUID(77), nullptr);

    // Written back in that order.
    ByteFixture sorted;
    sorted.Int(2).Float(15.0f).Int(2);
    sorted.UInt(0).UInt(0).UInt(0).UInt(9).Ref(66);
    sorted.UInt(1).UInt(0).UInt(0).UInt(2).Ref(55);
    EXPECT_EQ(WriteObject(*read), sorted.bytes);

    read->ResetToDefaults();
    EXPECT_EQ(read->GetDebugLevel(), 0);
    EXPECT_EQ(read->GetSendRate(), 15.0f);
    EXPECT_TRUE(read->GetAssetToPrefab().empty());
}

// Queries must answer without a peer running: -1 stands for no player and no send yet, "0" for no
// GUID, and an unknown player has an empty address rather than an error.
TEST_F(ManagerTest, ANewManagerIsDisconnectedWithItsLeastAnswers)
{
    EXPECT_EQ(manager->GetPeerType(), kDisconnected);
    EXPECT_EQ(manager->GetPlayerID(), -1);
    EXPECT_EQ(manager->GetExternalIP(), "0.0.0.0");
    EXPECT_EQ(manager->GetExternalPort(), 0);
    EXPECT_EQ(manager->GetLocalGUID(), "0");
    EXPECT_EQ(manager->GetPlayerGUID(0), "0");
    EXPECT_EQ(manager->GetPlayerIPAddress(0), "");
    EXPECT_EQ(manager->GetPlayerPort(0), 0);
    EXPECT_EQ(manager->GetLocalPort(), 0);
    EXPECT_EQ(manager->GetLastSendTime(), -1.0);
    EXPECT_TRUE(manager->GetMessageQueueRunning());
    EXPECT_FALSE(manager->IsPasswordProtected());
    EXPECT_EQ(manager->GetMinimumViewIDs(), 100);
    EXPECT_EQ(GetLocalIPProbeAddress(), std::string("127.0.0.1"));
    EXPECT_TRUE(NetworkMessages().empty());
}

TEST_F(ManagerTest, TheLoopHookUpdatesTheManagerInItsSlot)
{
    const PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    ASSERT_NE(hooks.hooks[36], nullptr);
    // Port 0 leaves the choice to the system, so the client must ask GetLocalPort for the real
    // one.
    ASSERT_EQ(manager->InitializeServer(4, 0), 0);
    manager->SetDebugLevel(1);
    RawPeer client;
    ASSERT_TRUE(client.Start(1, 0));
    ASSERT_TRUE(client.Peer().Connect("127.0.0.1", static_cast<unsigned short>(manager->GetLocalPort()), nullptr, 0));
    // The condition itself calls the hook. Nothing else in this test updates the manager, so the
    // log line proves that slot 36 reaches it.
    ASSERT_TRUE(palvo_test::WaitFor("the hook's update", [&] {
        hooks.Call(36);
        return Logged("New connection established (" + client.Address().ToString() + ")");
    }));
}

TEST_F(ManagerTest, ShutdownDisconnectsOnlyWhileQuitting)
{
    ASSERT_EQ(manager->InitializeServer(4, 0), 0);
    manager->NetworkShutdown();
    EXPECT_EQ(manager->GetPeerType(), kServer);

    // An input manager in its slot is not enough; the server keeps running until that manager
    // reports a requested quit.
    InputManager* input = NewObjectWithInstanceID<InputManager>(kMemBaseObject);
    SetManagerByIndex(kInputManager, input);
    manager->NetworkShutdown();
    EXPECT_EQ(manager->GetPeerType(), kServer);
    input->SetQuitRequested(true);
    manager->NetworkShutdown();
    EXPECT_EQ(manager->GetPeerType(), kDisconnected);
    EXPECT_EQ(manager->GetMaxConnections(), 0);
    EXPECT_FALSE(manager->GetPeer()->IsActive());
    // The single message shows that the two earlier calls, which left the server up, sent none.
    EXPECT_EQ(NetworkMessages(), std::vector<std::string>{"OnDisconnectedFromServer 19"});
}
