// One Update pass of the behaviour manager over 10,000 behaviours in one queue: the cost of the
// dispatch per behaviour (the behaviours' own Update only counts), against a plain loop of virtual
// calls over 10,000 objects that do the same.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Benchmarks/Common/ObjectModelStartup.h"
#include "Benchmarks/Common/RatioReport.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/EngineMessageTable.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/InitCleanup.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Core/MainThread.h"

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
    BenchStartup::StartObjectModel([] { RegisterClassIDFor<CountingBehaviour>(); });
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

// Time per behaviour: a rate of behaviours per second, inverted (printed in seconds, e.g. "4.7ns").
benchmark::Counter TimePerBehaviour(const benchmark::State& state)
{
    return benchmark::Counter(static_cast<double>(state.iterations()) * kBehaviours, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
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
    state.counters["time_per_behaviour"] = TimePerBehaviour(state);
}
BENCHMARK(BM_BehaviourManagerUpdate)->Unit(benchmark::kMicrosecond);

// The reference: the same count of objects, each made on its own, called through a virtual Update.
struct PlainBase
{
    virtual ~PlainBase() = default;
    virtual void Update() = 0;
};

// Kept out of line: a behaviour's Update is never inlined into the pass either.
struct PlainCounter : PlainBase
{
    [[gnu::noinline]] void Update() override { ++updates; }
    int updates = 0;
};

void BM_PlainVirtualUpdateLoop(benchmark::State& state)
{
    std::vector<std::unique_ptr<PlainBase>> objects;
    for (int i = 0; i < kBehaviours; ++i)
        objects.push_back(std::make_unique<PlainCounter>());
    for (auto _ : state)
    {
        for (const std::unique_ptr<PlainBase>& object : objects)
            object->Update();
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(static_cast<PlainCounter&>(*objects.back()).updates);
    state.SetItemsProcessed(state.iterations() * kBehaviours);
    state.counters["time_per_behaviour"] = TimePerBehaviour(state);
}
BENCHMARK(BM_PlainVirtualUpdateLoop)->Unit(benchmark::kMicrosecond);

// The same 10,000 behaviours, called from a plain array in the same order: what is left of the
// pass's cost against this is the manager's own (lists, relinking), not the objects' memory.
void BM_SameBehavioursPlainLoop(benchmark::State& state)
{
    const std::vector<CountingBehaviour*>& behaviours = Behaviours();
    const std::vector<Behaviour*> plain(behaviours.begin(), behaviours.end());
    const int before = behaviours.back()->updates;
    for (auto _ : state)
    {
        for (Behaviour* behaviour : plain)
            behaviour->Update();
        benchmark::ClobberMemory();
    }
    if (behaviours.back()->updates - before != static_cast<int>(state.iterations()))
        state.SkipWithError("a behaviour was not updated once per pass");
    state.SetItemsProcessed(state.iterations() * kBehaviours);
    state.counters["time_per_behaviour"] = TimePerBehaviour(state);
}
BENCHMARK(BM_SameBehavioursPlainLoop)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    return BenchRatios::RunAndPrintRatios(
        argc, argv, {{"behaviour Update pass / plain loop over the same behaviours", "BM_BehaviourManagerUpdate", "BM_SameBehavioursPlainLoop", "<= 1.4"},
         {"behaviour Update pass / plain virtual-call loop over small objects", "BM_BehaviourManagerUpdate", "BM_PlainVirtualUpdateLoop", "report"}});
}
