// One frame-like mix of device calls (matrices, state setters, texture binds, shader values,
// draws), made directly on the recording device and through a threaded client (encoded on this
// thread, decoded and executed on the worker thread, timed until the worker has run the last
// call). Prints calls per second of both and their per-call ratio (from medians), and the latency
// from a frame's first call to the worker's execution of its present (median, 99th percentile).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Tests/Graphics/RecordingGfxDevice.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Graphics/GfxDeviceCreation.h"
#include "Runtime/Graphics/GpuProgramParameters.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Graphics/Threaded/GfxDeviceClient.h"
#include "Runtime/Graphics/Threaded/GfxDeviceWorker.h"
#include "Runtime/Graphics/FastPropertyName.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/Graphics/VozoreVarSubProgram.h"
#include "Runtime/Core/MainThread.h"


namespace
{
constexpr int kDrawsPerFrame = 100;
constexpr int kCallsPerDraw = 10;
constexpr int kCallsPerFrame = kDrawsPerFrame * kCallsPerDraw;  // 1,000, the present included

double s_Medians[2];  // direct, threaded: seconds per frame
double s_CpuMedians[2];  // the same, the calling thread's CPU time
double s_LatencyMedian = 0.0, s_LatencyP99 = 0.0;

// What one frame needs, made on the device it is played on.
struct FrameSetup
{
    explicit FrameSetup(GfxDevice& device)
    {
        blend = device.CreateBlendState(GfxBlendStateDesc{15, 5, 10, 1, 0, 0, 0, {0, 0}});
        depth = device.CreateDepthState(GfxDepthStateDesc{1, 4});
        raster = device.CreateRasterState(GfxRasterStateDesc{2, 0, 0.0f});
        VertexChannelLayout layout{};
        layout.channels[0] = ChannelInfo{0, 0, 0, 3};
        declaration = device.GetVertexDeclaration(layout);
        vertexBuffer = device.CreateVertexBuffer();
        std::vector<uint8_t> vertices(36 * 4, 1);
        device.UpdateBuffer(vertexBuffer, 0, 0, vertices.size(), vertices.data(), 0);
        vertex.GetParameters().AddVectorParam(0, 0, 4, "_Tint", -1, nullptr);
        sheet.SetVector(FastPropertyName::FromString("_Tint"), Vector4f(1, 0.5f, 0.25f, 1));
        CreateGpuProgramOutput output;
        program = device.CreateGpuProgram(4, "void main(){}", 13, output);
        vertex.AdoptGpuProgram(program);
        stages[kShaderStageVertex] = &vertex;
        bindings.Clear();
        bindings.Bind(0, 0);
        for (int i = 0; i < 16; ++i)
            world[i] = i % 5 == 0 ? 1.0f : 0.0f;
    }
    void Release(GfxDevice& device)
    {
        device.DeleteBuffer(vertexBuffer);
        device.DestroyGpuProgram(vertex.TakeGpuProgram());
    }

    // A threadable device takes its shaders with the values already laid out, as a client that
    // is not threaded hands them over; its main-thread entry only logs a misuse error, which
    // would time the log's writes instead of the frame.
    void SetShadersDirect(GfxThreadableDevice& device)
    {
        GpuProgram* programs[kShaderTypeCount] = {};
        const GpuProgramParameters* parameters[kShaderTypeCount] = {};
        const uint8_t* values[kShaderTypeCount] = {};
        GpuProgramParameters& vertexParameters = vertex.GetParameters().EnsureReady();
        programs[kShaderStageVertex] = vertex.GetGpuProgram();
        parameters[kShaderStageVertex] = &vertexParameters;
        m_Values.clear();
        vertexParameters.PrepareValues(&sheet, nullptr, m_Values, 0, nullptr, nullptr);
        values[kShaderStageVertex] = m_Values.data();
        device.SetShadersThreadable(programs, parameters, values);
    }

    // The direct frame passes the threadable device; the client takes the main-thread entry.
    void Frame(GfxDevice& device, GfxThreadableDevice* threadable = nullptr)
    {
        const GfxTextureBinding textures[2] = {{0, 0, 11}, {1, 1, 12}};
        const VertexStreamSource streams[1] = {{vertexBuffer, 12}};
        const DrawBuffersRange range = {0, 0, 0, 0, 0, 3, 0};
        for (int draw = 0; draw < kDrawsPerFrame; ++draw)
        {
            world[12] = static_cast<float>(draw);
            device.SetWorldMatrix(world);
            device.SetViewMatrix(world);
            device.SetBlendState(blend);
            device.SetDepthState(depth);
            device.SetRasterState(raster);
            device.SetTextures(1, 2, textures);
            if (threadable != nullptr)
                SetShadersDirect(*threadable);
            else
                device.SetShadersMainThread(stages, &sheet, nullptr);
            device.SetViewport(RectInt{0, 0, 64, 64});
            device.DrawBuffers(nullptr, streams, 1, &range, 1, declaration, bindings);
            if (draw == kDrawsPerFrame - 1)
                device.PresentFrame();
            else
                device.AddSetPassCall();
        }
    }

    const DeviceBlendState* blend;
    const DeviceDepthState* depth;
    const DeviceRasterState* raster;
    VertexDeclaration* declaration;
    GfxBuffer* vertexBuffer;
    VozoreVar::SubProgram vertex{4, nullptr, 0, nullptr};
    ShaderPropertySheet sheet;
    GpuProgram* program;
    VozoreVar::SubProgram* stages[kShaderTypeCount] = {};
    VertexChannelBindings bindings;
    Matrix4x4f world;
    std::vector<uint8_t> m_Values;
};

void Prepare()
{
    InitPropertyNameTable();
    InstallRecordingGraphics();
    GetGraphicsCaps().gles.level = 2;
}

void BM_FrameDirect(benchmark::State& state)
{
    Prepare();
    RecordingGfxDevice device(kRendererOpenGLES3);
    device.SetDeviceReady(true);
    SetGfxDevice(&device);
    FrameSetup frame(device);
    for (auto _ : state)
    {
        frame.Frame(device, &device);
        device.ClearCalls();
    }
    frame.Release(device);
    SetGfxDevice(nullptr);
    state.counters["calls/s"] = benchmark::Counter(kCallsPerFrame, benchmark::Counter::kIsIterationInvariantRate);
    RemoveRecordingGraphics();
}

void BM_FrameThreaded(benchmark::State& state)
{
    Prepare();
    GfxDeviceClient* client = static_cast<GfxDeviceClient*>(CreateClientGfxDevice(kRendererOpenGLES3, kGfxCreateThreaded));
    RecordingGfxDevice* real = static_cast<RecordingGfxDevice*>(client->GetRealDevice());
    client->FinishRendering();
    real->SetRenderer(kRendererOpenGLES3);
    real->SetDeviceReady(true);
    SetGfxDevice(client);
    FrameSetup frame(*client);
    GfxDeviceWorker& worker = *client->GetWorker();
    std::vector<double> latencies;
    uint32_t presents = worker.GetLastPresent();
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        frame.Frame(*client);
        ++presents;
        // The engine's own wait for the worker: every call of the frame has run, the present too.
        client->FinishRendering();
        latencies.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        if (worker.GetLastPresent() != presents)
        {
            state.SkipWithError("the worker did not present the frame");
            break;
        }
        real->ClearCalls();
        client->BeginFrame();  // takes the present back before the next frame
        client->EndFrame();
    }
    frame.Release(*client);
    client->FinishRendering();
    SetGfxDevice(nullptr);
    PALVO_DELETE(client, kMemGfxDevice);
    std::sort(latencies.begin(), latencies.end());
    if (!latencies.empty())
    {
        s_LatencyMedian = latencies[latencies.size() / 2];
        s_LatencyP99 = latencies[std::min(latencies.size() - 1, latencies.size() * 99 / 100)];
    }
    state.counters["calls/s"] = benchmark::Counter(kCallsPerFrame, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["latency_median_us"] = s_LatencyMedian;
    state.counters["latency_p99_us"] = s_LatencyP99;
    RemoveRecordingGraphics();
}

BENCHMARK(BM_FrameDirect)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_FrameThreaded)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5);

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.aggregate_name == "median")
            {
                const int side = run.benchmark_name().find("Threaded") != std::string::npos ? 1 : 0;
                s_Medians[side] = run.GetAdjustedRealTime();
                s_CpuMedians[side] = run.GetAdjustedCPUTime();
            }
    }
};
}

int main(int argc, char** argv)
{
    SetCurrentThreadAsMainThread();
    InitializeMainThreadMemory();
    // The repetitions of the two sides take turns, so that a change of load on a shared machine
    // falls on both sides of the ratio alike.
    std::vector<char*> args(argv, argv + argc);
    bool interleavingGiven = false;
    for (int i = 1; i < argc; ++i)
        interleavingGiven = interleavingGiven || std::strncmp(argv[i], "--benchmark_enable_random_interleaving", 38) == 0;
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    if (!interleavingGiven)
        args.push_back(interleave);
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (s_Medians[0] > 0 && s_Medians[1] > 0)
    {
        std::printf("\nframes of %d calls, per-call time threaded / direct (medians): %.2f (goal <= 3; direct %.0f calls/s, threaded client %.0f "
                    "calls/s)\n",
                    kCallsPerFrame, s_Medians[1] / s_Medians[0], kCallsPerFrame / (s_Medians[0] * 1e-6), kCallsPerFrame / (s_Medians[1] * 1e-6));
        // The worker's hand-offs wait for the scheduler on a loaded machine; the calling thread's
        // CPU time is what the client itself costs per frame.
        if (s_CpuMedians[0] > 0)
            std::printf("frames of %d calls, calling thread's CPU time (medians): threaded / direct: %.2f (goal report)\n", kCallsPerFrame,
                        s_CpuMedians[1] / s_CpuMedians[0]);
        std::printf("frame latency, first call to the worker's present (last run): median %.1f us, 99th percentile %.1f us\n", s_LatencyMedian,
                    s_LatencyP99);
    }
    benchmark::Shutdown();
    return 0;
}
