// A GUI repaint pass over 20 behaviours whose OnGUI does nothing, against the same 60 managed
// invocations (BeginGUI, OnGUI, EndGUI for each behaviour) made directly. The goal's line comes from
// the two sides taking turns inside one run; the ratio of their medians is printed.
#include <benchmark/benchmark.h>

#include <cstdio>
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

void GUIPass(const GUIEventData& repaint)
{
    GUIEventData event = repaint;
    DoGUIEvent(event, false);
}

// The master event must exist and be current before the first direct round (one pass makes it so).
void DirectInvocations(const Setup& s, GUIDisplayState& display)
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

GUIEventData Repaint()
{
    GUIEventData repaint(0);
    repaint.type = kGUIRepaint;
    return repaint;
}

void BM_GUIPass(benchmark::State& state)
{
    Data();
    const GUIEventData repaint = Repaint();
    for (auto _ : state)
        GUIPass(repaint);
    state.SetItemsProcessed(state.iterations() * kBehaviours);
}
BENCHMARK(BM_GUIPass)->Unit(benchmark::kMicrosecond);

void BM_DirectInvocations(benchmark::State& state)
{
    Setup& s = Data();
    const GUIEventData repaint = Repaint();
    GUIPass(repaint);
    GUIDisplayState& display = *GetGUIDisplayState(0);
    for (auto _ : state)
        DirectInvocations(s, display);
    state.SetItemsProcessed(state.iterations() * kBehaviours);
}
BENCHMARK(BM_DirectInvocations)->Unit(benchmark::kMicrosecond);

// The two sides taking turns inside one run, 100 passes (or 100 direct rounds) a sample, so that both
// meet the same machine: a repetition of either side alone lasts 70 ms, short enough for one burst
// of load to move it alone. Counters: the median pass of each side, wall and thread CPU time.
constexpr int kPassesPerSample = 100;

void BM_GUIPassBesideDirect(benchmark::State& state)
{
    Setup& s = Data();
    const GUIEventData repaint = Repaint();
    GUIPass(repaint);
    GUIDisplayState& display = *GetGUIDisplayState(0);
    std::vector<double> wall[2], cpu[2];
    BenchRatios::TakeTurns(
        state, wall, cpu, [](int) {},
        [&](int side) {
            for (int i = 0; i < kPassesPerSample; ++i)
            {
                if (side == 0)
                    GUIPass(repaint);
                else
                    DirectInvocations(s, display);
            }
        });
    const double perPass = 1e6 / kPassesPerSample;
    static const char* const kSides[2] = {"pass", "direct"};
    BenchRatios::SetSideCounters(state, wall, cpu, kSides, "us", perPass);
}
// 200 pairs of samples per repetition, whatever the minimum time asked: about 0.2 s.
BENCHMARK(BM_GUIPassBesideDirect)->Unit(benchmark::kMillisecond)->Iterations(200);
}  // namespace

int main(int argc, char** argv)
{
    return BenchRatios::RunAndPrintRatios(
        argc, argv,
        {{"GUI pass over 20 empty OnGUI behaviours / their 60 invocations made directly", "BM_GUIPassBesideDirect", "BM_GUIPassBesideDirect", "<= 1.3",
          "pass_us", "direct_us"},
         {"the same, each side's repetitions run apart", "BM_GUIPass", "BM_DirectInvocations", "report"}});
}
