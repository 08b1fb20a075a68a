// The map from device surfaces to the render textures owning them: overwrites, growth and the
// shrink after erasures, never below 32 buckets.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Textures/GraphicsHelper.h"

namespace
{
RenderTexture* Owner(int n) { return reinterpret_cast<RenderTexture*>(static_cast<intptr_t>(0x1000 + 16 * n)); }
}

TEST(RenderTextureSurfaceMap, OverwritesIgnoresNullAndForgets)
{
    RenderTextureSurfaceMap map;
    RenderSurfaceBase surfaces[2] = {};
    map.Register(&surfaces[0], Owner(1));
    map.Register(&surfaces[0], Owner(2));
    map.Register(nullptr, Owner(3));
    EXPECT_EQ(map.GetLiveCount(), 1u);
    EXPECT_EQ(map.Find(&surfaces[0]), Owner(2));
    EXPECT_EQ(map.Find(&surfaces[1]), nullptr);
    EXPECT_EQ(map.Find(nullptr), nullptr);
    EXPECT_FALSE(map.Unregister(&surfaces[1]));
    EXPECT_TRUE(map.Unregister(&surfaces[0]));
    EXPECT_FALSE(map.Unregister(&surfaces[0]));
    EXPECT_EQ(map.Find(&surfaces[0]), nullptr);
}

TEST(RenderTextureSurfaceMap, GrowsPastHalfAndShrinksAfterErasures)
{
    struct Case
    {
        int kept;           // of 100 registered, the rest unregistered
        size_t afterInsert; // buckets once one more is registered
    };
    // 100 live need 256 buckets; the shrink halves while live stays below a fifth of the new size.
    const Case cases[] = {{5, 32}, {10, 32}, {20, 64}, {60, 256}};
    for (const Case& c : cases)
    {
        RenderTextureSurfaceMap map;
        EXPECT_EQ(map.GetBucketCount(), 32u);
        std::vector<RenderSurfaceBase> surfaces(101);
        for (int i = 0; i < 16; ++i)
            map.Register(&surfaces[static_cast<size_t>(i)], Owner(i));
        EXPECT_EQ(map.GetBucketCount(), 32u);
        map.Register(&surfaces[16], Owner(16));
        EXPECT_EQ(map.GetBucketCount(), 64u);
        for (int i = 17; i < 100; ++i)
            map.Register(&surfaces[static_cast<size_t>(i)], Owner(i));
        EXPECT_EQ(map.GetBucketCount(), 256u);
        for (int i = c.kept; i < 100; ++i)
            ASSERT_TRUE(map.Unregister(&surfaces[static_cast<size_t>(i)]));
        EXPECT_EQ(map.GetBucketCount(), 256u);  // erasing never shrinks by itself
        map.Register(&surfaces[100], Owner(100));
        EXPECT_EQ(map.GetBucketCount(), c.afterInsert) << c.kept;
        EXPECT_EQ(map.GetLiveCount(), static_cast<size_t>(c.kept + 1));
        for (int i = 0; i < c.kept; ++i)
            EXPECT_EQ(map.Find(&surfaces[static_cast<size_t>(i)]), Owner(i));
        EXPECT_EQ(map.Find(&surfaces[100]), Owner(100));
    }
}
