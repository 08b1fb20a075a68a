// The application's behaviours on engine objects: their methods are called as the engine calls them,
// coroutines are stepped by the delayed-call manager on a clock the test sets, and the engine's
// scene loads, input, URL, quit and audio calls are doubles that record what reached them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "KovraSet/Ids.h"
#include "KovraSet/Layouts.h"
#include "KovraSet/Methods.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Hooks/GlobalCallbacks.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Mono/ManagedExceptionTestSupport.h"
#include "Tests/Mono/ScriptingHostTestSupport.h"
#include "libkovra/vm/EmbeddingApi.h"
#include "libkovra/vm/TranslatedCode.h"

namespace
{
using namespace kovra::vm::translated;

// ---- The engine's calls, recorded ---------------------------------------------------------------
struct SceneLoad
{
    int32_t index;
    bool async;  // LoadLevelAsync (completes later) rather than LoadLevel (at the next frame)
    bool operator==(const SceneLoad& o) const { return index == o.index && async == o.async; }
};
std::vector<SceneLoad> g_Loads;
// A plain pointer that the collector does not see; the pinned handle made in SetUp keeps the
// object alive and in place.
PalvoEngine_AsyncOperation* g_Operation = nullptr;  // what a load of a level in the build gives
bool g_Done = false;
bool g_BackPressed = false;
std::vector<std::string> g_ButtonsAsked;
std::vector<std::string> g_Urls;
int g_Quits = 0;
std::vector<PalvoEngine_Touch> g_Touches;
struct SourceCall
{
    int32_t source;
    std::string what;  // "clip <id>" or "play"
    bool operator==(const SourceCall& o) const { return source == o.source && what == o.what; }
};
std::vector<SourceCall> g_SourceCalls;

// Null becomes "<null>", so a missing string can be told from an empty one in the recorded lists.
std::string Utf8(System_String* s)
{
    return s != nullptr ? kovra::utils::ConvertUtf16ToUtf8(reinterpret_cast<const char16_t*>(&s->start_char)) : "<null>";
}

// Levels 0 to 4 are in the build.
PalvoEngine_AsyncOperation* RecordLoad(System_String*, int32_t index, int32_t, int32_t nextFrame)
{
    // The load is recorded before the index is checked, so a request for level 9 appears in
    // g_Loads although it gets no operation back. A nextFrame of 0 marks the asynchronous kind.
    g_Loads.push_back({index, nextFrame == 0});
    return index >= 0 && index <= 4 ? g_Operation : nullptr;
}
int32_t OperationDone(PalvoEngine_AsyncOperation*) { return g_Done; }
// The operation is a managed object made by the fixture with no engine load behind it, so there is
// nothing to release here.
void OperationDestroy(PalvoEngine_AsyncOperation*) {}
// Gives the same answer for each name and notes which name was asked, so the tests can check that
// the script asks for the right button.
int32_t ButtonDown(System_String* name)
{
    g_ButtonsAsked.push_back(Utf8(name));
    return g_BackPressed;
}
void RecordUrl(System_String* url) { g_Urls.push_back(Utf8(url)); }
void RecordQuit() { ++g_Quits; }
int32_t TouchCount() { return static_cast<int32_t>(g_Touches.size()); }
PalvoEngine_Touch TouchAt(int32_t index) { return g_Touches.at(static_cast<size_t>(index)); }
// Objects are recorded by instance ID, which lets a test compare a managed wrapper in a record
// with the native component it holds.
int32_t WrapperID(void* wrapper) { return ScriptingObjectGetInstanceID(reinterpret_cast<ScriptingObject*>(wrapper)); }
void RecordClip(PalvoEngine_AudioSource* source, PalvoEngine_AudioClip* clip)
{
    // A null clip is recorded as "clip 0", so clearing the clip would still show up as a call.
    g_SourceCalls.push_back({WrapperID(source), "clip " + std::to_string(clip != nullptr ? WrapperID(clip) : 0)});
}
void RecordPlay(PalvoEngine_AudioSource* source, uint64_t) { g_SourceCalls.push_back({WrapperID(source), "play"}); }

// Puts the recorders in place of the engine's functions by full managed name. The casts drop the
// function types, so the compiler cannot check them: each recorder's parameters and result must
// match what the managed side passes and expects.
void RegisterDoubles()
{
    kovra_add_internal_call("PalvoEngine.SceneManagement.SceneManager::LoadSceneAsyncNameIndexInternal", reinterpret_cast<const void*>(&RecordLoad));
    kovra_add_internal_call("PalvoEngine.AsyncOperation::get_isDone", reinterpret_cast<const void*>(&OperationDone));
    kovra_add_internal_call("PalvoEngine.AsyncOperation::InternalDestroy", reinterpret_cast<const void*>(&OperationDestroy));
    kovra_add_internal_call("PalvoEngine.Input::GetButtonDown", reinterpret_cast<const void*>(&ButtonDown));
    kovra_add_internal_call("PalvoEngine.Application::OpenURL", reinterpret_cast<const void*>(&RecordUrl));
    kovra_add_internal_call("PalvoEngine.Application::Quit", reinterpret_cast<const void*>(&RecordQuit));
    kovra_add_internal_call("PalvoEngine.Input::get_touchCount", reinterpret_cast<const void*>(&TouchCount));
    kovra_add_internal_call("PalvoEngine.Input::GetTouch", reinterpret_cast<const void*>(&TouchAt));
    kovra_add_internal_call("PalvoEngine.AudioSource::set_clip", reinterpret_cast<const void*>(&RecordClip));
    kovra_add_internal_call("PalvoEngine.AudioSource::Play", reinterpret_cast<const void*>(&RecordPlay));
}

// Exceptions the script host reported.
std::vector<std::string> g_Reported;
// Receives whatever goes to the log callbacks, not exceptions alone; NullReferencesLogged picks
// out the lines it needs by their text.
void RecordReported(const char* message, const char*, int, bool)
{
    g_Reported.push_back(message);
}

// The fields not set here stay zero, including any movement since the last frame, so a script
// under test has to work from positions. The phases used are 0 for began, 1 for moved, 3 for ended
// and 4 for canceled.
PalvoEngine_Touch TouchOf(float x, float y, int32_t phase)
{
    PalvoEngine_Touch touch{};
    touch.m_Position = PalvoEngine_Vector2{x, y};
    touch.m_Phase = phase;
    return touch;
}

// Real time in seconds, as the time manager reads it through Now. Step moves it evenly, while the
// frame rate test sets it by hand to get uneven frames.
double g_Now = 0.0;
double Now() { return g_Now; }

// Sets up a small player: script assemblies, tag, time and delayed-call managers, and the
// recording doubles. Tests call script methods directly and use Step to let coroutines go on. Step
// does not run the behaviour manager, so a test that wants the engine's own Update calls must run
// that manager itself after each Step.
class AppScriptsTest : public ScriptingHostTest
{
protected:
    void SetUp() override
    {
        ScriptingHostTest::SetUp();
        LoadManager({"PalvoEngine.dll", "PalvoEngine.UI.dll", "TrackingKit.dll", "AppScripts.dll", "ScriptTests.dll"});
        tags = static_cast<TagManager*>(Object::Produce(TagManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        tags->ResetToDefaults();
        SetManagerByIndex(kTagManager, tags);
        g_Now = 0.0;
        // The test clock is installed before the time manager is created and reset, so its
        // starting point is 0 on that clock and not the machine's time.
        TimeManager::SetRealtimeSource(&Now);
        time = NewObjectWithInstanceID<TimeManager>(kMemBaseObject);
        time->ResetToDefaults();
        time->OnAfterLoad(kDefaultAwakeFromLoad);
        SetManagerByIndex(kTimeManager, time);
        time->ResetTime(true);
        calls = NewObjectWithInstanceID<DelayedCallManager>(kMemBaseObject);
        SetManagerByIndex(kDelayedCallManager, calls);
        RegisterDoubles();
        g_Reported.clear();
        // Registered after g_Reported is emptied and removed first in TearDown, so messages from
        // tearing down the host are not recorded.
        GetGlobalCallbacks().logCallbacks.Register(&RecordReported);
        g_Loads.clear();
        g_Done = false;
        g_BackPressed = false;
        g_ButtonsAsked.clear();
        g_Urls.clear();
        g_Quits = 0;
        g_Touches.clear();
        g_SourceCalls.clear();
        g_Operation = As<PalvoEngine_AsyncOperation>(NewObject(kovra::ids::kType_PalvoEngine_AsyncOperation));
        // Pinned until TearDown, because the global pointer alone would not stop the collector
        // from freeing the object between frames.
        operationHandle = ScriptingGCHandleNewPinned(g_Operation);
        // Three frames so that the frame time is the step from here on.
        Step();
        Step();
        Step();
        // Lines logged while the managers were set up and the first frames ran do not count for
        // the test.
        LoggedLines().clear();
    }
    void TearDown() override
    {
        GetGlobalCallbacks().logCallbacks.Unregister(&RecordReported);
        // The handle has to be freed while the script host still runs, so this comes before the
        // base class's TearDown.
        ScriptingGCHandleFree(operationHandle);
        g_Operation = nullptr;
        SetManagerByIndex(kTimeManager, nullptr);
        TimeManager::SetRealtimeSource(nullptr);
        SetManagerByIndex(kTagManager, nullptr);
        ScriptingHostTest::TearDown();
    }

    // One frame of `step` seconds: the clock and the time manager move, then waiting coroutines run.
    void Step()
    {
        // The order matters: the time manager works out the frame time from the moved clock, and
        // only then do coroutines run, so they see this frame's delta. The three passes reach
        // calls waiting for the startup frame, for the next normal frame and for the end of the
        // frame.
        g_Now += step;
        time->Update();
        calls->Update(kRunStartupFrame);
        calls->Update(kRunDynamicFrameRate);
        calls->Update(kEndOfFrame);
    }

    // The component names end with a null pointer, which closes the variable argument list.
    // Objects made here are destroyed by the tests themselves.
    static Palvo::GameObject* MakeObject(const char* name, bool active = true)
    {
        Palvo::GameObject* go = CreateGameObject(name, "Transform", nullptr);
        go->SetActive(active);
        return go;
    }
    template<class T>
    T* Add(Palvo::GameObject& go, const char* assembly, const char* namespaze, const char* name)
    {
        // As GameObject.AddComponent(type) does: the components the class requires come first.
        ScriptingObject* added = AddComponentByManagedType(go, ScriptingClassGetTypeObject(FindScriptingClass(assembly, namespaze, name)));
        EXPECT_NE(added, nullptr) << name;
        // The cast is unchecked, so T must be the layout of the class named by the arguments; a
        // wrong pair would read and write the wrong fields.
        return reinterpret_cast<T*>(added);
    }
    template<class T>
    T* AddApp(Palvo::GameObject& go, const char* name)
    {
        return Add<T>(go, "AppScripts.dll", "", name);
    }
    template<class T>
    static T* Wrapper(Object* object)
    {
        return reinterpret_cast<T*>(GetOrCreateManagedWrapper(object));
    }
    // A managed GameObject[] of these objects (null entries stay null).
    static KovraArray* Objects(const std::vector<Palvo::GameObject*>& objects)
    {
        // The array has the exact element class and a slot for each entry, so a null in the list
        // becomes a null element and not a shorter array. Tests use that to place a gap between
        // two objects.
        KovraArray* array = NewArray(ClassOf(kovra::ids::kType_PalvoEngine_GameObject), static_cast<int32_t>(objects.size()));
        for (size_t i = 0; i < objects.size(); ++i)
            StoreReference(array, static_cast<int32_t>(i), objects[i] != nullptr ? GetOrCreateManagedWrapper(objects[i]) : nullptr);
        return array;
    }
    static std::vector<bool> Active(const std::vector<Palvo::GameObject*>& objects)
    {
        std::vector<bool> active;
        for (Palvo::GameObject* go : objects)
            active.push_back(go->IsActive());
        return active;
    }
    // A touch button over the rectangle whose onClick holds these stored calls (void or int mode).
    struct StoredCall
    {
        KovraObject* target;
        const char* method;
        // Mode 1 calls the method without an argument and mode 3 passes intArgument; these are the
        // two modes the tests use.
        int32_t mode;
        int32_t intArgument;
    };
    // Builds by hand what a scene file would hold: an event whose stored list names a target
    // object, a method and an argument for each call. The method is stored as text, so a name the
    // target lacks is noticed only when the button is clicked.
    ScriptTests_TouchButton* MakeButton(Palvo::GameObject& go, PalvoEngine_Rect rect, const std::vector<StoredCall>& calls)
    {
        auto* button = Add<ScriptTests_TouchButton>(go, "ScriptTests.dll", "ScriptTests", "TouchButton");
        button->rect = rect;
        ScriptingClass* eventClass = FindScriptingClass("PalvoEngine.dll", "PalvoEngine.Events", "SerializedEvent");
        ScriptingClass* listenerClass = FindScriptingClass("PalvoEngine.dll", "PalvoEngine.Events", "StoredListener");
        auto* event = reinterpret_cast<PalvoEngine_Events_SerializedEvent*>(ScriptingObjectNew(eventClass));
        // The constructor has to run first, because it creates the nested call group and list that
        // are followed a few lines below.
        ScriptingObjectConstruct(reinterpret_cast<ScriptingObject*>(event));
        // From here the event can be reached through the button while more managed objects are
        // allocated.
        button->onClick = event;
        auto* list = event->m_StoredCalls->m_StoredListeners;
        const int32_t count = static_cast<int32_t>(calls.size());
        list->_items = ScriptingArrayNew(listenerClass, sizeof(void*), count);
        for (int32_t i = 0; i < count; ++i)
        {
            auto* call = reinterpret_cast<PalvoEngine_Events_StoredListener*>(ScriptingObjectNew(listenerClass));
            ScriptingObjectConstruct(reinterpret_cast<ScriptingObject*>(call));
            call->m_Target = reinterpret_cast<PalvoEngine_Object*>(calls[i].target);
            call->m_MethodName = Str(calls[i].method);
            call->m_Mode = calls[i].mode;
            call->m_CallState = 2;
            call->m_Arguments->m_IntArgument = calls[i].intArgument;
            ScriptingArraySetElement(list->_items, i, reinterpret_cast<KovraObject*>(call));
        }
        // The items were put straight into the list's array, so the count has to be set as well;
        // left at zero, the list would count as empty.
        list->_size = count;
        return button;
    }

    // How many logged lines report a null-reference exception.
    static int NullReferencesLogged()
    {
        // Counts from the start of the test, since g_Reported is not emptied in between. An
        // unchanged number after more frames therefore means no new report.
        int count = 0;
        for (const std::string& message : g_Reported)
            count += message.find("NullReferenceException") != std::string::npos;
        return count;
    }

    // A quarter of a second is exact in binary, so sums such as 1 - 0.25 - 0.25 can be compared
    // with EXPECT_EQ without a tolerance.
    double step = 0.25;
    uint32_t operationHandle = 0;
    TagManager* tags = nullptr;
    TimeManager* time = nullptr;
    DelayedCallManager* calls = nullptr;
};

// ---- FrameRateCounter ---------------------------------------------------------------------------
TEST_F(AppScriptsTest, FrameRateCountsHalfSecondWindowsOfRealTimeThatAdvanceFromThemselves)
{
    // The text class has its script, as in a build.
    MonoScript::CreateForClass(FindScriptingClass("PalvoEngine.UI.dll", "PalvoEngine.UI", "Text"));
    Palvo::GameObject* go = MakeObject("FPS");
    auto* counter = AddApp<FrameRateCounter>(*go, "FrameRateCounter");
    ASSERT_NE(counter, nullptr);
    // The text widget the counter requires came with it.
    PalvoEngine_UI_Text* text = nullptr;
    // Adding the counter returns only the counter, so the widget is found by walking the object's
    // components and comparing managed class names.
    for (int i = 0; i < go->GetComponentCount(); ++i)
        if (auto* behaviour = dynamic_cast<MonoBehaviour*>(go->GetComponentPtrAtIndex(i)))
            if (std::string(kovra_name_of_class(kovra_class_of_object(behaviour->GetInstance()))) == "Text")
                text = reinterpret_cast<PalvoEngine_UI_Text*>(behaviour->GetInstance());
    ASSERT_NE(text, nullptr);

    // A clock away from zero shows that Start takes the window from real time: 10.0 plus half a
    // second is 10.5.
    g_Now = 10.0;
    FrameRateCounter_Start(counter, nullptr);
    EXPECT_EQ(counter->nextUpdateTime, 10.5f);
    // A window closes only when the time is past its end, so 10.5 itself changes nothing. At 10.6
    // six frames have been counted, and 6 / 0.5 gives 12. The frame at 12.0 is alone in its
    // window, so it shows 1 / 0.5 = 2, and the end moves from 11.0 to 11.5. That is still in the
    // past, so the very next frame closes a window too.
    const struct
    {
        double realtime;
        const char* shown;  // the text after that frame
        float next;         // the next update time after it
    } frames[] = {// A new text holds the empty string until the first window closes.
                  {10.1, "", 10.5f}, {10.2, "", 10.5f}, {10.3, "", 10.5f}, {10.4, "", 10.5f},
                  {10.5, "", 10.5f}, {10.6, "12 FPS", 11.0f},
                  // A stall: the window moves on by half a second from 11.0, not from now.
                  {12.0, "2 FPS", 11.5f}, {12.1, "2 FPS", 12.0f}};
    for (const auto& frame : frames)
    {
        SCOPED_TRACE(frame.realtime);
        g_Now = frame.realtime;
        FrameRateCounter_Update(counter, nullptr);
        EXPECT_EQ(Utf8(text->m_Text), frame.shown);
        EXPECT_EQ(counter->nextUpdateTime, frame.next);
    }
    DestroyObjectImmediate(go);
}

TEST_F(AppScriptsTest, FrameRateWithoutItsTextWidgetRaisesANullReference)
{
    Palvo::GameObject* go = MakeObject("FPS");
    auto* counter = AddApp<FrameRateCounter>(*go, "FrameRateCounter");
    // Start was not called: the widget is unset, which matters only when the window ends.
    g_Now = 1.0;
    counter->nextUpdateTime = 5.0f;
    // An empty class name means that nothing was raised: at 1.0 the window to 5.0 is still open,
    // so the missing widget is not touched.
    EXPECT_EQ(RaisedBy([&] { FrameRateCounter_Update(counter, nullptr); }).className, "");
    counter->nextUpdateTime = 0.5f;
    EXPECT_EQ(RaisedBy([&] { FrameRateCounter_Update(counter, nullptr); }).className, "NullReferenceException");
    DestroyObjectImmediate(go);
}

TEST_F(AppScriptsTest, AnUnsetTextWidgetIsReportedOncePerWindowAndTheFramesGoOn)
{
    // Added without the text class's script, so nothing brings the widget.
    Palvo::GameObject* go = MakeObject("FPS");
    std::string error;
    AddComponentWithScriptClass(*go, MonoBehaviour::kClassID, FindScriptingClass("AppScripts.dll", "", "FrameRateCounter"), &error);
    ASSERT_TRUE(error.empty()) << error;
    // Frames of 0.25 s as the player runs them: Start at real time 1.0 (window to 1.5), then Update
    // each frame; the window ends strictly after 1.5 and 2.0, at 1.75 and 2.25.
    int reportedAfter[6] = {};
    for (int& reported : reportedAfter)
    {
        Step();
        // Runs the behaviours after the clock has moved. An exception in Update is reported to the
        // log here and does not reach the test, which is why the test counts reports.
        GetBehaviourManagerInstance()->Update();
        reported = NullReferencesLogged();
    }
    // Setup leaves the clock at 0.75, so the six frames fall at 1.0, 1.25, 1.5, 1.75, 2.0 and
    // 2.25. The fourth and sixth raise. The fifth does not, which shows that the window's end had
    // moved to 2.0 before the missing widget was used.
    EXPECT_EQ((std::vector<int>(std::begin(reportedAfter), std::end(reportedAfter))), (std::vector<int>{0, 0, 0, 1, 1, 2}));
    DestroyObjectImmediate(go);
}

// ---- SceneMenuController ------------------------------------------------------------------------
class MenuTest : public AppScriptsTest
{
protected:
    void SetUp() override
    {
        AppScriptsTest::SetUp();
        controllerObject = MakeObject("Controller");
        controller = AddApp<SceneMenuController>(*controllerObject, "SceneMenuController");
        // The engine's own Start of the new behaviour, while nothing is set; the tests call what they show.
        Step();
        // Hidden at first, so a test that finds it active knows that the controller's coroutine
        // showed it.
        fade = MakeObject("Fade", false);
        overlay = Add<PalvoEngine_UI_Image>(*fade, "PalvoEngine.UI.dll", "PalvoEngine.UI", "Image");
        spinnerObject = MakeObject("Spinner");
        spinner = static_cast<Transform*>(spinnerObject->FindTransform());
        // Set only after the engine's own Start has run. With an overlay in place, that Start
        // would begin a fade of its own, and the alpha values in the tests would be off.
        controller->fadeOverlay = overlay;
        controller->spinner = Wrapper<PalvoEngine_Transform>(spinner);
    }
    void TearDown() override
    {
        // The objects go while the script host is still up, since destroying them involves their
        // managed wrappers.
        for (Palvo::GameObject* go : {controllerObject, fade, spinnerObject})
            DestroyObjectImmediate(go);
        AppScriptsTest::TearDown();
    }
    // Writes the stored colour directly, so a test can begin at any point of a fade without going
    // through the widget's setter.
    void SetAlpha(float alpha) { overlay->m_Color = PalvoEngine_Color{0.0f, 0.0f, 0.0f, alpha}; }
    float Alpha() const { return overlay->m_Color.a; }
    // The spinner's turn about z in degrees, 0 to 360.
    float SpinnerZ() const
    {
        const Quaternionf& q = spinner->GetLocalRotation();
        // For a turn about z alone the quaternion is (0, 0, sin(a/2), cos(a/2)), so twice the arc
        // tangent gives the angle. It may be negative: -30 plus 720 is 690, and the remainder
        // after 360 is 330.
        float degrees = 2.0f * std::atan2(q.z, q.w) * 57.29578f;
        return std::fmod(degrees + 720.0f, 360.0f);
    }

    Palvo::GameObject* controllerObject = nullptr;
    Palvo::GameObject* fade = nullptr;
    Palvo::GameObject* spinnerObject = nullptr;
    SceneMenuController* controller = nullptr;
    PalvoEngine_UI_Image* overlay = nullptr;
    Transform* spinner = nullptr;
};

TEST_F(MenuTest, StartFadesTheOverlayOutOneFrameTimeAFrameThenHidesIt)
{
    // The alpha values below depend on this frame time, so the test stops here if the clock is not
    // set up as expected.
    ASSERT_EQ(PalvoEngine_Time_get_deltaTime(nullptr), 0.25f);
    SetAlpha(1.0f);
    // The coroutine runs up to its first wait inside this call, so alpha is already 1 - 0.25 =
    // 0.75 when it returns.
    SceneMenuController_Start(controller, nullptr);
    EXPECT_TRUE(fade->IsActive());
    EXPECT_FALSE(spinnerObject->IsActive());
    std::vector<float> alphas{Alpha()};
    for (int i = 0; i < 3; ++i)
    {
        Step();
        alphas.push_back(Alpha());
        EXPECT_TRUE(fade->IsActive());
    }
    EXPECT_EQ(alphas, (std::vector<float>{0.75f, 0.5f, 0.25f, 0.0f}));
    // Alpha reached 0 in the frame before, but the overlay is hidden only when the coroutine next
    // runs and finds nothing left to fade.
    Step();
    EXPECT_FALSE(fade->IsActive());
    EXPECT_EQ(Alpha(), 0.0f);
    EXPECT_TRUE(g_Loads.empty());
}

TEST_F(MenuTest, LoadingFadesInThenTurnsTheSpinnerUntilTheLoadIsDone)
{
    SetAlpha(0.0f);
    spinnerObject->SetActive(false);
    // The first fade step happens inside the call, so alpha is 0.25 on return and three more
    // frames bring it to 1.
    SceneMenuController_LoadScene(controller, 1, nullptr);
    EXPECT_TRUE(fade->IsActive());
    std::vector<float> alphas{Alpha()};
    for (int i = 0; i < 3; ++i)
    {
        Step();
        alphas.push_back(Alpha());
    }
    EXPECT_EQ(alphas, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
    EXPECT_FALSE(spinnerObject->IsActive());
    EXPECT_TRUE(g_Loads.empty());

    // Alpha was full at the end of the last frame; this frame sees that, shows the spinner, asks
    // for the level and makes the first turn.
    Step();
    EXPECT_TRUE(spinnerObject->IsActive());
    EXPECT_EQ(g_Loads, (std::vector<SceneLoad>{{1, true}}));
    // The spinner turns by -30 degrees a frame, which reads as 330 after one frame and 300 after
    // two.
    EXPECT_NEAR(SpinnerZ(), 330.0f, 1e-3f);
    Step();
    EXPECT_NEAR(SpinnerZ(), 300.0f, 1e-3f);
    // The coroutine looks at this flag when it next runs and then ends before another turn. The
    // second frame shows that it does not start again.
    g_Done = true;
    Step();
    Step();
    EXPECT_NEAR(SpinnerZ(), 300.0f, 1e-3f) << "the finished coroutine turns nothing";
    EXPECT_TRUE(fade->IsActive()) << "the overlay stays shown for the next scene";
    EXPECT_EQ(g_Loads.size(), 1u);
}

TEST_F(MenuTest, WithoutAnOverlayTheLoadHappensAtOnceWithoutTheSpinner)
{
    controller->fadeOverlay = nullptr;
    spinnerObject->SetActive(false);
    SceneMenuController_LoadScene(controller, 2, nullptr);
    // With nothing to fade no coroutine is needed, so the load is made inside the call and is the
    // plain kind, not the asynchronous one.
    EXPECT_EQ(g_Loads, (std::vector<SceneLoad>{{2, false}}));
    Step();
    EXPECT_FALSE(spinnerObject->IsActive());
    EXPECT_EQ(g_Loads.size(), 1u);
}

TEST_F(MenuTest, ALevelOutsideTheBuildLeavesTheOverlayShownWithOneNullReference)
{
    // Shown already: the first step activates the spinner and asks for the level.
    SetAlpha(1.0f);
    // Alpha is full already, so the request for level 9 happens inside this call. The double gives
    // no operation for it, and using the null result raises. The exception ends the coroutine and
    // is logged, so the call itself returns normally.
    SceneMenuController_LoadScene(controller, 9, nullptr);
    EXPECT_EQ(NullReferencesLogged(), 1);
    EXPECT_EQ(g_Loads, (std::vector<SceneLoad>{{9, true}}));
    for (int i = 0; i < 3; ++i)
        Step();
    EXPECT_TRUE(fade->IsActive());
    EXPECT_EQ(Alpha(), 1.0f);
    EXPECT_EQ(NullReferencesLogged(), 1);
    EXPECT_EQ(g_Loads.size(), 1u);
}

TEST_F(MenuTest, AnUnsetSpinnerEndsTheFadeWithOneNullReferenceAndFramesGoOn)
{
    controller->spinner = nullptr;
    SetAlpha(1.0f);
    SceneMenuController_Start(controller, nullptr);
    EXPECT_TRUE(fade->IsActive());
    EXPECT_EQ(NullReferencesLogged(), 1);
    Step();
    Step();
    // Alpha is still 1 and not 0.75, so the spinner is used before the first fade step.
    EXPECT_EQ(Alpha(), 1.0f) << "the coroutine ended at its first step";
    EXPECT_EQ(NullReferencesLogged(), 1);
}

// Mode 1 loads level 0, mode 2 loads the level in backButtonSceneIndex and mode 3 quits. Mode 0
// and the unknown mode 7 do nothing.
TEST_F(MenuTest, TheBackButtonActsByMode)
{
    // Without an overlay a load is made inside Update, so each case can be checked without running
    // frames.
    controller->fadeOverlay = nullptr;
    controller->backButtonSceneIndex = 4;
    struct Case
    {
        int32_t mode;
        std::vector<SceneLoad> loads;
        int quits;
    } const cases[] = {{0, {}, 0}, {1, {{0, false}}, 0}, {2, {{4, false}}, 0}, {3, {}, 1}, {7, {}, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        controller->backButtonMode = c.mode;
        g_Loads.clear();
        g_Quits = 0;
        g_ButtonsAsked.clear();
        g_BackPressed = false;
        SceneMenuController_Update(controller, nullptr);
        EXPECT_TRUE(g_Loads.empty());
        EXPECT_EQ(g_Quits, 0);
        g_BackPressed = true;
        SceneMenuController_Update(controller, nullptr);
        EXPECT_EQ(g_Loads, c.loads);
        EXPECT_EQ(g_Quits, c.quits);
        // One question for each of the two updates, in modes 0 and 7 as well: the button is asked
        // for before the mode is looked at.
        EXPECT_EQ(g_ButtonsAsked, (std::vector<std::string>{"Back", "Back"}));
    }
}

TEST_F(MenuTest, TheBackButtonFadesWhenTheOverlayIsSet)
{
    controller->backButtonMode = 1;
    SetAlpha(0.5f);
    g_BackPressed = true;
    SceneMenuController_Update(controller, nullptr);
    EXPECT_TRUE(fade->IsActive());
    // One step of 0.25 is added to the starting 0.5 inside Update. The load waits for a full
    // overlay, so none has been made yet.
    EXPECT_EQ(Alpha(), 0.75f);
    EXPECT_TRUE(g_Loads.empty());
}

TEST_F(MenuTest, TheClickSoundIsSetOnTheSourceThenPlayedAndUrlsAndQuitReachTheEngine)
{
    std::string error;
    Palvo::Component* source = AddComponentByName(*controllerObject, "AudioSource", &error);
    ASSERT_NE(source, nullptr) << error;
    auto* clip = As<PalvoEngine_AudioClip>(NewObject(kovra::ids::kType_PalvoEngine_AudioClip));
    // The clip has no engine object behind it; the hand-set ID is what the recorder reads back as
    // "clip 4242".
    clip->m_InstanceID = 4242;
    controller->clickSound = clip;
    controller->fadeOverlay = nullptr;
    // Start has to run again because the audio source was added after the engine's own Start, and
    // the overlay is cleared first so that no fade begins.
    SceneMenuController_Start(controller, nullptr);
    SceneMenuController_PlayClickSound(controller, nullptr);
    // The order of the two records matters: playing before the clip is set would play whatever the
    // source held before.
    EXPECT_EQ(g_SourceCalls, (std::vector<SourceCall>{{source->GetInstanceID(), "clip 4242"}, {source->GetInstanceID(), "play"}}));

    SceneMenuController_OpenUrl(controller, Str("http://127.0.0.1/about"), nullptr);
    EXPECT_EQ(g_Urls, (std::vector<std::string>{"http://127.0.0.1/about"}));
    SceneMenuController_Quit(controller, nullptr);
    EXPECT_EQ(g_Quits, 1);
}

TEST_F(MenuTest, AClickWithoutAnAudioSourceRaisesANullReference)
{
    controller->fadeOverlay = nullptr;
    SceneMenuController_Start(controller, nullptr);
    // The method is called directly here, so the exception comes back to the caller. The next test
    // takes the same failure through a button, where it ends up in the log.
    EXPECT_EQ(RaisedBy([&] { SceneMenuController_PlayClickSound(controller, nullptr); }).className, "NullReferenceException");
    EXPECT_TRUE(g_SourceCalls.empty());
}

TEST_F(MenuTest, AButtonsClickWithoutAnAudioSourceIsReportedOnceAndTheFramesGoOn)
{
    // The engine ran Start without an audio source on the controller.
    Palvo::GameObject* buttonObject = MakeObject("Start");
    MakeButton(*buttonObject, PalvoEngine_Rect{160.0f, 0.0f, 80.0f, 80.0f}, {{reinterpret_cast<KovraObject*>(controller), "PlayClickSound", 1, 0}});
    // The point (200, 40) lies inside the button, which covers x from 160 to 240 and y from 0 to
    // 80. The touch begins in the first frame and ends in the second, which is the click. The two
    // empty frames show that it is not repeated.
    const std::vector<std::vector<PalvoEngine_Touch>> frames = {{TouchOf(200.0f, 40.0f, 0)}, {TouchOf(200.0f, 40.0f, 3)}, {}, {}};
    for (const auto& touches : frames)
    {
        g_Touches = touches;
        Step();
        GetBehaviourManagerInstance()->Update();
    }
    EXPECT_EQ(NullReferencesLogged(), 1);
    EXPECT_TRUE(g_SourceCalls.empty());
    DestroyObjectImmediate(buttonObject);
}

TEST_F(MenuTest, TheCoroutinesResetIsNotSupportedAndDisposeFinishesThem)
{
    // Calling the routine only makes the iterator and stores its argument; state 0 means that no
    // part of its body has run.
    KovraObject* routine = SceneMenuController_FadeInAndLoadRoutine(controller, 1, nullptr);
    auto* iterator = reinterpret_cast<SceneMenuController_FadeInAndLoadRoutineIterator*>(routine);
    EXPECT_EQ(iterator->sceneIndex, 1);
    EXPECT_EQ(iterator->state, 0);
    EXPECT_EQ(RaisedBy([&] { SceneMenuController_FadeInAndLoadRoutineIterator_Reset(iterator, nullptr); }).className, "NotSupportedException");
    SceneMenuController_FadeInAndLoadRoutineIterator_Dispose(iterator, nullptr);
    EXPECT_EQ(iterator->state, -1);
    // After Dispose the state is -1, so MoveNext answers false at once and does not show the
    // overlay, which its first step would otherwise do.
    EXPECT_FALSE(SceneMenuController_FadeInAndLoadRoutineIterator_MoveNext(iterator, nullptr));
    EXPECT_FALSE(fade->IsActive()) << "a disposed coroutine does nothing";

    auto* fadeOut = reinterpret_cast<SceneMenuController_FadeOutRoutineIterator*>(SceneMenuController_FadeOutRoutine(controller, nullptr));
    EXPECT_EQ(RaisedBy([&] { SceneMenuController_FadeOutRoutineIterator_Reset(fadeOut, nullptr); }).className, "NotSupportedException");
    SceneMenuController_FadeOutRoutineIterator_Dispose(fadeOut, nullptr);
    EXPECT_EQ(fadeOut->state, -1);
}

// ---- PanelSwitcher and ObjectSwitcher -----------------------------------------------------------
TEST_F(AppScriptsTest, PanelsShowTheFirstGroupOrOneOfTheSecondWithTheExtraObject)
{
    Palvo::GameObject* host = MakeObject("Panels");
    auto* panels = AddApp<PanelSwitcher>(*host, "PanelSwitcher");
    const std::vector<Palvo::GameObject*> objects = {MakeObject("A"), MakeObject("B"), MakeObject("D0"), MakeObject("D1"), MakeObject("D2"), MakeObject("Extra")};
    panels->firstGroup = Objects({objects[0], objects[1]});
    panels->secondGroup = Objects({objects[2], objects[3], objects[4]});
    panels->extraObject = Wrapper<PalvoEngine_GameObject>(objects[5]);
    struct Case
    {
        // An index of -1 shows the whole first group and hides the rest. From 0 up, the first
        // group is hidden, the extra object is shown and the matching member of the second group
        // is active. With 5 no member matches, but the extra object is still shown.
        int32_t index;
        std::vector<bool> active;  // A, B, D0, D1, D2, Extra
    } const cases[] = {{1, {false, false, false, true, false, true}},
                       {-1, {true, true, false, false, false, false}},
                       {0, {false, false, true, false, false, true}},
                       {5, {false, false, false, false, false, true}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        PanelSwitcher_Show(panels, c.index, nullptr);
        EXPECT_EQ(Active(objects), c.active);
    }

    // An unset second group: the first group is hidden, then the call ends.
    PanelSwitcher_Show(panels, -1, nullptr);
    // The call before left A and B shown, so their being hidden afterwards is the work of the
    // failing call. The extra object stays hidden because the exception comes before its turn.
    panels->secondGroup = nullptr;
    EXPECT_EQ(RaisedBy([&] { PanelSwitcher_Show(panels, 0, nullptr); }).className, "NullReferenceException");
    EXPECT_EQ(Active(objects), (std::vector<bool>{false, false, false, false, false, false}));
    for (Palvo::GameObject* go : objects)
        DestroyObjectImmediate(go);
    DestroyObjectImmediate(host);
}

TEST_F(AppScriptsTest, ObjectSwitcherShowsTheFirstAtStartAndNoneForAnIndexOutside)
{
    Palvo::GameObject* host = MakeObject("Models");
    auto* switcher = AddApp<ObjectSwitcher>(*host, "ObjectSwitcher");
    const std::vector<Palvo::GameObject*> objects = {MakeObject("ModelA"), MakeObject("ModelB"), MakeObject("ModelC", false)};
    switcher->objects = Objects(objects);
    // The second model is active until now, so this shows that Start hides the others as well as
    // showing the first.
    ObjectSwitcher_Start(switcher, nullptr);
    EXPECT_EQ(Active(objects), (std::vector<bool>{true, false, false}));
    ObjectSwitcher_Show(switcher, 2, nullptr);
    EXPECT_EQ(Active(objects), (std::vector<bool>{false, false, true}));
    ObjectSwitcher_Show(switcher, 7, nullptr);
    EXPECT_EQ(Active(objects), (std::vector<bool>{false, false, false}));

    // A missing element ends the call at its place.
    switcher->objects = Objects({objects[0], nullptr, objects[2]});
    // Elements are handled in order: the first is shown, the null at place 1 raises, and the third
    // is not reached. All three were hidden by the call before.
    EXPECT_EQ(RaisedBy([&] { ObjectSwitcher_Show(switcher, 0, nullptr); }).className, "NullReferenceException");
    EXPECT_EQ(Active(objects), (std::vector<bool>{true, false, false}));
    for (Palvo::GameObject* go : objects)
        DestroyObjectImmediate(go);
    DestroyObjectImmediate(host);
}

// ---- TrackingHint and ArCameraSettings ----------------------------------------------------------
TEST_F(AppScriptsTest, TheHintIsShownWhileNoTargetIsFound)
{
    Palvo::GameObject* host = MakeObject("Hinting");
    Palvo::GameObject* hintObject = MakeObject("Hint", false);
    auto* hint = AddApp<TrackingHint>(*host, "TrackingHint");
    hint->hint = Wrapper<PalvoEngine_GameObject>(hintObject);
    // An empty array means that no target can be found, which is a valid state and shows the hint;
    // only a null array raises.
    hint->targets = NewArray(ClassOf(kovra::ids::kType_TrackingKit_TrackableBehaviour), 0);
    TrackingHint_Update(hint, nullptr);
    EXPECT_TRUE(hintObject->IsActive());
    hintObject->SetActive(false);
    TrackingHint_Update(hint, nullptr);
    EXPECT_TRUE(hintObject->IsActive()) << "re-evaluated every frame";

    // A target the kit has not seen yet (status 0) is not found.
    Palvo::GameObject* targetObject = MakeObject("Target");
    auto* target = Add<TrackingKit_TrackableBehaviour>(*targetObject, "TrackingKit.dll", "TrackingKit", "TrackableBehaviour");
    hint->targets = NewArray(ClassOf(kovra::ids::kType_TrackingKit_TrackableBehaviour), 1);
    StoreReference(hint->targets, 0, target);
    hintObject->SetActive(false);
    EXPECT_EQ(RaisedText([&] { TrackingHint_Update(hint, nullptr); }), "");
    EXPECT_TRUE(hintObject->IsActive());
    // The array has one element, so index 1 is just past its end and the managed bounds check
    // raises.
    EXPECT_EQ(RaisedBy([&] { TrackingHint_IsTargetFound(hint, 1, nullptr); }).className, "IndexOutOfRangeException");

    hint->targets = nullptr;
    EXPECT_EQ(RaisedBy([&] { TrackingHint_Update(hint, nullptr); }).className, "NullReferenceException");
    // The array is put back so that the next exception can come only from the unset hint object.
    hint->targets = NewArray(ClassOf(kovra::ids::kType_TrackingKit_TrackableBehaviour), 0);
    hint->hint = nullptr;
    EXPECT_EQ(RaisedBy([&] { TrackingHint_Update(hint, nullptr); }).className, "NullReferenceException");
    for (Palvo::GameObject* go : {host, hintObject, targetObject})
        DestroyObjectImmediate(go);
}

TEST_F(AppScriptsTest, CameraSettingsRegisterOnlyWithAKitBehaviourInTheScene)
{
    Palvo::GameObject* cameraObject = MakeObject("Main Camera");
    auto* settings = AddApp<ArCameraSettings>(*cameraObject, "ArCameraSettings");
    settings->focusMode = 2;
    settings->frameFormat = 1;
    // No kit behaviour: nothing is registered, so nothing reaches the kit.
    EXPECT_EQ(RaisedText([&] { ArCameraSettings_Start(settings, nullptr); }), "");
    EXPECT_FALSE(settings->settingsApplied);

    // With one, the callback goes to it and waits for the kit's start.
    Palvo::GameObject* kitObject = MakeObject("Kit");
    auto* kit = Add<TrackingKit_TrackingKitBehaviour>(*kitObject, "TrackingKit.dll", "TrackingKit", "TrackingKitBehaviour");
    EXPECT_EQ(RaisedText([&] { ArCameraSettings_Start(settings, nullptr); }), "");
    // Start only hands over the callback. The settings stay unapplied until OnArStarted runs,
    // which the test calls itself below in place of the kit.
    EXPECT_EQ(kit->startedCallbackCount, 1);
    EXPECT_FALSE(settings->settingsApplied);

    // Started: the camera device is the kit's; settings already applied do nothing.
    auto* device = TrackingKit_CameraDevice_get_Instance(nullptr);
    EXPECT_EQ(RaisedText([&] { ArCameraSettings_OnArStarted(settings, nullptr); }), "");
    EXPECT_TRUE(settings->settingsApplied);
    EXPECT_EQ(device->focusMode, 2);
    EXPECT_EQ(device->frameFormat, 1);
    // Changed behind the script's back so that a second apply would be visible. The value stays 0,
    // because settingsApplied makes the repeated call do nothing.
    device->focusMode = 0;
    EXPECT_EQ(RaisedText([&] { ArCameraSettings_OnArStarted(settings, nullptr); }), "");
    EXPECT_EQ(device->focusMode, 0);

    // The torch flips first, then the device is told.
    EXPECT_EQ(RaisedText([&] { ArCameraSettings_ToggleTorch(settings, nullptr); }), "");
    // The field for the starting state also holds the current one: the toggle turns it from false
    // to true and passes the new value to the device.
    EXPECT_TRUE(settings->torchOnStart);
    EXPECT_TRUE(device->torch);
    DestroyObjectImmediate(cameraObject);
    DestroyObjectImmediate(kitObject);
}

// ---- TouchRotate --------------------------------------------------------------------------------

TEST_F(AppScriptsTest, AHorizontalDragTurnsTheModelAboutItsOwnUpThroughItsPosition)
{
    Palvo::GameObject* go = MakeObject("Models");
    auto* rotate = AddApp<TouchRotate>(*go, "TouchRotate");
    // The speed is in degrees for each unit of horizontal movement, so a drag of 50 turns the
    // model by 25 degrees.
    EXPECT_EQ(rotate->speed, 0.5f);
    auto* transform = static_cast<Transform*>(go->FindTransform());
    // Tipped forward by 90 degrees about x: its up is world z and its forward world -y.
    transform->SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
    // A half angle of 45 degrees gives 0.7071 for both x and w. Tipping the object makes its own
    // up differ from the world's, so a turn about the wrong axis would show in the checks.
    transform->SetLocalRotation(Quaternionf(0.70710678f, 0.0f, 0.0f, 0.70710678f));

    TouchRotate_Update(rotate, nullptr);  // no touch: nothing
    // The x positions 100, 150, 250 and 300 add 25, 50 and 25 degrees, while the large changes in
    // y add nothing. The first touch only sets the position to measure from, and the last one ends
    // the drag without moving.
    struct Step
    {
        PalvoEngine_Touch touch;
        float turned;  // degrees in all so far
    } const steps[] = {{TouchOf(100.0f, 340.0f, 0), 0.0f},
                       {TouchOf(150.0f, 300.0f, 1), 25.0f},
                       {TouchOf(250.0f, 10.0f, 1), 75.0f},
                       {TouchOf(300.0f, 10.0f, 1), 100.0f},
                       {TouchOf(300.0f, 10.0f, 3), 100.0f}};
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.turned);
        g_Touches = {s.touch};
        TouchRotate_Update(rotate, nullptr);
        const Quaternionf q = transform->GetLocalRotation();
        // Forward (0, 0, 1) rotated by q; turning about world z by a takes (0, -1, 0) to (sin a, -cos a, 0).
        const float fx = 2.0f * (q.x * q.z + q.w * q.y);
        const float fy = 2.0f * (q.y * q.z - q.w * q.x);
        const float fz = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
        // Converts to radians. At 0 degrees the forward is (0, -1, 0), and at 100 degrees it is
        // about (0.985, 0.174, 0).
        const float a = s.turned / 57.29578f;
        EXPECT_NEAR(fx, std::sin(a), 1e-4f);
        EXPECT_NEAR(fy, -std::cos(a), 1e-4f);
        EXPECT_NEAR(fz, 0.0f, 1e-4f);
        // The axis passes through the object's own position, so turning must not move it.
        const Vector3f p = transform->GetLocalPosition();
        EXPECT_NEAR(p.x, 1.0f, 1e-5f);
        EXPECT_NEAR(p.y, 2.0f, 1e-5f);
        EXPECT_NEAR(p.z, 3.0f, 1e-5f);
    }
    DestroyObjectImmediate(go);
}

// ---- The buttons of the scenes ------------------------------------------------------------------
TEST_F(AppScriptsTest, AButtonRunsItsStoredCallsWhenTouchZeroBeginsAndEndsInsideSkippingAMissingMethod)
{
    Palvo::GameObject* host = MakeObject("Panels");
    auto* panels = AddApp<PanelSwitcher>(*host, "PanelSwitcher");
    const std::vector<Palvo::GameObject*> objects = {MakeObject("PanelA"), MakeObject("Detail0", false), MakeObject("Detail1", false)};
    panels->firstGroup = Objects({objects[0]});
    panels->secondGroup = Objects({objects[1], objects[2]});
    panels->extraObject = nullptr;
    // A method the panel switcher does not have, then Show(1); the extra object is unset, so Show
    // raises after switching.
    Palvo::GameObject* buttonObject = MakeObject("Info");
    auto* button = MakeButton(*buttonObject, PalvoEngine_Rect{80.0f, 0.0f, 80.0f, 80.0f},
                              {{reinterpret_cast<KovraObject*>(panels), "Vanish", 1, 0}, {reinterpret_cast<KovraObject*>(panels), "Show", 3, 1}});

    const struct
    {
        // The button covers x from 80 to 160 and y from 0 to 80, so (100, 90) is outside by its
        // height alone and (159, 79) is just inside. The case that clicks comes last, because it
        // switches the panels and nothing switches them back.
        const char* name;
        PalvoEngine_Touch began, ended;
        bool clicked;
    } cases[] = {{"began outside, ended inside", TouchOf(10.0f, 10.0f, 0), TouchOf(100.0f, 10.0f, 3), false},
                 {"began inside, ended outside", TouchOf(100.0f, 10.0f, 0), TouchOf(100.0f, 90.0f, 3), false},
                 {"began inside, canceled inside", TouchOf(100.0f, 10.0f, 0), TouchOf(100.0f, 10.0f, 4), false},
                 {"began and ended inside", TouchOf(100.0f, 10.0f, 0), TouchOf(159.0f, 79.0f, 3), true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        g_Touches = {c.began};
        ScriptTests_TouchButton_Update(button, nullptr);
        g_Touches = {c.ended};
        const Raised raised = RaisedBy([&] { ScriptTests_TouchButton_Update(button, nullptr); });
        // A frame without touches ends each case, so a press left over from one cannot count for
        // the next. It also shows that a finished click does not fire again.
        g_Touches.clear();
        ScriptTests_TouchButton_Update(button, nullptr);
        // Without a click the starting state remains, with PanelA shown. With one, PanelA is
        // hidden and Detail1 is shown, so the missing first method did not stop the second call.
        EXPECT_EQ(Active(objects), (std::vector<bool>{!c.clicked, false, c.clicked}));
        // Show raises only after switching, when it reaches the unset extra object, and the
        // exception passes through the button's Update to the test.
        EXPECT_EQ(raised.className, c.clicked ? "NullReferenceException" : "");
    }
    for (Palvo::GameObject* go : objects)
        DestroyObjectImmediate(go);
    DestroyObjectImmediate(host);
    DestroyObjectImmediate(buttonObject);
}

// ---- The UI widgets -----------------------------------------------------------------------------
TEST_F(AppScriptsTest, AGraphicStartsWhiteAndStoresOnlyAChangedColour)
{
    Palvo::GameObject* go = MakeObject("Fade");
    auto* image = Add<PalvoEngine_UI_Image>(*go, "PalvoEngine.UI.dll", "PalvoEngine.UI", "Image");
    // Nothing has set a colour yet, so this is the value the widget's own construction gives it.
    const PalvoEngine_Color white = PalvoEngine_UI_Graphic_get_color(image, nullptr);
    EXPECT_EQ((std::vector<float>{white.r, white.g, white.b, white.a}), (std::vector<float>{1.0f, 1.0f, 1.0f, 1.0f}));
    PalvoEngine_UI_Graphic_set_color(image, PalvoEngine_Color{0.0f, 0.0f, 0.0f, 0.5f}, nullptr);
    // Read from the field and not through the getter, so the check is on what was stored.
    EXPECT_EQ(image->m_Color.a, 0.5f);
    EXPECT_EQ(image->m_Color.r, 0.0f);
    DestroyObjectImmediate(go);
}
}
