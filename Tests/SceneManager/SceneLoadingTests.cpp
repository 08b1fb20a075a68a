/*
 * Tests the scene manager and the preload queue on small level files that the fixture writes
 * itself. The stored assets add an event such as "awake first 3" when they wake, and the tests
 * read from that list what woke and in which order. Loads are driven by the test's own calls to
 * UpdatePreloading or WaitForAllOperations, so a test can stop between queueing and activation and
 * look at the state there. The callbacks are plain functions and leave their findings in
 * file-level variables, which the tests reset before use.
 */
#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <condition_variable>
#include <fstream>
#include <mutex>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Hooks/GlobalCallbacks.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/SceneManager/LoadSceneOperation.h"
#include "Runtime/Preload/PreloadManager.h"
#include "Runtime/Preload/UnloadUnusedAssetsOperation.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Tests/SceneManager/ReadGateTestSupport.h"
#include "Tests/Serialize/PersistentManagerTestSupport.h"

// GatedAsset's header only declares its transfer functions; the definitions are supplied from this
// one source file, not from a header that several sources may include.
PALVO_IMPLEMENT_TRANSFERS(StoredAsset)
PALVO_IMPLEMENT_TRANSFERS(UnproducibleAsset)

PALVO_IMPLEMENT_TRANSFERS(GatedAsset)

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
        // The names given here come back in the events, so the strings the tests search for have
        // to follow them. level0 holds two assets so that a test can tell a whole scene waking
        // from its first object waking.
        WriteFile("sharedassets0.assets", {{NewAsset("shared", 1), 1}});
        WriteFile("level0", {{NewAsset("first", 10), 1}, {NewAsset("second", 20), 2}});
        WriteFile("level1", {{NewAsset("other", 30), 1}});
    }
    // Operations are dropped before the scenes they load into, and both before the persistent
    // manager they read from. The scene manager is reached through a global, so clearing it also
    // gives the next test an empty list.
    void TearDown() override
    {
        DestroyPreloadManager();
        GetRuntimeSceneManager()->ClearScenes();
        PersistentManagerTest::TearDown();
    }

    RuntimeSceneManager& scenes() { return *GetRuntimeSceneManager(); }

    // Queues a load and returns without running a frame. "level0" becomes the path
    // "Assets/level0.level", from which the scene takes its name. The build index is 0 for
    // whichever level is loaded, so it does not tell scenes apart here. The caller has to release
    // the operation.
    LoadSceneOperation* Load(const char* level, const char* shared, int32_t mode, RuntimeScene** scene)
    {
        return scenes().CreateAndLoadScene(std::string("Assets/") + level + ".level", level, shared, kNoIdentifier, 0, mode, false, scene);
    }

    // Runs frames until the operation is done; answers how many it took.
    int RunFramesUntilDone(AsyncOperation* operation, int limit = 100000)
    {
        // Reaching the limit ends the loop without a failure, so a test that depends on the load
        // having finished checks IsDone or the scene's state afterwards.
        int frames = 0;
        while (!operation->IsDone() && frames < limit)
        {
            GetPreloadManager().UpdatePreloading();
            ++frames;
            Thread::Sleep(0.001);
        }
        return frames;
    }

    // Answers the number of events when the event is missing. With {"awake shared 3", "awake first
    // 3"} recorded, "awake first 3" gives 1 and an unknown event gives 2. So an index below the
    // size means it happened, and an index equal to the size means it did not.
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
    // The scene exists as soon as the load is queued. State 1 is a scene still loading, and 2 is
    // one that has been activated.
    EXPECT_EQ(scene->GetLoadingState(), 1);
    EXPECT_EQ(scene->GetName(), "level0");

    int assetsIntegratedFrame = -1;
    int frame = 0;
    while (!operation->IsDone() && frame < 100000)
    {
        GetPreloadManager().UpdatePreloading();
        ++frame;
        // The first half lets the block run once, in the first frame that shows the event; later
        // frames must not move the recorded number.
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
    // This fails if the shared asset never woke, as its index would then be the size. A missing
    // "awake first 3" would satisfy it, which is why the next line checks that event on its own.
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
    // Waits for kPerformed and not for IsDone: with activation forbidden the operation gets
    // through its reading and then stays there, so a wait for IsDone would run to the cap.
    for (int frame = 0; frame < 100000 && operation->GetState() != PreloadManagerOperation::kPerformed; ++frame)
    {
        GetPreloadManager().UpdatePreloading();
        Thread::Sleep(0.001);
    }
    // Ten further frames tell an operation that is held back from one that merely needs another
    // frame.
    for (int frame = 0; frame < 10; ++frame)
        GetPreloadManager().UpdatePreloading();
    EXPECT_FALSE(operation->IsDone());
    EXPECT_EQ(scene->GetLoadingState(), 1);
    EXPECT_EQ(IndexOf("awake first 3"), Events().size());

    // The held operation picks up from here; nothing is queued again.
    operation->SetAllowSceneActivation(true);
    RunFramesUntilDone(operation);
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(scene->GetLoadingState(), 2);
    operation->Release();
}

namespace
{
// Records the scene count each time video textures are paused.
class PauseRecordingAudio : public IAudio
{
public:
    void SetApplicationPause(bool) override {}
    void FixedUpdate() override {}
    void Update() override {}
    void StopVideoTextures() override {}
    void UpdateVideoTextures() override {}
    // The count is taken during the call, which dates the pause: it shows whether the old scenes
    // were still in the list at that moment.
    void PauseVideoTextures() override { sceneCounts.push_back(GetRuntimeSceneManager()->GetSceneCount()); }
    std::vector<int> sceneCounts;
};
}

TEST_F(SceneLoadingTest, SingleLoadsPauseVideoTexturesBeforeTheOldSceneGoes)
{
    PauseRecordingAudio audio;
    SetIAudio(&audio);
    RuntimeScene* first = scenes().LoadSceneSynchronously("Assets/level0.level", "level0", "sharedassets0.assets", kNoIdentifier, 0,
                                                          LoadSceneOperation::kLoadFirstScene);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(audio.sceneCounts.empty()) << "the first scene has nothing before it to unload";

    RuntimeScene* added = nullptr;
    LoadSceneOperation* additive = Load("level1", "", LoadSceneOperation::kLoadAdditive, &added);
    RunFramesUntilDone(additive);
    additive->Release();
    EXPECT_TRUE(audio.sceneCounts.empty()) << "an additive load leaves them playing";

    RuntimeScene* single = nullptr;
    LoadSceneOperation* replace = Load("level1", "", LoadSceneOperation::kLoadSingle, &single);
    RunFramesUntilDone(replace);
    replace->Release();
    // One entry means a single pause. The 3 is made up of the level0 scene, the added level1 scene
    // and the replacement, which is listed since it was queued. A pause after the unload would
    // have recorded 1.
    EXPECT_EQ(audio.sceneCounts, std::vector<int>{3}) << "paused while both old scenes are still there";
    EXPECT_EQ(scenes().GetSceneCount(), 1);
    // The recorder lives on this function's stack, so the global pointer has to let go of it
    // before the function returns.
    SetIAudio(nullptr);
}

TEST_F(SceneLoadingTest, AdditiveLoadKeepsScenesAndSingleLoadReplacesThem)
{
    RuntimeScene* first = scenes().LoadSceneSynchronously("Assets/level0.level", "level0", "sharedassets0.assets", kNoIdentifier, 0,
                                                          LoadSceneOperation::kLoadFirstScene);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetLoadingState(), 2);
    EXPECT_EQ(scenes().GetActiveScene(), first);
    // The synchronous load runs its operation to the end before returning, so nothing is left in
    // the queue and no frame has to be run.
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
        // The inner block closes the stream, so the 64 bytes are in the file before the load opens
        // it.
        std::ofstream damaged(JoinPath(data, "level7"), std::ios::binary);
        damaged << std::string(64, 'x');
    }
    RuntimeScene* scene = nullptr;
    LoadSceneOperation* operation = Load("level7", "", LoadSceneOperation::kLoadAdditive, &scene);
    RunFramesUntilDone(operation);
    EXPECT_TRUE(operation->IsDone());
    // A level that cannot be read still yields an activated scene and a finished operation, so
    // code that waits on the operation does not get stuck. The log is where the failure shows.
    EXPECT_EQ(scene->GetLoadingState(), 2);
    bool logged = false;
    for (const LoggedLine& line : LoggedLines())
        logged = logged || line.message.find("level7") != std::string::npos;
    EXPECT_TRUE(logged);
    operation->Release();
}

namespace
{
// The callback gets a handle and no user data, so it has nowhere else to put its findings. Tests
// clear the list first because it outlives each of them.
std::vector<int32_t> s_UnloadedHandles;
void RecordUnloaded(int32_t handle)
{
    s_UnloadedHandles.push_back(handle);
}
int s_CallbackRuns;
void CountActiveChange(RuntimeScene*, RuntimeScene*)
{
    ++s_CallbackRuns;
}

// Looks for the text anywhere in a line, among all the lines still held. A test clears LoggedLines
// first when an earlier message could match.
bool Logged(const std::string& text)
{
    for (const LoggedLine& line : LoggedLines())
    {
        if (line.message.find(text) != std::string::npos)
            return true;
    }
    return false;
}
}

TEST_F(SceneLoadingTest, UnloadingTheActiveSceneActivatesAnotherAndTheLastIsRefused)
{
    s_UnloadedHandles.clear();
    RuntimeSceneManager::RegisterCallback(scenes().GetSceneUnloadedCallbacks(), &RecordUnloaded);
    RuntimeScene* first = scenes().CreateScene();
    RuntimeScene* second = scenes().CreateScene();
    // Each new scene becomes the active one, so the second takes over from the first.
    EXPECT_EQ(scenes().GetActiveScene(), second);
    // False means that nothing changed; it is the answer for a scene that is already active as
    // well as for one that is still loading, as below.
    EXPECT_FALSE(scenes().SetActiveScene(second)) << "already active";
    EXPECT_EQ(scenes().GetSceneByHandle(first->GetHandle()), first);

    RuntimeScene* loading = nullptr;
    LoadSceneOperation* operation = Load("level1", "", LoadSceneOperation::kLoadAdditive, &loading);
    EXPECT_FALSE(scenes().UnloadScene(loading)) << "still loading";
    EXPECT_FALSE(scenes().SetActiveScene(loading));

    // Taken before the unload, because the scene must not be read afterwards; the callback reports
    // the handle too.
    const int32_t secondHandle = second->GetHandle();
    EXPECT_TRUE(scenes().UnloadScene(second));
    EXPECT_EQ(scenes().GetActiveScene(), first);
    EXPECT_EQ(scenes().GetSceneByHandle(secondHandle), nullptr);
    EXPECT_EQ(s_UnloadedHandles, std::vector<int32_t>{secondHandle});

    LoggedLines().clear();
    // The loading scene is still in the list, yet it does not count as a remaining scene: first is
    // the last one that is loaded, so it may not go. The -1 in the message is the build index of a
    // scene made by CreateScene.
    EXPECT_FALSE(scenes().UnloadScene(first));
    EXPECT_TRUE(Logged("Unloading the last scene (index: -1), is not supported."));
    EXPECT_EQ(scenes().GetActiveScene(), first);
    // Lets the queued additive load finish before the test drops its reference.
    GetPreloadManager().WaitForAllOperations();
    operation->Release();
}

TEST_F(SceneLoadingTest, CallbackListsHoldSixtyFourFunctions)
{
    s_CallbackRuns = 0;
    // A reference, so the assignment below empties the manager's own list and not a copy.
    SceneCallbackList<ActiveSceneChangedCallback>& list = scenes().GetActiveSceneChangedCallbacks();
    // Engine classes may have registered theirs already; the test fills the list with its own.
    list = SceneCallbackList<ActiveSceneChangedCallback>();
    // The same function goes in 64 times. Duplicates are accepted and each entry is called, so one
    // change of the active scene makes 64 runs; the 65th registration is refused and adds none.
    for (int i = 0; i < 64; ++i)
        EXPECT_TRUE(RuntimeSceneManager::RegisterCallback(list, &CountActiveChange));
    EXPECT_FALSE(RuntimeSceneManager::RegisterCallback(list, &CountActiveChange));
    EXPECT_TRUE(Logged("Callback registration failed. Increase kMaxCallback."));
    scenes().CreateScene();
    EXPECT_EQ(s_CallbackRuns, 64);
}

TEST_F(SceneLoadingTest, ScenesResolveThroughTheBuildSettings)
{
    BuildSettings* build = NewObjectWithInstanceID<BuildSettings>(kMemBaseObject);
    build->scenes = {"Assets/Menu.level", "Assets/A.level", "Assets/B.level", "Assets/Forest.level"};
    // Called by hand because the object is created here and not read from a file, where loading
    // would make the call.
    build->OnAfterLoad(0);
    SetManagerByIndex(kBuildSettings, build);
    std::string scenePath, levelPath, sharedPath;
    int32_t index = 0;
    // Index 3 picks the fourth entry, and the file names are formed from it: level3 and
    // sharedassets3.assets.
    ASSERT_TRUE(scenes().ResolveScenePath("", 3, scenePath, levelPath, sharedPath, index));
    EXPECT_EQ(scenePath, "Assets/Forest.level");
    EXPECT_EQ(levelPath, "level3");
    EXPECT_EQ(sharedPath, "sharedassets3.assets");
    EXPECT_EQ(index, 3);
    // With an index of -1 the name is searched for. "A" matches "Assets/A.level" without folder or
    // extension; that is entry 1.
    ASSERT_TRUE(scenes().ResolveScenePath("A", -1, scenePath, levelPath, sharedPath, index));
    EXPECT_EQ(levelPath, "level1");
    EXPECT_EQ(index, 1);

    // Four scenes have the indices 0 to 3, so 4 is the first one out of range. "Nowhere" is in no
    // entry.
    const struct
    {
        const char* name;
        int32_t index;
    } refused[] = {{"", 4}, {"Nowhere", -1}};
    for (const auto& row : refused)
    {
        LoggedLines().clear();
        EXPECT_FALSE(scenes().ResolveScenePath(row.name, row.index, scenePath, levelPath, sharedPath, index));
        // The variables still held level1 and 1 from the lookup above, so this shows that a
        // refusal clears the results and does not leave old ones behind.
        EXPECT_TRUE(levelPath.empty());
        EXPECT_EQ(index, -1);
        EXPECT_TRUE(Logged("couldn't be loaded because it has not been added to the build settings")) << row.name;
    }
    // The manager slot is global, so the settings made here are taken out before another test
    // runs.
    SetManagerByIndex(kBuildSettings, nullptr);
}

TEST_F(SceneLoadingTest, DontDestroyOnLoadHierarchiesSurviveASingleLoad)
{
    RuntimeScene* first = scenes().LoadSceneSynchronously("Assets/level0.level", "level0", "sharedassets0.assets", kNoIdentifier, 0,
                                                          LoadSceneOperation::kLoadFirstScene);
    ASSERT_NE(first, nullptr);
    Palvo::GameObject* kept = CreateGameObject("kept", "Transform", nullptr);
    Palvo::GameObject* child = CreateGameObject("child", "Transform", nullptr);
    Palvo::GameObject* doomed = CreateGameObject("doomed", "Transform", nullptr);
    Palvo::GameObject* dropped = CreateGameObject("dropped", "Transform", nullptr);
    ASSERT_TRUE(kept && child && doomed && dropped);
    GetTransformOf(*child)->SetParent(GetTransformOf(*kept));
    // IDs are kept because the load destroys some of these objects: IDToPointer can then be asked
    // about them, while their pointers must not be used.
    const int32_t keptID = kept->GetInstanceID(), childID = child->GetInstanceID();
    const int32_t doomedID = doomed->GetInstanceID(), droppedID = dropped->GetInstanceID();

    LoggedLines().clear();
    EXPECT_FALSE(scenes().DontDestroyOnLoad(*GetTransformOf(*child)));
    EXPECT_TRUE(Logged("DontDestroyOnLoad only work for root GameObjects or components on root GameObjects."));
    EXPECT_TRUE(scenes().DontDestroyOnLoad(*GetTransformOf(*kept))) << "a component names its game object";
    EXPECT_TRUE(scenes().DontDestroyOnLoad(*dropped));
    // Destroyed after being marked: the collected set has to leave it out, although it was
    // accepted as a survivor before.
    DestroyObjectImmediate(dropped);
    std::set<int32_t> survivors;
    scenes().CollectDontDestroyOnLoadObjects(survivors);
    EXPECT_EQ(survivors.count(keptID), 1u);
    EXPECT_EQ(survivors.count(childID), 1u) << "owned objects come along";
    EXPECT_EQ(survivors.count(droppedID), 0u);

    RuntimeScene* single = nullptr;
    LoadSceneOperation* operation = Load("level1", "", LoadSceneOperation::kLoadSingle, &single);
    RunFramesUntilDone(operation);
    ASSERT_TRUE(operation->IsDone());
    EXPECT_NE(Object::IDToPointer(keptID), nullptr);
    EXPECT_NE(Object::IDToPointer(childID), nullptr);
    EXPECT_EQ(Object::IDToPointer(doomedID), nullptr);
    // The flag serves as a mark during the load only. Left in place, it would stay on an ordinary
    // object of the new scene.
    EXPECT_EQ(Object::IDToPointer(keptID)->GetHideFlags() & kHideFlagsDontSave, 0) << "the marking is taken off again";
    EXPECT_EQ(scenes().GetActiveScene(), single);
    operation->Release();
}

namespace
{
// Counts the video-texture pauses the audio module is asked for.
class PausingAudio : public IAudio
{
public:
    void SetApplicationPause(bool) override {}
    void FixedUpdate() override {}
    void Update() override {}
    void StopVideoTextures() override {}
    void UpdateVideoTextures() override {}
    void PauseVideoTextures() override { ++pauses; }
    int pauses = 0;
};
}

TEST_F(SceneLoadingTest, SingleLoadsQueueAnUnusedAssetCollectionBehindThem)
{
    PausingAudio audio;
    IAudio* previous = GetIAudio();
    SetIAudio(&audio);
    RuntimeScene* single = nullptr;
    LoadSceneOperation* operation = Load("level0", "sharedassets0.assets", LoadSceneOperation::kLoadSingle, &single);
    // Put back before any frame is run, so the count of 1 below shows that the pause comes from
    // the call that queues the load and not from a later frame.
    SetIAudio(previous);
    EXPECT_EQ(audio.pauses, 1) << "video textures pause before the unload";
    EXPECT_EQ(operation->GetRetainCount(), 2) << "the caller and the queue";
    EXPECT_TRUE(GetPreloadManager().IsLoadingOrQueued());
    RunFramesUntilDone(operation);
    ASSERT_TRUE(operation->IsDone());
    // The load is done, but the collection queued behind it may not be; only after this wait can
    // the queue be expected to be empty.
    GetPreloadManager().WaitForAllOperations();
    EXPECT_FALSE(GetPreloadManager().IsLoadingOrQueued());
    EXPECT_EQ(single->GetLoadingState(), 2);
    operation->Release();

    UnloadUnusedAssetsOperation* unload = StartUnloadUnusedAssets(true);
    GetPreloadManager().WaitForAllOperations();
    EXPECT_TRUE(unload->IsDone());
    EXPECT_FLOAT_EQ(unload->GetProgress(), 1.0f);
    unload->Release();
}

namespace
{
// Keeps the order of the list, unlike a sorted comparison, because the merge test is about where
// the moved roots end up.
std::vector<std::string> RootNames(const RuntimeScene& scene)
{
    std::vector<std::string> names;
    const SceneRootNode& sentinel = scene.GetRootListSentinel();
    for (SceneRootNode* node = sentinel.next; node != &sentinel; node = node->next)
        names.push_back(node->owner->GetGameObject().GetName());
    return names;
}
}

TEST_F(SceneLoadingTest, MergingMovesRootsBehindTheDestinationsAndUnloadsTheSource)
{
    RuntimeScene* destination = scenes().CreateScene();
    // New game objects go into the active scene, so the order of creation decides: d lands in
    // destination, and s1 and s2 land in source, which became active when it was created.
    Palvo::GameObject* d = CreateGameObject("d", "Transform", nullptr);
    RuntimeScene* source = scenes().CreateScene();
    Palvo::GameObject* s1 = CreateGameObject("s1", "Transform", nullptr);
    Palvo::GameObject* s2 = CreateGameObject("s2", "Transform", nullptr);
    ASSERT_TRUE(d && s1 && s2);
    ASSERT_EQ(RootNames(*destination), std::vector<std::string>{"d"});
    // The order is read from the source and not assumed. The expected list is then d followed by
    // these two as they stood.
    const std::vector<std::string> sourceRoots = RootNames(*source);
    ASSERT_EQ(sourceRoots.size(), 2u);

    scenes().MergeScenes(source, destination);
    std::vector<std::string> expected{"d"};
    expected.insert(expected.end(), sourceRoots.begin(), sourceRoots.end());
    EXPECT_EQ(RootNames(*destination), expected);
    // Moving a root changes the scene its transform answers with as well as the list it hangs in.
    EXPECT_EQ(GetTransformOf(*s1)->GetScene(), destination);
    EXPECT_EQ(scenes().GetSceneCount(), 1);
    // Source was the active scene before the merge, so destination has to take over when source is
    // unloaded.
    EXPECT_EQ(scenes().GetActiveScene(), destination);
    EXPECT_NE(Object::IDToPointer(s2->GetInstanceID()), nullptr) << "moved roots are not destroyed";
}

TEST_F(SceneLoadingTest, UnloadingAllScenesKeepsTheScenesStillLoading)
{
    s_UnloadedHandles.clear();
    RuntimeSceneManager::RegisterCallback(scenes().GetSceneUnloadedCallbacks(), &RecordUnloaded);
    RuntimeScene* loaded = scenes().CreateScene();
    const int32_t loadedHandle = loaded->GetHandle();
    RuntimeScene* loading = nullptr;
    // No frame is run before the unload, so this scene is certain to be still loading at that
    // point.
    LoadSceneOperation* operation = Load("level1", "", LoadSceneOperation::kLoadAdditive, &loading);
    scenes().UnloadAllScenes();
    EXPECT_EQ(s_UnloadedHandles, std::vector<int32_t>{loadedHandle});
    ASSERT_EQ(scenes().GetSceneCount(), 1);
    EXPECT_EQ(scenes().GetSceneAt(0), loading);
    RunFramesUntilDone(operation);
    // An additive load normally leaves the active scene alone, but here that scene has been
    // unloaded, so the finished one takes the empty place.
    EXPECT_EQ(scenes().GetActiveScene(), loading) << "the finished load becomes active";
    operation->Release();
}

namespace
{
RuntimeScene* s_ActiveDuringAwake;
int s_AwakeMode = -1;
// Notes the active scene at the moment of the callback. Looking after the load could not tell
// whether the scene became active before or after its objects woke.
void RecordActiveDuringAwake(RuntimeScene*, AwakeFromLoadQueue*, int mode)
{
    s_ActiveDuringAwake = GetRuntimeSceneManager()->GetActiveScene();
    s_AwakeMode = mode;
}
}

TEST_F(SceneLoadingTest, TheSceneBeingActivatedIsActiveWhileItWakes)
{
    s_ActiveDuringAwake = nullptr;
    GetGlobalCallbacks().beforeSceneAwake.Register(&RecordActiveDuringAwake);
    RuntimeScene* first = scenes().LoadSceneSynchronously("Assets/level0.level", "level0", "sharedassets0.assets", kNoIdentifier, 0,
                                                          LoadSceneOperation::kLoadFirstScene);
    // The callback list is global; left registered, the function would run for the scene loads of
    // later tests as well.
    GetGlobalCallbacks().beforeSceneAwake.Unregister(&RecordActiveDuringAwake);
    EXPECT_EQ(s_ActiveDuringAwake, first);
    EXPECT_EQ(s_AwakeMode, LoadSceneOperation::kLoadFirstScene);
    EXPECT_EQ(scenes().GetActiveScene(), first);
}

namespace
{
class GatedSceneLoadingTest : public SceneLoadingTest
{
protected:
    // Adds the class to those of the base fixture, so that the gated asset can be created from its
    // stored class when the level is read.
    void RegisterTestClasses() override
    {
        SceneLoadingTest::RegisterTestClasses();
        RegisterClassIDFor<GatedAsset>();
    }
};
}

TEST_F(GatedSceneLoadingTest, ThePreloadThreadReadsWhileTheMainThreadKeepsRunningFrames)
{
    GatedAsset* stored = NewObjectWithInstanceID<GatedAsset>(kMemBaseObject);
    stored->SetName("gated");
    WriteFile("level5", {{stored, 1}});
    // The gate starts open, so it has to be closed before the load is started. Writing the file
    // just above does not pass it: only the streamed read does.
    Gate().Close();

    RuntimeScene* scene = nullptr;
    LoadSceneOperation* operation = Load("level5", "", LoadSceneOperation::kLoadAdditive, &scene);
    GetPreloadManager().UpdatePreloading();  // starts the loading thread
    // Returns once the reading thread is inside Pass, so the frames below are known to run while
    // the read is in progress.
    Gate().WaitUntilEntered();
    // The read is held: frames go on and return without waiting for it.
    for (int frame = 0; frame < 5; ++frame)
        GetPreloadManager().UpdatePreloading();
    // The operation counts as queued for as long as its read lasts; being picked up by the thread
    // does not change the state.
    EXPECT_EQ(operation->GetState(), PreloadManagerOperation::kQueued);
    EXPECT_EQ(scene->GetLoadingState(), 1);
    {
        // The reading thread wrote these fields under the same lock. The block has to end before
        // Open is called, because Open takes this mutex too and it cannot be locked twice by one
        // thread.
        std::lock_guard<std::mutex> hold(Gate().lock);
        EXPECT_FALSE(Gate().readOnMainThread);
        EXPECT_EQ(Gate().threadName, "PalvoPreload");
    }
    // The read waits until this call; without it the operation could not finish, and the frame
    // loop would run to its limit.
    Gate().Open();
    RunFramesUntilDone(operation);
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(scene->GetLoadingState(), 2);
    operation->Release();
}
