// The Metal device on its layer against the GLES device, both on one headless EGL display: a
// 1024 x 1024 32-bit texture with its mips uploaded, and an empty frame (frame start, clear,
// present, commit and wait against glFinish). The ratios of the medians are printed at the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/GLContext/PlatformGLContext.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceMetal/GfxDeviceMetal.h"
#include "Runtime/Graphics/GfxTextureMap.h"
#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Textures/PixelAccess.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Runtime/Utilities/Argv.h"

namespace mtl = plat::mtl;

namespace
{
constexpr int kEdge = 1024, kMips = 11;
constexpr int kFrameWidth = 640, kFrameHeight = 1136;

struct Fixture
{
    GfxDeviceGLES* gles = nullptr;
    GfxDeviceMetal* metal = nullptr;
    mtl::Device* layerDevice = nullptr;
    mtl::CommandQueue* queue = nullptr;
    mtl::MetalLayer* layer = nullptr;
    RenderSurfaceBase* metalColor = nullptr;
    RenderSurfaceBase* metalDepth = nullptr;
    RenderSurfaceBase* glesColor = nullptr;
    RenderSurfaceSetup glesSetup{};
    std::vector<uint8_t> pixels;
};

Fixture& Get()
{
    static Fixture f = [] {
        Fixture x;
        SetupArgv(0, nullptr);
        CreateGfxTextureMap();
        // The Metal device first: the GLES device's capabilities, filled last, stay in force.
        x.layerDevice = mtl::Device::CreateSystemDefaultDevice().detach();
        if (x.layerDevice == nullptr)
        {
            std::fprintf(stderr, "no Metal layer device\n");
            return x;
        }
        static mtl::Device* s_Device = x.layerDevice;
        static mtl::CommandQueue* s_Queue = x.layerDevice->newCommandQueue().detach();
        x.queue = s_Queue;
        MetalApplicationHooks hooks{};
        hooks.metalDevice = []() { return s_Device; };
        hooks.metalCommandQueue = []() { return s_Queue; };
        SetMetalApplicationHooks(hooks);
        x.metal = static_cast<GfxDeviceMetal*>(CreateGfxDeviceMetal());
        x.layer = mtl::MetalLayer::layer().detach();
        x.layer->setDevice(x.layerDevice);
        x.layer->setDrawableSize(kFrameWidth, kFrameHeight);
        SetRealGfxDevice(x.metal);
        x.metalColor = MetalNewDummySurface(true, kFrameWidth, kFrameHeight, true);
        x.metalColor->flags = 0;
        x.metalDepth = MetalNewDummySurface(false, kFrameWidth, kFrameHeight, true);

        std::string error;
        PlatformGLContextRequest request{kPlatformGLES, 3, 2};
        if (PlatformCreateHeadlessGLContext(request, error) == nullptr)
        {
            std::fprintf(stderr, "no headless GL context: %s\n", error.c_str());
            return x;
        }
        x.gles = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES(4));
        SetRealGfxDevice(x.gles);
        x.glesColor = x.gles->CreateRenderColorSurface(x.gles->CreateTextureID(), kFrameWidth, kFrameHeight, 1, 1, kTexDim2D, 0, 0);
        x.glesSetup.color[0] = x.glesColor;
        x.glesSetup.colorCount = 1;
        x.glesSetup.cubemapFace = -1;
        x.pixels.resize(CalculateImageSizeWithMipMaps(kEdge, kEdge, kTexFormatRGBA32));
        for (size_t i = 0; i < x.pixels.size(); ++i)
            x.pixels[i] = static_cast<uint8_t>(i * 7);
        return x;
    }();
    return f;
}

void Upload(benchmark::State& state, GfxDevice* device, TextureID id, int format)
{
    Fixture& f = Get();
    if (device == nullptr)
    {
        state.SkipWithError("no device");
        return;
    }
    SetRealGfxDevice(device);
    for (auto _ : state)
    {
        device->UploadTexture2D(id, kTexDim2D, f.pixels.data(), f.pixels.size(), kEdge, kEdge, format, kMips, 0, 0, 0);
        // Both wait until the driver has the texels: glFinish, and the Metal layer's device thread.
        if (device == f.gles)
            device->FinishRendering();
        else
            f.layerDevice->takeGLError();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(f.pixels.size()));
}

void BM_UploadTexture2D_RGBA32_GLES(benchmark::State& state) { Upload(state, Get().gles, 1001, kTexFormatRGBA32); }
void BM_UploadTexture2D_RGBA32_Metal(benchmark::State& state) { Upload(state, Get().metal, 2001, kTexFormatRGBA32); }
void BM_UploadTexture2D_BGRA32_GLES(benchmark::State& state) { Upload(state, Get().gles, 1002, kTexFormatBGRA32); }
void BM_UploadTexture2D_BGRA32_Metal(benchmark::State& state) { Upload(state, Get().metal, 2002, kTexFormatBGRA32); }

void BM_EmptyFrame_GLES(benchmark::State& state)
{
    Fixture& f = Get();
    if (f.gles == nullptr)
    {
        state.SkipWithError("no device");
        return;
    }
    SetRealGfxDevice(f.gles);
    for (auto _ : state)
    {
        f.gles->BeginFrame();
        f.gles->SetRenderTargets(f.glesSetup);
        f.gles->Clear(7, ColorRGBAf(0.2f, 0.3f, 0.5f, 1.0f), 1.0f, 0);
        f.gles->EndFrame();
        f.gles->PresentFrame();
        f.gles->FinishRendering();
    }
}

void BM_EmptyFrame_Metal(benchmark::State& state)
{
    Fixture& f = Get();
    if (f.metal == nullptr)
    {
        state.SkipWithError("no device");
        return;
    }
    SetRealGfxDevice(f.metal);
    for (auto _ : state)
    {
        mtl::Ref<mtl::Drawable> drawable = f.layer->nextDrawable();
        MetalSetSurfaceTextures(f.metalColor, drawable->texture(), nullptr);
        MetalBeginSurfaceFrame(f.metalColor, f.metalDepth);
        f.metal->BeginFrame();
        f.metal->Clear(7, ColorRGBAf(0.2f, 0.3f, 0.5f, 1.0f), 1.0f, 0);
        f.metal->EndFrame();
        f.metal->PresentFrame();
        MetalCurrentCommandBuffer()->presentDrawable(drawable.get());
        mtl::Ref<mtl::CommandBuffer> buffer = MetalTakeFrameCommandBuffer();
        buffer->commit();
        buffer->waitUntilCompleted();
    }
}

BENCHMARK(BM_UploadTexture2D_RGBA32_GLES)->Repetitions(5)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UploadTexture2D_RGBA32_Metal)->Repetitions(5)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UploadTexture2D_BGRA32_GLES)->Repetitions(5)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UploadTexture2D_BGRA32_Metal)->Repetitions(5)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmptyFrame_GLES)->Repetitions(5)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EmptyFrame_Metal)->Repetitions(5)->UseRealTime()->Unit(benchmark::kMicrosecond);

const char* const kNames[6] = {"BM_UploadTexture2D_RGBA32_Metal", "BM_UploadTexture2D_RGBA32_GLES", "BM_UploadTexture2D_BGRA32_Metal",
                               "BM_UploadTexture2D_BGRA32_GLES",  "BM_EmptyFrame_Metal",            "BM_EmptyFrame_GLES"};
double s_Medians[6];

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
        {
            if (run.aggregate_name != "median")
                continue;
            const std::string name = run.run_name.function_name;
            for (int i = 0; i < 6; ++i)
                if (name == kNames[i])
                    s_Medians[i] = run.GetAdjustedRealTime();
        }
    }
};
}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const char* const kPairs[3] = {"UploadTexture2D RGBA32 1024x1024 with mips, Metal / GLES (target <= 1.2)",
                                   "UploadTexture2D BGRA32 1024x1024 with mips, Metal / GLES",
                                   "empty frame, Metal / GLES (target <= 1.3)"};
    for (int i = 0; i < 3; ++i)
        if (s_Medians[2 * i] > 0 && s_Medians[2 * i + 1] > 0)
            std::printf("%s (medians): %.2f\n", kPairs[i], s_Medians[2 * i] / s_Medians[2 * i + 1]);
    benchmark::Shutdown();
    return 0;
}
