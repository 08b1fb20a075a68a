/*
 * Builds the content tool's sample into a temporary folder, mounts it and runs the player up to
 * its first scene, so that a test starts with a live scene. SetUp makes things in dependency order
 * (file system, folder, archive mount, managers, scene) and TearDown takes them down again. A test
 * queues a load with LoadGallery, drives it with RunFramesUntilDone, and looks at the result
 * through FindGameObject and SortedRootNames, which read the live objects and not the files.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Player/Player.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/SceneManager/LoadSceneOperation.h"
#include "Runtime/Preload/PreloadManager.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Serialize/GlobalManagerLoading.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/VirtualFileSystem/FileUtilities.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/VirtualFileSystem/TestFolder.h"
#include "Tools/palvo-content/Commands.h"

// The content tool's sample with the player started on it, shared by the scene tests that need it.

inline void FindByName(int32_t, Object* object, void* userData)
{
    // The callback returns nothing and so cannot end the walk early: if several game objects share
    // the name, the one visited last is the answer.
    auto* search = static_cast<std::pair<std::string, Palvo::GameObject*>*>(userData);
    if (object != nullptr && object->IsDerivedFromClassID(Palvo::GameObject::kClassID) && object->GetName() == search->first)
        search->second = static_cast<Palvo::GameObject*>(object);
}

inline Palvo::GameObject* FindGameObject(const std::string& name)
{
    // The result starts as null, so a name that no live game object has comes back as null.
    std::pair<std::string, Palvo::GameObject*> search(name, nullptr);
    InstanceIDMapForEach(&FindByName, &search);
    return search.second;
}

// Sorted so that a comparison does not depend on the order of the scene's root list.
inline std::vector<std::string> SortedRootNames(const RuntimeScene& scene)
{
    std::vector<std::string> names;
    const SceneRootNode& sentinel = scene.GetRootListSentinel();
    // The list is a ring closed by the sentinel, so an empty scene's first step is already the
    // end. The sentinel's own owner is never read.
    for (SceneRootNode* node = sentinel.next; node != &sentinel; node = node->next)
        names.push_back(node->owner->GetGameObject().GetName());
    std::sort(names.begin(), names.end());
    return names;
}

// The content tool's sample, packed into the player data archive, with the player started on it
// up to its first scene.
class SampleSceneTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        CreateFileSystem();
        ObjectModelTest::SetUp();
        folder.emplace();
        root = folder->Path();
        ASSERT_TRUE(BuildBundle(root, true, {}));
        BeforeLoading();
        // A fatal assertion inside BeforeLoading returns from that method only, so SetUp has to
        // ask for the failure itself before it goes on.
        if (HasFatalFailure())
            return;
        const std::string data = root + "/Data";
        SetPlayerDataFolder(data);
        CreatePathNamePersistentManager();
        MountPlayerDataArchive(GetFileSystem(), data, JoinPath(data, "data.palvo3d"));
        // The built-in resources as the player finds them: the levels' render settings take the
        // built-in spot cookie when their scene becomes active.
        GetPersistentManager().SetPathRemap("library/palvo default resources", JoinPath(data, "palvo default resources"));
        // Static because only the address is handed over, and it has to stay valid until TearDown
        // passes null.
        static const ResourcePersistenceHooks kResourceHooks = {
            [](const std::string& path, int64_t fileID) { return GetPersistentManager().LookupInstanceIDByPath(path, fileID); },
            [](int32_t instanceID) { return GetPersistentManager().GetStoredClassID(instanceID); },
        };
        SetResourcePersistenceHooks(&kResourceHooks);
        ASSERT_EQ(LoadGlobalManagers("globalgamemanagers", "globalgamemanagers.assets", 0xFFFFFFFFu), "");
        GetPersistentManager().ReserveInstanceIDSpace();
        GetBuiltinResources().Build();
        PlayerLoadFirstScene();
        ASSERT_EQ(scenes().GetSceneCount(), 1);
        first = scenes().GetSceneAt(0);
        ASSERT_NE(FindGameObject("World"), nullptr);
        // Drops what start-up logged, so that a test reading the lines sees its own.
        LoggedLines().clear();
    }
    // The preload manager goes first, while the scenes and the persistent manager its operations
    // work with still exist. The hooks are cleared before the persistent manager is destroyed
    // because both call into it, and the folder goes before the file system it was made on.
    void TearDown() override
    {
        DestroyPreloadManager();
        scenes().ClearScenes();
        GetBuiltinResources().UnloadAll();
        SetResourcePersistenceHooks(nullptr);
        DestroyPersistentManager();
        ObjectModelTest::TearDown();
        folder.reset();
        DestroyFileSystem();
    }

    // Runs once the sample is built, before the player loads it.
    virtual void BeforeLoading() {}

    RuntimeSceneManager& scenes() { return *GetRuntimeSceneManager(); }

    // Starts the second scene by name, as scripts do.
    LoadSceneOperation* LoadGallery(int32_t mode, RuntimeScene** scene)
    {
        std::string scenePath, levelPath, sharedPath;
        int32_t index = -1;
        // An index of -1 leaves the choice to the name. Gallery is entry 1 of the build, hence
        // level1 and sharedassets1.assets.
        EXPECT_TRUE(scenes().ResolveScenePath("Gallery", -1, scenePath, levelPath, sharedPath, index));
        EXPECT_EQ(levelPath, "level1");
        EXPECT_EQ(sharedPath, "sharedassets1.assets");
        static const uint8_t kNoIdentifier[16] = {};
        return scenes().CreateAndLoadScene(scenePath, levelPath, sharedPath, kNoIdentifier, index, mode, false, scene);
    }

    void RunFramesUntilDone(AsyncOperation* operation)
    {
        // The cap turns a load that never finishes into a failed assertion below, where an open
        // loop would hang the test run.
        for (int frame = 0; frame < 100000 && !operation->IsDone(); ++frame)
        {
            GetPreloadManager().UpdatePreloading();
            Thread::Sleep(0.001);
        }
        ASSERT_TRUE(operation->IsDone());
    }

    std::optional<TestFolder> folder;   // made once the file system exists
    std::string root;
    RuntimeScene* first = nullptr;
};
