// Batched renderer drawing of 1,000 renderers of one 24-vertex mesh (position, normal, one
// texture coordinate) on the recording device, with dynamic batching allowed and not. Reports
// the ratio of their median times and the draw calls of each.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Benchmarks/Common/RatioReport.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Camera/BatchRendering.h"
#include "Runtime/Graphics/GfxDeviceOperations.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Core/MainThread.h"
#include "Tests/Graphics/RecordingGfxDevice.h"

namespace
{
// Times one batch draw call over a grid of renderers sharing a mesh, once with dynamic batching
// allowed and once without. Each DrawRun builds its own Scene, makes one untimed draw, then times
// further draws while counting the draw operations the device logged. The counts go through
// s_DrawCalls to main, which prints them once the benchmarks have run.
constexpr int kRenderers = 1000;
constexpr uint32_t kMeshVertices = 24;
constexpr uint32_t kChannels = 0x0B;  // position, normal, uv0

// Index 0 holds the dynamic batching count, index 1 the single draws. A side that a filter leaves
// out stays at zero.
int64_t s_DrawCalls[2];

// Owns everything a draw refers to. The entries hold raw renderer pointers, which stay valid while
// the vector grows because the renderers live on the heap.
struct Scene
{
    std::unique_ptr<RecordingGfxDevice> device;
    std::unique_ptr<Mesh> mesh;
    std::vector<std::unique_ptr<MeshRenderer>> renderers;
    std::vector<BatchInstanceData> entries;
    VertexChannelBindings channels;

    Scene()
    {
        device = std::make_unique<RecordingGfxDevice>();
        SetGfxDevice(device.get());
        mesh = std::make_unique<Mesh>();
        mesh->ResizeVertices(kMeshVertices, kChannels);
        // Six faces of four vertices, two triangles each.
        std::vector<uint16_t> indices;
        // Face 1 has b = 4 and gives 4, 5, 6 and 4, 6, 7. Six faces make 36 indices, the highest
        // being 23, the last vertex.
        for (uint16_t face = 0; face < 6; ++face)
        {
            const uint16_t b = static_cast<uint16_t>(4 * face);
            indices.insert(indices.end(), {b, static_cast<uint16_t>(b + 1), static_cast<uint16_t>(b + 2), b, static_cast<uint16_t>(b + 2),
                                           static_cast<uint16_t>(b + 3)});
        }
        mesh->SetIndices(indices.data(), static_cast<uint32_t>(indices.size()), 0, kPrimitiveTriangles, true);
        channels.Clear();
        // The bound channels 0, 1 and 3 are the bits set in kChannels.
        channels.Bind(0, 0);
        channels.Bind(1, 1);
        channels.Bind(3, 3);
        for (int i = 0; i < kRenderers; ++i)
        {
            renderers.push_back(std::make_unique<MeshRenderer>());
            renderers.back()->SetMesh(mesh.get());
            BatchInstanceData entry = {};
            // Rows of 40, so renderer 41 sits at (1, 1, 0) and 1,000 renderers fill 25 rows.
            entry.matrix.SetTranslate(Vector3f(static_cast<float>(i % 40), static_cast<float>(i / 40), 0));
            entry.renderer = renderers.back().get();
            entries.push_back(entry);
        }
    }
    ~Scene()
    {
        // Renderers go before the mesh they point to, and the device is unset before it is
        // destroyed, so the global pointer never dangles.
        renderers.clear();
        mesh.reset();
        SetGfxDevice(nullptr);
        device.reset();
    }
};

void DrawRun(benchmark::State& state, bool dynamicBatching)
{
    Scene scene;
    // The request points into scene.entries, which must not be resized while it is in use.
    const BatchRenderRequest request = {scene.entries.data(), static_cast<uint32_t>(scene.entries.size()), static_cast<uint8_t>(dynamicBatching)};
    DrawMeshRendererBatch(request, scene.channels, false);  // uploads the mesh once, outside the timing
    uint16_t frame = 0;
    int64_t draws = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        // Each iteration gets a frame number different from the one before, even when the 16-bit
        // counter wraps from 65535 to 0.
        scene.device->SetDynamicVBOFrame(++frame);
        // Emptying the log here makes the count below cover a single batch.
        scene.device->ClearCalls();
        state.ResumeTiming();
        DrawMeshRendererBatch(request, scene.channels, false);
        state.PauseTiming();
        draws = static_cast<int64_t>(scene.device->CallsOf(kGfxOpDrawBuffers).size());
        state.ResumeTiming();
    }
    // 24,000 vertices per iteration, which the library scales by the iteration count and divides
    // by the time.
    state.counters["vertices/s"] = benchmark::Counter(static_cast<double>(kRenderers * kMeshVertices), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["draw calls"] = static_cast<double>(draws);
    // Each repetition overwrites the slot, so the last one's count is printed.
    s_DrawCalls[dynamicBatching ? 0 : 1] = draws;
}

void BM_DrawMeshRendererBatchDynamic(benchmark::State& state)
{
    DrawRun(state, true);
}

void BM_DrawMeshRendererBatchSingleDraws(benchmark::State& state)
{
    DrawRun(state, false);
}

BENCHMARK(BM_DrawMeshRendererBatchDynamic)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_DrawMeshRendererBatchSingleDraws)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5);

}

int main(int argc, char** argv)
{
    SetCurrentThreadAsMainThread();
    InitializeMainThreadMemory();
    const int result = BenchRatios::RunAndPrintRatios(
        argc, argv,
        {{"dynamic batching / single draws", "BM_DrawMeshRendererBatchDynamic", "BM_DrawMeshRendererBatchSingleDraws", "report"}});
    std::printf("%d renderers of %u vertices: %lld draw calls with dynamic batching, %lld single draws (%lld saved)\n", kRenderers, kMeshVertices,
                static_cast<long long>(s_DrawCalls[0]), static_cast<long long>(s_DrawCalls[1]), static_cast<long long>(s_DrawCalls[1] - s_DrawCalls[0]));
    return result;
}
