// The scene's culling jobs over the five renderer lists and light culling, with and without
// workers.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <vector>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/SceneCulling.h"
#include "Tests/Lighting/LightTestSupport.h"

namespace scene_culling_threads
{
// A grid of 2,000 boxes (extent 0.25) at depth z: x from -25 to 24, y from -20 to 19. Those with
// |x| <= 10 and |y| <= 10 reach into the box camera's view: 21 x 21 = 441.
struct GridList
{
    std::vector<SceneNode> nodes;
    std::vector<AABB> bounds;
    GridList(BaseRenderer* renderer, float z)
    {
        for (int i = 0; i < 2000; ++i)
        {
            SceneNode n{};
            n.renderer = renderer;
            n.staticOrder = -1;
            nodes.push_back(n);
            // Fifty columns by forty rows: i = 1275 gives x = 1275 % 50 - 25 = 0 and y = 1275 / 50
            // - 20 = 5. The 0.25 extent lets a box at 10 reach into the view while one at 11 stays
            // out.
            bounds.push_back(AABB(Vector3f(static_cast<float>(i % 50 - 25), static_cast<float>(i / 50 - 20), z), Vector3f(0.25f, 0.25f, 0.25f)));
        }
    }
};

// Written by the culling callback, possibly from several workers at once; read it only after the
// job fence has been synced.
struct SeenLists
{
    std::mutex mutex;
    std::set<const RendererCullList*> lists;
    std::atomic<int> blocks{0};
};

// Keys on the list's address, so it can be compared with an entry of the parameters' own array.
// Returning count unchanged keeps the block's visible indices as they are, and the lock is needed
// because std::set does not allow concurrent inserts.
uint32_t RecordList(void* userData, const RendererCullList& list, int32_t*, uint32_t count)
{
    SeenLists& seen = *static_cast<SeenLists*>(userData);
    std::lock_guard<std::mutex> lock(seen.mutex);
    seen.lists.insert(&list);
    seen.blocks.fetch_add(1);
    return count;
}

class SceneCullingThreadTest : public LightCullingTest
{
protected:
    void TearDown() override
    {
        // The queue goes before the base fixture's teardown, so that no worker is running while
        // the base cleans up.
        DestroyJobQueue();
        LightCullingTest::TearDown();
    }
    struct DrawlessRenderer : BaseRenderer
    {
        DrawlessRenderer() : BaseRenderer(kRendererKindMesh) {}
        void Render(int, const VertexChannelBindings&) override {}
    };
    DrawlessRenderer renderer;
};
}

using namespace scene_culling_threads;

TEST_F(SceneCullingThreadTest, OnlyTheIntermediateSceneListIsCulledByOneJobForEach)
{
    CreateJobQueue(7);
    GridList grid(&renderer, 50.0f);
    CullingParameters p = BoxCameraCulling();
    p.lists[kRendererListIntermediateScene] = RendererCullList{grid.nodes.data(), grid.bounds.data(), 2000};
    SeenLists seen;
    p.cullingCallback = &RecordList;
    p.cullingCallbackUserData = &seen;
    ASSERT_EQ(CountNonEmptyRendererLists(p), 1u);
    CullResults results;
    JobFence fence = ScheduleSceneCullingJobs(p, results);
    // The jobs use results, p, seen and the grid until this returns, so the checks below must stay
    // after it.
    SyncJobFence(fence);
    EXPECT_EQ(seen.lists, (std::set<const RendererCullList*>{&p.lists[kRendererListIntermediateScene]}));
    // At 256 or more each, 2,000 entries can make at most seven blocks; the test asks only that
    // the work was split.
    EXPECT_GE(seen.blocks.load(), 2) << "2,000 renderers in blocks of at least 256";
    EXPECT_EQ(results.visibleCounts[kRendererListIntermediateScene], 441u);
    for (int k : {0, 1, 3, 4})
        EXPECT_EQ(results.visibleCounts[k], 0u) << k;
}

TEST_F(SceneCullingThreadTest, FiveListsAndFortyPointLightsGiveTheSameResultsWithAndWithoutWorkers)
{
    // 20 lights inside the view, 10 that miss it by less than their range (off screen) and 10
    // that miss it by more.
    for (int i = 0; i < 20; ++i)
        MakeLight("In", kLightPoint, Vector3f(-9.5f + static_cast<float>(i), 0, 30), 1.0f);
    // With the view's side at x = 10, these spheres start at 13 - 2 = 11 to 11.45: a gap of at
    // most 1.45, under the range of 2.
    for (int k = 0; k < 10; ++k)
        MakeLight("Near", kLightPoint, Vector3f(13.0f + 0.05f * static_cast<float>(k), static_cast<float>(k) - 5.0f, 30), 2.0f);
    // These start at 14.5 - 2 = 12.5 or further, a gap of at least 2.5, so they are expected in
    // neither count.
    for (int k = 0; k < 10; ++k)
        MakeLight("Far", kLightPoint, Vector3f(14.5f + static_cast<float>(k), 0, 30), 2.0f);
    std::vector<GridList> grids;
    for (int k = 0; k < kRendererListCount; ++k)
        grids.emplace_back(&renderer, 10.0f + 10.0f * static_cast<float>(k));

    struct Run
    {
        std::vector<std::vector<int32_t>> visible;
        std::vector<int32_t> lights;
        int32_t onScreen = 0, offScreen = 0;
    };
    auto run = [&](int workers) {
        CreateJobQueue(workers);
        CullingParameters p = BoxCameraCulling();
        for (int k = 0; k < kRendererListCount; ++k)
            p.lists[k] = RendererCullList{grids[static_cast<size_t>(k)].nodes.data(), grids[static_cast<size_t>(k)].bounds.data(), 2000};
        CullResults results;
        JobFence fence = ScheduleSceneCullingJobs(p, results);
        ActiveLights lights;
        // Light culling runs on the calling thread while the renderer jobs may still be in flight;
        // results is read only after the fence.
        CullLights(BoxCamera(), lights);
        SyncJobFence(fence);
        Run r;
        for (int k = 0; k < kRendererListCount; ++k)
            r.visible.emplace_back(results.visibleIndices[k].begin(), results.visibleIndices[k].begin() + results.visibleCounts[k]);
        for (const ActiveLight& light : lights.lights)
            r.lights.push_back(light.light->m_OwnerInstanceID);
        r.onScreen = lights.onScreenPointCount;
        r.offScreen = lights.offScreenPointCount;
        DestroyJobQueue();
        return r;
    };
    const Run alone = run(0);
    const Run workers = run(7);
    for (int k = 0; k < kRendererListCount; ++k)
    {
        ASSERT_EQ(alone.visible[static_cast<size_t>(k)].size(), 441u) << k;
        // Vector equality also checks the order, so blocks that finish out of turn must still give
        // the order of the run without workers.
        EXPECT_EQ(workers.visible[static_cast<size_t>(k)], alone.visible[static_cast<size_t>(k)]) << k;
    }
    EXPECT_EQ(alone.onScreen, 20);
    EXPECT_EQ(alone.offScreen, 10);
    EXPECT_EQ(workers.onScreen, 20);
    EXPECT_EQ(workers.offScreen, 10);
    EXPECT_EQ(workers.lights, alone.lights);
}
