#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialize/GlobalManagerLoading.h"
#include "Runtime/Serialize/PreloadAssetList.h"
#include "Tests/Serialize/PersistentManagerTestSupport.h"

namespace
{
// Stands in for every settings manager the stages expect.
class TestSettings : public GlobalGameManager
{
    PALVO_DECLARE_CLASS(TestSettings, GlobalGameManager, 313)
    PALVO_DECLARE_TRANSFERS()
public:
    TestSettings(int32_t label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}
    int32_t m_Setting = 0;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_Setting, "m_Setting");
    }
};

// The preload data's stored form: a name and a list of asset references.
class TestPreloadData : public NamedObject, public IPreloadAssetList
{
    PALVO_DECLARE_CLASS(TestPreloadData, NamedObject, 150)
    PALVO_DECLARE_TRANSFERS()
public:
    TestPreloadData(int32_t label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    std::vector<PPtr<Object>> m_Assets;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_Assets, "m_Assets");
    }
    // Hands out bare instance IDs and dereferences nothing, so asking for the list loads no asset.
    void GetPreloadAssets(std::vector<int32_t>& instanceIDs) override
    {
        for (const PPtr<Object>& asset : m_Assets)
            instanceIDs.push_back(asset.GetInstanceID());
    }
};

PALVO_IMPLEMENT_TRANSFERS(TestSettings)
PALVO_IMPLEMENT_TRANSFERS(TestPreloadData)

const int kFirstStageSlots[6] = {kPlayerSettings, kInputManager, kBuildSettings, kGraphicsSettings, kQualitySettings,
                                 kRuntimeInitializeOnLoadManager};

class GlobalManagerLoadingTest : public PersistentManagerTest
{
protected:
    void RegisterTestClasses() override
    {
        // The base registers StoredAsset, which NewAsset needs for the preloaded assets and for
        // the objects of a wrong class.
        PersistentManagerTest::RegisterTestClasses();
        RegisterClassIDFor<TestSettings>();
        RegisterClassIDFor<TestPreloadData>();
    }
    void SetUp() override
    {
        PersistentManagerTest::SetUp();
        for (int slot : kFirstStageSlots)
            GetManagerContext().classIDs[slot] = TestSettings::kClassID;
        // This slot has a class, but WriteManagers stores no object for it: the second stage meets
        // a manager that is simply missing.
        GetManagerContext().classIDs[kNetworkManager] = TestSettings::kClassID;
        // Minus one marks a slot without a class. The file still holds an object for it, so a test
        // can tell a skipped slot from an absent object.
        GetManagerContext().classIDs[kAudioManager] = -1;
    }

    TestSettings* NewSettings(int32_t value)
    {
        TestSettings* settings = NewObjectWithInstanceID<TestSettings>(kMemBaseObject);
        settings->m_Setting = value;
        return settings;
    }
    // The managers of the first stage at local identifier slot + 1, less the slots left out,
    // and a manager for the audio slot, whose class this build does not have.
    void WriteManagers(std::vector<int> leftOut = {}, Object* firstSlotObject = nullptr)
    {
        std::vector<Entry> entries;
        for (int slot : kFirstStageSlots)
        {
            // Leaving a slot out moves no other manager, because identifiers come from the slot
            // and not from the position in the file.
            if (std::find(leftOut.begin(), leftOut.end(), slot) != leftOut.end())
                continue;
            // The value names the slot: slot 11 is stored at local identifier 12 with the value
            // 111, so a manager loaded into the wrong slot shows up. A replacement object takes
            // the place of the player settings only.
            Object* object = slot == kPlayerSettings && firstSlotObject != nullptr ? firstSlotObject : NewSettings(100 + slot);
            entries.push_back({object, slot + 1});
        }
        entries.push_back({NewSettings(3), kAudioManager + 1});
        WriteFile("globalgamemanagers", entries);
    }
    // The preload data lists an asset of its own file and one of "sharedassets0.assets"; a third
    // asset of its file is not listed.
    void WritePreload()
    {
        WriteFile("sharedassets0.assets", {{NewAsset("shared", 1), 1}});
        StoredAsset* shader = NewAsset("shader", 2);
        TestPreloadData* preload = NewObjectWithInstanceID<TestPreloadData>(kMemBaseObject);
        preload->m_Assets.push_back(PPtr<Object>(shader));
        preload->m_Assets.emplace_back();
        // 777 is only a key. The external entry given to WriteFile below ties it to identifier 1
        // of the shared file, and reading turns it into that object's own ID.
        preload->m_Assets.back().SetInstanceID(777);
        // The preload data has to sit at local identifier 1, where the second stage looks for it.
        WriteFile("globalgamemanagers.assets", {{preload, 1}, {shader, 2}, {NewAsset("extra", 3), 3}},
                  {{777, "sharedassets0.assets", 1}});
    }
    std::string SecondStage() { return LoadGlobalManagers("globalgamemanagers", "globalgamemanagers.assets", 0xFFFFFFFFu); }
};
}

TEST_F(GlobalManagerLoadingTest, TheFirstStageFillsItsSixSlotsFromTheManagersFile)
{
    WriteManagers();
    EXPECT_EQ(LoadGlobalManagersNoGraphics("globalgamemanagers"), "");
    for (int slot : kFirstStageSlots)
    {
        TestSettings* settings = static_cast<TestSettings*>(GetManagerPtrFromContext(slot));
        ASSERT_NE(settings, nullptr) << slot;
        EXPECT_EQ(settings->m_Setting, 100 + slot);
    }
    EXPECT_EQ(GetManagerPtrFromContext(kAudioManager), nullptr);
}

// In the message, # is the slot number and i the position in kFirstStageSlots: the quality
// settings are slot 11 but the fifth entry, hence i=4. With two managers missing, only the earlier
// one is reported.
TEST_F(GlobalManagerLoadingTest, TheFirstStageStopsAtTheFirstSlotWithoutItsManager)
{
    struct Case
    {
        std::vector<int> leftOut;
        bool wrongClassInSlot0;
        const char* error;
    };
    const Case cases[] = {
        {{kQualitySettings}, false, "Could..... not preload global game manager #11   i=4"},
        {{kInputManager, kQualitySettings}, false, "Could..... not preload global game manager #1   i=1"},
        {{}, true, "Could..... not preload global game manager #0   i=0"},
    };
    for (const Case& c : cases)
    {
        // A stored object of another class counts as a missing manager and gives the same message.
        WriteManagers(c.leftOut, c.wrongClassInSlot0 ? NewAsset("not settings", 0) : nullptr);
        EXPECT_EQ(LoadGlobalManagersNoGraphics("globalgamemanagers"), c.error);
        // Start over with a fresh manager for the next file.
        DestroyPersistentManager();
        std::vector<int32_t> ids;
        // The IDs are copied out first, so the loop does not walk the live objects while it
        // removes them.
        CollectAllLiveInstanceIDs(ids);
        for (int32_t id : ids)
            DestroyObjectLowLevel(Object::IDToPointer(id));
        CreatePathNamePersistentManager();
    }
    // A missing file has no message of its own; it fails at the first slot.
    EXPECT_EQ(LoadGlobalManagersNoGraphics("missing"), "Could..... not preload global game manager #0   i=0");
}

TEST_F(GlobalManagerLoadingTest, TheSecondStageLoadsEveryManagerAndThePreloadedAssets)
{
    WriteManagers();
    WritePreload();
    ASSERT_EQ(LoadGlobalManagersNoGraphics("globalgamemanagers"), "");
    Object* player = GetManagerPtrFromContext(kPlayerSettings);
    EXPECT_EQ(SecondStage(), "");
    EXPECT_EQ(GetManagerPtrFromContext(kPlayerSettings), player) << "already in memory";
    EXPECT_EQ(GetManagerPtrFromContext(kNetworkManager), nullptr) << "a missing manager is no error";
    EXPECT_EQ(GetManagerPtrFromContext(kAudioManager), nullptr);
    // The lookup yields an ID without loading anything, and IDToPointer finds live objects only,
    // so null here proves the object was not read.
    EXPECT_EQ(Object::IDToPointer(pm().LookupInstanceIDByPath("globalgamemanagers", kAudioManager + 1)), nullptr)
        << "the slot without a class never touched its object";

    // The preload data never gets a name and gives the empty entry. "extra" is listed nowhere, so
    // its presence shows that the whole file is loaded, while "shared" is reached only through the
    // external reference.
    std::vector<std::string> names;
    for (const char* path : {"globalgamemanagers.assets", "sharedassets0.assets"})
    {
        std::set<int32_t> live;
        pm().GetInstanceIDsOfPath(path, live);
        for (int32_t id : live)
            names.push_back(Object::IDToPointer(id)->GetName());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"", "extra", "shader", "shared"}));

    // Later stored objects and run-time objects leave the reserved range alone.
    EXPECT_GE(pm().LookupInstanceIDByPath("level0", 1), 10002);
    EXPECT_LE(NewAsset("run-time", 0)->GetInstanceID(), -10002);
    EXPECT_TRUE(LoggedErrors().empty());
}

TEST_F(GlobalManagerLoadingTest, TheSecondStageFailsWithoutItsPreloadData)
{
    WriteManagers();
    // The message names the file that should hold it, and why it does not.
    EXPECT_EQ(SecondStage(), "PreloadData is missing. It should always be there. The file 'globalgamemanagers.assets' was not found.");
    WriteFile("globalgamemanagers.assets", {{NewAsset("not preload data", 0), 1}});
    // The file now exists and has an object at identifier 1, but of another class, so the reason
    // in the message changes.
    EXPECT_EQ(SecondStage(), "PreloadData is missing. It should always be there. The file 'globalgamemanagers.assets' holds no readable "
                             "PreloadData at local identifier 1.");
    // Stored objects get small even IDs until the range is reserved; after a reservation this
    // lookup would give 10002 or more.
    EXPECT_EQ(pm().LookupInstanceIDByPath("level0", 1) < 10000, true) << "no reservation after a failure";
}

TEST_F(GlobalManagerLoadingTest, TheSecondStageFailsWhenThePreloadFileCannotBeLoaded)
{
    WriteManagers();
    WritePreload();
    ASSERT_EQ(SecondStage(), "");
    // Closing the file leaves its loaded objects in memory. The preload data is therefore still
    // found, and the stage gets as far as loading the file itself, which then fails with a
    // different message.
    pm().UnloadSerializedFile("globalgamemanagers.assets", true);
    DeleteFileOrDirectory(data + "/globalgamemanagers.assets");
    EXPECT_EQ(SecondStage(), "PlayerInitEngineGraphics: Loading game manager assets failed");
}
