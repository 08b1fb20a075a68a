// What a screenshot costs the main thread at 480 x 640 on a headless ES 3.2 context:
// CaptureScreenshotNow (the read into the picture and the writer's start) against glReadPixels of
// the same rectangle into a buffer kept between rounds, and against that read followed by the
// start of an engine thread for the encoding, which no capture can do without. The PNG encoding
// belongs to the writer thread: before each round of every side the last picture is encoded on a
// thread that is waited for with the clock stopped, so all reads meet the same caches and driver
// threads.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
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
#include "Runtime/Graphics/Image.h"
#include "Runtime/Textures/ImagePNG.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Core/MainThread.h"
#include "Runtime/Threads/Thread.h"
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

void* EncodePixels(void* data)
{
    std::vector<uint8_t>& pixels = *static_cast<std::vector<uint8_t>*>(data);
    std::vector<uint8_t> png;
    EncodeImageAsPNG(ImageReference(kWidth, kHeight, kWidth * 4, kTexFormatRGBA32, pixels.data()), png);
    return nullptr;
}

// The device's calls, or null with the benchmark skipped.
ApiWrapperGLES* ApiOrSkip(benchmark::State& state)
{
    GfxDeviceGLES* device = Device();
    if (device == nullptr)
        state.SkipWithError("no GLES device");
    return device != nullptr ? &device->GetApi() : nullptr;
}

void ReadFrame(ApiWrapperGLES& api, std::vector<uint8_t>& pixels)
{
    BindFramebufferGLES(api, 1, GetBoundFramebufferGLES(api, 0));
    api.glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    benchmark::DoNotOptimize(pixels.data());
}

void BM_CaptureScreenshotNow(benchmark::State& state)
{
    if (ApiOrSkip(state) == nullptr)
        return;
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
    ApiWrapperGLES* api = ApiOrSkip(state);
    if (api == nullptr)
        return;
    std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
    for (auto _ : state)
    {
        state.PauseTiming();
        std::thread encoder(&EncodePixels, &pixels);
        encoder.join();
        state.ResumeTiming();
        ReadFrame(*api, pixels);
    }
}

// The least a capture can cost the main thread: the read, then an engine thread started for the
// encoding (waited for with the clock stopped), as each capture starts its writer.
void BM_ReadPixelsAndStartEncoder(benchmark::State& state)
{
    ApiWrapperGLES* api = ApiOrSkip(state);
    if (api == nullptr)
        return;
    std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
    Thread encoder;
    for (auto _ : state)
    {
        state.PauseTiming();
        encoder.WaitForExit(false);
        state.ResumeTiming();
        ReadFrame(*api, pixels);
        encoder.Launch(&EncodePixels, &pixels);
    }
    encoder.WaitForExit(false);
}

// A brief run (the test command's, --benchmark_min_time below 0.05 s) takes a tenth of the rounds:
// the untimed encodings would otherwise hold it for more than a minute.
int RoundsFor(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        const std::string prefix = "--benchmark_min_time=";
        if (argument.compare(0, prefix.size(), prefix) == 0 && std::strtod(argument.c_str() + prefix.size(), nullptr) < 0.05)
            return kRounds / 10;
    }
    return kRounds;
}
}  // namespace

int main(int argc, char** argv)
{
    const int rounds = RoundsFor(argc, argv);
    benchmark::RegisterBenchmark("BM_CaptureScreenshotNow", &BM_CaptureScreenshotNow)->Unit(benchmark::kMicrosecond)->Iterations(rounds);
    benchmark::RegisterBenchmark("BM_ReadPixels", &BM_ReadPixels)->Unit(benchmark::kMicrosecond)->Iterations(rounds);
    benchmark::RegisterBenchmark("BM_ReadPixelsAndStartEncoder", &BM_ReadPixelsAndStartEncoder)->Unit(benchmark::kMicrosecond)->Iterations(rounds);
    return BenchRatios::RunAndPrintRatios(
        argc, argv,
        {{"CaptureScreenshotNow at 480 x 640 / glReadPixels of it (main thread)", "BM_CaptureScreenshotNow", "BM_ReadPixels",
          "<= 1.2; prescribed: each capture starts its writer thread, whose start the main thread pays (the report line below)"},
         {"CaptureScreenshotNow at 480 x 640 / glReadPixels of it and the start of an encoding thread (main thread)", "BM_CaptureScreenshotNow",
          "BM_ReadPixelsAndStartEncoder", "report"}});
}
