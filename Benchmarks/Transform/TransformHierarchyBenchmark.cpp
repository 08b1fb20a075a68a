// World matrices of a 10,000-transform hierarchy recomputed after its root moved: the cost of the
// lazy cache, per transform.
#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/EngineMessageTable.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/InitCleanup.h"
#include "Runtime/Threads/MainThread.h"
#include "Runtime/Transform/Transform.h"

namespace
{
constexpr int kTransforms = 10000;

void StartObjectModel()
{
    SetCurrentThreadAsMainThread();
    RunInitCallbacks();
    RegisterAllClasses();
    InitializeManagerContext();
    CreateEngineMessageTables();
    InitializeAllClasses();
    PostInitializeAllClasses();
    BuildEngineMessageTable();
}

// A tree ten children wide: transform i hangs below transform (i - 1) / 10, four levels deep.
std::vector<Transform*> BuildHierarchy(int count)
{
    std::vector<Transform*> all;
    all.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        Palvo::GameObject* go = NewObjectWithInstanceID<Palvo::GameObject>(kMemBaseObject);
        Transform* t = NewObjectWithInstanceID<Transform>(kMemBaseObject);
        t->ResetToDefaults();
        go->AddComponentInternal(t);
        t->SetLocalTRS(Vector3f(0.1f * static_cast<float>(i % 7), 1.0f, -0.5f), Quaternionf(0.0f, 0.1f, 0.0f, 1.0f),
                       i % 3 == 0 ? Vector3f(1.0f, 1.0f, 1.0f) : Vector3f(1.1f, 1.1f, 1.1f));
        if (i > 0)
            t->SetParent(all[static_cast<size_t>((i - 1) / 10)], kNoParentMessages);
        all.push_back(t);
    }
    return all;
}

void BM_RecomputeWorldMatricesAfterRootMove(benchmark::State& state)
{
    static bool started = false;
    if (!started)
    {
        StartObjectModel();
        started = true;
    }
    static std::vector<Transform*> all = BuildHierarchy(kTransforms);
    Transform* root = all[0];
    Matrix4x4f m;
    float x = 0.0f;
    for (auto _ : state)
    {
        x += 1.0f;
        root->SetLocalPosition(Vector3f(x, 0.0f, 0.0f));
        for (Transform* t : all)
        {
            t->GetCachedLocalToWorld(m);
            benchmark::DoNotOptimize(m);
        }
    }
    state.SetItemsProcessed(state.iterations() * kTransforms);
    // Seconds per item, inverted from a rate of giga-items: nanoseconds per transform.
    state.counters["ns_per_transform"] = benchmark::Counter(static_cast<double>(state.iterations()) * kTransforms / 1e9,
                                                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RecomputeWorldMatricesAfterRootMove)->Unit(benchmark::kMicrosecond);
}

BENCHMARK_MAIN();
