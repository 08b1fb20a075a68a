// The GLES device's state objects and render-target switches against the raw GL calls that set
// the same state, on a headless ES 3.2 context. Each pair runs the same sequence of states; the
// ratio of the medians is what the device layer costs (or saves, when calls are redundant).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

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
// Index 0 or 1 picks one complete set in each array: a blend, depth and raster state for the state
// benchmarks, a surface, setup and framebuffer for the target switches.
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

// Runs its setup once, on the first call, so that creating the context, states and surfaces is
// shared by the benchmarks. The context comes first because the GL calls after it need one.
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
        // The descriptions at index 0 and 1 have to stay the counterparts of the two branches of
        // ApplyRaw; changing one side alone would make the ratios compare different work.
        x.blend[0] = x.device->CreateBlendState(GfxBlendStateDesc{15, 1, 0, 1, 0, 0, 0, {0, 0}});
        x.blend[1] = x.device->CreateBlendState(GfxBlendStateDesc{15, 5, 6, 1, 0, 0, 0, {0, 0}});
        x.depth[0] = x.device->CreateDepthState(GfxDepthStateDesc{1, 4});
        x.depth[1] = x.device->CreateDepthState(GfxDepthStateDesc{0, 8});
        x.raster[0] = x.device->CreateRasterState(GfxRasterStateDesc{2, 0, 0.0f});
        x.raster[1] = x.device->CreateRasterState(GfxRasterStateDesc{0, 0, 0.0f});
        for (int i = 0; i < 2; ++i)
        {
            x.color[i] = x.device->CreateRenderColorSurface(x.device->CreateTextureID(), 64, 64, 1, 1, kTexDim2D, 0, 0);
            // Fields not set below stay zero, so the two setups differ only in their colour
            // surface.
            std::memset(&x.setup[i], 0, sizeof(x.setup[i]));
            x.setup[i].color[0] = x.color[i];
            x.setup[i].colorCount = 1;
            x.setup[i].cubemapFace = -1;
            // The raw side binds the framebuffers the device itself keeps for these surfaces, so
            // both sides switch between the same GL objects.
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
    // State 0 takes five calls and state 1 six, so a changing pair costs the raw side 11. The
    // blend function is left alone while blending is off, and the cull face while culling is off,
    // since GL ignores them then.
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

// Each apply differs from the one before it in all three state objects, also across iterations,
// where state 1 is followed by state 0 again.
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
    // GL now holds state the device did not set; without this its next set call could be judged
    // against outdated values.
    f.device->InvalidateState();
}

// After the first apply, each one repeats the state already set. Two applies an iteration keep the
// shape of the changing case.
void BM_StateObjectsRedundant(benchmark::State& state)
{
    Fixture& f = Get();
    for (auto _ : state)
    {
        ApplyDevice(f, 1);
        ApplyDevice(f, 1);
    }
}

// Raw GL has no layer to drop repeats, so all 12 calls of an iteration reach the driver.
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
            // Nothing is drawn here, so this is called directly to have any work left until a draw
            // counted with the switch.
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
            // Viewport and scissor are context state, not part of a framebuffer, so they are set
            // with each bind, to the 64 x 64 size of the surfaces.
            api.glViewport(0, 0, 64, 64);
            api.glScissor(0, 0, 64, 64);
        }
    }
    f.device->InvalidateState();
}

// The same two sides in alternating blocks within each iteration, so that load from other
// processes falls on both alike: the ratio is that of the medians of the per-block times.
std::vector<double> s_PairedDevice, s_PairedRaw;

void BM_StateChangingPairedBlocks(benchmark::State& state)
{
    Fixture& f = Get();
    ApiWrapperGLES& api = f.device->GetApi();
    constexpr int kBlock = 64;
    typedef std::chrono::steady_clock Clock;
    // Starts from state 1, so the first ApplyDevice(f, 0) is a real change like all the later
    // ones.
    ApplyDevice(f, 1);
    for (auto _ : state)
    {
        const Clock::time_point start = Clock::now();
        for (int k = 0; k < kBlock; ++k)
        {
            ApplyDevice(f, 0);
            ApplyDevice(f, 1);
        }
        // One reading ends the device block and starts the raw one, leaving no untimed gap between
        // them.
        const Clock::time_point middle = Clock::now();
        // Ends in state 1 like the device side, so the device's shadow stays true.
        for (int k = 0; k < kBlock; ++k)
        {
            ApplyRaw(api, 0);
            ApplyRaw(api, 1);
        }
        const Clock::time_point end = Clock::now();
        // Stored as nanoseconds per pair of states: a block of 12,800 ns gives 12,800 / 64 = 200.
        // The vectors are not cleared between runs of this body, so the blocks of its shorter
        // trial runs count towards the median too.
        s_PairedDevice.push_back(std::chrono::duration<double, std::nano>(middle - start).count() / kBlock);
        s_PairedRaw.push_back(std::chrono::duration<double, std::nano>(end - middle).count() / kBlock);
        // The time reported for this benchmark covers both sides together, in seconds; the ratio
        // comes from the two vectors in main.
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}

// Takes a copy because nth_element reorders its input. For an even count it returns the upper of
// the two middle values: {1, 2, 3, 4} gives 3. Empty input gives 0, which main reads as no result.
double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// The repetitions are what make the library report a median, which RatioReporter picks up. The
// paired benchmark keeps its own samples and needs manual time for SetIterationTime to count.
BENCHMARK(BM_StateObjectsChanging)->Repetitions(5);
BENCHMARK(BM_StateChangingPairedBlocks)->UseManualTime();
BENCHMARK(BM_RawGLStateChanging)->Repetitions(5);
BENCHMARK(BM_StateObjectsRedundant)->Repetitions(5);
BENCHMARK(BM_RawGLStateRedundant)->Repetitions(5);
BENCHMARK(BM_TargetSwitch)->Repetitions(5);
BENCHMARK(BM_RawGLTargetSwitch)->Repetitions(5);

// Device at even indices and its raw counterpart right after it; main relies on this order. A
// value of 0 means that benchmark gave no median.
double s_Medians[6];
const char* const kNames[6] = {"BM_StateObjectsChanging", "BM_RawGLStateChanging", "BM_StateObjectsRedundant",
                               "BM_RawGLStateRedundant", "BM_TargetSwitch", "BM_RawGLTargetSwitch"};

// Prints the usual console table and, on the way, keeps the median CPU time of each benchmark
// listed in kNames for main to divide.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
        {
            // Single repetitions have an empty aggregate name, and the mean and deviation rows
            // carry other names, so only the median row passes.
            if (run.aggregate_name != "median")
                continue;
            // The bare function name, without the repetition suffix of the full benchmark name, so
            // it can equal an entry of kNames.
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
        // Pair i = 1 divides entry 2 by entry 3, the redundant case. A pair is left out when
        // either side has no median, for example when a filter excluded it, which also avoids
        // dividing by zero.
        if (s_Medians[2 * i] > 0 && s_Medians[2 * i + 1] > 0)
            std::printf("%s (medians): %.2f\n", kPairs[i], s_Medians[2 * i] / s_Medians[2 * i + 1]);
    }
    const double device = Median(s_PairedDevice), raw = Median(s_PairedRaw);
    if (device > 0 && raw > 0)
        std::printf("state objects changing / raw GL, paired blocks (medians of %zu blocks: %.1f ns / %.1f ns): %.2f\n",
                    s_PairedDevice.size(), device, raw, device / raw);
    benchmark::Shutdown();
    return 0;
}
