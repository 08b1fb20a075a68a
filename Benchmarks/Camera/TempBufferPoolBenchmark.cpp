// A frame's take and release of a temporary render texture that the pool hands out again, against
// making and destroying a render texture of the same description, on the recording device.
#include <benchmark/benchmark.h>

#include "Benchmarks/Common/ObjectModelStartup.h"
#include "Benchmarks/Common/RatioReport.h"
#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Tests/Graphics/RecordingGfxDevice.h"

namespace
{
RecordingGfxDevice* s_Device = nullptr;

void StartOnce()
{
    if (s_Device != nullptr)
        return;
    BenchStartup::StartObjectModel();
    s_Device = new RecordingGfxDevice(kRendererOpenGLES3);
    SetGfxDevice(s_Device);
    SetRealGfxDevice(s_Device);
    GraphicsCapabilities& caps = GetGraphicsCaps();
    caps.hasRenderToTexture = true;
    caps.npotRenderTextureSupport = 2;
    caps.maxTextureSize = 4096;
    caps.maxRenderTextureSize = 4096;
    for (bool& supported : caps.supportsRenderTextureFormat)
        supported = true;
    CreateTempBufferPool();
}

// Four temporaries a frame, given back the same frame, and the per-frame collection.
void BM_PoolFrameOfFourTemporaries(benchmark::State& state)
{
    StartOnce();
    TempBufferPool& pool = *GetTempBufferPool();
    RenderTexture* taken[4];
    for (auto _ : state)
    {
        for (int i = 0; i < 4; ++i)
            taken[i] = pool.GetTempBuffer(256 >> i, 256 >> i, 0, 0, 0, 1, 1);
        for (int i = 0; i < 4; ++i)
            pool.ReleaseTempBuffer(taken[i]);
        pool.GarbageCollect(15);
        s_Device->ClearCalls();
    }
}
BENCHMARK(BM_PoolFrameOfFourTemporaries);

void BM_MadeFrameOfFourTextures(benchmark::State& state)
{
    StartOnce();
    RenderTexture* made[4];
    for (auto _ : state)
    {
        for (int i = 0; i < 4; ++i)
        {
            made[i] = NewObjectWithInstanceID<RenderTexture>(kMemTexture);
            made[i]->SetWidth(256 >> i);
            made[i]->SetHeight(256 >> i);
            made[i]->SetDepthFormat(0);
            made[i]->Create();
        }
        for (int i = 0; i < 4; ++i)
            DestroyObjectLowLevel(made[i]);
        s_Device->ClearCalls();
    }
}
BENCHMARK(BM_MadeFrameOfFourTextures);
}

int main(int argc, char** argv)
{
    return BenchRatios::RunAndPrintRatios(
        argc, argv, {{"pool frame of four temporaries over making and destroying four", "BM_PoolFrameOfFourTemporaries", "BM_MadeFrameOfFourTextures", "<= 0.5"}});
}
