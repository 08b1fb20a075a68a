/*
 * Tests the two halves of a level change: unloading what the previous level left behind, and the
 * steps that follow a finished load. Callbacks, delayed calls and console output all write to one
 * journal, so a single comparison shows what ran and in which order. The fixture redirects the
 * console into that journal, and each test removes the global callback it registered.
 */
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Hooks/GlobalCallbacks.h"
#include "Runtime/Player/LevelTransition.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"

namespace
{
std::vector<std::string>& Journal()
{
    // The list is built at the first call, so it is ready whenever a callback needs it.
    static std::vector<std::string> journal;
    return journal;
}

int RecordConsole(int, const char* format, va_list arguments)
{
    char text[256];
    std::vsnprintf(text, sizeof(text), format, arguments);
    // The render settings look for their built-in spot cookie at each scene change; a bare test has
    // no built-in resources, and that is not what these tests are about.
    if (std::strstr(text, "could not be loaded from the resource file!") != nullptr)
        return 0;
    Journal().push_back(std::string("console ") + text);
    return 0;
}

void LevelUnloaded() { Journal().push_back("array 3"); }
void LevelLoaded() { Journal().push_back("array 8"); }
void DelayedCall(Object*, void* userData) { Journal().push_back(std::string("delayed ") + static_cast<const char*>(userData)); }

class LevelTransitionTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        SetConsoleLogCallback(&RecordConsole);
        // Clearing comes last, so that messages from the engine's start do not count as part of a
        // test.
        Journal().clear();
    }
    void TearDown() override
    {
        // The scenes are cleared while the object system still runs, before the base class takes
        // it down.
        GetRuntimeSceneManager()->ClearScenes();
        ObjectModelTest::TearDown();
    }

    Palvo::GameObject* Make(const char* name, Palvo::GameObject* parent, int hideFlags)
    {
        // Each object gets a Transform because parents are linked through transforms.
        Palvo::GameObject* go = CreateGameObject(name, "Transform", nullptr);
        if (parent != nullptr)
            GetTransformOf(*go)->SetParent(GetTransformOf(*parent));
        go->SetHideFlags(hideFlags);
        return go;
    }
};
}

TEST_F(LevelTransitionTest, UnloadPreviousLevelKeepsMarkedHierarchiesAndTheScenesStillComing)
{
    RuntimeSceneManager& scenes = *GetRuntimeSceneManager();
    RuntimeScene* previous = scenes.CreateScene();
    // A parent index must point to an earlier row, since objects are made in table order. The mark
    // protects only the object that carries it: "unmarked child of kept" goes although its parent
    // stays. The prefab has no mark and survives by being persistent.
    const struct
    {
        const char* name;
        int parent;   // index into this table, -1 for a root
        int hideFlags;
        bool persistent;
        bool survives;
    } kObjects[] = {
        {"kept", -1, kHideFlagsDontSave, false, true},
        {"kept child", 0, kHideFlagsDontSave, false, true},
        {"kept grandchild", 1, kHideFlagsDontSave, false, true},
        {"doomed", -1, 0, false, false},
        {"doomed child", 3, 0, false, false},
        {"unmarked child of kept", 0, 0, false, false},
        {"stored prefab", -1, 0, true, true},
    };
    std::vector<Palvo::GameObject*> made;
    // The IDs are noted beforehand because pointers to destroyed objects may no longer be used,
    // while looking up an ID then gives null.
    std::vector<int32_t> ids;
    for (const auto& row : kObjects)
    {
        made.push_back(Make(row.name, row.parent >= 0 ? made[static_cast<size_t>(row.parent)] : nullptr, row.hideFlags));
        Object::SetIsPersistent(made.back(), row.persistent);
        ids.push_back(made.back()->GetInstanceID());
    }
    RuntimeScene* loading = scenes.CreateScene();
    // Of the three scenes, one is still loading and one is activating. Either state must be enough
    // to keep a scene.
    loading->SetLoadingState(1);
    RuntimeScene* activating = scenes.CreateScene();
    scenes.PushActivatingScene(activating);
    GetGlobalCallbacks().didUnloadLevel.Register(&LevelUnloaded);

    UnloadPreviousLevel();

    for (size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(Object::IDToPointer(ids[i]) != nullptr, kObjects[i].survives) << kObjects[i].name;
    // Surviving is not enough: the link between a kept child and its kept parent must be intact
    // too.
    EXPECT_EQ(GetTransformOf(*made[1])->GetParent(), GetTransformOf(*made[0]));
    ASSERT_EQ(scenes.GetSceneCount(), 2) << "only the finished scene goes";
    EXPECT_EQ(scenes.GetSceneAt(0), loading);
    EXPECT_EQ(scenes.GetSceneAt(1), activating);
    EXPECT_NE(scenes.GetSceneByHandle(activating->GetHandle()), nullptr);
    (void)previous;

    ASSERT_EQ(Journal().size(), 2u);
    EXPECT_EQ(Journal()[0], "array 3");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The measured time varies, which is why only the text around it is compared.
    EXPECT_EQ(Journal()[1].rfind("console UnloadTime: ", 0), 0u) << Journal()[1];
    EXPECT_EQ(Journal()[1].substr(Journal()[1].size() - 4), " ms\n");
    scenes.PopActivatingScene();
    // The callback list is global; left registered, the function would write to the journals of
    // later tests.
    GetGlobalCallbacks().didUnloadLevel.Unregister(&LevelUnloaded);
}

TEST_F(LevelTransitionTest, FinishLevelLoadRunsTheLoadedCallbacksThenTheAfterLoadDelayedCalls)
{
    DelayedCallManager* calls = NewObjectWithInstanceID<DelayedCallManager>(kMemBaseObject);
    SetManagerByIndex(kDelayedCallManager, calls);
    Palvo::GameObject* target = Make("target", nullptr, 0);
    // The calls keep only a pointer to their text, and static storage keeps it valid. The
    // const_cast does no harm because DelayedCall just reads.
    static const char kAfterLoad[] = "after load", kEveryFrame[] = "every frame";
    calls->ScheduleCall(&DelayedCall, target->GetInstanceID(), const_cast<char*>(kAfterLoad), nullptr, kAfterLoadingCompleted, 0.0f, 0.0f);
    // Both calls have the same target and zero times, so the mode alone decides that this one does
    // not run yet.
    calls->ScheduleCall(&DelayedCall, target->GetInstanceID(), const_cast<char*>(kEveryFrame), nullptr, kRunDynamicFrameRate, 0.0f, 0.0f);
    GetGlobalCallbacks().didLoadLevel.Register(&LevelLoaded);

    FinishLevelLoad();

    // The load callback comes before the delayed call, so delayed code can rely on the callbacks
    // having run.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"array 8", "delayed after load"}));
    EXPECT_EQ(calls->GetCallCount(), 1u) << "calls of other modes wait for their own update";
    GetGlobalCallbacks().didLoadLevel.Unregister(&LevelLoaded);
    // The manager slot is emptied again, so that the manager made here is not found through it
    // afterwards.
    SetManagerByIndex(kDelayedCallManager, nullptr);
}
