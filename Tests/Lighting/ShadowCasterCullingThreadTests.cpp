// Shadow-caster culling of 10,000 renderers for nine shadowed lights in jobs, with and without
// workers, against a plain loop over the same planes and filters.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Core/MainThread.h"
#include "Tests/Lighting/ShadowCasterScene.h"

namespace
{
std::vector<std::vector<int32_t>> CullWith(int workers)
{
    CreateJobQueue(workers);
    std::vector<std::vector<int32_t>> lists;
    {
        ShadowCasterScene scene;
        scene.Cull();
        for (int l = 0; l < scene.GetLightCount(); ++l)
            lists.push_back(scene.CulledCasters(l));
        // A second cull of the same records while nothing waited in between.
        CullShadowCasters(scene.GetLightCount(), scene.results.parameters, scene.results);
    }
    DestroyJobQueue();
    return lists;
}

TEST(ShadowCasterCullingThreads, TenThousandRenderersGiveTheSameListsWithAndWithoutWorkers)
{
    // The engine's allocators, as at start-up: each light's job records are freed on a worker.
    SetCurrentThreadAsMainThread();
    GetMemoryManager().ThreadInitialize(0);
    const std::vector<std::vector<int32_t>> alone = CullWith(0);
    const std::vector<std::vector<int32_t>> workers = CullWith(7);
    std::vector<std::vector<int32_t>> plain;
    {
        ShadowCasterScene scene;
        scene.PlainCull(plain);
    }
    ASSERT_EQ(alone.size(), 9u);
    ASSERT_EQ(workers.size(), 9u);
    for (size_t l = 0; l < alone.size(); ++l)
    {
        EXPECT_GT(alone[l].size(), 0u) << l;
        EXPECT_LT(alone[l].size(), static_cast<size_t>(ShadowCasterScene::kCount)) << l;
        EXPECT_EQ(workers[l], alone[l]) << l;
        EXPECT_EQ(plain[l], alone[l]) << l;
    }
    GetMemoryManager().ThreadCleanup();
}
}  // namespace
