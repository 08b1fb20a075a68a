/*
 * Checks which assets the unused-asset collector destroys and how deletion by instance ID is split
 * into batches. The fixture starts the deletion thread, sends console output to a vector and
 * creates assets whose destructors bump a counter. Tests note instance IDs before deleting, since
 * an ID can still be looked up once its object is gone. The destructor count is read only after
 * the deletion thread has been stopped.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Tests/GameCode/GameCodeTestSupport.h"

namespace
{
std::vector<std::string> g_Console;
// Written by the deletion thread and read by the test thread, hence atomic.
std::atomic<int> g_Destroyed{0};

int CaptureConsole(int, const char* format, va_list args)
{
    char buffer[1024];
    // The size limit cuts a longer message to 1023 characters plus the terminator.
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    g_Console.push_back(buffer);
    return 0;
}

// An asset whose destructor is counted (it runs on the deletion thread).
class CountedAsset : public TestAsset
{
    PALVO_DECLARE_CLASS(CountedAsset, TestAsset, 313)
public:
    CountedAsset(int32_t label, ObjectCreationMode mode) : TestAsset(label, mode) {}
    ~CountedAsset() override { ++g_Destroyed; }
};

class UnusedAssetTest : public GameCodeTest
{
protected:
    void RegisterTestClasses() override
    {
        GameCodeTest::RegisterTestClasses();
        RegisterClassIDFor<CountedAsset>();
    }
    void SetUp() override
    {
        GameCodeTest::SetUp();
        SetConsoleLogCallback(&CaptureConsole);
        g_Console.clear();
        g_Destroyed = 0;
        StartBatchDeleteThread();
    }
    void TearDown() override
    {
        // Both tests have already stopped the thread themselves, so this second stop has to be
        // harmless.
        StopBatchDeleteThread();
        GameCodeTest::TearDown();
    }

    TestAsset* MakeAsset(const char* name, Object* reference = nullptr)
    {
        TestAsset* asset = NewObjectWithInstanceID<CountedAsset>(kMemBaseObject);
        asset->SetName(name);
        // The reference is the edge the collector follows from one asset to the next; null makes a
        // leaf.
        asset->reference = PPtr<Object>(reference);
        return asset;
    }
};
}

TEST_F(UnusedAssetTest, UnreferencedAssetsGoAndEverythingReachableFromRootsStays)
{
    Palvo::GameObject* go = MakeGameObject("scene object");
    TestReferrer* referrer = Add<TestReferrer>(*go);
    TestAsset* texture = MakeAsset("texture");
    TestAsset* material = MakeAsset("material", texture);
    referrer->asset = PPtr<Object>(material);
    TestAsset* orphanTexture = MakeAsset("orphan texture");
    TestAsset* orphanMaterial = MakeAsset("orphan material", orphanTexture);
    TestAsset* keptTexture = MakeAsset("kept texture");
    TestAsset* hidden = MakeAsset("hidden", keptTexture);
    // Nothing references this asset; with this flag it counts as a root and also keeps "kept
    // texture" alive.
    hidden->SetHideFlags(32);
    TestAsset* managerAsset = MakeAsset("manager's");
    TestAsset* manager = MakeAsset("manager", managerAsset);
    // A registered manager is a root as well, so what it references survives with it.
    SetManagerByIndex(kPhysicsManager, manager);

    const std::vector<int32_t> kept{go->GetInstanceID(), referrer->GetInstanceID(), texture->GetInstanceID(),
                                    material->GetInstanceID(), keptTexture->GetInstanceID(), hidden->GetInstanceID(),
                                    managerAsset->GetInstanceID(), manager->GetInstanceID()};
    const std::vector<int32_t> gone{orphanTexture->GetInstanceID(), orphanMaterial->GetInstanceID()};
    // Counted before collecting; the report must show this number less the two orphans.
    const size_t before = InstanceIDMapSize();

    CollectUnusedAssets(true);
    for (int32_t id : kept)
        EXPECT_TRUE(IsAlive(id)) << id;
    for (int32_t id : gone)
        EXPECT_FALSE(IsAlive(id)) << id;
    ASSERT_GE(g_Console.size(), 2u);
    char expected[160];
    std::snprintf(expected, sizeof(expected), "\nUnloading 2 unused Assets to reduce memory usage. Loaded Objects now: %d.\n",
                  static_cast<int>(before - 2));
    EXPECT_EQ(g_Console[0], expected);
    // rfind with start position 0 can match only at the beginning, so this is a prefix test.
    EXPECT_EQ(g_Console[1].rfind("Total: ", 0), 0u);

    // Nothing unused: the report counts none.
    g_Console.clear();
    CollectUnusedAssets(true);
    std::snprintf(expected, sizeof(expected), "\nUnloading 0 unused Assets to reduce memory usage. Loaded Objects now: %d.\n",
                  static_cast<int>(before - 2));
    EXPECT_EQ(g_Console[0], expected);
    // Empties the global manager slot before the fixture takes the objects down.
    SetManagerByIndex(kPhysicsManager, nullptr);
    StopBatchDeleteThread();
    EXPECT_EQ(g_Destroyed.load(), 2);
}

TEST_F(UnusedAssetTest, DeletingByInstanceIDUsesBatchesOfAtMost256AndSkipsVanishedIDs)
{
    std::vector<int32_t> ids;
    for (int i = 0; i < 600; ++i)
        ids.push_back(MakeAsset("a")->GetInstanceID());
    // The asset that had this slot is no longer listed and is not deleted, which leaves 599 real
    // IDs out of 600.
    ids[10] = -999999;  // never an object
    const uint64_t batches = GetSubmittedDeleteBatchCount();
    DeleteObjectsByInstanceID(ids.data(), ids.size());
    // 600 IDs at 256 to a batch give 256 + 256 + 88, so three batches.
    EXPECT_EQ(GetSubmittedDeleteBatchCount() - batches, 3u);
    for (int32_t id : ids)
        EXPECT_FALSE(IsAlive(id));
    StopBatchDeleteThread();
    EXPECT_EQ(g_Destroyed.load(), 599);
}
