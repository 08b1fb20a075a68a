// Script components driven from C++: life cycle, per-frame calls, coroutines and invokes, with the
// probes' printed lines compared against sequences typed by hand.
#include <functional>
#include <string>
#include <vector>

#include "KovraSet/Layouts.h"
#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Hooks/GlobalCallbacks.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Time/TimeManager.h"
#include "Tests/Mono/ScriptingHostTestSupport.h"
#include "libkovra/vm/Exception.h"

namespace
{

using Lines = std::vector<std::string>;

// Fixture for tests that drive script components from C++. Scripts print into the probe lines,
// each Frame adds a marker of its own, and a test compares the whole list, so both the order of
// calls and the frame they fall in are checked.
class ScriptComponentTest : public ScriptingHostTest
{
protected:
    // The order matters: the base sets up the host, the assemblies are loaded, and the managers
    // are installed before their pointers are copied out. Frame needs all of this, so the warm-up
    // frames come last.
    void SetUp() override
    {
        ScriptingHostTest::SetUp();
        LoadManager({"PalvoEngine.dll", "ScriptTests.dll"});
        managers.Install();
        time = managers.time;
        calls = managers.calls;
        // Two frames so that game time follows the clock from here on.
        Frame();
        Frame();
        // Each warm-up frame pushed a "-- frame" line; without this clear they would stand at the
        // front of every expected list.
        ProbeLines().clear();
    }
    void TearDown() override
    {
        // Teardown mirrors SetUp: the frame managers go before the host below them is taken down.
        // The copied time and calls pointers are not to be used after this.
        managers.Uninstall();
        ScriptingHostTest::TearDown();
    }

    // One frame in the player loop's order; `duringUpdate` runs as if inside Update. With
    // `markPasses` the lines show where the fixed, the Update and the frame's passes end.
    void Frame(const std::function<void()>& duringUpdate = nullptr, bool markPasses = false)
    {
        managers.Tick();
        calls->Update(kRunStartupFrame);
        GetFixedBehaviourManagerInstance()->Update();
        calls->Update(kRunFixedFrameRate);
        // The marker follows the fixed delayed pass, so whatever that pass resumes prints before
        // "fixed", not after it.
        if (markPasses)
            ProbeLines().push_back("fixed");
        GetBehaviourManagerInstance()->Update();
        // Runs after the behaviours' own Update and before the "update" marker. A coroutine
        // started here prints its first step between "fixed" and "update".
        if (duringUpdate)
            duringUpdate();
        if (markPasses)
            ProbeLines().push_back("update");
        // The dynamic delayed calls get two passes a frame, one on each side of LateUpdate. A call
        // that is due again at once can therefore run twice here, as the Ping count in the invoke
        // test shows.
        calls->Update(kRunDynamicFrameRate);
        GetLateBehaviourManagerInstance()->Update();
        calls->Update(kRunDynamicFrameRate);
        calls->Update(kEndOfFrame);
        // Pushed last, so every line printed during a frame stands before that frame's marker.
        // Lines printed between two Frame calls land after the earlier marker and before the next.
        ProbeLines().push_back(markPasses ? "end" : "-- frame");
    }

    ScriptingClass* Class(const char* name) { return FindScriptingClass("ScriptTests.dll", "ScriptTests", name); }

    // On an active game object the script's Awake and OnEnable run inside this call, so their
    // lines are there before any Frame. A failure is recorded with EXPECT and does not stop the
    // test; the caller still gets the pointer as returned.
    MonoBehaviour* AddScript(Palvo::GameObject& go, const char* className)
    {
        std::string error;
        Palvo::Component* component = AddComponentWithScriptClass(go, MonoBehaviour::kClassID, Class(className), &error);
        EXPECT_TRUE(error.empty()) << error;
        return static_cast<MonoBehaviour*>(component);
    }


    ScriptFrameManagers managers;
    TimeManager* time = nullptr;
    DelayedCallManager* calls = nullptr;
};

TEST_F(ScriptComponentTest, LifeCycleOfABehaviourOnAnActiveGameObject)
{
    Palvo::GameObject* go = CreateGameObjectWithName("world");
    AddScript(*go, "LifecycleProbe");
    Frame();
    Frame();
    DestroyObjectImmediate(go);
    // Awake and OnEnable come from AddScript, Start and the first Update share the first frame,
    // and the last two lines come from the immediate destruction, with no frame after them.
    EXPECT_EQ(TakeProbeLines(), (Lines{"LifecycleProbe Awake", "LifecycleProbe OnEnable", "LifecycleProbe Start", "LifecycleProbe Update 1", "-- frame",
                                  "LifecycleProbe Update 2", "-- frame", "LifecycleProbe OnDisable", "LifecycleProbe OnDestroy"}));
}

TEST_F(ScriptComponentTest, AnImageFilterScriptJoinsAndLeavesItsCamerasFilterList)
{
    InstallImageEffectsHook();
    // An ASSERT that fails returns from the test body at once, so the hook is removed by a
    // destructor and not by a call at the end.
    struct Uninstall
    {
        ~Uninstall() { UninstallImageEffectsHook(); }
    } uninstall;
    Palvo::GameObject* go = CreateGameObjectWithName("eye");
    std::string error;
    auto* camera = static_cast<Camera*>(AddComponentByName(*go, "Camera", &error));
    ASSERT_NE(camera, nullptr) << error;
    MonoBehaviour* filter = AddScript(*go, "ImageFilterProbe");
    const ImageFilters& lists = *GetRenderLoopImageFilters(*camera->GetRenderLoop());
    ASSERT_EQ(lists.GetFinalFilters().size(), 1u);
    EXPECT_TRUE(lists.GetOpaqueFilters().empty());
    const ImageFilter entry = lists.GetFinalFilters()[0];
    EXPECT_EQ(entry.component, filter);
    EXPECT_EQ(entry.componentIndex, 2) << "after the transform and the camera";

    // The entry's callback is the script's OnRenderImage, handed the chain's textures.
    RenderTexture* source = NewObjectWithInstanceID<RenderTexture>(kMemTexture);
    source->SetName("Scene RT");
    entry.callback(entry.component, source, nullptr);
    EXPECT_EQ(TakeProbeLines(), (Lines{"ImageFilterProbe source Scene RT", "ImageFilterProbe destination <none>"}));

    // Disabled, the behaviour leaves the list; enabled again, it comes back.
    filter->SetEnabled(false);
    // The lists reference was taken before the change and is read again here, so this sees the
    // camera's live lists and not a copy.
    EXPECT_TRUE(lists.IsEmpty());
    filter->SetEnabled(true);
    EXPECT_EQ(lists.GetFinalFilters().size(), 1u);
    DestroyObjectImmediate(go);
}

TEST_F(ScriptComponentTest, AScriptWithOnlyStartJoinsNoUpdateListButStarts)
{
    Palvo::GameObject* go = CreateGameObjectWithName("world");
    AddScript(*go, "StartOnlyProbe");
    // No member is in the behaviour manager although the script is enabled, so the Start line
    // below has to come from another step of Frame. The second frame shows that it comes once.
    EXPECT_EQ(GetBehaviourManagerInstance()->CountMembers(0), 0);
    Frame();
    Frame();
    EXPECT_EQ(TakeProbeLines(), (Lines{"StartOnlyProbe Start", "-- frame", "-- frame"}));
}

// A Start that is a coroutine is a script's Start too: with no other message it still runs, at
// the first delayed pass.
TEST_F(ScriptComponentTest, AScriptWhoseOnlyMessageIsACoroutineStartStarts)
{
    Palvo::GameObject* go = CreateGameObjectWithName("world");
    AddScript(*go, "CoroutineStartOnlyProbe");
    EXPECT_EQ(GetBehaviourManagerInstance()->CountMembers(0), 0);
    Frame();
    Frame();
    EXPECT_EQ(TakeProbeLines(), (Lines{"CoroutineStartOnlyProbe Start", "-- frame", "-- frame"}));
}

TEST_F(ScriptComponentTest, DisablingBeforeTheFirstFrameDefersStartToTheNextEnabling)
{
    Palvo::GameObject* go = CreateGameObjectWithName("world");
    MonoBehaviour* behaviour = AddScript(*go, "LifecycleProbe");
    // The behaviour has had Awake and OnEnable by now, but no frame, so Start is still owed. The
    // first Frame prints nothing for it; the second enabling brings OnEnable again, then Start,
    // and no second Awake.
    behaviour->SetEnabled(false);
    Frame();
    behaviour->SetEnabled(true);
    Frame();
    Frame();
    EXPECT_EQ(TakeProbeLines(), (Lines{"LifecycleProbe Awake", "LifecycleProbe OnEnable", "LifecycleProbe OnDisable", "-- frame", "LifecycleProbe OnEnable",
                                  "LifecycleProbe Start", "LifecycleProbe Update 1", "-- frame", "LifecycleProbe Update 2", "-- frame"}));
}

// A started behaviour's per-frame call is made directly; leaving the managers by either way must
// stop it, and coming back must bring it back. Called by hand while its game object is inactive,
// Update still runs nothing.
TEST_F(ScriptComponentTest, AStartedBehaviourGetsNoUpdateWhileDisabledOrInactive)
{
    Palvo::GameObject* go = CreateGameObjectWithName("world");
    MonoBehaviour* behaviour = AddScript(*go, "LifecycleProbe");
    Frame();
    Frame();
    behaviour->SetEnabled(false);
    Frame();
    behaviour->SetEnabled(true);
    Frame();
    go->SetActive(false);
    // The hand-made call reaches the behaviour without going through a manager, so the inactive
    // state has to be checked inside Update itself. If it were not, an "Update 3" would show up
    // before the OnEnable of the reactivation.
    behaviour->Update();
    Frame();
    go->SetActive(true);
    Frame();
    // The update number goes on from 2 to 3 to 4 across disabling and deactivating: the script
    // instance is kept, and neither return brings a second Awake or Start.
    EXPECT_EQ(TakeProbeLines(),
              (Lines{"LifecycleProbe Awake", "LifecycleProbe OnEnable", "LifecycleProbe Start", "LifecycleProbe Update 1", "-- frame",
                     "LifecycleProbe Update 2", "-- frame", "LifecycleProbe OnDisable", "-- frame", "LifecycleProbe OnEnable",
                     "LifecycleProbe Update 3", "-- frame", "LifecycleProbe OnDisable", "-- frame", "LifecycleProbe OnEnable",
                     "LifecycleProbe Update 4", "-- frame"}));
    DestroyObjectImmediate(go);
}

TEST_F(ScriptComponentTest, LoadedDisabledOrInactive)
{
    // Disabled on an active game object: Awake only. On an inactive game object: nothing.
    Palvo::GameObject* active = CreateGameObjectWithName("active");
    MonoBehaviour* disabled = NewObjectWithInstanceID<MonoBehaviour>(kMemBaseObject);
    disabled->ResetToDefaults();
    // Disabled before the class is set and before the component joins the game object, as a loaded
    // one would be. AddScript followed by SetEnabled(false) would print OnEnable and OnDisable as
    // well.
    disabled->SetEnabled(false);
    disabled->SetClassAndInstance(Class("LifecycleProbe"), nullptr);
    active->AddComponentInternal(disabled);
    Frame();
    EXPECT_EQ(TakeProbeLines(), (Lines{"LifecycleProbe Awake", "-- frame"}));

    Palvo::GameObject* inactive = CreateGameObjectWithName("inactive");
    // Deactivated before the script is added, so not even Awake is due. The same call on an active
    // object would print it at once.
    inactive->SetActive(false);
    AddScript(*inactive, "LifecycleProbe");
    Frame();
    EXPECT_EQ(TakeProbeLines(), (Lines{"-- frame"}));
}

TEST_F(ScriptComponentTest, AwakeThatThrowsDisablesTheBehaviour)
{
    Palvo::GameObject* go = CreateGameObjectWithName("world");
    MonoBehaviour* behaviour = AddScript(*go, "AwakeThrowsProbe");
    EXPECT_EQ(TakeProbeLines(), (Lines{"AwakeThrowsProbe Awake"}));
    // No frame has run: the throw in Awake switches the behaviour off during AddScript, which is
    // also why no OnEnable line follows.
    EXPECT_FALSE(behaviour->GetEnabled());
}

TEST_F(ScriptComponentTest, AScriptThatDestroysItsGameObjectInAwakeGetsNothingAfter)
{
    Palvo::GameObject* go = CreateGameObjectWithName("world");
    // The id is taken while the object is alive. After the script has destroyed it, go must not be
    // dereferenced, and looking up the id is how the test can still ask whether it is gone.
    const int32_t id = go->GetInstanceID();
    AddScript(*go, "SelfDestroyingProbe");
    Frame();
    EXPECT_EQ(TakeProbeLines(), (Lines{"SelfDestroyingProbe Awake", "-- frame"}));
    EXPECT_EQ(Object::IDToPointer(id), nullptr);
}

TEST_F(ScriptComponentTest, ScriptableObjectFromATypeAwakesAndEnablesAtCreation)
{
    // Without a MonoScript of its class, unloading has nothing to call.
    MonoBehaviour* unscripted = CreateScriptableObjectFromClass(Class("AssetProbe"));
    ASSERT_NE(unscripted, nullptr);
    EXPECT_TRUE(unscripted->CallOnDisableForUnload());
    DestroyObjectImmediate(unscripted);
    // Drops whatever the first object printed, so that the next comparison holds the lines of the
    // second one alone.
    TakeProbeLines();

    // With a MonoScript for the class in place, the object created next finds its script, and the
    // unload call then has an OnDisable to make.
    MonoScript::CreateForClass(Class("AssetProbe"));
    MonoBehaviour* asset = CreateScriptableObjectFromClass(Class("AssetProbe"));
    ASSERT_NE(asset, nullptr);
    EXPECT_NE(asset->GetScript(), nullptr);
    EXPECT_EQ(TakeProbeLines(), (Lines{"AssetProbe Awake", "AssetProbe OnEnable"}));
    EXPECT_TRUE(asset->CallOnDisableForUnload());
    EXPECT_EQ(TakeProbeLines(), (Lines{"AssetProbe OnDisable"}));
    DestroyObjectImmediate(asset);
    // OnDisable appears a second time. The call for unloading runs the message but does not count
    // as disabling, so destroying the object runs it again before OnDestroy.
    EXPECT_EQ(TakeProbeLines(), (Lines{"AssetProbe OnDisable", "AssetProbe OnDestroy"}));
    // A behaviour class is refused.
    EXPECT_EQ(CreateScriptableObjectFromClass(Class("LifecycleProbe")), nullptr);
    EXPECT_TRUE(Logged("couldn't be created. The the script class needs to derive from ScriptableObject."));
}

TEST_F(ScriptComponentTest, APersistentStateMachineTemplateGetsNoUpdate)
{
    Palvo::GameObject* go = CreateGameObjectWithName("world");
    MonoBehaviour* behaviour = NewObjectWithInstanceID<MonoBehaviour>(kMemBaseObject);
    behaviour->ResetToDefaults();
    // The flag is set before the class and before joining the game object, so the behaviour is
    // already dormant when it arrives. The single frame marker expected below shows that it gets
    // no Awake either, and that the direct Update call runs nothing.
    Object::SetIsPersistent(behaviour, true);
    behaviour->SetClassAndInstance(Class("StateProbe"), nullptr);
    go->AddComponentInternal(behaviour);
    EXPECT_TRUE(behaviour->IsDormant());
    behaviour->Update();
    Frame();
    EXPECT_EQ(TakeProbeLines(), (Lines{"-- frame"}));
    Object::SetIsPersistent(behaviour, false);
}

// The log callback is a plain function and cannot capture a test's locals, so the entries live in
// a static. They outlast a test, which is why the test clears them before it registers the
// callback.
std::vector<std::string>& ExceptionEntries()
{
    static std::vector<std::string> entries;
    return entries;
}

void RecordExceptionEntry(const char* message, const char* stack, int, bool)
{
    ExceptionEntries().push_back(std::string(message) + " | " + stack);
}

TEST_F(ScriptComponentTest, AnUpdateThatThrowsIsLoggedEveryFrameAndTheRestOfThePassRuns)
{
    Palvo::GameObject* go = CreateGameObjectWithName("world");
    AddScript(*go, "ThrowingProbe");
    AddScript(*go, "LifecycleProbe");
    // LifecycleProbe's Awake and OnEnable were printed by AddScript; clearing them lets the
    // expected list begin with Start.
    ProbeLines().clear();
    ExceptionEntries().clear();
    GetGlobalCallbacks().logCallbacks.Register(&RecordExceptionEntry);
    // The first Update starts the behaviour; the second is the started member's plain call.
    Frame();
    Frame();
    GetGlobalCallbacks().logCallbacks.Unregister(&RecordExceptionEntry);
    // LifecycleProbe sits on the same game object and gets both of its updates, so a throw ends
    // ThrowingProbe's own call and not the pass. Two frames give the two log entries checked next.
    EXPECT_EQ(TakeProbeLines(), (Lines{"LifecycleProbe Start", "LifecycleProbe Update 1", "-- frame", "LifecycleProbe Update 2", "-- frame"}));
    ASSERT_EQ(ExceptionEntries().size(), 2u);
    for (const std::string& entry : ExceptionEntries())
    {
        EXPECT_NE(entry.find("ThrowingProbe fails every frame"), std::string::npos) << entry;
        EXPECT_NE(entry.find("ScriptTests.ThrowingProbe.Update ()"), std::string::npos) << entry;
    }
    DestroyObjectImmediate(go);
}

TEST_F(ScriptComponentTest, WillDestroyComponentTwiceLogsTheDestroyImmediateMessage)
{
    Palvo::GameObject* go = CreateGameObjectWithName("world");
    MonoBehaviour* behaviour = AddScript(*go, "LifecycleProbe");
    behaviour->WillDestroyComponent();
    behaviour->WillDestroyComponent();
    EXPECT_TRUE(Logged("DestroyImmediate should not be called on the same game object when destroying a MonoBehaviour"));
    // OnDestroy stands here once for two calls: the second one logs and does not run the message
    // again. There is no OnDisable, since this call by itself does not disable the behaviour.
    EXPECT_EQ(TakeProbeLines(), (Lines{"LifecycleProbe Awake", "LifecycleProbe OnEnable", "LifecycleProbe OnDestroy"}));
}

// ---------------------------------------------------------------------------------------------
// Coroutines: CallProbe.Run(items) steps through the items, printing "Run <step>" and "Run end".

class CoroutineTest : public ScriptComponentTest
{
public:
    // These helpers are public because the test cases call them through a CoroutineTest reference.
    // The test body belongs to a derived class, and C++ does not let it use protected members
    // through a reference to the base.
    ScriptingObject* Yield(const char* className)
    {
        return ScriptingObjectNew(GetCommonScriptingClasses().Class("PalvoEngine", className));
    }
    // The seconds are written straight into the memory behind the object header. This holds as
    // long as the float is the first field of the managed class.
    ScriptingObject* WaitForSeconds(float seconds)
    {
        ScriptingObject* wait = Yield("WaitForSeconds");
        *reinterpret_cast<float*>(reinterpret_cast<char*>(wait) + sizeof(KovraObject)) = seconds;
        return wait;
    }
    // Makes a managed Object array. A null entry is a plain "yield null", and the array, being an
    // object itself, also serves as the item that is no known wait type.
    ScriptingObject* Items(std::vector<ScriptingObject*> items)
    {
        return reinterpret_cast<ScriptingObject*>(
            ScriptingArrayFromObjects(items.data(), static_cast<int32_t>(items.size()), ScriptingClassFromName(ScriptingGetCorlib(), "System", "Object")));
    }
    // The first step runs inside this call. The result is null when the coroutine has already
    // ended by then.
    Coroutine* Start(MonoBehaviour& behaviour, ScriptingObject* items) { return behaviour.StartCoroutineByName("Run", items); }
    // A YieldList of its own name, started from the enumerator: its managed Coroutine object.
    ScriptingObject* StartNamed(MonoBehaviour& behaviour, const char* name, std::vector<ScriptingObject*> items)
    {
        // The list is the enumerator and carries the name that prefixes its lines, so "A 1" and "B
        // 1" can be told apart where several coroutines run on one behaviour.
        auto* list = static_cast<ScriptTests_YieldList*>(ScriptingObjectNew(FindScriptingClass("ScriptTests.dll", "ScriptTests", "YieldList")));
        list->name = reinterpret_cast<System_String*>(ScriptingStringNew(name));
        list->items = reinterpret_cast<KovraArray*>(Items(std::move(items)));
        return behaviour.StartCoroutineManaged(list);
    }
    // The managed Coroutine object keeps its native record pointer directly behind the object
    // header. A null object gives a null record.
    static Coroutine* RecordOf(ScriptingObject* managed)
    {
        return managed != nullptr ? *reinterpret_cast<Coroutine**>(reinterpret_cast<char*>(managed) + sizeof(KovraObject)) : nullptr;
    }
};

// Setting done does not wake a waiter by itself; the test also has to call
// InvokeCompletionCallback, so it decides the exact moment of the resumption.
class TestOperation : public AsyncOperation
{
public:
    bool done = false;
    bool IsDone() override { return done; }
    float GetProgress() override { return done ? 1.0f : 0.0f; }
};

TEST_F(CoroutineTest, EachYieldResumesAtItsPass)
{
    // Started inside Update of the first frame; frames are 0.02 s apart. "Run end" is the step
    // after the yield.
    struct Case
    {
        const char* name;
        // A function and not a ready object, because the item is made with the fixture's helpers
        // when its case comes up.
        std::function<ScriptingObject*(CoroutineTest&)> item;
        Lines expected;
    };
    // Four frames, each with its three markers. "Run end" stands between "update" and "end" of the
    // second frame, so the yield skips the delayed passes left in the frame it was made in. For
    // 0.05 s the later frames lie 0.02, 0.04 and 0.06 s after the start, and the fourth frame is
    // the first past the wait.
    const Lines nextFrame = {"fixed", "Run 1", "update", "end", "fixed", "update", "Run end", "end", "fixed", "update", "end", "fixed", "update", "end"};
    const Case cases[] = {
        {"null", [](CoroutineTest&) { return nullptr; }, nextFrame},
        {"a plain object", [](CoroutineTest& t) { return t.Items({}); }, nextFrame},
        {"WaitForSeconds 0", [](CoroutineTest& t) { return t.WaitForSeconds(0.0f); }, nextFrame},
        {"WaitForSeconds -1", [](CoroutineTest& t) { return t.WaitForSeconds(-1.0f); }, nextFrame},
        {"WaitForSeconds 0.05", [](CoroutineTest& t) { return t.WaitForSeconds(0.05f); },
         {"fixed", "Run 1", "update", "end", "fixed", "update", "end", "fixed", "update", "end", "fixed", "update", "Run end", "end"}},
        {"WaitForEndOfFrame", [](CoroutineTest& t) { return t.Yield("WaitForEndOfFrame"); },
         {"fixed", "Run 1", "update", "Run end", "end", "fixed", "update", "end", "fixed", "update", "end", "fixed", "update", "end"}},
        {"WaitForFixedUpdate", [](CoroutineTest& t) { return t.Yield("WaitForFixedUpdate"); },
         {"fixed", "Run 1", "update", "end", "Run end", "fixed", "update", "end", "fixed", "update", "end", "fixed", "update", "end"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Palvo::GameObject* go = CreateGameObjectWithName("world");
        MonoBehaviour* behaviour = AddScript(*go, "CallProbe");
        ScriptingObject* items = Items({c.item(*this)});
        Frame([&] { EXPECT_NE(Start(*behaviour, items), nullptr); }, true);
        for (int i = 0; i < 3; ++i)
            Frame(nullptr, true);
        EXPECT_EQ(TakeProbeLines(), c.expected);
        DestroyObjectImmediate(go);
        // Checked inside the loop, so a record left over by one case is reported under that case's
        // name and does not blur the next.
        EXPECT_EQ(GetLiveCoroutineCount(), 0);
    }
}

TEST_F(CoroutineTest, WaitingForOtherCoroutines)
{
    Palvo::GameObject* go = CreateGameObjectWithName("world");
    MonoBehaviour* behaviour = AddScript(*go, "CallProbe");

    // A finished coroutine lets the one that yields it go on at once.
    ScriptingObject* finished = StartNamed(*behaviour, "A", {nullptr});
    Frame();
    // A has ended in the frame before, yet its managed object can still be yielded. B prints both
    // of its lines with no frame marker between them.
    StartNamed(*behaviour, "B", {finished});
    EXPECT_EQ(TakeProbeLines(), (Lines{"A 1", "A end", "-- frame", "B 1", "B end"}));

    // One waiter per coroutine: the second logs and ends; a stopped waiter is not resumed, and
    // the coroutine it waited for keeps running.
    ScriptingObject* awaited = StartNamed(*behaviour, "C", {nullptr, nullptr});
    ScriptingObject* first = StartNamed(*behaviour, "D", {awaited});
    ScriptingObject* second = StartNamed(*behaviour, "E", {awaited});
    EXPECT_TRUE(Logged("Another coroutine is already waiting for this coroutine!\nCurrently only one coroutine can wait for another coroutine!"));
    // D is stopped while C still has two steps to go. C then runs "C 2" and "C end" in the next
    // two frames, and no "D end" follows. E has no end line either, because the refused wait ended
    // it.
    behaviour->StopCoroutineRecord(RecordOf(first));
    Frame();
    Frame();
    Frame();
    EXPECT_EQ(TakeProbeLines(), (Lines{"C 1", "D 1", "E 1", "C 2", "-- frame", "C end", "-- frame", "-- frame"}));

    // The managed objects' finalisers free the records they hold.
    for (ScriptingObject* managed : {finished, awaited, first, second})
        Coroutine::ReleaseFromManaged(RecordOf(managed));
    DestroyObjectImmediate(go);
    // B is not among the released objects: it ended inside StartNamed, and the count of zero shows
    // that it left no record behind.
    EXPECT_EQ(GetLiveCoroutineCount(), 0);
}

TEST_F(CoroutineTest, AnAsynchronousOperationIsYieldedOnce)
{
    Palvo::GameObject* go = CreateGameObjectWithName("world");
    MonoBehaviour* behaviour = AddScript(*go, "CallProbe");
    TestOperation* operation = new TestOperation();
    ScriptingObject* managed = ScriptingObjectNew(GetCommonScriptingClasses().Class("PalvoEngine", "AsyncOperation"));
    *reinterpret_cast<AsyncOperation**>(reinterpret_cast<char*>(managed) + sizeof(KovraObject)) = operation;

    ScriptingObject* a = StartNamed(*behaviour, "A", {managed});
    ScriptingObject* b = StartNamed(*behaviour, "B", {managed});
    EXPECT_TRUE(Logged("This asynchronous operation is already being yielded from another coroutine. An asynchronous operation can only be "
                       "yielded once."));
    // One reference is the test's own, given back by Release below, and the other belongs to A's
    // wait. B's refused yield adds none.
    EXPECT_EQ(operation->GetRetainCount(), 2);
    Frame();
    operation->done = true;
    operation->InvokeCompletionCallback();
    // B's refusal does not end it: it goes on to "B end" before the frame is over, unlike a second
    // waiter on a coroutine. "A end" comes after the marker because the completion callback
    // resumes A directly, without another frame.
    EXPECT_EQ(TakeProbeLines(), (Lines{"A 1", "B 1", "B end", "-- frame", "A end"}));
    EXPECT_EQ(operation->GetRetainCount(), 1);
    operation->Release();
    for (ScriptingObject* managed : {a, b})
        Coroutine::ReleaseFromManaged(RecordOf(managed));
    EXPECT_EQ(GetLiveCoroutineCount(), 0);
}

TEST_F(CoroutineTest, ACoroutineEndingInItsFirstStepIsFreedAtOnce)
{
    Palvo::GameObject* go = CreateGameObjectWithName("world");
    MonoBehaviour* behaviour = AddScript(*go, "CallProbe");
    const int before = GetLiveCoroutineCount();
    // With no items, the first step is already the last one. The caller gets null and not a
    // pointer to a freed record.
    EXPECT_EQ(Start(*behaviour, Items({})), nullptr);
    EXPECT_EQ(GetLiveCoroutineCount(), before);
    EXPECT_EQ(TakeProbeLines(), (Lines{"Run end"}));
}

TEST_F(CoroutineTest, DisablingKeepsCoroutinesDeactivatingStopsThem)
{
    Palvo::GameObject* go = CreateGameObjectWithName("world");
    MonoBehaviour* behaviour = AddScript(*go, "CallProbe");
    // Three items leave the coroutine with work at each check: "Run 1" here, "Run 2" in the frame
    // while disabled, and a third step that would be due in the next frame if deactivating did not
    // stop it.
    Start(*behaviour, Items({nullptr, nullptr, nullptr}));
    behaviour->SetEnabled(false);
    Frame();
    go->SetActive(false);
    Frame();
    EXPECT_EQ(TakeProbeLines(), (Lines{"Run 1", "Run 2", "-- frame", "-- frame"}));
    EXPECT_EQ(GetLiveCoroutineCount(), 0);
}

TEST_F(CoroutineTest, StopByNameDetachesTheOldestAndCancelsEveryWait)
{
    Palvo::GameObject* go = CreateGameObjectWithName("world");
    MonoBehaviour* behaviour = AddScript(*go, "CallProbe");
    Start(*behaviour, Items({nullptr, nullptr}));
    Start(*behaviour, Items({nullptr, nullptr}));
    // One call by name is enough for both coroutines: each has printed its "Run 1" and neither
    // reaches "Run 2".
    behaviour->StopCoroutineByName("Run");
    Frame();
    EXPECT_EQ(TakeProbeLines(), (Lines{"Run 1", "Run 1", "-- frame"}));
    EXPECT_EQ(GetLiveCoroutineCount(), 0);
}

TEST_F(CoroutineTest, ANestedEnumeratorRunsInTheSameStep)
{
    Palvo::GameObject* go = CreateGameObjectWithName("world");
    MonoBehaviour* behaviour = AddScript(*go, "CallProbe");
    // The inner enumerator is CallProbe.Run's own result.
    ScriptingInvocation run(behaviour->FindMethod("Run"));
    run.object = behaviour->GetInstance();
    run.arguments.AddObject(Items({nullptr}));
    // Gives the enumerator without starting a coroutine. It is stepped once the outer one yields
    // it, so of the two "Run 1" lines the first is the outer one's.
    ScriptingObject* inner = run.Invoke();
    Start(*behaviour, Items({inner}));
    Frame();
    // The outer one resumes inside the step in which the inner one ends.
    EXPECT_EQ(TakeProbeLines(), (Lines{"Run 1", "Run 1", "Run end", "Run end", "-- frame"}));
}

// ---------------------------------------------------------------------------------------------
// Invoke

TEST_F(ScriptComponentTest, InvokeRatesAndCancelling)
{
    // The smallest repeat rate accepted here is 0.0001; 0.00001 is too small and negative rates
    // are refused. Zero is valid and means a single call, as b's Bump shows by being gone after it
    // has run.
    EXPECT_FALSE(MonoBehaviour::IsValidInvokeRate(0.00001f));
    EXPECT_FALSE(MonoBehaviour::IsValidInvokeRate(-1.0f));
    EXPECT_TRUE(MonoBehaviour::IsValidInvokeRate(0.0001f));
    EXPECT_TRUE(MonoBehaviour::IsValidInvokeRate(0.0f));

    Palvo::GameObject* go = CreateGameObjectWithName("world");
    MonoBehaviour* a = AddScript(*go, "CallProbe");
    MonoBehaviour* b = AddScript(*go, "CallProbe");
    EXPECT_FALSE(a->IsInvokingByName("Bump"));
    a->InvokeDelayed("Bump", 0.0f, 0.0f);
    b->InvokeDelayed("Bump", 0.0f, 0.0f);
    a->InvokeDelayed("Ping", 0.0f, 0.0001f);
    EXPECT_TRUE(a->IsInvokingByName("Bump"));
    // Both behaviours share a game object and a method name, so cancelling on a must leave b's
    // call waiting. The printed lines carry the game object's name and could not tell the two
    // apart; the queries below do.
    a->CancelInvokeByName("Bump");
    EXPECT_FALSE(a->IsInvokingByName("Bump"));
    EXPECT_TRUE(b->IsInvokingByName("Bump"));
    Frame();
    // Ping runs once in each of three passes per frame, six times in all. A frame of 0.02 s holds
    // 200 periods of 0.0001 s, so missed repeats are not made up for.
    Frame();
    EXPECT_FALSE(b->IsInvokingAny());
    EXPECT_TRUE(a->IsInvokingByName("Ping"));
    a->CancelAllInvokes();
    EXPECT_FALSE(a->IsInvokingAny());
    // Mode 3: the pass after the fixed step and the two after Update and LateUpdate.
    EXPECT_EQ(TakeProbeLines(), (Lines{"Bump world", "Ping world", "Ping world", "Ping world", "-- frame", "Ping world", "Ping world", "Ping world", "-- frame"}));
    try
    {
        a->InvokeDelayed("Bump", 0.0f, 0.00001f);
        ADD_FAILURE() << "the rate was accepted";
    }
    catch (const KovraExceptionWrapper&)
    {
    }
    // All invokes on this behaviour were cancelled before the attempt, so this shows that the
    // refused call threw before it queued anything.
    EXPECT_FALSE(a->IsInvokingAny());
}
}
