/*
 * Loads a scene out of an asset bundle into the running sample player and checks name lookup, both
 * load modes and unloading. The fixture's SetUp loads the bundle through an async operation and
 * keeps the resulting object. The tests then resolve the scene name to archive paths, pass these
 * to the scene manager and run frames until the load is done. Captured log lines are shared state,
 * cleared before the checks that read them.
 */
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleLoadFromAsyncOperation.h"
#include "Runtime/AssetBundles/AssetBundleUnload.h"
#include "Runtime/Misc/PreloadData.h"
#include "Tests/SceneManager/SampleSceneTestSupport.h"
#include "Tools/palvo-content/Recipes/Recipes.h"

namespace
{
const char* const kArenaLevel = "archive:/BuildPlayer-Arena/BuildPlayer-Arena";

// The sample player with the content tool's scene bundle loaded beside it.
class BundleSceneTest : public SampleSceneTest
{
protected:
    // A failed ASSERT in the base SetUp leaves only that function, so the fatal state is checked
    // before the player is used.
    void SetUp() override
    {
        SampleSceneTest::SetUp();
        if (HasFatalFailure())
            return;
        AssetBundleLoadFromAsyncOperation* operation = LoadAssetBundleFromFileAsync(JoinPath(root + "/Data", kSceneBundlePath), 0);
        RunFramesUntilDone(operation);
        const char* error = operation->GetErrorMessage();
        ASSERT_EQ(error, nullptr) << error;
        // The operation yields an instance ID, not a pointer. Both the error text and the ID are
        // read before Release gives the operation up.
        bundle = dynamic_cast<AssetBundle*>(Object::IDToPointer(operation->GetAssetBundleInstanceID()));
        operation->Release();
        ASSERT_NE(bundle, nullptr);
        // Drops what startup and the bundle load logged, so that later error checks see only the
        // test's own lines.
        LoggedLines().clear();
    }
    // The bundle is null here if SetUp stopped early or the test has unloaded it itself. Otherwise
    // it goes first, while the file system still exists.
    void TearDown() override
    {
        // The bundle's archive is mounted in the file system that the base tears down.
        if (bundle != nullptr && bundle->m_ArchiveReader != nullptr)
            UnloadResourceFile(*bundle, true);
        SampleSceneTest::TearDown();
    }

    // Starts the bundle's scene by name, as scripts do.
    LoadSceneOperation* LoadArena(int32_t mode, RuntimeScene** scene)
    {
        std::string scenePath, levelPath, sharedPath;
        int32_t index = 0;
        // The -1 passed in stands for no build index, so the name alone decides. It also comes
        // back in index, as the scene is not in the build settings.
        EXPECT_TRUE(scenes().ResolveScenePath(kBundleSceneName, -1, scenePath, levelPath, sharedPath, index));
        EXPECT_EQ(scenePath, kArenaLevel);
        EXPECT_EQ(levelPath, kArenaLevel);
        EXPECT_EQ(sharedPath, std::string(kArenaLevel) + ".sharedAssets");
        EXPECT_EQ(index, -1);
        static const uint8_t kNoIdentifier[16] = {};
        return scenes().CreateAndLoadScene(scenePath, levelPath, sharedPath, kNoIdentifier, index, mode, false, scene);
    }

    // True only if resolving fails, leaves the level path empty and logs exactly one error that
    // begins with the expected text. Comparing find with 0 tests for a prefix, so the message may
    // carry more after it.
    bool NameRefused(const char* name)
    {
        LoggedLines().clear();
        std::string scenePath, levelPath, sharedPath;
        int32_t index = 0;
        const bool resolved = scenes().ResolveScenePath(name, -1, scenePath, levelPath, sharedPath, index);
        const std::vector<std::string> errors = LoggedErrors();
        return !resolved && levelPath.empty() && errors.size() == 1 &&
               errors.front().find("Scene '" + std::string(name) + "' (-1) couldn't be loaded because it has not been added to the build "
                                   "settings or the AssetBundle has not been loaded.") == 0;
    }

    AssetBundle* bundle = nullptr;
};
}

TEST_F(BundleSceneTest, TheBundleNamesItsSceneAndItsPreloadDataComesFirst)
{
    EXPECT_TRUE(bundle->m_IsStreamedSceneAssetBundle);
    std::vector<std::string> names;
    bundle->CollectSceneNames(names);
    EXPECT_EQ(names, std::vector<std::string>{"Arena"});
    // Object 1 of the shared assets file must be the PreloadData.
    EXPECT_EQ(GetPersistentManager().GetClassIDByPath(std::string(kArenaLevel) + ".sharedAssets", 1), PreloadData::kClassID);
    EXPECT_TRUE(scenes().IsSceneInLoadedBundle("Arena"));
    EXPECT_FALSE(scenes().IsSceneInLoadedBundle("arena")) << "scene names compare exactly";
}

struct ModeCase
{
    int32_t mode;
    bool keepsFirst;
};
class BundleSceneModeTest : public BundleSceneTest, public ::testing::WithParamInterface<ModeCase>
{
};

TEST_P(BundleSceneModeTest, TheBundlesSceneLoadsByName)
{
    const ModeCase row = GetParam();
    RuntimeScene* arena = nullptr;
    LoadSceneOperation* operation = LoadArena(row.mode, &arena);
    RunFramesUntilDone(operation);
    operation->Release();
    // Finishes any operation still queued before the scenes are counted.
    GetPreloadManager().WaitForAllOperations();

    // Additive loading keeps the first scene, so there are 2 and the first stays active. Single
    // loading leaves 1, the bundle's own, which becomes active.
    ASSERT_EQ(scenes().GetSceneCount(), row.keepsFirst ? 2 : 1);
    EXPECT_EQ(arena->GetLoadingState(), 2);
    EXPECT_EQ(arena->GetPath(), kArenaLevel);
    EXPECT_EQ(arena->GetBuildIndex(), -1);
    EXPECT_EQ(scenes().GetActiveScene(), row.keepsFirst ? first : arena);
    EXPECT_EQ(SortedRootNames(*arena), (std::vector<std::string>{"Arena", "Arena Camera"}));
    Palvo::GameObject* spawn = FindGameObject("Spawn Blue");
    ASSERT_NE(spawn, nullptr);
    EXPECT_EQ(std::string(GetTransformOf(*spawn)->GetParent()->GetGameObject().GetName()), "Arena");
    EXPECT_EQ(FindGameObject("World") != nullptr, row.keepsFirst);
    EXPECT_TRUE(LoggedErrors().empty()) << LoggedErrors().front();
}

INSTANTIATE_TEST_SUITE_P(Modes, BundleSceneModeTest,
                         ::testing::Values(ModeCase{LoadSceneOperation::kLoadSingle, false}, ModeCase{LoadSceneOperation::kLoadAdditive, true}),
                         [](const ::testing::TestParamInfo<ModeCase>& info) { return info.param.keepsFirst ? "Additive" : "Single"; });

TEST_F(BundleSceneTest, NamesNoLoadedBundleHoldsAreRefused)
{
    EXPECT_TRUE(NameRefused("Colosseum"));

    RuntimeScene* arena = nullptr;
    // The scene is loaded before the bundle goes away, so the checks at the end can show which
    // objects survive.
    LoadSceneOperation* operation = LoadArena(LoadSceneOperation::kLoadAdditive, &arena);
    RunFramesUntilDone(operation);
    operation->Release();

    // Passing false leaves the loaded objects alive, unlike the true used in TearDown.
    UnloadResourceFile(*bundle, false);
    // Keeps TearDown from unloading the same bundle again.
    bundle = nullptr;
    EXPECT_FALSE(scenes().IsSceneInLoadedBundle("Arena"));
    EXPECT_TRUE(NameRefused("Arena"));
    EXPECT_NE(FindGameObject("Spawn Red"), nullptr) << "the loaded scene outlives its bundle";
    EXPECT_EQ(SortedRootNames(*arena), (std::vector<std::string>{"Arena", "Arena Camera"}));
}
