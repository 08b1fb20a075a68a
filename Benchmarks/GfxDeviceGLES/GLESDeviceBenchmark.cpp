// The GLES device's state objects and render-target switches against the raw GL calls that set
// the same state, on a headless ES 3.2 context. Each pair runs the same sequence of states; the
// ratio of the medians is what the device layer costs (or saves, when calls are redundant).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "Platform/GLContext/PlatformGLContext.h"
#include "Runtime/GfxDeviceGLES/FramebuffersGLES.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/Graphics/GfxTextureMap.h"
#include "Runtime/Utilities/Argv.h"

namespace
{
struct Fixture
{
    GfxDeviceGLES* device = nullptr;
    const DeviceBlendState* blend[2];
    const DeviceDepthState* depth[2];
    const DeviceRasterState* raster[2];
    RenderSurfaceBase* color[2];
    RenderSurfaceSetup setup[2];
    GLuint framebuffer[2];
};

Fixture& Get()
{
    static Fixture f = [] {
        Fixture x;
        SetupArgv(0, nullptr);
        std::string error;
        PlatformGLContextRequest request{kPlatformGLES, 3, 2};
        if (PlatformCreateHeadlessGLContext(request, error) == nullptr)
        {
            std::fprintf(stderr, "no headless GL context: %s\n", error.c_str());
            return x;
        }
        CreateGfxTextureMap();
        x.device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES(4));
        SetGfxDevice(x.device);
        SetRealGfxDevice(x.device);
        x.blend[0] = x.device->CreateBlendState(GfxBlendStateDesc{15, 1, 0, 1, 0, 0, 0, {0, 0}});
        x.blend[1] = x.device->CreateBlendState(GfxBlendStateDesc{15, 5, 6, 1, 0, 0, 0, {0, 0}});
        x.depth[0] = x.device->CreateDepthState(GfxDepthStateDesc{1, 4});
        x.depth[1] = x.device->CreateDepthState(GfxDepthStateDesc{0, 8});
        x.raster[0] = x.device->CreateRasterState(GfxRasterStateDesc{2, 0, 0.0f});
        x.raster[1] = x.device->CreateRasterState(GfxRasterStateDesc{0, 0, 0.0f});
        for (int i = 0; i < 2; ++i)
        {
            x.color[i] = x.device->CreateRenderColorSurface(x.device->CreateTextureID(), 64, 64, 1, 1, kTexDim2D, 0, 0);
            std::memset(&x.setup[i], 0, sizeof(x.setup[i]));
            x.setup[i].color[0] = x.color[i];
            x.setup[i].colorCount = 1;
            x.setup[i].cubemapFace = -1;
            x.framebuffer[i] = x.device->GetFramebufferManager().GetColorSurfaceFramebuffer(x.color[i]);
        }
        return x;
    }();
    return f;
}

void ApplyDevice(Fixture& f, int i)
{
    f.device->SetBlendState(f.blend[i]);
    f.device->SetDepthState(f.depth[i]);
    f.device->SetRasterState(f.raster[i]);
}

// The GL calls the device makes when the state really changes (depth testing stays on).
void ApplyRaw(ApiWrapperGLES& api, int i)
{
    if (i == 0)
    {
        api.glDisable(GL_BLEND);
        api.glDepthFunc(GL_LEQUAL);
        api.glDepthMask(GL_TRUE);
        api.glCullFace(GL_BACK);
        api.glEnable(GL_CULL_FACE);
    }
    else
    {
        api.glEnable(GL_BLEND);
        api.glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ZERO);
        api.glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
        api.glDepthFunc(GL_ALWAYS);
        api.glDepthMask(GL_FALSE);
        api.glDisable(GL_CULL_FACE);
    }
}

void BM_StateObjectsChanging(benchmark::State& state)
{
    Fixture& f = Get();
    for (auto _ : state)
    {
        ApplyDevice(f, 0);
        ApplyDevice(f, 1);
    }
}

void BM_RawGLStateChanging(benchmark::State& state)
{
    Fixture& f = Get();
    ApiWrapperGLES& api = f.device->GetApi();
    for (auto _ : state)
    {
        ApplyRaw(api, 0);
        ApplyRaw(api, 1);
    }
    f.device->InvalidateState();
}

void BM_StateObjectsRedundant(benchmark::State& state)
{
    Fixture& f = Get();
    for (auto _ : state)
    {
        ApplyDevice(f, 1);
        ApplyDevice(f, 1);
    }
}

void BM_RawGLStateRedundant(benchmark::State& state)
{
    Fixture& f = Get();
    ApiWrapperGLES& api = f.device->GetApi();
    for (auto _ : state)
    {
        ApplyRaw(api, 1);
        ApplyRaw(api, 1);
    }
    f.device->InvalidateState();
}

void BM_TargetSwitch(benchmark::State& state)
{
    Fixture& f = Get();
    for (auto _ : state)
    {
        for (int i = 0; i < 2; ++i)
        {
            f.device->SetRenderTargets(f.setup[i]);
            f.device->BeforeDrawCall();
        }
    }
}

void BM_RawGLTargetSwitch(benchmark::State& state)
{
    Fixture& f = Get();
    ApiWrapperGLES& api = f.device->GetApi();
    for (auto _ : state)
    {
        for (int i = 0; i < 2; ++i)
        {
            api.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, f.framebuffer[i]);
            api.glViewport(0, 0, 64, 64);
            api.glScissor(0, 0, 64, 64);
        }
    }
    f.device->InvalidateState();
}

BENCHMARK(BM_StateObjectsChanging)->Repetitions(5);
BENCHMARK(BM_RawGLStateChanging)->Repetitions(5);
BENCHMARK(BM_StateObjectsRedundant)->Repetitions(5);
BENCHMARK(BM_RawGLStateRedundant)->Repetitions(5);
BENCHMARK(BM_TargetSwitch)->Repetitions(5);
BENCHMARK(BM_RawGLTargetSwitch)->Repetitions(5);

double s_Medians[6];
const char* const kNames[6] = {"BM_StateObjectsChanging", "BM_RawGLStateChanging", "BM_StateObjectsRedundant",
                               "BM_RawGLStateRedundant", "BM_TargetSwitch", "BM_RawGLTargetSwitch"};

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
            {
                if (name == kNames[i])
                    s_Medians[i] = run.GetAdjustedCPUTime();
            }
        }
    }
};
}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const char* const kPairs[3] = {"state objects changing / raw GL", "state objects redundant / raw GL", "render-target switch / raw GL"};
    for (int i = 0; i < 3; ++i)
    {
        if (s_Medians[2 * i] > 0 && s_Medians[2 * i + 1] > 0)
            std::printf("%s (medians): %.2f\n", kPairs[i], s_Medians[2 * i] / s_Medians[2 * i + 1]);
    }
    benchmark::Shutdown();
    return 0;
}
