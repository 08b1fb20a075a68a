// The shadow casters' parallel sort on the job system, with and without workers, against
// std::sort's key order.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Lighting/ShadowCasterDrawing.h"

namespace
{
// Runs the parallel caster sort over four key patterns and compares the resulting key order with
// std::sort, then checks that whole items, not just their keys, come through intact. The helper
// brackets the sort with its own job queue, so each run picks its worker count and leaves no queue
// behind for the next. Items come in by value, which keeps the caller's inputs unsorted for the
// second run and for the later lookup by original index.
std::vector<uint64_t> SortedKeys(std::vector<ShadowCasterSortData> items, int workers)
{
    CreateJobQueue(workers);
    SortShadowCasterItems(items.data(), items.size());
    DestroyJobQueue();
    std::vector<uint64_t> keys;
    for (const ShadowCasterSortData& item : items)
        keys.push_back(item.key);
    return keys;
}

TEST(ShadowCasterSortThreads, RandomItemsFollowStdSortWithAndWithoutWorkers)
{
    std::mt19937_64 random(74);
    std::vector<std::vector<ShadowCasterSortData>> inputs(4);
    for (int i = 0; i < 10000; ++i)
    {
        inputs[0].push_back(ShadowCasterSortData{random(), i, i});
        inputs[1].push_back(ShadowCasterSortData{random() % 64, i, i});  // many equal keys
        inputs[2].push_back(ShadowCasterSortData{static_cast<uint64_t>(10000 - i), i, i});  // reversed
        inputs[3].push_back(ShadowCasterSortData{static_cast<uint64_t>(i / 3), i, i});  // sorted
    }
    for (size_t k = 0; k < inputs.size(); ++k)
    {
        // Keys alone are compared, so items with equal keys may land in any order among
        // themselves.
        std::vector<uint64_t> expected;
        for (const ShadowCasterSortData& item : inputs[k])
            expected.push_back(item.key);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(SortedKeys(inputs[k], 0), expected) << k;
        EXPECT_EQ(SortedKeys(inputs[k], 7), expected) << k;
    }
    // Every item survives with its own indices.
    std::vector<ShadowCasterSortData> items = inputs[0];
    CreateJobQueue(7);
    SortShadowCasterItems(items.data(), items.size());
    DestroyJobQueue();
    std::vector<int32_t> seen;
    for (const ShadowCasterSortData& item : items)
    {
        EXPECT_EQ(item.partIndex, item.casterIndex);
        EXPECT_EQ(item.key, inputs[0][static_cast<size_t>(item.casterIndex)].key);
        seen.push_back(item.casterIndex);
    }
    // Once sorted, the indices must read 0 to 9999, so a lost or doubled item shows as a mismatch.
    std::sort(seen.begin(), seen.end());
    for (int i = 0; i < 10000; ++i)
        ASSERT_EQ(seen[static_cast<size_t>(i)], i);
}
}  // namespace
