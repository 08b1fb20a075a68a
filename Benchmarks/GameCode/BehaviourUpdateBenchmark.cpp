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

void BM_BehaviourManagerUpdate(benchmark::State& state)
{
    StartObjectModel();
    std::vector<CountingBehaviour*> behaviours;
    for (int i = 0; i < kBehaviours; ++i)
    {
        Palvo::GameObject* go = NewObjectWithInstanceID<Palvo::GameObject>(kMemBaseObject);
        go->Activate();
        CountingBehaviour* b = NewObjectWithInstanceID<CountingBehaviour>(kMemBaseObject);
        go->AddComponentInternal(b);
        behaviours.push_back(b);
    }
    BehaviourManager& manager = *GetBehaviourManagerInstance();
    manager.Update();  // moves everything into the active list
    for (auto _ : state)
        manager.Update();
    benchmark::DoNotOptimize(behaviours.back()->updates);
    state.SetItemsProcessed(state.iterations() * kBehaviours);
    state.counters["ns_per_behaviour"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kBehaviours, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BehaviourManagerUpdate)->Unit(benchmark::kMicrosecond);
}

BENCHMARK_MAIN();
