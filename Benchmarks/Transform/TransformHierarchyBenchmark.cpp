// World matrices of a 10,000-transform hierarchy recomputed after its root moved: the cost of the
// change notification and the lazy cache, per transform, against a hand-written loop that keeps
// the same hierarchy in arrays (parents before children) and recomputes every world matrix.
#include <benchmark/benchmark.h>

#include <vector>

#include "Benchmarks/Common/RatioReport.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/EngineMessageTable.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/InitCleanup.h"
#include "Runtime/Core/MainThread.h"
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

// Time per transform: a rate of transforms per second, inverted (printed in seconds, e.g. "30ns").
benchmark::Counter TimePerTransform(const benchmark::State& state)
{
    return benchmark::Counter(static_cast<double>(state.iterations()) * kTransforms, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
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
    state.counters["time_per_transform"] = TimePerTransform(state);
}
BENCHMARK(BM_RecomputeWorldMatricesAfterRootMove)->Unit(benchmark::kMicrosecond);

// The same tree, the same local values and the same matrix functions, in plain arrays.
void BM_HandWrittenWorldMatrixLoop(benchmark::State& state)
{
    std::vector<Vector3f> positions(kTransforms), scales(kTransforms);
    std::vector<Quaternionf> rotations(kTransforms, Quaternionf(0.0f, 0.1f, 0.0f, 1.0f));
    std::vector<int> parents(kTransforms);
    for (int i = 0; i < kTransforms; ++i)
    {
        positions[i] = Vector3f(0.1f * static_cast<float>(i % 7), 1.0f, -0.5f);
        scales[i] = i % 3 == 0 ? Vector3f(1.0f, 1.0f, 1.0f) : Vector3f(1.1f, 1.1f, 1.1f);
        parents[i] = i == 0 ? -1 : (i - 1) / 10;
    }
    std::vector<Matrix4x4f> world(kTransforms);
    Matrix4x4f m;
    float x = 0.0f;
    for (auto _ : state)
    {
        x += 1.0f;
        positions[0] = Vector3f(x, 0.0f, 0.0f);
        for (int i = 0; i < kTransforms; ++i)
        {
            Matrix4x4f local;
            local.SetTranslationRotationScale(positions[i], rotations[i], scales[i]);
            if (parents[i] < 0)
                world[i] = local;
            else
                MultiplyMatrices3x4(world[parents[i]], local, world[i]);
        }
        for (int i = 0; i < kTransforms; ++i)
        {
            m = world[i];
            benchmark::DoNotOptimize(m);
        }
    }
    state.SetItemsProcessed(state.iterations() * kTransforms);
    state.counters["time_per_transform"] = TimePerTransform(state);
}
BENCHMARK(BM_HandWrittenWorldMatrixLoop)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    return BenchRatios::RunAndPrintRatios(argc, argv,
                                          {{"world matrices after a root move, transform hierarchy / hand-written loop",
                                            "BM_RecomputeWorldMatricesAfterRootMove", "BM_HandWrittenWorldMatrixLoop", "<= 1.3"}});
}
