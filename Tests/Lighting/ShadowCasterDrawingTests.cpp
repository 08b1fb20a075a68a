// Shadow-caster drawing: the sort key, the sort of small lists and the LOD fade steps.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Lighting/ShadowCasterDrawing.h"

namespace
{
// From the top, the key holds the two-sided bit 63, the material key in bits 32-62, the group in
// bits 16-31 and the depth in bits 0-13. A higher field outweighs everything below it when keys
// are compared.
TEST(ShadowCasterSortKey, PackedByHand)
{
    // Depth 0.5 x 16383 = 8191 (0x1FFF), group 0x1234, the material key's low 31 bits, two-sided.
    EXPECT_EQ(MakeShadowCasterSortKey(0.5f, 0x1234, 0xFABCDEF1u, true), 0xFABCDEF112341FFFull);
    EXPECT_EQ(MakeShadowCasterSortKey(0.5f, 0x1234, 0xFABCDEF1u, false), 0x7ABCDEF112341FFFull);
    EXPECT_EQ(MakeShadowCasterSortKey(1.5f, 0, 0, false), 0x3FFFull) << "depth kept at 1";
    EXPECT_EQ(MakeShadowCasterSortKey(-1.0f, 0xFFFF, 1, false), 0x00000001FFFF0000ull) << "depth kept at 0; bits 14-15 stay 0";
    // Converting a NaN to an integer is undefined in C++, so the depth has to be brought into
    // range before the cast; NaN ends up as 0.
    EXPECT_EQ(MakeShadowCasterSortKey(std::nanf(""), 0, 0, false), 0ull);
    Matrix4x4f m;
    m.SetPerspective(90.0f, 1.0f, 1.0f, 10.0f);
    EXPECT_NEAR(CalculateShadowCasterDepth(m, Vector3f(0, 0, -10)), 1.0f, 1e-5f);
    // Depth runs from -1 at near to 1 at far, so a value from the nearer part of that range would
    // be kept at 0 by the sort key.
    EXPECT_NEAR(CalculateShadowCasterDepth(m, Vector3f(0, 0, -1)), -1.0f, 1e-5f);
}

TEST(ShadowCasterSort, TwoSidedCastersSortLast)
{
    // Group and material bits are equal throughout, which leaves only the two-sided bit and the
    // depth to order the 40 items.
    std::vector<ShadowCasterSortData> items;
    for (int i = 0; i < 40; ++i)
        items.push_back(ShadowCasterSortData{MakeShadowCasterSortKey(0.9f - 0.02f * static_cast<float>(i), 7, 0x7FFFFFFFu, i % 3 == 0), i, i});
    SortShadowCasterItems(items.data(), items.size());
    bool twoSided = false;
    for (const ShadowCasterSortData& item : items)
    {
        const bool mine = (item.key >> 63) != 0;
        EXPECT_TRUE(mine || !twoSided) << "a one-sided item after a two-sided one";
        twoSided = twoSided || mine;
        EXPECT_EQ(item.casterIndex % 3 == 0, mine);
    }
}

TEST(ShadowCasterSort, ThirtyOneItemsByInsertionOnly)
{
    for (size_t count : {size_t{31}, size_t{32}, size_t{600}})
    {
        std::vector<ShadowCasterSortData> items;
        // The keys repeat after 101 items, so the list of 600 holds each key five or six times.
        // The check below allows equal neighbours and asks nothing about their order.
        for (size_t i = 0; i < count; ++i)
            items.push_back(ShadowCasterSortData{(i * 7919u) % 101u, static_cast<int32_t>(i), static_cast<int64_t>(i)});
        // Starts at -1 so that a 0 afterwards proves the sort wrote the count.
        int32_t partitions = -1;
        SortShadowCasterItems(items.data(), items.size(), &partitions);
        for (size_t i = 1; i < count; ++i)
            ASSERT_LE(items[i - 1].key, items[i].key) << count << " " << i;
        if (count == 31)
            EXPECT_EQ(partitions, 0);
        else
            EXPECT_GT(partitions, 0) << count;
    }
    // 511 and 512 sit on either side of a step, and 100,000 items still get the same 4 jobs as
    // 512.
    const struct
    {
        size_t count;
        int jobs;
    } jobs[] = {{0, 0}, {31, 0}, {32, 0}, {64, 1}, {511, 3}, {512, 4}, {100000, 4}};
    for (const auto& j : jobs)
        EXPECT_EQ(CalculateShadowCasterSortJobs(j.count), j.jobs) << j.count;
}

TEST(ShadowCasterFade, FadeSteps)
{
    const struct
    {
        float a, b;
        bool same;
    } cases[] = {
        {-0.5f, -0.5000005f, true}, {0.5f, 0.55f, true}, {0.5f, 0.57f, false}, {-0.5f, -0.51f, false},
        {-0.5f, 0.5f, false},       {0.0f, 0.05f, true}, {0.0f, -0.0000001f, false}, {1.0f, 0.99f, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsSameLODFadeStep(c.a, c.b), c.same) << c.a << " " << c.b;
}
}  // namespace
