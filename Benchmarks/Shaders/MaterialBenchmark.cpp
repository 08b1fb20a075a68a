// Pass application through a material beside the bare pass application it wraps, with the same
// sheet and state key on the recording device: what the material adds per draw (keyword union and
// restore, built and hash checks, the set-pass count). Then a bound float written before every
// pass, which refreshes the state hash each time. Set-up is outside the timed loops; each timed
// iteration applies a batch of passes, the two sides' repetitions take turns, and the ratio is of
// the medians.

#include <benchmark/benchmark.h>

#include "Benchmarks/Common/RatioReport.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Core/InitCleanup.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Core/MainThread.h"
#include "Tests/Graphics/RecordingGfxDevice.h"

namespace
{
const char* const kText = R"(Shader "Bench/Material" {
    Properties {
        _Color ("c", Color) = (1, 0.5, 0.25, 1)
        _SrcBlend ("s", Float) = 1
        _DstBlend ("d", Float) = 0
        _MainTex ("t", 2D) = "white" { }
    }
    SubShader { Pass {
        Blend [_SrcBlend] [_DstBlend]
        Program "vp" { SubProgram "gles3 " { "void main() {}" } }
        Program "fp" { SubProgram "gles3 " { "" } }
    } }
})";

struct Fixture
{
    RecordingGfxDevice device{kRendererOpenGLES3};
    Shader* shader = nullptr;
    Material* material = nullptr;

    Fixture()
    {
        InstallRecordingGraphics();
        GetGraphicsCaps().gles.level = 2;
        GetGraphicsCaps().gles.shaderAPINames[0] = "gles3 ";
        GetGraphicsCaps().gles.shaderAPINameCount = 1;
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
        shader = NewObjectWithInstanceID<Shader>(kMemShader);
        shader->SetScript(kText);
        material = Material::CreateMaterial(shader, 0);
        material->SetPass(0, GetGlobalShaderState(), 0);
    }
    // The recording device keeps every call: emptied after every batch, inside the timing (both
    // sides record the same calls, and the emptied array keeps its room, so nothing grows).
    void Trim() { device.calls.clear(); }
};

// Passes per timed iteration: one pass takes well under a microsecond, which one scheduler
// hiccup would outweigh.
constexpr int kPassesPerIteration = 256;

Fixture& Bench()
{
    static Fixture fixture;
    return fixture;
}

void BM_MaterialSetPass(benchmark::State& state)
{
    Fixture& f = Bench();
    GlobalShaderState& global = GetGlobalShaderState();
    for (auto _ : state)
    {
        for (int i = 0; i < kPassesPerIteration; ++i)
            benchmark::DoNotOptimize(f.material->SetPass(0, global, 0));
        f.Trim();
    }
    state.SetItemsProcessed(state.iterations() * kPassesPerIteration);
}

void BM_PassApplyPass(benchmark::State& state)
{
    Fixture& f = Bench();
    GlobalShaderState& global = GetGlobalShaderState();
    SharedMaterialData* record = f.material->AcquireSharedMaterialData();
    VozoreVar::Pass& pass = f.shader->GetRuntimeShader()->GetSubShader(0).GetPass(0);
    const int32_t key = static_cast<int32_t>(record->stateHash);
    for (auto _ : state)
    {
        for (int i = 0; i < kPassesPerIteration; ++i)
            benchmark::DoNotOptimize(pass.ApplyPass(key, &record->properties, global, f.shader, 0));
        f.Trim();
    }
    state.SetItemsProcessed(state.iterations() * kPassesPerIteration);
    record->Release();
}

void BM_MaterialBoundSetFloatAndSetPass(benchmark::State& state)
{
    Fixture& f = Bench();
    GlobalShaderState& global = GetGlobalShaderState();
    const int32_t srcBlend = FastPropertyName::FromString("_SrcBlend");
    float value = 1.0f;
    for (auto _ : state)
    {
        for (int i = 0; i < kPassesPerIteration; ++i)
        {
            value = value == 1.0f ? 5.0f : 1.0f;
            f.material->SetFloat(srcBlend, value);
            benchmark::DoNotOptimize(f.material->SetPass(0, global, 0));
        }
        f.Trim();
    }
    state.SetItemsProcessed(state.iterations() * kPassesPerIteration);
}

BENCHMARK(BM_MaterialSetPass)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_PassApplyPass)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_MaterialBoundSetFloatAndSetPass)->Unit(benchmark::kMicrosecond)->UseRealTime();
}

int main(int argc, char** argv)
{
    SetCurrentThreadAsMainThread();
    InitializeMainThreadMemory();
    RunInitCallbacks();
    RegisterEngineClassList();
    BuildClassRegistry();
    InitializeManagerContext();
    InitializeAllClasses();
    PostInitializeAllClasses();
    return BenchRatios::RunInterleavedAndPrintRatios(
        argc, argv,
        {{"Material::SetPass / Pass::ApplyPass (unchanged values, same sheet and key)", "BM_MaterialSetPass", "BM_PassApplyPass", "<= 1.2"},
         {"bound SetFloat + SetPass / SetPass (hash refresh, reported)", "BM_MaterialBoundSetFloatAndSetPass", "BM_MaterialSetPass", "report"}});
}
