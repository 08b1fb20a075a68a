// A frame's light and environment check with 64 unchanged realtime lights (nothing reaches the
// solver) against the least such a check can do: one SpookyHash over each light's record of the
// bytes GI reads (its quantised world matrix and the other 72 bytes), gathered beforehand.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/EngineMessageTable.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/InitCleanup.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Core/MainThread.h"
#include "Runtime/Transform/Transform.h"

namespace
{
constexpr int kLights = 64;

struct Scene
{
    std::vector<Light*> lights;
};

// Builds the scene on the first call and hands the same one to both benchmarks and all their
// repetitions; it is never deleted, so the light pointers stay in place until the process ends.
Scene& GetScene()
{
    static Scene* scene = nullptr;
    if (scene != nullptr)
        return *scene;
    // Classes have to be registered and initialised before the first object below is created.
    SetCurrentThreadAsMainThread();
    RunInitCallbacks();
    RegisterAllClasses();
    InitializeManagerContext();
    CreateEngineMessageTables();
    InitializeAllClasses();
    PostInitializeAllClasses();
    BuildEngineMessageTable();
    GetRuntimeSceneManager()->CreateInitialScene();
    LightmapSettings* lightmaps = NewObjectWithInstanceID<LightmapSettings>(kMemBaseObject);
    lightmaps->ResetToDefaults();
    lightmaps->GetGISettingsForWriting().m_EnableRealtimeLightmaps = true;
    SetManagerByIndex(kLightmapSettings, lightmaps);
    RenderSettings* render = NewObjectWithInstanceID<RenderSettings>(kMemBaseObject);
    render->ResetToDefaults();
    render->m_AmbientMode = 3;
    render->m_AmbientSkyColor = ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f);
    SetManagerByIndex(kRenderSettings, render);

    scene = new Scene();
    for (int i = 0; i < kLights; ++i)
    {
        Palvo::GameObject* go = NewObjectWithInstanceID<Palvo::GameObject>(kMemBaseObject);
        Transform* t = NewObjectWithInstanceID<Transform>(kMemBaseObject);
        t->ResetToDefaults();
        go->AddComponentInternal(t);
        go->Activate();
        // Lays the lights on an 8 by 8 grid, 2 units apart at height 3: light 13 has column 5 and
        // row 1, so it stands at (10, 3, 2).
        t->SetLocalPosition(Vector3f(static_cast<float>(i % 8) * 2.0f, 3.0f, static_cast<float>(i / 8) * 2.0f));
        Light* light = NewObjectWithInstanceID<Light>(kMemBaseObject);
        light->ResetToDefaults();
        light->GetLightData().m_Type = i % 2 == 0 ? kLightPoint : kLightSpot;
        go->AddComponentInternal(light);
        // Comes last, when the light has its type and sits on an active object that already has a
        // transform.
        light->OnAfterLoad(0);
        scene->lights.push_back(light);
    }
    return *scene;
}

void BM_UpdateLightsAndEnvironment(benchmark::State& state)
{
    GetScene();
    EnlightenRuntimeManager* manager = GetEnlightenRuntimeManager();
    // An untimed first pass takes in the new lights and environment, so the timed passes find
    // nothing changed.
    manager->UpdateEnvironment();
    manager->UpdateLights();
    // No return is needed: once an error is set the loop below runs zero times, and MedianReporter
    // passes over the failed run.
    if (manager->GetLightSet().size() != static_cast<size_t>(kLights))
        state.SkipWithError("the lights do not take part");
    for (auto _ : state)
    {
        manager->UpdateEnvironment();
        manager->UpdateLights();
    }
}

void BM_HashLightRecords(benchmark::State& state)
{
    const Scene& scene = GetScene();
    // 64 bytes of matrix and 72 of other data make 136 with no padding, so the hash reads only
    // bytes that were written.
    struct Record
    {
        int32_t matrix[16];
        uint8_t rest[72];
    };
    std::vector<Record> records(scene.lights.size());
    for (size_t i = 0; i < records.size(); ++i)
    {
        const SharedLightData& d = scene.lights[i]->GetLightData();
        // Keeps thousandths as whole numbers: a translation of 10.0 becomes 10000.5 and is cut to
        // 10000.
        for (int k = 0; k < 16; ++k)
            records[i].matrix[k] = static_cast<int32_t>(d.m_LocalToWorld.m_Data[k] * 1000.0f + 0.5f);
        // The three copies below fill 24 of the 72 bytes; clearing first gives the other 48 a
        // fixed value.
        std::memset(records[i].rest, 0, sizeof(records[i].rest));
        std::memcpy(records[i].rest, &d.m_Type, 4);
        std::memcpy(records[i].rest + 20, &d.m_Range, 4);
        std::memcpy(records[i].rest + 28, &d.m_Color, 16);
    }
    for (auto _ : state)
    {
        uint64_t sum = 0;
        for (const Record& r : records)
        {
            uint64_t a = 0, b = 0;
            SpookyHash::Hash128(&r, sizeof(r), &a, &b);
            // Folding both halves of every hash into a sum that is then consumed keeps the
            // compiler from dropping the work.
            sum += a ^ b;
        }
        benchmark::DoNotOptimize(sum);
    }
}
}  // namespace

// The main in GIUpdateBenchmarks.cpp looks up both functions by these names, so a rename here must
// be repeated there or the ratio prints as not measured.
BENCHMARK(BM_UpdateLightsAndEnvironment)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_HashLightRecords)->Unit(benchmark::kMicrosecond)->UseRealTime();
