/*
 * Runs whole scene loads on the built sample: replacing, adding and unloading, keeping a
 * hierarchy, collecting unused assets and loading the first scene again. Each test begins with the
 * fixture's first scene loaded, queues an operation, pumps frames until it is done and then checks
 * by name or instance ID what is still alive. The caller holds a reference to each operation and
 * releases it once it has read the state it needs.
 */
#include "Tests/SceneManager/SampleSceneTestSupport.h"

// The frame loop is written out here, not left to RunFramesUntilDone, because the test has to
// catch the frame in which the shared asset first appears.
TEST_F(SampleSceneTest, SingleLoadReplacesTheFirstSceneAFrameAfterItsAssetsAreIn)
{
    // The instance ID can be looked up before the object is loaded, so the loop can poll it and
    // see the asset arrive.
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
    // Guards the next line: an asset that was never seen would leave -1, and any frame count is
    // greater than that.
    EXPECT_GT(assetsInFrame, 0);
    // If the asset is seen in frame 12, the operation may be done in frame 13 at the earliest.
    EXPECT_GT(frame, assetsInFrame);
    EXPECT_EQ(SortedRootNames(*gallery), (std::vector<std::string>{"Gallery", "Viewpoint"}));
    EXPECT_EQ(FindGameObject("World"), nullptr);
    EXPECT_EQ(FindGameObject("Main Camera"), nullptr);
    ASSERT_EQ(scenes().GetSceneCount(), 1);
    EXPECT_EQ(scenes().GetActiveScene(), gallery);
    EXPECT_EQ(gallery->GetBuildIndex(), 1);
    EXPECT_EQ(gallery->GetPath(), "Assets/Scenes/Gallery.level");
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

    // A nested object, not a root: its parent shows that the load restored the hierarchy, and its
    // absence after the unload shows that descendants go with their roots.
    Palvo::GameObject* marker = FindGameObject("Target Marker");
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(std::string(GetTransformOf(*marker)->GetParent()->GetGameObject().GetName()), "Pedestal A");

    EXPECT_TRUE(scenes().UnloadScene(gallery));
    EXPECT_EQ(scenes().GetSceneCount(), 1);
    EXPECT_EQ(FindGameObject("Target Marker"), nullptr);
    EXPECT_EQ(FindGameObject("Gallery"), nullptr);
    // Crate belongs to the first scene, so the unload must not reach it.
    EXPECT_NE(FindGameObject("Crate"), nullptr);
}

TEST_F(SampleSceneTest, DontDestroyOnLoadHierarchySurvivesASingleLoad)
{
    Palvo::GameObject* world = FindGameObject("World");
    ASSERT_TRUE(scenes().DontDestroyOnLoad(*world));
    // World alone is marked; the others live below it and have to come along. Light Anchor is a
    // separate root and is expected to go.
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
    // The ID is taken while the asset is loaded and stays usable as a question afterwards, when a
    // kept pointer would not be.
    const int32_t firstPreload = GetPersistentManager().LookupInstanceIDByPath("sharedassets0.assets", 1);
    ASSERT_NE(Object::IDToPointer(firstPreload), nullptr) << "the first scene's preload data came with it";

    RuntimeScene* gallery = nullptr;
    LoadSceneOperation* operation = LoadGallery(LoadSceneOperation::kLoadSingle, &gallery);
    // The operation being done speaks for the load alone. The collection is a separate entry in
    // the queue, so the check on the asset has to wait for that too.
    RunFramesUntilDone(operation);
    operation->Release();
    // The collection the single load queued behind itself.
    GetPreloadManager().WaitForAllOperations();

    EXPECT_EQ(Object::IDToPointer(firstPreload), nullptr);
    EXPECT_NE(FindGameObject("Viewpoint"), nullptr) << "scene objects are not assets";
}

TEST_F(SampleSceneTest, TheFirstSceneLoadsAsynchronouslyThroughItsOperation)
{
    LoadSceneOperation* operation = LoadFirstScene(true);
    ASSERT_NE(operation, nullptr);
    // The new scene is in the manager's list from the moment its load is queued, not from its
    // activation.
    EXPECT_EQ(scenes().GetSceneCount(), 2) << "queued beside the scene loaded at start-up";
    RunFramesUntilDone(operation);
    operation->Release();
    ASSERT_EQ(scenes().GetSceneCount(), 1);
    RuntimeScene* again = scenes().GetActiveScene();
    ASSERT_NE(again, nullptr);
    // Both scenes existed at the same time, so their addresses cannot coincide, and a different
    // pointer does mean a different scene.
    EXPECT_NE(again, first);
    EXPECT_EQ(again->GetBuildIndex(), 0);
    EXPECT_EQ(SortedRootNames(*again), (std::vector<std::string>{"Light Anchor", "World"}));
    EXPECT_TRUE(LoggedErrors().empty()) << LoggedErrors().front();
}
