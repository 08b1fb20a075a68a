// 10,000 script behaviours each moving its own transform, `transform.position = transform.position
// + d` in translated code (Component.transform, the struct property and the vector operator),
// against the engine's SetWorldPosition(GetWorldPosition() + d) on the same transforms. The ratio
// of the medians is printed.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Benchmarks/Common/RatioReport.h"
#include "Benchmarks/Common/ScriptHostStartup.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Transform/Transform.h"

#include "KovraSet/Methods.h"

namespace
{
// Moves one set of transforms by a small step per iteration, once from script and once from C++.
// Data creates the objects on first use and keeps two views of them: the native transforms for
// EngineBehaviourPosition and a managed array of behaviours for ScriptBehaviourPosition. Step
// gives both sides the same alternating offset, and main registers them and asks for their ratio.
constexpr int kBehaviours = 10000;

struct Scene
{
    // Entry i is the transform of the behaviour at index i in steppers.
    std::vector<Transform*> natives;
    KovraArray* steppers = nullptr;  // the behaviours' wrappers, kept reachable by a pinned handle
};

Scene& Data()
{
    static Scene scene = [] {
        BenchStartup::StartScriptHost();
        Scene s;
        ScriptingClass* stepper = FindScriptingClass("ScriptTests.dll", "ScriptTests", "PositionStepper");
        s.steppers = ScriptingArrayNew(stepper, 0, kBehaviours);
        // Pinned before the loop, which creates managed objects and so may set off a collection.
        // The array then keeps its elements reachable, so one handle serves for 10,000 wrappers.
        ScriptingGCHandleNewPinned(reinterpret_cast<KovraObject*>(s.steppers));
        for (int i = 0; i < kBehaviours; ++i)
        {
            Palvo::GameObject* go = CreateGameObject("Stepper", "Transform", nullptr);
            std::string error;
            Palvo::Component* behaviour = AddComponentWithScriptClass(*go, MonoBehaviour::kClassID, stepper, &error);
            if (behaviour == nullptr)
                std::abort();
            // The transform is the component the object was created with, so it comes first, ahead
            // of the script added above.
            auto* transform = static_cast<Transform*>(go->GetComponentPtrAtIndex(0));
            transform->SetLocalPosition(Vector3f(0.5f * float(i % 13), 1.0f, float(i % 7)));
            s.natives.push_back(transform);
            ScriptingArraySetElement(s.steppers, i, GetOrCreateManagedWrapper(behaviour));
        }
        return s;
    }();
    return scene;
}

// Steps back and forth so that positions stay where they started.
float Step(int64_t iteration)
{
    // Even iterations add 0.25 and odd ones take it away. The starting z is a whole number from 0
    // to 6 and 0.25 is exact in binary, so 3 goes to 3.25 and back to 3 with no rounding error to
    // build up.
    return (iteration & 1) != 0 ? -0.25f : 0.25f;
}

// The whole array goes over in one call per iteration, so entering translated code is paid for
// once and not per behaviour.
void ScriptBehaviourPosition(benchmark::State& state)
{
    Scene& scene = Data();
    int64_t iteration = 0;
    for (auto _ : state)
        ScriptTests_PositionStepper_StepAll(scene.steppers, PalvoEngine_Vector3{0.0f, 0.0f, Step(iteration++)}, nullptr);
}

void EngineBehaviourPosition(benchmark::State& state)
{
    Scene& scene = Data();
    int64_t iteration = 0;
    for (auto _ : state)
    {
        const Vector3f step(0.0f, 0.0f, Step(iteration++));
        for (Transform* t : scene.natives)
            t->SetWorldPosition(t->GetWorldPosition() + step);
        benchmark::ClobberMemory();
    }
}
}  // namespace

int main(int argc, char** argv)
{
    for (auto* benchmark : {benchmark::RegisterBenchmark("ScriptBehaviourPosition", ScriptBehaviourPosition),
                            benchmark::RegisterBenchmark("EngineBehaviourPosition", EngineBehaviourPosition)})
        benchmark->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime();
    return BenchRatios::RunAndPrintRatios(
        argc, argv,
        {{"transform.position += d from 10,000 script behaviours, script / engine", "ScriptBehaviourPosition", "EngineBehaviourPosition", "<= 3"}});
}
