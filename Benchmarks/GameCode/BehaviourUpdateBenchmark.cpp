// One Update pass of the behaviour manager over 10,000 behaviours in one queue: the cost of the
// dispatch per behaviour (the behaviours' own Update does nothing).
#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/EngineMessageTable.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/InitCleanup.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Threads/MainThread.h"

namespace
{
constexpr int kBehaviours = 10000;

class CountingBehaviour : public Behaviour
{
    PALVO_DECLARE_CLASS(CountingBehaviour, Behaviour, 310)
public:
    CountingBehaviour(int32_t label, ObjectCreationMode mode) : Behaviour(label, mode), m_Node(this) {}
    void Update() override { ++updates; }
    void RegisterWithManager() override { GetBehaviourManagerInstance()->AddBehaviour(m_Node, 0); }
    void UnregisterFromManager() override { m_Node.RemoveFromList(); }
    int updates = 0;

private:
    BehaviourListNode m_Node;
};

void StartObjectModel()
{
    SetCurrentThreadAsMainThread();
    RunInitCallbacks();
    RegisterEngineClassList();
    RegisterClassIDFor<CountingBehaviour>();
    BuildClassRegistry();
    InitializeManagerContext();
    CreateEngineMessageTables();
    InitializeAllClasses();
    PostInitializeAllClasses();
    BuildEngineMessageTable();
}

// Made once: the benchmark body runs several times (the first runs find the iteration count),
// and every run must update the same 10,000 behaviours, not 10,000 more each time.
const std::vector<CountingBehaviour*>& Behaviours()
{
    static const std::vector<CountingBehaviour*> behaviours = [] {
        StartObjectModel();
        std::vector<CountingBehaviour*> made;
        for (int i = 0; i < kBehaviours; ++i)
        {
            Palvo::GameObject* go = NewObjectWithInstanceID<Palvo::GameObject>(kMemBaseObject);
            go->Activate();
            CountingBehaviour* b = NewObjectWithInstanceID<CountingBehaviour>(kMemBaseObject);
            go->AddComponentInternal(b);
            made.push_back(b);
        }
        GetBehaviourManagerInstance()->Update();  // moves everything into the active list
        return made;
    }();
    return behaviours;
}

void BM_BehaviourManagerUpdate(benchmark::State& state)
{
    const std::vector<CountingBehaviour*>& behaviours = Behaviours();
    BehaviourManager& manager = *GetBehaviourManagerInstance();
    const int before = behaviours.back()->updates;
    for (auto _ : state)
        manager.Update();
    if (behaviours.back()->updates - before != static_cast<int>(state.iterations()))
        state.SkipWithError("a behaviour was not updated once per pass");
    benchmark::DoNotOptimize(behaviours.back()->updates);
    state.SetItemsProcessed(state.iterations() * kBehaviours);
    state.counters["ns_per_behaviour"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kBehaviours, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BehaviourManagerUpdate)->Unit(benchmark::kMicrosecond);
}

BENCHMARK_MAIN();
