// An OnGUI of 50 GUI.Button calls over one layout and one repaint event (the pass with its
// layout step, on the recording device), against 50 native DoButton calls per event with the same
// content and style made directly. The ratio of the medians is printed.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Benchmarks/Common/RatioReport.h"
#include "Benchmarks/Common/ScriptHostStartup.h"
#include "KovraSet/Ids.h"
#include "KovraSet/Layouts.h"
#include "KovraSet/Methods.h"
#include "Runtime/Camera/ScreenManager.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Tests/Graphics/RecordingGfxDevice.h"
#include "libkovra/vm/TranslatedCode.h"

namespace
{
using namespace kovra::vm::translated;
namespace ids = kovra::ids;
constexpr int kButtons = 50;

// The layout's top level is placed against the screen.
class BenchScreen : public ScreenManager
{
public:
    BenchScreen() : ScreenManager(640, 960) {}
};

struct Setup
{
    RecordingGfxDevice device{kRendererOpenGLES3};
    IMGUIModule module;
    GUIStyle* button = nullptr;
    std::vector<uint16_t> label;
    GUIContentRecord content;
    std::vector<Rectf> rects;
};

Setup& Data()
{
    static Setup* setup = [] {
        BenchStartup::StartScriptHost();
        auto* s = new Setup();
        SetScreenManagerFactory([]() -> ScreenManager* { return new BenchScreen(); });
        CreateScreenManager();
        InstallRecordingGraphics();
        SetGfxDevice(&s->device);
        SetRealGfxDevice(&s->device);
        StartupIMGUI();
        SetIIMGUI(&s->module);
        // The skin the script applies: a new skin's default styles.
        auto* skin = As<PalvoEngine_GUISkin>(NewObject(ids::kType_PalvoEngine_GUISkin));
        PalvoEngine_GUISkin__ctor(skin, MethodOf(ids::kMethod_PalvoEngine_GUISkin__ctor));
        AttachEngineObjectToScriptableInstance(reinterpret_cast<ScriptingObject*>(skin));
        PalvoEngine_GUISkin_Refresh(skin, MethodOf(ids::kMethod_PalvoEngine_GUISkin_Refresh));
        StaticFields<ScriptTests_GUIButtons_StaticFields>(ClassOf(ids::kType_ScriptTests_GUIButtons))->skin = skin;
        s->button = reinterpret_cast<GUIStyle*>(skin->m_button->m_Ptr);
        ScriptingClass* buttons = FindScriptingClass("ScriptTests.dll", "ScriptTests", "GUIButtons");
        Palvo::GameObject* go = CreateGameObject("Buttons", "Transform", nullptr);
        std::string error;
        if (AddComponentWithScriptClass(*go, MonoBehaviour::kClassID, buttons, &error) == nullptr)
            std::abort();
        const std::string text = "Button";
        s->label.assign(text.begin(), text.end());
        s->content.text.BorrowFrom(s->label.data(), static_cast<int32_t>(s->label.size()));
        for (int i = 0; i < kButtons; ++i)
            s->rects.push_back(Rectf(static_cast<float>(10 + (i % 5) * 130), static_cast<float>(10 + (i / 5) * 40), 120.0f, 32.0f));
        return s;
    }();
    return *setup;
}

void BM_OnGUIButtons(benchmark::State& state)
{
    Data();
    GUIEventData repaint(0);
    repaint.type = kGUIRepaint;
    repaint.mousePositionX = repaint.mousePositionY = -100.0f;
    for (auto _ : state)
    {
        GUIEventData event = repaint;
        DoGUIEvent(event, false);
    }
    state.SetItemsProcessed(state.iterations() * kButtons * 2);
}
BENCHMARK(BM_OnGUIButtons)->Unit(benchmark::kMicrosecond);

void BM_DirectButtons(benchmark::State& state)
{
    Setup& s = Data();
    GUIEventData warm(0);
    warm.type = kGUIRepaint;
    DoGUIEvent(warm, false);
    GUIDisplayState& display = *GetGUIDisplayState(0);
    GUIEventData event(0);
    event.mousePositionX = event.mousePositionY = -100.0f;
    GUIEventData* saved = display.currentEvent;
    const bool owned = display.ownsCurrentEvent;
    display.ownsCurrentEvent = false;
    display.currentEvent = &event;
    BehaviourGUIState ids;
    for (auto _ : state)
    {
        for (int32_t type : {kGUILayout, kGUIRepaint})
        {
            event.type = type;
            display.clipStack.BeginClipPass(event);
            BeginBehaviourGUI(display, &ids);
            for (const Rectf& rect : s.rects)
                benchmark::DoNotOptimize(DoButton(display, rect, &s.content, s.button));
            EndBehaviourGUI(display);
            display.clipStack.EndClipPass(event);
        }
    }
    display.currentEvent = saved;
    display.ownsCurrentEvent = owned;
    state.SetItemsProcessed(state.iterations() * kButtons * 2);
}
BENCHMARK(BM_DirectButtons)->Unit(benchmark::kMicrosecond);
}  // namespace

int main(int argc, char** argv)
{
    return BenchRatios::RunAndPrintRatios(argc, argv,
                                          {{"OnGUI of 50 GUI.Button over layout and repaint / 50 native DoButton per event", "BM_OnGUIButtons",
                                            "BM_DirectButtons", "<= 2.0"}});
}
