/*
 * Gives UI tests a running script world: setup loads the assemblies, installs the frame managers
 * and settles with two frames. A test then builds objects with the static factories, advances them
 * with Frame and reads the results back. Script output arrives by two routes: the probe lines of
 * the fixture scripts, and the dispatched log, which a registered callback turns into strings in a
 * list shared by the process. Both are emptied at the end of setup, so a test starts with its own
 * output. Component factories work on native objects and return managed ones; ListenerObject goes
 * the other way.
 */
#pragma once
// The script host with the product set and the frame managers, for the UI assembly's tests:
// script components made on native game objects, frames run in the player loop's order.
#include <string>
#include <vector>

#include "Managed/PalvoEngine.UI/Core/UICode.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Hooks/GlobalCallbacks.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/UI/Canvas.h"
#include "Tests/PalvoEngine/EngineApiTestSupport.h"

class UITest : public EngineApiTest
{
protected:
    void SetUp() override
    {
        EngineApiTest::SetUp();
        LoadManager({"PalvoEngine.dll", "PalvoEngine.UI.dll", "ScriptTests.dll"});
        managers.Install();
        time = managers.time;
        // Has to be read after Install and before the first Frame, which dereferences it.
        calls = managers.calls;
        Frame();
        Frame();
        ProbeLinesClear();
        // Registered after the two settling frames, so what they log never reaches Dispatched. The
        // clear that follows drops lines left by an earlier test in the same process.
        GetGlobalCallbacks().logCallbacks.Register(&RecordDispatched);
        Dispatched().clear();
    }
    void TearDown() override
    {
        // The callback goes first, so messages logged while the managers and the host shut down
        // are not recorded.
        GetGlobalCallbacks().logCallbacks.Unregister(&RecordDispatched);
        managers.Uninstall();
        EngineApiTest::TearDown();
    }

    static void ProbeLinesClear();

    // The script log as dispatched: "<log type> <message>" (0 error, 2 warning, 4 exception).
    static std::vector<std::string>& Dispatched()
    {
        static std::vector<std::string> lines;
        return lines;
    }
    static void RecordDispatched(const char* message, const char*, int logType, bool) { Dispatched().push_back(std::to_string(logType) + " " + message); }
    static int32_t ErrorCount()
    {
        // Decides by the first character: "4 ArgumentException: ..." counts, "2 ..." does not. A
        // line is never empty, because RecordDispatched puts the type and a space in front of the
        // message.
        int32_t n = 0;
        for (const std::string& line : Dispatched())
            n += line[0] == '0' || line[0] == '4';
        return n;
    }
    static bool Logged(const std::string& text)
    {
        for (const std::string& line : Dispatched())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    // One frame in the player loop's order, the clock moved by the seconds given first.
    void Frame(double seconds = 0.02)
    {
        // The clock moves before anything runs, so the whole frame sees the new time. Dynamic-rate
        // calls get two passes, and the second gives calls queued by the late update a chance
        // before the frame ends.
        managers.Tick(seconds);
        calls->Update(kRunStartupFrame);
        GetFixedBehaviourManagerInstance()->Update();
        calls->Update(kRunFixedFrameRate);
        GetBehaviourManagerInstance()->Update();
        calls->Update(kRunDynamicFrameRate);
        GetLateBehaviourManagerInstance()->Update();
        calls->Update(kRunDynamicFrameRate);
        calls->Update(kEndOfFrame);
    }

    // A script component of that class on the game object: its managed object.
    static KovraObject* NewScript(Palvo::GameObject& go, const char* className, const char* assembly = "ScriptTests.dll", const char* nameSpace = "ScriptTests")
    {
        std::string error;
        auto* behaviour = static_cast<MonoBehaviour*>(
            AddComponentWithScriptClass(go, MonoBehaviour::kClassID, FindScriptingClass(assembly, nameSpace, className), &error));
        // A function that returns a value cannot hold a fatal ASSERT, so a failure is recorded
        // here with the engine's reason and null is returned.
        EXPECT_NE(behaviour, nullptr) << className << ": " << error;
        return behaviour ? behaviour->GetInstance() : nullptr;
    }

    // A rebuild probe on a rect transform `depth` levels below a root.
    static ScriptTests_RebuildProbe* NewRebuildProbe(int32_t id, int32_t depth = 0)
    {
        UI::RectTransform* parent = nullptr;
        // Depth 2 makes a Level, a second Level below it and then the Probe under that one; depth
        // 0 skips the loop and leaves the parent null.
        for (int32_t i = 0; i < depth; ++i)
            parent = NewRect("Level", parent);
        UI::RectTransform* rect = NewRect("Probe", parent);
        auto* probe = reinterpret_cast<ScriptTests_RebuildProbe*>(NewScript(rect->GetGameObject(), "RebuildProbe"));
        probe->id = id;
        return probe;
    }
    static void Act(ScriptTests_RebuildProbe* probe, int32_t phase, int32_t action, ScriptTests_RebuildProbe* target)
    {
        probe->actPhase = phase;
        probe->action = action;
        probe->target = target;
    }
    static ScriptTests_UIListener* NewListener(int32_t id)
    {
        auto* listener = reinterpret_cast<ScriptTests_UIListener*>(NewScript(*NewGameObject("Listener"), "UIListener"));
        listener->id = id;
        return listener;
    }
    // The game object of a script component.
    static Palvo::GameObject& ListenerObject(void* component)
    {
        // Goes through the native pointer kept in the managed object, so it serves any managed
        // component that still has its native side, a canvas or a text as well as a listener.
        auto* native = static_cast<Palvo::Component*>(ScriptingObjectGetCachedPtr(static_cast<ScriptingObject*>(component)));
        return native->GetGameObject();
    }

    static PalvoEngine_Events_ListenerDelegate_1_PalvoEngine_Color* ColorHandler(ScriptTests_UIListener* listener)
    {
        return kovra::vm::translated::As<PalvoEngine_Events_ListenerDelegate_1_PalvoEngine_Color>(kovra::vm::translated::NewDelegate(
            kovra::ids::kType_PalvoEngine_Events_ListenerDelegate_1_PalvoEngine_Color, listener, kovra::ids::kMethod_ScriptTests_UIListener_OnColor));
    }
    static PalvoEngine_UI_ColorTween ColorTween(PalvoEngine_Color from, PalvoEngine_Color to, int32_t mode, float duration, bool unscaled)
    {
        PalvoEngine_UI_ColorTween tween{};
        tween.m_StartColor = from;
        tween.m_TargetColor = to;
        tween.m_TweenMode = mode;
        tween.m_Duration = duration;
        tween.m_IgnoreTimeScale = unscaled;
        return tween;
    }
    static PalvoEngine_UI_TweenRunner_1_PalvoEngine_UI_ColorTween* ColorRunner(ScriptTests_UIListener* host)
    {
        using namespace kovra::vm::translated;
        auto* runner = As<PalvoEngine_UI_TweenRunner_1_PalvoEngine_UI_ColorTween>(NewObject(kovra::ids::kType_PalvoEngine_UI_TweenRunner_1_PalvoEngine_UI_ColorTween));
        // Allocation and construction are separate calls here: the constructor comes right after
        // NewObject, and Init then ties the runner to the script that hosts it.
        PalvoEngine_UI_TweenRunner_1_PalvoEngine_UI_ColorTween__ctor(runner, nullptr);
        PalvoEngine_UI_TweenRunner_1_PalvoEngine_UI_ColorTween_Init(runner, host, nullptr);
        return runner;
    }
    static KovraObject* NewClipper(int32_t id)
    {
        using namespace kovra::vm::translated;
        auto* clipper = As<ScriptTests_ClipperProbe>(NewObject(kovra::ids::kType_ScriptTests_ClipperProbe));
        ScriptTests_ClipperProbe__ctor(clipper, nullptr);
        clipper->id = id;
        return clipper;
    }
    // An overlay canvas on a rect transform of its own: its managed object.
    static PalvoEngine_Canvas* NewCanvas(const char* name, Transform* parent = nullptr)
    {
        UI::RectTransform* rect = NewRect(name, parent);
        UI::Canvas* canvas = NewObjectWithInstanceID<UI::Canvas>(kMemBaseObject);
        // The canvas has to belong to its game object before OnAfterLoad runs, and the managed
        // wrapper is asked for last, once the native side is complete.
        rect->GetGameObject().AddComponentInternal(canvas);
        canvas->OnAfterLoad(4);
        return reinterpret_cast<PalvoEngine_Canvas*>(GetOrCreateManagedWrapper(canvas));
    }

    static PalvoEngine_Rect Rect(float x, float y, float w, float h)
    {
        PalvoEngine_Rect r;
        r.m_XMin = x;
        r.m_YMin = y;
        r.m_Width = w;
        r.m_Height = h;
        return r;
    }
    static std::vector<float> Values(const PalvoEngine_Rect& r) { return {r.m_XMin, r.m_YMin, r.m_Width, r.m_Height}; }

    ScriptFrameManagers managers;
    TimeManager* time = nullptr;
    DelayedCallManager* calls = nullptr;
};

// Inline, so several test sources can include this header. The block-scope extern names a function
// of the global namespace, so a program that uses this fixture has to link a definition of
// ProbeLines there.
inline void UITest::ProbeLinesClear()
{
    extern std::vector<std::string>& ProbeLines();
    ProbeLines().clear();
}
