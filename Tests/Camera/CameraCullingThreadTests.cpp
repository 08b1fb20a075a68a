// A large scene culled by the job system, with and without workers.
#include <gtest/gtest.h>

#include <set>

#include "Runtime/Jobs/JobQueue.h"
#include "Tests/Camera/CameraTestSupport.h"

// A 100 x 100 grid of boxes (extent 0.25) at z 20, x and y from -50 to 49, seen by an
// orthographic camera of half size 5 and aspect 1 at the origin: the boxes with |x| <= 5 and
// |y| <= 5 reach into the view (the ones at 5 by their extent), 11 x 11 = 121 of them.
class CameraGridCullingTest : public CameraSceneTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(CameraGridCullingTest, ExactlyTheBoxesInsideTheFrustumAreVisible)
{
    CreateJobQueue(GetParam());
    Camera* camera = MakeCamera("Main Camera");
    camera->SetOrthographic(true);
    camera->SetAspect(1.0f);
    std::set<size_t> expected;
    for (int j = 0; j < 100; ++j)
    {
        for (int i = 0; i < 100; ++i)
        {
            const int x = i - 50, y = j - 50;
            AddBox(Vector3f(static_cast<float>(x), static_cast<float>(y), 20));
            if (x >= -5 && x <= 5 && y >= -5 && y <= 5)
                expected.insert(boxes.size() - 1);
        }
    }
    ASSERT_EQ(expected.size(), 121u);
    for (int round = 0; round < 3; ++round)
    {
        CullResults results;
        camera->Cull(results);
        ASSERT_TRUE(results.valid);
        EXPECT_EQ(results.visibleNodes.size(), 121u);
        EXPECT_EQ(VisibleBoxes(results), expected);
        // In scene order: the jobs' blocks are packed in order.
        for (size_t i = 1; i < results.visibleNodes.size(); ++i)
            EXPECT_LT(results.visibleIndices[kRendererListDynamic][i - 1], results.visibleIndices[kRendererListDynamic][i]);
    }
    DestroyJobQueue();
}

INSTANTIATE_TEST_SUITE_P(Workers, CameraGridCullingTest, ::testing::Values(0, 7));
