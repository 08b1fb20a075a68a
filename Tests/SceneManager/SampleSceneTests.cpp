#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Player/Player.h"
#include "Runtime/Preload/LoadSceneOperation.h"
#include "Runtime/Preload/PreloadManager.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Serialize/GlobalManagerLoading.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"
#include "Tools/palvo-content/Commands.h"

namespace
{
void FindByName(int32_t, Object* object, void* userData)
{
    auto* search = static_cast<std::pair<std::string, Palvo::GameObject*>*>(userData);
    if (object != nullptr && object->IsDerivedFromClassID(Palvo::GameObject::kClassID) && object->GetName() == search->first)
        search->second = static_cast<Palvo::GameObject*>(object);
}

Palvo::GameObject* FindGameObject(const std::string& name)
{
    std::pair<std::string, Palvo::GameObject*> search(name, nullptr);
    InstanceIDMapForEach(&FindByName, &search);
    return search.second;
}

std::vector<std::string> SortedRootNames(const RuntimeScene& scene)
{
    std::vector<std::string> names;
    const SceneRootNode& sentinel = scene.GetRootListSentinel();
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
        const char* base = std::getenv("PALVO_TEST_TMP");
        root = std::string(base != nullptr ? base : "/tmp") + "/sample-scenes-" + std::to_string(::getpid());
        DeleteFileOrDirectory(root);
        CreateDirectoryRecursive(root);
        ASSERT_TRUE(BuildBundle(root, true, {}));
        const std::string data = root + "/Data";
        SetPlayerDataFolder(data);
        CreatePathNamePersistentManager();
        MountPlayerDataArchive(GetFileSystem(), data, JoinPath(data, "data.palvo3d"));
        ASSERT_EQ(LoadGlobalManagers("globalgamemanagers", "globalgamemanagers.assets", 0xFFFFFFFFu), "");
        GetPersistentManager().ReserveInstanceIDSpace();
        PlayerLoadFirstScene();
        ASSERT_EQ(scenes().GetSceneCount(), 1);
        first = scenes().GetSceneAt(0);
        ASSERT_NE(FindGameObject("World"), nullptr);
        LoggedLines().clear();
    }
    void TearDown() override
    {
        DestroyPreloadManager();
        scenes().ClearScenes();
        DestroyPersistentManager();
        ObjectModelTest::TearDown();
        DeleteFileOrDirectory(root);
        DestroyFileSystem();
    }

    RuntimeSceneManager& scenes() { return *GetRuntimeSceneManager(); }

    // Starts the second scene by name, as scripts do.
    LoadSceneOperation* LoadGallery(int32_t mode, RuntimeScene** scene)
    {
        std::string scenePath, levelPath, sharedPath;
        int32_t index = -1;
        EXPECT_TRUE(scenes().ResolveScenePath("Gallery", -1, scenePath, levelPath, sharedPath, index));
        EXPECT_EQ(levelPath, "level1");
        EXPECT_EQ(sharedPath, "sharedassets1.assets");
        static const uint8_t kNoIdentifier[16] = {};
        return scenes().CreateAndLoadScene(scenePath, levelPath, sharedPath, kNoIdentifier, index, mode, false, scene);
    }

    void RunFramesUntilDone(AsyncOperation* operation)
    {
        for (int frame = 0; frame < 100000 && !operation->IsDone(); ++frame)
        {
            GetPreloadManager().UpdatePreloading();
            Thread::Sleep(0.001);
        }
        ASSERT_TRUE(operation->IsDone());
    }

    std::string root;
    RuntimeScene* first = nullptr;
};
}

TEST_F(SampleSceneTest, SingleLoadReplacesTheFirstSceneAFrameAfterItsAssetsAreIn)
{
    const int32_t preloadID = GetPersistentManager().LookupInstanceIDByPath("sharedassets1.assets", 1);
    RuntimeScene* gallery = nullptr;
    LoadSceneOperation* operation = LoadGallery(LoadSceneOperation::kLoadSingle, &gallery);
    int assetsInFrame = -1, frame = 0;
    while (!operation->IsDone() && frame < 100000)
    {
        GetPreloadManager().UpdatePreloading();
        ++frame;
        if (assetsInFrame < 0 && Object::IDToPointer(preloadID) != nullptr)
        {
            assetsInFrame = frame;
            EXPECT_FALSE(operation->IsDone()) << "activation waits a frame";
            EXPECT_EQ(FindGameObject("Gallery"), nullptr);
        }
        Thread::Sleep(0.001);
    }
    ASSERT_TRUE(operation->IsDone());
    EXPECT_GT(assetsInFrame, 0);
    EXPECT_GT(frame, assetsInFrame);
    EXPECT_EQ(SortedRootNames(*gallery), (std::vector<std::string>{"Gallery", "Viewpoint"}));
    EXPECT_EQ(FindGameObject("World"), nullptr);
    EXPECT_EQ(FindGameObject("Main Camera"), nullptr);
    ASSERT_EQ(scenes().GetSceneCount(), 1);
    EXPECT_EQ(scenes().GetActiveScene(), gallery);
    EXPECT_EQ(gallery->GetBuildIndex(), 1);
    EXPECT_EQ(gallery->GetPath(), "Assets/Scenes/Gallery.scene");
    EXPECT_TRUE(LoggedErrors().empty()) << LoggedErrors().front();
    operation->Release();
}

TEST_F(SampleSceneTest, AdditiveLoadKeepsTheFirstSceneAndUnloadingTakesItsObjects)
{
    RuntimeScene* gallery = nullptr;
    LoadSceneOperation* operation = LoadGallery(LoadSceneOperation::kLoadAdditive, &gallery);
    RunFramesUntilDone(operation);
    operation->Release();
    ASSERT_EQ(scenes().GetSceneCount(), 2);
    EXPECT_EQ(scenes().GetActiveScene(), first);
    EXPECT_EQ(gallery->GetLoadingState(), 2);
    EXPECT_EQ(SortedRootNames(*first), (std::vector<std::string>{"Light Anchor", "World"}));
    EXPECT_EQ(SortedRootNames(*gallery), (std::vector<std::string>{"Gallery", "Viewpoint"}));

    Palvo::GameObject* marker = FindGameObject("Target Marker");
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(std::string(GetTransformOf(*marker)->GetParent()->GetGameObject().GetName()), "Pedestal A");

    EXPECT_TRUE(scenes().UnloadScene(gallery));
    EXPECT_EQ(scenes().GetSceneCount(), 1);
    EXPECT_EQ(FindGameObject("Target Marker"), nullptr);
    EXPECT_EQ(FindGameObject("Gallery"), nullptr);
    EXPECT_NE(FindGameObject("Crate"), nullptr);
}

TEST_F(SampleSceneTest, DontDestroyOnLoadHierarchySurvivesASingleLoad)
{
    Palvo::GameObject* world = FindGameObject("World");
    ASSERT_TRUE(scenes().DontDestroyOnLoad(*world));
    const char* const kept[] = {"World", "Camera Rig", "Main Camera", "Props", "Crate", "Barrel"};

    RuntimeScene* gallery = nullptr;
    LoadSceneOperation* operation = LoadGallery(LoadSceneOperation::kLoadSingle, &gallery);
    RunFramesUntilDone(operation);
    operation->Release();

    for (const char* name : kept)
    {
        Palvo::GameObject* go = FindGameObject(name);
        ASSERT_NE(go, nullptr) << name;
        EXPECT_EQ(go->GetHideFlags() & kHideFlagsDontSave, 0) << name << ": the mark is taken off again";
    }
    EXPECT_EQ(FindGameObject("Light Anchor"), nullptr);
    EXPECT_EQ(std::string(GetTransformOf(*FindGameObject("Crate"))->GetParent()->GetGameObject().GetName()), "Props");
    EXPECT_NE(FindGameObject("Viewpoint"), nullptr);
}

TEST_F(SampleSceneTest, UnusedAssetsAreCollectedAfterASingleLoad)
{
    const int32_t firstPreload = GetPersistentManager().LookupInstanceIDByPath("sharedassets0.assets", 1);
    ASSERT_NE(Object::IDToPointer(firstPreload), nullptr) << "the first scene's preload data came with it";

    RuntimeScene* gallery = nullptr;
    LoadSceneOperation* operation = LoadGallery(LoadSceneOperation::kLoadSingle, &gallery);
    RunFramesUntilDone(operation);
    operation->Release();
    // The collection the single load queued behind itself.
    GetPreloadManager().WaitForAllOperations();

    EXPECT_EQ(Object::IDToPointer(firstPreload), nullptr);
    EXPECT_NE(FindGameObject("Viewpoint"), nullptr) << "scene objects are not assets";
}
