/*
 * Exercises the manager slot table, a scene's level managers, the awake queue and the default
 * cursor record on an object model the fixture builds for each test. Three small manager classes
 * are registered, and two of them are mapped to the render and lightmap slots, so a scene that
 * creates its missing managers by class ID produces test objects. TestLevelManager writes its
 * callbacks to a shared step list, which the tests compare as a whole to catch wrong order and
 * unwanted calls alike. After each test the remaining objects are destroyed, and every slot must
 * then be empty.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/AwakeFromLoadQueue.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Transform/RuntimeScene.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/Common/FreshProcess.h"

namespace
{
// One list serves the whole process, so entries outlive a test until SetUp clears them.
std::vector<std::string>& Steps()
{
    static std::vector<std::string> steps;
    return steps;
}

class TestGlobalManager : public GlobalGameManager
{
    PALVO_DECLARE_CLASS(TestGlobalManager, GlobalGameManager, 319)
public:
    TestGlobalManager(int32_t label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}
};

// Level managers standing in for the render and lightmap settings of a scene.
class TestLevelManager : public LevelGameManager
{
    PALVO_DECLARE_CLASS(TestLevelManager, LevelGameManager, 321)
public:
    TestLevelManager(int32_t label, ObjectCreationMode mode) : LevelGameManager(label, mode) {}
    // In these tests a reset step appears for a manager the scene creates itself and not for one
    // that was loaded, so it marks creation.
    void ResetToDefaults() override { Steps().push_back(std::string("reset ") + GetName()); }
    void OnAfterLoad(int mode) override { Steps().push_back(std::string("awake ") + std::to_string(mode)); }
};

// Overrides neither callback and so adds no steps: a scene that creates both level managers still
// yields just the two entries of TestLevelManager.
class OtherLevelManager : public LevelGameManager
{
    PALVO_DECLARE_CLASS(OtherLevelManager, LevelGameManager, 322)
public:
    OtherLevelManager(int32_t label, ObjectCreationMode mode) : LevelGameManager(label, mode) {}
};

class ManagerTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override
    {
        RegisterClassIDFor<TestGlobalManager>();
        RegisterClassIDFor<TestLevelManager>();
        RegisterClassIDFor<OtherLevelManager>();
    }
    void SetUp() override
    {
        // The base SetUp initialises the manager context, so the two class IDs are written after
        // it; written earlier they would be exposed to that initialisation.
        ObjectModelTest::SetUp();
        ManagerContext& context = GetManagerContext();
        context.classIDs[kRenderSettings] = TestLevelManager::kClassID;
        context.classIDs[kLightmapSettings] = OtherLevelManager::kClassID;
        Steps().clear();
        LoggedLines().clear();
    }
    void TearDown() override
    {
        // Must come before the loop: it destroys the live objects, and a destroyed manager is
        // expected to clear its own slot.
        ObjectModelTest::TearDown();
        for (int slot = 0; slot < kManagerCount; ++slot)
            EXPECT_EQ(GetManagerByIndex(slot), nullptr) << "slot " << slot << " outlived its manager";
    }
};

TEST_F(ManagerTest, SlotsOfClassesOutsideTheBuildStayEmpty)
{
    // The base SetUp has already made this call once, so the expectations hold for a repeated
    // initialisation too.
    InitializeManagerContext();
    for (int slot : {kNavMeshAreas, kAdvertisingSettings, kClusterInputManager, kHostedServicesManager, kUsageAnalyticsManager,
                     kOnlineServicesSettings, kSceneSettings, kNavMeshSettings})
    {
        EXPECT_EQ(GetManagerContext().classIDs[slot], -1) << ManagerSlotNames[slot];
        EXPECT_EQ(GetManagerByIndex(slot), nullptr);
        EXPECT_FALSE(HasManagerAtIndex(slot));
    }
    // Valid slots run from 0 to kManagerCount - 1. The indices just outside both ends must answer
    // null instead of reading beyond the table.
    EXPECT_EQ(GetManagerByIndex(-1), nullptr);
    EXPECT_EQ(GetManagerByIndex(kManagerCount), nullptr);
    EXPECT_STREQ(ManagerSlotNames[kTagManager], "TagManager");
    EXPECT_TRUE(IsPlayMode());
}

TEST_F(ManagerTest, DestroyingAManagerEmptiesItsSlot)
{
    // Instance ID 0 asks Produce to take the next run-time ID; a nonzero value would be used as
    // given.
    Object* manager = Object::Produce(TestGlobalManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    SetManagerByIndex(kTagManager, manager);
    EXPECT_EQ(&GetManagerFromContext(kTagManager), manager);
    EXPECT_STREQ(manager->GetName(), "TestGlobalManager");
    EXPECT_TRUE(static_cast<GameManager*>(manager)->GameManagerFlag());
    // Nothing here resets the slot by hand, so the destruction itself has to do it. The check that
    // follows uses the pointer getter, because the one returning a reference needs a filled slot.
    DestroyObjectLowLevel(manager);
    EXPECT_EQ(GetManagerPtrFromContext(kTagManager), nullptr);
}

// Scene handles come from the process's run-time ID counter: -12 first in a fresh process.
TEST_F(ManagerTest, ASceneWithoutLevelManagersGetsNewOnesMadeCurrentAndDestroyedWithIt)
{
    // The name is the path without directory and extension, so Assets/Scenes/Menu.level gives
    // Menu. Index 1 holds the render manager and index 2 the lightmap one, while 0 and 3 keep ID
    // 0, meaning none. A created manager is reset before it is awakened, with mode 0. Destroying
    // the managers must clear both the global slot and the ID the scene stores.
    PALVO_EXPECT_IN_FRESH_PROCESS({
        const uint8_t identifier[16] = {1};
        RuntimeScene scene(Object::NextRuntimeInstanceIDNoLock(), "Assets/Scenes/Menu.level", "asset", identifier, 3);
        EXPECT_EQ(scene.GetName(), "Menu");
        EXPECT_EQ(scene.GetHandle(), -12);
        scene.CollectLevelManagers();
        EXPECT_EQ(Steps(), (std::vector<std::string>{"reset TestLevelManager", "awake 0"}));
        EXPECT_EQ(scene.GetLevelManagerID(0), 0);
        EXPECT_EQ(scene.GetLevelManagerID(3), 0);
        Object* render = Object::IDToPointer(scene.GetLevelManagerID(1));
        Object* lightmap = Object::IDToPointer(scene.GetLevelManagerID(2));
        ASSERT_NE(render, nullptr);
        ASSERT_NE(lightmap, nullptr);
        EXPECT_STREQ(lightmap->GetName(), "OtherLevelManager");

        scene.MakeLevelManagersCurrent();
        EXPECT_EQ(GetManagerByIndex(kRenderSettings), render);
        EXPECT_EQ(GetManagerByIndex(kLightmapSettings), lightmap);
        scene.DestroyLevelManagers();
        EXPECT_EQ(GetManagerByIndex(kRenderSettings), nullptr);
        EXPECT_EQ(scene.GetLevelManagerID(1), 0);
        EXPECT_TRUE(LoggedLines().empty());
    });
}

TEST_F(ManagerTest, TheFirstOfTwoLoadedLevelManagersOfOneClassWins)
{
    // The handle is given outright, so no run-time ID is checked and no fresh process is needed.
    RuntimeScene scene(-100, "Menu.level", "", nullptr, -1);
    EXPECT_EQ(scene.GetName(), "Menu");
    AwakeFromLoadQueue loaded(kMemTempAlloc);
    Object* first = Object::Produce(TestLevelManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    Object* second = Object::Produce(TestLevelManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    Object* other = Object::Produce(OtherLevelManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    // The order of adding matters: first goes in before its duplicate, and the scene is expected
    // to keep it.
    loaded.Add(*first);
    loaded.Add(*second);
    loaded.Add(*other);
    scene.CollectLevelManagers(loaded);
    // One error for the duplicate, and none for the single manager of the other class.
    EXPECT_EQ(LoggedErrors(), std::vector<std::string>{"Multiple managers are loaded of type: TestLevelManager"});
    EXPECT_EQ(scene.GetLevelManagerID(1), first->GetInstanceID());
    EXPECT_EQ(scene.GetLevelManagerID(2), other->GetInstanceID());
    EXPECT_TRUE(Steps().empty()) << "nothing was created";
    scene.DestroyLevelManagers();
}

TEST_F(ManagerTest, TheAwakeQueueWakesManagersFirstAndSkipsObjectsDestroyedMeanwhile)
{
    AwakeFromLoadQueue queue(kMemTempAlloc);
    Object* asset = Object::Produce(18, 0, kMemBaseObject, kCreateObjectDefault);
    Object* gone = Object::Produce(TestLevelManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    Object* manager = Object::Produce(TestLevelManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    queue.Add(*asset);
    queue.Add(*gone);
    queue.Add(*manager);
    EXPECT_EQ(AwakeFromLoadQueue::BucketOfClass(18), 2);
    EXPECT_EQ(AwakeFromLoadQueue::BucketOfClass(TestLevelManager::kClassID), 0);
    EXPECT_EQ(AwakeFromLoadQueue::BucketOfClass(1), 7);
    EXPECT_EQ(AwakeFromLoadQueue::BucketOfClass(2), 7);
    // The queue already has an entry for this object, so waking must notice that it is gone and
    // not follow a stale pointer.
    DestroyObjectLowLevel(gone);
    queue.AwakeWithExecutionOrder(kActivateAwakeFromLoad, false);
    // The 8 is the mode OnAfterLoad receives when the queue runs with kActivateAwakeFromLoad. A
    // single entry shows that gone was skipped; asset has no recording callback and adds nothing.
    EXPECT_EQ(Steps(), std::vector<std::string>{"awake 8"});
}

TEST_F(ManagerTest, TheDefaultCursorIsKeptAsDefaultAndCurrent)
{
    EXPECT_EQ(GetCursorRecord(), nullptr);
    SetDefaultCursor(-40, 2.0f, 3.0f);
    const CursorRecord* record = GetCursorRecord();
    ASSERT_NE(record, nullptr);
    // The texture is read from the default cursor and the hotspot from the current one, which
    // shows that one call fills both.
    EXPECT_EQ(record->defaultCursor.textureInstanceID, -40);
    EXPECT_EQ(record->currentCursor.hotspotY, 3.0f);
    EXPECT_TRUE(record->changed);
    // The getter answers null again after cleanup, so record must not be read past this point.
    CleanupCursorRecord();
    EXPECT_EQ(GetCursorRecord(), nullptr);
}
}  // namespace
