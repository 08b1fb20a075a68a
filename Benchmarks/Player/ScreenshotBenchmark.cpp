// What a screenshot costs the main thread at 480 x 640 on a headless ES 3.2 context:
// CaptureScreenshotNow (the read into the picture and the writer's start) against glReadPixels of
// the same rectangle into a buffer kept between rounds. The PNG encoding belongs to the writer
// thread: before each round of either side a thread encodes the last picture and is waited for
// with the clock stopped, so both reads meet the same caches and driver threads.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "Benchmarks/Common/RatioReport.h"
#include "Platform/GLContext/PlatformGLContext.h"
#include "Runtime/Camera/ScreenManager.h"
#include "Runtime/GfxDeviceGLES/FramebuffersGLES.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/Graphics/GfxTextureMap.h"
#include "Runtime/Player/Screenshot.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/ImagePNG.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Runtime/Threads/MainThread.h"
#include "Runtime/Utilities/Argv.h"

namespace
{
constexpr int kWidth = 480;
constexpr int kHeight = 640;
// A fixed count: every round also waits, untimed, for an encoding many times longer than the read.
constexpr int kRounds = 400;

ScreenManager* MakeScreen()
{
    return new ScreenManager(kWidth, kHeight);
}

// The device over a context of its own, drawing into a cleared 480 x 640 surface.
GfxDeviceGLES* Device()
{
    static GfxDeviceGLES* device = []() -> GfxDeviceGLES* {
        SetCurrentThreadAsMainThread();
        SetupArgv(0, nullptr);
        std::string error;
        PlatformGLContextRequest request{kPlatformGLES, 3, 2};
        if (PlatformCreateHeadlessGLContext(request, error) == nullptr)
        {
            std::fprintf(stderr, "no headless GL context: %s\n", error.c_str());
            return nullptr;
        }
        SetScreenManagerFactory(&MakeScreen);
        CreateScreenManager();
        CreateGfxTextureMap();
        GfxDeviceGLES* made = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES(4));
        SetGfxDevice(made);
        SetRealGfxDevice(made);
        RenderSurfaceBase* color = made->CreateRenderColorSurface(made->CreateTextureID(), kWidth, kHeight, 1, 1, kTexDim2D, 0, 0);
        ApiWrapperGLES& api = made->GetApi();
        BindFramebufferGLES(api, 0, made->GetFramebufferManager().GetColorSurfaceFramebuffer(color));
        api.glClearColor(0.2f, 0.3f, 0.5f, 1.0f);
        api.glClear(GL_COLOR_BUFFER_BIT);
        return made;
    }();
    return device;
}

void BM_CaptureScreenshotNow(benchmark::State& state)
{
    if (Device() == nullptr)
    {
        state.SkipWithError("no GLES device");
        return;
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        WaitForScreenshotWriter();
        RequestScreenshot("/dev/null", 1);
        state.ResumeTiming();
        CaptureScreenshotNow();
    }
    WaitForScreenshotWriter();
}

void BM_ReadPixels(benchmark::State& state)
{
    GfxDeviceGLES* device = Device();
    if (device == nullptr)
    {
        state.SkipWithError("no GLES device");
        return;
    }
    std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
    ApiWrapperGLES& api = device->GetApi();
    for (auto _ : state)
    {
        state.PauseTiming();
        std::thread encoder([&pixels] {
            std::vector<uint8_t> png;
            EncodeImageAsPNG(ImageReference(kWidth, kHeight, kWidth * 4, kTexFormatRGBA32, pixels.data()), png);
        });
        encoder.join();
        state.ResumeTiming();
        BindFramebufferGLES(api, 1, GetBoundFramebufferGLES(api, 0));
        api.glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        benchmark::DoNotOptimize(pixels.data());
    }
}

BENCHMARK(BM_CaptureScreenshotNow)->Unit(benchmark::kMicrosecond)->Iterations(kRounds);
BENCHMARK(BM_ReadPixels)->Unit(benchmark::kMicrosecond)->Iterations(kRounds);
}  // namespace

int main(int argc, char** argv)
{
    return BenchRatios::RunAndPrintRatios(
        argc, argv, {{"CaptureScreenshotNow at 480 x 640 / glReadPixels of it (main thread)", "BM_CaptureScreenshotNow", "BM_ReadPixels", "<= 1.2"}});
}
