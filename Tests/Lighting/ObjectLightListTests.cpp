// Per-renderer light lists built in jobs, and light culling in jobs: the same results whatever
// the number of workers.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Lighting/ObjectLightLists.h"
#include "Runtime/Shaders/Material.h"
#include "Tests/Lighting/LightTestSupport.h"

namespace
{
// Builds a unit box around the centre, with a matching local box at the origin. Lightmap index
// 0xFFFF marks a renderer without a lightmap, and flag 7 is a value the build never writes, so a
// test can tell whether it was overwritten. The renderer pointer isn't set here; tests on the
// deferred paths fill it in.
ObjectLightNode Node(const Vector3f& centre, int32_t layer = 0, uint16_t lightmapIndex = 0xFFFF)
{
    ObjectLightNode n{};
    n.localToWorld.SetTranslate(centre);
    n.worldAABB = AABB(centre, Vector3f(0.5f, 0.5f, 0.5f));
    n.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
    n.layer = layer;
    n.lightmapIndex = lightmapIndex;
    n.lightListFlag = 7;
    return n;
}

// A renderer with the given material slots (0 for an empty one).
class SlotRenderer : public BaseRenderer
{
public:
    explicit SlotRenderer(std::vector<int32_t> slots = {}) : BaseRenderer(kRendererKindMesh), m_Slots(std::move(slots)) {}
    int GetMaterialCount() const override { return static_cast<int>(m_Slots.size()); }
    void Render(int, const VertexChannelBindings&) override {}
    // A slot may hold 0, which names no material. The index itself isn't checked.
    int32_t GetMaterialID(int index) const override { return m_Slots[static_cast<size_t>(index)]; }
    std::vector<int32_t> m_Slots;
};

// Entries of all renderers lie back to back. Renderer r owns those from offsets[r] up to offsets[r
// + 1], so n renderers need n + 1 offsets.
struct Lists
{
    dynamic_array<ObjectLightEntry> entries;
    dynamic_array<int32_t> offsets;
};

// Waits on the fence before returning, so callers can read the lists and the node flags at once
// and the arguments need not outlive the call.
void Build(std::vector<ObjectLightNode>& nodes, const ActiveLights& lights, Lists& out, int32_t path = kRenderPathForwardLit)
{
    JobFence fence;
    ScheduleObjectLightLists(fence, path, nodes.data(), static_cast<uint32_t>(nodes.size()), lights, out.entries, out.offsets);
    SyncJobFence(fence);
}

class ObjectLightListTest : public LightCullingTest
{
protected:
    void TearDown() override
    {
        // The queue goes before the base fixture tears down its state. After the worker-count test
        // this is a further call, since each run there has already destroyed its own queue.
        DestroyJobQueue();
        LightCullingTest::TearDown();
    }
};
}

// Four lights cover the terms of the importance value, and the entries must come out in descending
// order of it.
TEST_F(ObjectLightListTest, ImportanceOrder)
{
    Light* sun = MakeLight("Sun", kLightDirectional);
    sun->GetLightData().m_Shadows.m_Type = 1;
    Light* quiet = MakeLight("Quiet", kLightDirectional);
    quiet->GetLightData().m_RenderMode = kLightRenderModeNotImportant;
    // The distance between the light and the renderer's centre is 2, equal to the range, and the
    // light still gets an entry.
    MakeLight("AtRange", kLightPoint, Vector3f(2, 0, 50), 2.0f);
    Light* important = MakeLight("Important", kLightPoint, Vector3f(0, 0, 50), 2.0f);
    important->GetLightData().m_RenderMode = kLightRenderModeImportant;
    // At 0.1 this light would rank below the sun on intensity alone, so its first place shows that
    // the render mode outweighs brightness.
    important->SetIntensity(0.1f);
    ActiveLights lights;
    CullLights(BoxCamera(), lights);
    // lightIndex counts through the active lights, directional ones first: Sun 0, Quiet 1, AtRange
    // 2, Important 3.
    ASSERT_EQ(lights.directionalCount, 2);
    ASSERT_EQ(lights.onScreenPointCount, 2);

    std::vector<ObjectLightNode> nodes = {Node(Vector3f(0, 0, 50))};
    Lists lists;
    Build(nodes, lights, lists);
    ASSERT_EQ(lists.offsets.size(), 2u);
    EXPECT_EQ(lists.offsets[0], 0);
    ASSERT_EQ(lists.offsets[1], 4);
    const ObjectLightEntry* e = lists.entries.data();
    // Mode 1 first; the shadowed sun at 16 x 1; the point light at its range at 1/26; mode 2 last.
    EXPECT_EQ(e[0].lightIndex, 3);
    // The renderer sits at the light's centre, so nothing is lost to distance: 0.1 + 1000. The sum
    // is rounded to float steps of about 0.00006, hence the tolerance.
    EXPECT_NEAR(e[0].importance, 1000.1f, 1e-3f);
    EXPECT_EQ(e[1].lightIndex, 0);
    EXPECT_FLOAT_EQ(e[1].importance, 16.0f);
    EXPECT_EQ(e[2].lightIndex, 2);
    EXPECT_FLOAT_EQ(e[2].importance, 1.0f / 26.0f);
    EXPECT_EQ(e[3].lightIndex, 1);
    // Intensity 1 minus 1000 for the unimportant mode, which puts it behind even the faint point
    // light.
    EXPECT_FLOAT_EQ(e[3].importance, -999.0f);
    EXPECT_EQ(nodes[0].lightListFlag, 0);
}

TEST_F(ObjectLightListTest, WhichRenderersReceiveWhichLights)
{
    Light* baked = MakeLight("Baked", kLightPoint, Vector3f(0, 0, 50), 3.0f);
    // Together with m_Lightmapping this marks the light as baked, so it must skip renderers that
    // have a lightmap but still light the others.
    baked->GetLightData().m_ActuallyLightmapped = 1;
    baked->GetLightData().m_Lightmapping = 1;
    Light* layer1 = MakeLight("Layer1", kLightPoint, Vector3f(0, 0, 50), 3.0f);
    // Mask 0x2 has just bit 1 set, so the light reaches layer 1 and not layer 0.
    layer1->GetLightData().m_CullingMask = 0x2;
    // The sphere spans x from 11 to 17. It has no on-screen area but stays in the active list,
    // because it can still touch a renderer near the edge.
    MakeLight("Outside", kLightPoint, Vector3f(14, 0, 50), 3.0f);  // just outside the view
    MakeLight("Spot", kLightSpot, Vector3f(0, 0, 40), 20.0f);         // along +z, through the renderer
    ActiveLights lights;
    CullLights(BoxCamera(), lights);
    ASSERT_EQ(lights.onScreenSpotCount, 1);
    ASSERT_EQ(lights.onScreenPointCount, 2);
    ASSERT_EQ(lights.offScreenPointCount, 1);

    // The third node is about 12.8 from the spot, within its range of 20, but 1 ahead and 12.7 to
    // the side, so the cone test is what rejects it. The fourth is 2.5 from the outside light,
    // whose range is 3.
    std::vector<ObjectLightNode> nodes = {Node(Vector3f(0, 0, 50)), Node(Vector3f(0, 0, 50), 1, 3), Node(Vector3f(9, 9, 41)),
                                          Node(Vector3f(11.5f, 0, 50))};
    Lists lists;
    Build(nodes, lights, lists);
    ASSERT_EQ(lists.offsets.size(), 5u);
    // Sorts a copy of one renderer's light indices, so the checks compare which lights arrived and
    // ignore importance order.
    auto indices = [&](int r) {
        std::vector<int32_t> out;
        for (int32_t k = lists.offsets[r]; k < lists.offsets[r + 1]; ++k)
            out.push_back(lists.entries[k].lightIndex);
        std::sort(out.begin(), out.end());
        return out;
    };
    // Active light order: spot 0, baked 1, layer-1 light 2, outside 3.
    EXPECT_EQ(indices(0), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(nodes[0].lightListFlag, 0);
    EXPECT_EQ(indices(1), (std::vector<int32_t>{0, 2})) << "lightmapped: no baked light; layer 1";
    EXPECT_EQ(indices(2), (std::vector<int32_t>{})) << "outside the spot's cone and every sphere";
    EXPECT_EQ(nodes[2].lightListFlag, 0);
    EXPECT_EQ(indices(3), (std::vector<int32_t>{3}));
    // The flag becomes 1 when an off-screen light is in the list. Node 0 has two on-screen lights
    // and node 2 has none, and both read 0.
    EXPECT_EQ(nodes[3].lightListFlag, 1) << "a light without an on-screen area entered";

}

TEST_F(ObjectLightListTest, TheDeferredPathsListOnlyRenderersDrawnAfterTheOpaqueQueues)
{
    MakeLight("Sun", kLightDirectional);
    ActiveLights lights;
    CullLights(BoxCamera(), lights);
    // No shader is assigned to either material, so the queue alone tells them apart.
    Material* transparent = NewObjectWithInstanceID<Material>(kMemBaseObject);
    transparent->SetCustomRenderQueue(3000);
    Material* opaque = NewObjectWithInstanceID<Material>(kMemBaseObject);
    opaque->SetCustomRenderQueue(2000);
    // The transparent material sits in the second slot, so one late material anywhere must be
    // enough.
    SlotRenderer late({opaque->GetInstanceID(), transparent->GetInstanceID()});
    SlotRenderer early({opaque->GetInstanceID()});
    // No slots at all, against one slot with no material in it: neither counts as drawn late.
    SlotRenderer bare;
    SlotRenderer emptySlot({0});
    std::vector<ObjectLightNode> nodes = {Node(Vector3f(0, 0, 50)), Node(Vector3f(0, 0, 50)), Node(Vector3f(0, 0, 50)), Node(Vector3f(0, 0, 50))};
    nodes[0].renderer = &late;
    nodes[1].renderer = &early;
    nodes[2].renderer = &bare;
    nodes[3].renderer = &emptySlot;
    for (int32_t path : {kRenderPathLightPrePass, kRenderPathDeferredShading})
    {
        Lists lists;
        Build(nodes, lights, lists, path);
        ASSERT_EQ(lists.offsets.size(), 5u);
        // Node 0 gets the sun; the repeated 1s are empty ranges for the other three.
        EXPECT_EQ(std::vector<int32_t>(lists.offsets.begin(), lists.offsets.end()), (std::vector<int32_t>{0, 1, 1, 1, 1})) << path;
        for (const ObjectLightNode& n : nodes)
            EXPECT_EQ(n.lightListFlag, 0);
    }
    // Forward lights every renderer.
    Lists forward;
    Build(nodes, lights, forward, kRenderPathForwardLit);
    // One entry per node, the sun, even for the renderers without a material.
    EXPECT_EQ(std::vector<int32_t>(forward.offsets.begin(), forward.offsets.end()), (std::vector<int32_t>{0, 1, 2, 3, 4}));
}

TEST_F(ObjectLightListTest, NoLightsScheduleNothing)
{
    ActiveLights lights;
    std::vector<ObjectLightNode> nodes = {Node(Vector3f(0, 0, 50))};
    Lists lists;
    // A marker value: the array must keep its single element and not grow to the two offsets one
    // node would need.
    lists.offsets.push_back(42);
    JobFence fence;
    ScheduleObjectLightLists(fence, kRenderPathForwardLit, nodes.data(), 1, lights, lists.entries, lists.offsets);
    // With no lights the call returns without touching its outputs. Old offsets and flags stay as
    // they were, so a caller must not read them as results for these nodes.
    EXPECT_TRUE(fence.IsEmpty());
    EXPECT_EQ(lists.offsets.size(), 1u);
    EXPECT_EQ(nodes[0].lightListFlag, 7);
}

TEST_F(ObjectLightListTest, ResultsDoNotDependOnTheWorkerCount)
{
    // 40 point lights across the view and beyond its sides, 10,000 renderers on a grid.
    for (int i = 0; i < 40; ++i)
        MakeLight("P", kLightPoint, Vector3f(-14.0f + 0.7f * static_cast<float>(i), static_cast<float>(i % 7) - 3.0f, 5.0f + 2.3f * static_cast<float>(i)),
                  1.5f + static_cast<float>(i % 5));
    // The sun reaches every renderer, which gives at least 10,000 entries before any point light
    // counts.
    MakeLight("Sun", kLightDirectional);
    std::vector<ObjectLightNode> grid;
    // Each z layer holds 25 x 20 = 500 renderers, and 20 layers run from z 0.5 to 5.25.
    for (int i = 0; i < 10000; ++i)
        grid.push_back(Node(Vector3f(static_cast<float>(i % 25) - 12.0f, static_cast<float>((i / 25) % 20) - 10.0f, 0.5f + 0.25f * static_cast<float>(i / 500))));

    // Copies of all results in standard vectors, which compare with == and outlive the job queue
    // of their run.
    struct Run
    {
        std::vector<int32_t> culled;
        std::vector<float> fades;
        std::vector<int32_t> counts;
        std::vector<int32_t> lightIndices;
        std::vector<float> importances;
        std::vector<int32_t> offsets;
        std::vector<uint8_t> flags;
    };
    // Culls and builds under one queue of the given size, so both stages are covered. The queue is
    // destroyed at the end so that the next run can create its own.
    auto run = [&](int workers) {
        CreateJobQueue(workers);
        Run r;
        ActiveLights lights;
        CullLights(BoxCamera(), lights);
        for (size_t i = 0; i < lights.lights.size(); ++i)
        {
            r.culled.push_back(lights.lights[i].lightIndex);
            r.fades.push_back(lights.lights[i].fade);
        }
        r.counts = {lights.directionalCount, lights.onScreenPointCount, lights.offScreenPointCount};
        // The build writes flags into the nodes, so each run takes a fresh copy of the grid.
        std::vector<ObjectLightNode> nodes = grid;
        Lists lists;
        Build(nodes, lights, lists);
        for (size_t i = 0; i < lists.entries.size(); ++i)
        {
            r.lightIndices.push_back(lists.entries[i].lightIndex);
            r.importances.push_back(lists.entries[i].importance);
        }
        r.offsets.assign(lists.offsets.begin(), lists.offsets.end());
        for (const ObjectLightNode& n : nodes)
            r.flags.push_back(n.lightListFlag);
        DestroyJobQueue();
        return r;
    };
    // With no workers, jobs have no thread to run on but the caller's, which makes this the
    // reference result.
    const Run serial = run(0);
    const Run parallel = run(7);
    // These three checks keep the comparison from passing on trivial data: lights on and off
    // screen, and more entries than the sun alone would give.
    ASSERT_GT(serial.counts[1], 0);
    ASSERT_GT(serial.counts[2], 0);
    ASSERT_GT(serial.lightIndices.size(), 10000u);
    EXPECT_EQ(serial.culled, parallel.culled);
    // Floats are compared exactly, with no tolerance, so even a change in the order of additions
    // between runs could fail here.
    EXPECT_EQ(serial.fades, parallel.fades);
    EXPECT_EQ(serial.counts, parallel.counts);
    // Entry order is compared too, so lights of equal importance must also land in the same order
    // in both runs.
    EXPECT_EQ(serial.lightIndices, parallel.lightIndices);
    EXPECT_EQ(serial.importances, parallel.importances);
    EXPECT_EQ(serial.offsets, parallel.offsets);
    EXPECT_EQ(serial.flags, parallel.flags);
}
