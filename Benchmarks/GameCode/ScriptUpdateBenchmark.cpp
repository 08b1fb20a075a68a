// One Update pass of the behaviour manager over 10,000 script components whose Update increments
// a field (ScriptTests.CountingProbe), against the same pass over 10,000 C++ behaviours that do the
// same. Everything is made once per process: the benchmark bodies run several times.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Benchmarks/Common/ObjectModelStartup.h"
#include "Benchmarks/Common/RatioReport.h"
#include "Benchmarks/Common/ScriptHostStartup.h"

#include "KovraSet/Layouts.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/EngineMessageTable.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/InitCleanup.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Core/MainThread.h"

namespace
{
constexpr int kBehaviours = 10000;

// The C++ side: its own manager, so that each pass walks one population only.
BehaviourManager* s_NativeManager;

class NativeCounter : public Behaviour
{
    PALVO_DECLARE_CLASS(NativeCounter, Behaviour, 310)
public:
    NativeCounter(int32_t label, ObjectCreationMode mode) : Behaviour(label, mode), m_Node(this) {}
    void Update() override { ++count; }
    void RegisterWithManager() override { s_NativeManager->AddBehaviour(m_Node, 0); }
    void UnregisterFromManager() override { m_Node.RemoveFromList(); }
    int count = 0;

private:
    BehaviourListNode m_Node;
};

struct World
{
    std::vector<NativeCounter*> native;
    std::vector<ScriptTests_CountingProbe*> scripts;
};

const World& TheWorld()
{
    static const World world = [] {
        BenchStartup::StartObjectModel([] { RegisterClassIDFor<NativeCounter>(); });
        BenchStartup::StartScriptManager();
        s_NativeManager = new BehaviourManager();

        World made;
        ScriptingClass* probe = FindScriptingClass("ScriptTests.dll", "ScriptTests", "CountingProbe");
        for (int i = 0; i < kBehaviours; ++i)
        {
            Palvo::GameObject* go = CreateGameObjectWithName("script");
            std::string error;
            auto* behaviour = static_cast<MonoBehaviour*>(AddComponentWithScriptClass(*go, MonoBehaviour::kClassID, probe, &error));
            made.scripts.push_back(static_cast<ScriptTests_CountingProbe*>(behaviour->GetInstance()));
        }
        // The same game objects as the scripts' (each with its Transform), so that both sides walk
        // the same kind of memory and only the behaviours differ.
        for (int i = 0; i < kBehaviours; ++i)
        {
            Palvo::GameObject* go = CreateGameObjectWithName("native");
            NativeCounter* b = NewObjectWithInstanceID<NativeCounter>(kMemBaseObject);
            go->AddComponentInternal(b);
            made.native.push_back(b);
        }
        // Moves everything into the active lists and runs each script's Start.
        GetBehaviourManagerInstance()->Update();
        s_NativeManager->Update();
        return made;
    }();
    return world;
}

benchmark::Counter TimePerBehaviour(const benchmark::State& state)
{
    return benchmark::Counter(static_cast<double>(state.iterations()) * kBehaviours, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ScriptBehaviourUpdatePass(benchmark::State& state)
{
    const World& world = TheWorld();
    BehaviourManager& manager = *GetBehaviourManagerInstance();
    const int before = world.scripts.back()->count;
    for (auto _ : state)
        manager.Update();
    if (world.scripts.back()->count - before != static_cast<int>(state.iterations()))
        state.SkipWithError("a script was not updated once per pass");
    state.SetItemsProcessed(state.iterations() * kBehaviours);
    state.counters["time_per_behaviour"] = TimePerBehaviour(state);
}
BENCHMARK(BM_ScriptBehaviourUpdatePass)->Unit(benchmark::kMicrosecond);

void BM_NativeBehaviourUpdatePass(benchmark::State& state)
{
    const World& world = TheWorld();
    const int before = world.native.back()->count;
    for (auto _ : state)
        s_NativeManager->Update();
    if (world.native.back()->count - before != static_cast<int>(state.iterations()))
        state.SkipWithError("a behaviour was not updated once per pass");
    state.SetItemsProcessed(state.iterations() * kBehaviours);
    state.counters["time_per_behaviour"] = TimePerBehaviour(state);
}
BENCHMARK(BM_NativeBehaviourUpdatePass)->Unit(benchmark::kMicrosecond);
}


int main(int argc, char** argv)
{
    return BenchRatios::RunAndPrintRatios(
        argc, argv, {{"script Update pass / C++ Update pass over 10,000 behaviours", "BM_ScriptBehaviourUpdatePass", "BM_NativeBehaviourUpdatePass", "<= 1.6"}});
}
