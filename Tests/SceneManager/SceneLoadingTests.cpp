#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "Runtime/Preload/LoadSceneOperation.h"
#include "Runtime/Preload/PreloadManager.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Tests/Serialize/PersistentManagerTestSupport.h"

PALVO_IMPLEMENT_TRANSFERS(StoredAsset)
PALVO_IMPLEMENT_TRANSFERS(UnproducibleAsset)

namespace
{
const uint8_t kNoIdentifier[16] = {};

class SceneLoadingTest : public PersistentManagerTest
{
protected:
    void SetUp() override
    {
        PersistentManagerTest::SetUp();
        pm().ReserveInstanceIDs();
        WriteFile("sharedassets0.assets", {{NewAsset("shared", 1), 1}});
        WriteFile("level0", {{NewAsset("first", 10), 1}, {NewAsset("second", 20), 2}});
        WriteFile("level1", {{NewAsset("other", 30), 1}});
    }
    void TearDown() override
    {
        DestroyPreloadManager();
        GetRuntimeSceneManager()->ClearScenes();
        PersistentManagerTest::TearDown();
    }

    RuntimeSceneManager& scenes() { return *GetRuntimeSceneManager(); }

    LoadSceneOperation* Load(const char* level, const char* shared, int32_t mode, RuntimeScene** scene)
    {
        return scenes().CreateAndLoadScene(std::string("Assets/") + level + ".unity", level, shared, kNoIdentifier, 0, mode, false, scene);
    }

    // Runs frames until the operation is done; answers how many it took.
    int RunFramesUntilDone(AsyncOperation* operation, int limit = 100000)
    {
        int frames = 0;
        while (!operation->IsDone() && frames < limit)
        {
            GetPreloadManager().UpdatePreloading();
            ++frames;
            Thread::Sleep(0.001);
        }
        return frames;
    }

    size_t IndexOf(const std::string& event)
    {
        auto it = std::find(Events().begin(), Events().end(), event);
        return static_cast<size_t>(it - Events().begin());
    }
};
}

TEST_F(SceneLoadingTest, SceneActivatesOneFrameAfterItsAssetsAreIntegrated)
{
    RuntimeScene* scene = nullptr;
    LoadSceneOperation* operation = Load("level0", "sharedassets0.assets", LoadSceneOperation::kLoadSingle, &scene);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->GetLoadingState(), 1);
    EXPECT_EQ(scene->GetName(), "level0");

    int assetsIntegratedFrame = -1;
    int frame = 0;
    while (!operation->IsDone() && frame < 100000)
    {
        GetPreloadManager().UpdatePreloading();
        ++frame;
        if (assetsIntegratedFrame < 0 && IndexOf("awake shared 3") < Events().size())
        {
            assetsIntegratedFrame = frame;
            EXPECT_FALSE(operation->IsDone()) << "activation waits a frame";
            EXPECT_EQ(IndexOf("awake first 3"), Events().size()) << "scene objects wake with the scene";
        }
        Thread::Sleep(0.001);
    }
    ASSERT_TRUE(operation->IsDone());
    EXPECT_GT(frame, assetsIntegratedFrame);
    EXPECT_FLOAT_EQ(operation->GetProgress(), 1.0f);
    EXPECT_EQ(scene->GetLoadingState(), 2);
    EXPECT_EQ(scenes().GetActiveScene(), scene);
    EXPECT_LT(IndexOf("awake shared 3"), IndexOf("awake first 3"));
    EXPECT_LT(IndexOf("awake first 3"), Events().size());
    EXPECT_LT(IndexOf("awake second 3"), Events().size());
    operation->Release();
}

TEST_F(SceneLoadingTest, ActivationWaitsWhileNotAllowed)
{
    RuntimeScene* scene = nullptr;
    LoadSceneOperation* operation = Load("level0", "sharedassets0.assets", LoadSceneOperation::kLoadSingle, &scene);
    operation->SetAllowSceneActivation(false);
    EXPECT_FALSE(operation->GetAllowSceneActivation());
    for (int frame = 0; frame < 100000 && operation->GetState() != PreloadManagerOperation::kPerformed; ++frame)
    {
        GetPreloadManager().UpdatePreloading();
        Thread::Sleep(0.001);
    }
    for (int frame = 0; frame < 10; ++frame)
        GetPreloadManager().UpdatePreloading();
    EXPECT_FALSE(operation->IsDone());
    EXPECT_EQ(scene->GetLoadingState(), 1);
    EXPECT_EQ(IndexOf("awake first 3"), Events().size());

    operation->SetAllowSceneActivation(true);
    RunFramesUntilDone(operation);
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(scene->GetLoadingState(), 2);
    operation->Release();
}

TEST_F(SceneLoadingTest, AdditiveLoadKeepsScenesAndSingleLoadReplacesThem)
{
    RuntimeScene* first = scenes().LoadSceneSynchronously("Assets/level0.unity", "level0", "sharedassets0.assets", kNoIdentifier, 0,
                                                          LoadSceneOperation::kLoadFirstScene);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetLoadingState(), 2);
    EXPECT_EQ(scenes().GetActiveScene(), first);
    EXPECT_FALSE(GetPreloadManager().IsLoadingOrQueued());

    RuntimeScene* added = nullptr;
    LoadSceneOperation* additive = Load("level1", "", LoadSceneOperation::kLoadAdditive, &added);
    RunFramesUntilDone(additive);
    EXPECT_EQ(scenes().GetSceneCount(), 2);
    EXPECT_EQ(scenes().GetActiveScene(), first) << "an additive load leaves the active scene";
    EXPECT_EQ(added->GetLoadingState(), 2);
    EXPECT_LT(IndexOf("awake other 3"), Events().size());
    additive->Release();

    RuntimeScene* single = nullptr;
    LoadSceneOperation* replace = Load("level1", "", LoadSceneOperation::kLoadSingle, &single);
    RunFramesUntilDone(replace);
    ASSERT_EQ(scenes().GetSceneCount(), 1);
    EXPECT_EQ(scenes().GetSceneAt(0), single);
    EXPECT_EQ(scenes().GetActiveScene(), single);
    replace->Release();
}

TEST_F(SceneLoadingTest, DamagedLevelFileLogsItsErrorAndStillFinishes)
{
    {
        std::ofstream damaged(JoinPath(data, "level7"), std::ios::binary);
        damaged << std::string(64, 'x');
    }
    RuntimeScene* scene = nullptr;
    LoadSceneOperation* operation = Load("level7", "", LoadSceneOperation::kLoadAdditive, &scene);
    RunFramesUntilDone(operation);
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(scene->GetLoadingState(), 2);
    bool logged = false;
    for (const LoggedLine& line : LoggedLines())
        logged = logged || line.message.find("level7") != std::string::npos;
    EXPECT_TRUE(logged);
    operation->Release();
}
