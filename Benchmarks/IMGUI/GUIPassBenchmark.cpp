// A GUI repaint pass over 20 behaviours whose OnGUI does nothing, against the same 60 managed
// invocations (BeginGUI, OnGUI, EndGUI for each behaviour) made directly. The ratio of the medians
// is printed.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Benchmarks/Common/RatioReport.h"
#include "Benchmarks/Common/ScriptHostStartup.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingInvocation.h"

namespace
{
constexpr int kBehaviours = 20;

struct Setup
{
    IMGUIModule module;
    std::vector<MonoBehaviour*> behaviours;
    const ScriptingMethod* beginGUI = nullptr;
    const ScriptingMethod* endGUI = nullptr;
    const ScriptingMethod* onGUI = nullptr;
};

Setup& Data()
{
    static Setup* setup = [] {
        BenchStartup::StartScriptHost();
        auto* s = new Setup();
        StartupIMGUI();
        SetIIMGUI(&s->module);
        ScriptingClass* empty = FindScriptingClass("ScriptTests.dll", "ScriptTests", "GUIEmpty");
        for (int i = 0; i < kBehaviours; ++i)
        {
            Palvo::GameObject* go = CreateGameObject(("GUI " + std::to_string(i)).c_str(), "Transform", nullptr);
            std::string error;
            auto* b = static_cast<MonoBehaviour*>(AddComponentWithScriptClass(*go, MonoBehaviour::kClassID, empty, &error));
            if (b == nullptr)
                std::abort();
            b->SetUseGUILayout(false);
            s->behaviours.push_back(b);
        }
        s->beginGUI = FindScriptingMethod("PalvoEngine.dll", "PalvoEngine", "GUIUtility", "BeginGUI");
        s->endGUI = FindScriptingMethod("PalvoEngine.dll", "PalvoEngine", "GUIUtility", "EndGUI");
        s->onGUI = ScriptingFindMethod(empty, "OnGUI", 0);
        if (s->beginGUI == nullptr || s->endGUI == nullptr || s->onGUI == nullptr)
            std::abort();
        return s;
    }();
    return *setup;
}

void BM_GUIPass(benchmark::State& state)
{
    Data();
    GUIEventData repaint(0);
    repaint.type = kGUIRepaint;
    for (auto _ : state)
    {
        GUIEventData event = repaint;
        DoGUIEvent(event, false);
    }
    state.SetItemsProcessed(state.iterations() * kBehaviours);
}
BENCHMARK(BM_GUIPass)->Unit(benchmark::kMicrosecond);

void BM_DirectInvocations(benchmark::State& state)
{
    Setup& s = Data();
    GUIEventData repaint(0);
    repaint.type = kGUIRepaint;
    DoGUIEvent(repaint, false);  // the master event exists and is current
    GUIDisplayState& display = *GetGUIDisplayState(0);
    for (auto _ : state)
    {
        for (MonoBehaviour* b : s.behaviours)
        {
            ++display.nestingDepth;
            ScriptingInvocation begin(s.beginGUI);
            begin.arguments.AddInt(0);
            begin.arguments.AddInt(b->GetInstanceID());
            begin.arguments.AddInt(0);
            begin.Invoke();
            ScriptingInvocation call(s.onGUI);
            call.object = b->GetInstance();
            call.Invoke();
            ScriptingInvocation end(s.endGUI);
            end.arguments.AddInt(0);
            end.Invoke();
            --display.nestingDepth;
        }
    }
    state.SetItemsProcessed(state.iterations() * kBehaviours);
}
BENCHMARK(BM_DirectInvocations)->Unit(benchmark::kMicrosecond);
}  // namespace

int main(int argc, char** argv)
{
    return BenchRatios::RunAndPrintRatios(argc, argv,
                                          {{"GUI pass over 20 empty OnGUI behaviours / their 60 invocations made directly", "BM_GUIPass",
                                            "BM_DirectInvocations", "<= 1.3"}});
}
