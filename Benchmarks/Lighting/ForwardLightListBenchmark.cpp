// 1,000 unit cubes (10 x 10 x 10, spacing 2) lit by 64 point lights of range 3 (4 x 4 x 4) and a
// directional light: the per-object light lists and one forward light selection per renderer
// (budget 4), against a plain loop doing the same box-sphere tests, importances, sort and
// selection into a vector per renderer; and the engine's lists again with worker threads.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "Benchmarks/Common/RatioReport.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Lighting/ForwardLightList.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/ObjectLightLists.h"
#include "Runtime/Lighting/SharedLightData.h"

namespace
{
// Pixel lights allowed per renderer. The engine gets it through maxPixelLights and the plain loop
// counts against it, so both sides select under the same budget.
constexpr int kBudget = 4;

// Gives the nodes a renderer to point at; nothing is drawn, hence the empty Render.
class CubeRenderer : public BaseRenderer
{
public:
    CubeRenderer() : BaseRenderer(kRendererKindMesh) {}
    void Render(int, const VertexChannelBindings&) override {}
};

// The nodes hold raw pointers to the renderers. Because the renderers sit behind unique_ptr,
// growth of the vector does not move them and the pointers stay valid.
struct Scene
{
    ActiveLights lights;
    std::vector<std::unique_ptr<CubeRenderer>> renderers;
    std::vector<ObjectLightNode> nodes;
};

// Builds the scene on the first call and returns the same one afterwards, so the engine and the
// plain loop work on identical lights and boxes. It is kept until the process ends.
Scene& GetScene()
{
    static Scene* scene = nullptr;
    if (scene != nullptr)
        return *scene;
    scene = new Scene();
    // Writes position, range and type twice, into the SharedLightData and into the ActiveLight
    // that refers to it. The two must agree, since the plain loop reads the ActiveLight alone.
    auto addLight = [&](int type, const Vector3f& p, float range) {
        SharedLightData* d = PALVO_NEW(SharedLightData, kMemDefault, kMemDefault);
        d->m_Type = type;
        d->m_Range = range;
        d->m_LocalToWorld.SetTranslate(p);
        d->m_FinalColor = ColorRGBAf(1, 1, 1, 1);
        ActiveLight a{};
        a.light = d;
        a.cullingMask = 0xFFFFFFFFu;
        a.lightmapKind = 2;
        a.type = type;
        a.renderMode = kLightRenderModeAuto;
        a.positionAndRange = Vector4f(p.x, p.y, p.z, range);
        // The box around the light's sphere: its half-size is the range on all three axes.
        a.bounds = AABB(p, Vector3f(range, range, range));
        a.luminance = 1.0f;
        a.onScreen = 1;
        a.fade = 1.0f;
        scene->lights.lights.push_back(a);
    };
    // Has to be added first: BM_PlainLightLoop takes index 0 as the directional light and starts
    // its sphere tests at index 1.
    addLight(kLightDirectional, Vector3f(0, 0, 0), 10.0f);
    for (int z = 0; z < 4; ++z)
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                addLight(kLightPoint, Vector3f(1.0f + 6.0f * x, 1.0f + 6.0f * y, 1.0f + 6.0f * z), 3.0f);
    // These fields are set by hand and must match the lights added above: one directional and 4 x
    // 4 x 4 = 64 point lights.
    scene->lights.hasMainLight = 1;
    scene->lights.directionalCount = 1;
    scene->lights.onScreenPointCount = 64;
    for (int z = 0; z < 10; ++z)
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
            {
                // Centres run from 0 to 18 on each axis, while the point lights stand at 1, 7, 13
                // and 19, between the cubes.
                const Vector3f c(2.0f * x, 2.0f * y, 2.0f * z);
                scene->renderers.push_back(std::make_unique<CubeRenderer>());
                ObjectLightNode n{};
                n.localToWorld.SetTranslate(c);
                n.worldAABB = AABB(c, Vector3f(0.5f, 0.5f, 0.5f));
                n.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
                n.renderer = scene->renderers.back().get();
                n.lightmapIndex = 0xFFFF;
                scene->nodes.push_back(n);
            }
    return *scene;
}

void EngineLists(benchmark::State& state)
{
    Scene& scene = GetScene();
    dynamic_array<ObjectLightEntry> entries;
    dynamic_array<int32_t> offsets;
    dynamic_array<uint8_t> buffer;
    ForwardLightSettings settings;
    settings.maxPixelLights = kBudget;
    settings.base.SetZero();
    size_t lit = 0;
    for (auto _ : state)
    {
        // The containers live outside the loop and are emptied at the start of a pass, so each
        // pass builds its lists from nothing.
        entries.clear();
        offsets.clear();
        buffer.clear();
        JobFence fence;
        ScheduleObjectLightLists(fence, kRenderPathForwardLit, scene.nodes.data(), static_cast<uint32_t>(scene.nodes.size()), scene.lights,
                                 entries, offsets);
        // The jobs write entries and offsets, so neither may be read before the fence is complete.
        SyncJobFence(fence);
        lit = 0;
        for (size_t i = 0; i < scene.nodes.size(); ++i)
        {
            // Renderer i owns the entries from offsets[i] up to offsets[i + 1], so offsets needs
            // one element more than there are nodes. Offsets 3 and 8, for example, give 5 entries.
            const uint32_t count = static_cast<uint32_t>(offsets[i + 1] - offsets[i]);
            // The result is a position in the shared buffer, not a pointer, so it does not depend
            // on where the buffer's memory lies when later lists are appended.
            const size_t at = BuildForwardLightList(buffer, entries.data() + offsets[i], count, scene.lights, scene.nodes[i], settings);
            lit += static_cast<size_t>(GetForwardLightList(buffer, at).GetTotalLightCount());
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    // Total of the last pass, shown beside the time as a check on the amount of work.
    state.counters["lights"] = static_cast<double>(lit);
}

void BM_EngineLightLists(benchmark::State& state)
{
    EngineLists(state);
}
BENCHMARK(BM_EngineLightLists)->Unit(benchmark::kMicrosecond);

void BM_EngineLightListsWithWorkers(benchmark::State& state)
{
    // Builds the scene before the workers exist, so its construction stays out of the queue's
    // lifetime.
    GetScene();
    CreateJobQueue(static_cast<int>(state.range(0)));
    EngineLists(state);
    DestroyJobQueue();
}
// Seven workers. Wall time is used because CPU time of the calling thread would leave out the work
// done on the others.
BENCHMARK(BM_EngineLightListsWithWorkers)->Arg(7)->Unit(benchmark::kMicrosecond)->UseRealTime();

struct PlainEntry
{
    int index;
    float importance;
};

// Box-sphere tests, importances, sort and the same selection into a vector per renderer.
void BM_PlainLightLoop(benchmark::State& state)
{
    Scene& scene = GetScene();
    const ActiveLights& lights = scene.lights;
    // Cleared but not destroyed between passes; a std::vector keeps its capacity on clear, so
    // later passes hardly allocate.
    std::vector<std::vector<const ActiveLight*>> selected(scene.nodes.size());
    std::vector<PlainEntry> list;
    size_t lit = 0;
    for (auto _ : state)
    {
        lit = 0;
        for (size_t i = 0; i < scene.nodes.size(); ++i)
        {
            const ObjectLightNode& node = scene.nodes[i];
            list.clear();
            // The directional light reaches everything and enters without a test, with its
            // luminance as importance.
            list.push_back(PlainEntry{0, lights.lights[0].luminance});
            for (size_t l = 1; l < lights.lights.size(); ++l)
            {
                const ActiveLight& a = lights.lights[l];
                const Vector3f c(a.positionAndRange.x, a.positionAndRange.y, a.positionAndRange.z);
                // Squared distance from the light to the nearest point of the box, summed axis by
                // axis; an axis on which the light lies within the box adds 0. For the cube at the
                // origin and the light at (1, 1, 1) each axis gives 0.5, so d2 is 0.75.
                float d2 = 0.0f;
                for (int k = 0; k < 3; ++k)
                {
                    const float lo = node.worldAABB.m_Center[k] - node.worldAABB.m_Extent[k];
                    const float hi = node.worldAABB.m_Center[k] + node.worldAABB.m_Extent[k];
                    const float v = c[k] < lo ? lo - c[k] : (c[k] > hi ? c[k] - hi : 0.0f);
                    d2 += v * v;
                }
                // Compares squares to avoid a root. With range 3 the limit is 9, and a sphere that
                // just touches the box still counts.
                if (d2 > a.positionAndRange.w * a.positionAndRange.w)
                    continue;
                const float r = a.positionAndRange.w;
                const float dist2 = SqrMagnitude(node.worldAABB.m_Center - c);
                // Importance falls with the distance to the box's centre, not to its nearest
                // point. Luminance 1, squared distance 3 and range 3 give 1 / (1 + 25 * 3 / 9),
                // about 0.107.
                list.push_back(PlainEntry{static_cast<int>(l), a.luminance / (1.0f + 25.0f * dist2 / (r * r))});
            }
            std::sort(list.begin(), list.end(), [](const PlainEntry& a, const PlainEntry& b) { return a.importance > b.importance; });
            std::vector<const ActiveLight*>& out = selected[i];
            out.clear();
            int pixel = 0;
            int vertex = 0;
            for (const PlainEntry& e : list)
            {
                // The directional light uses up neither budget and is not counted in lit.
                if (e.index == 0)
                    continue;
                // In order of importance, the first four lights become pixel lights, the next four
                // vertex lights, and the rest are dropped: ten would leave eight. In this scene a
                // cube meets one or two point lights at most, so the limits are not reached.
                if (pixel < kBudget)
                    ++pixel;
                else if (vertex < 4)
                    ++vertex;
                else
                    continue;
                // Points into the scene's light vector, which does not change once GetScene has
                // built it.
                out.push_back(&lights.lights[static_cast<size_t>(e.index)]);
            }
            lit += out.size();
        }
        benchmark::DoNotOptimize(selected.data());
    }
    // For this scene the sum is 1225: 343 cubes with one light and 441 with two. A different
    // number means that the layout or the test has changed.
    state.counters["lights"] = static_cast<double>(lit);
}
BENCHMARK(BM_PlainLightLoop)->Unit(benchmark::kMicrosecond);
}  // namespace

int main(int argc, char** argv)
{
    // The names must match the registered ones, with the argument added: Arg(7) becomes "/7".
    return BenchRatios::RunInterleavedAndPrintRatios(
        argc, argv,
        {{"1,000 renderers, 65 lights: light lists and forward selection without workers / plain loop", "BM_EngineLightLists",
          "BM_PlainLightLoop", "<= 1.25"},
         {"1,000 renderers, 65 lights: light lists and forward selection with 7 workers / plain loop", "BM_EngineLightListsWithWorkers/7",
          "BM_PlainLightLoop", "report"}});
}
