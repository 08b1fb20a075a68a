// Reading and writing Transform.position on 10,000 transforms from translated script code, through
// the generated wrappers and the internal calls, against the same loop over the engine's
// Transform::GetWorldPosition and SetWorldPosition. The transforms are roots (argument 0) or
// children of 100 rotated, scaled roots (argument 1). The ratios of the medians are printed.
#include <benchmark/benchmark.h>

#include <vector>

#include "Benchmarks/Common/ObjectModelStartup.h"
#include "Benchmarks/Common/RatioReport.h"
#include "Benchmarks/Common/ScriptHostStartup.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Core/MainThread.h"
#include "Runtime/Transform/Transform.h"

#include "KovraSet/Methods.h"

namespace
{
constexpr int kTransforms = 10000;
constexpr int kParents = 100;

struct Scene
{
    std::vector<Transform*> natives;
    KovraArray* managed = nullptr;  // their wrappers, kept reachable by a pinned handle
};

Transform* MakeTransform()
{
    Palvo::GameObject* go = NewObjectWithInstanceID<Palvo::GameObject>(kMemBaseObject);
    Transform* t = NewObjectWithInstanceID<Transform>(kMemBaseObject);
    t->ResetToDefaults();
    go->AddComponentInternal(t);
    return t;
}

Scene BuildScene(bool withParents)
{
    Scene scene;
    std::vector<Transform*> parents;
    if (withParents)
    {
        for (int i = 0; i < kParents; ++i)
        {
            Transform* parent = MakeTransform();
            parent->SetLocalTRS(Vector3f(float(i), 2.0f, -1.0f), Quaternionf(0.0f, 0.38268343f, 0.0f, 0.92387953f), Vector3f(2.0f, 2.0f, 2.0f));
            parents.push_back(parent);
        }
    }
    scene.managed = ScriptingArrayNew(FindScriptingClass("PalvoEngine.dll", "PalvoEngine", "Transform"), 0, kTransforms);
    ScriptingGCHandleNewPinned(reinterpret_cast<KovraObject*>(scene.managed));
    for (int i = 0; i < kTransforms; ++i)
    {
        Transform* t = MakeTransform();
        t->SetLocalPosition(Vector3f(0.5f * float(i % 13), 1.0f, float(i % 7)));
        if (withParents)
            t->SetParent(parents[static_cast<size_t>(i % kParents)], kNoParentMessages);
        scene.natives.push_back(t);
        ScriptingArraySetElement(scene.managed, i, GetOrCreateManagedWrapper(t));
    }
    return scene;
}

Scene& Data(bool withParents)
{
    static bool started = [] {
        BenchStartup::StartScriptHost();
        return true;
    }();
    (void)started;
    static Scene roots = BuildScene(false);
    static Scene children = BuildScene(true);
    return withParents ? children : roots;
}

// Steps back and forth so that positions stay where they started.
float Step(int64_t iteration)
{
    return (iteration & 1) != 0 ? -0.25f : 0.25f;
}

void ScriptTransformPosition(benchmark::State& state)
{
    Scene& scene = Data(state.range(0) != 0);
    int64_t iteration = 0;
    for (auto _ : state)
    {
        const PalvoEngine_Vector3 step{0.0f, 0.0f, Step(iteration++)};
        ScriptTests_TransformMover_MoveAll(scene.managed, step, nullptr);
    }
}

void EngineTransformPosition(benchmark::State& state)
{
    Scene& scene = Data(state.range(0) != 0);
    int64_t iteration = 0;
    for (auto _ : state)
    {
        const Vector3f step(0.0f, 0.0f, Step(iteration++));
        for (Transform* t : scene.natives)
        {
            Vector3f position = t->GetWorldPosition();
            position = position + step;
            t->SetWorldPosition(position);
        }
        benchmark::ClobberMemory();
    }
}
}  // namespace

int main(int argc, char** argv)
{
    for (auto* benchmark : {benchmark::RegisterBenchmark("ScriptTransformPosition", ScriptTransformPosition),
                            benchmark::RegisterBenchmark("EngineTransformPosition", EngineTransformPosition)})
        benchmark->Arg(0)->Arg(1)->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime();
    // The repetitions take turns, so a change of load falls on both sides of a ratio alike.
    return BenchRatios::RunInterleavedAndPrintRatios(
        argc, argv,
        {{"transform.position get and set on 10,000 root transforms, script / engine", "ScriptTransformPosition/0",
          "EngineTransformPosition/0",
          "<= 1.3; prescribed: each access is the translated loop's checked element load, the property wrapper, its cell and the "
          "internal call with the wrapper's native pointer, where the engine loop calls the accessor directly"},
         {"transform.position get and set on 10,000 child transforms, script / engine", "ScriptTransformPosition/1",
          "EngineTransformPosition/1", "<= 1.5"}});
}
