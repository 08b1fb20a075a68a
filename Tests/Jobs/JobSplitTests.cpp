/*
 * Checks how an item count is cut into blocks and how items from several owners are packed into
 * batches of a fixed size. Block counts depend on the worker count of the one global job queue, so
 * the test that creates queues destroys each before making the next. The range and packer tests
 * create none, and the split call at the end of the range test relies on that.
 */
#include <gtest/gtest.h>
#include <vector>

#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Jobs/JobSplit.h"

TEST(JobSplit, BlockCountsFollowTheWorkers)
{
    // No queue: no workers, one block.
    EXPECT_EQ(ComputeJobBlockCount(1000, 1), 1u);
    CreateJobQueue(3);
    struct Case
    {
        uint64_t items, minimum;
        uint32_t blocks;
    } cases[] = {
        {1000, 1, 8},     // 2 * 3 workers + 2
        {1000, 300, 4},   // ceil(1000 / 300)
        {10, 100, 1},
        {0, 1, 0},
        {1000, 0, 8},     // no minimum
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComputeJobBlockCount(c.items, c.minimum), c.blocks) << c.items << " " << c.minimum;
    DestroyJobQueue();
    // 2 * 20 + 2 would give 42, so the 16 expected here is the upper limit.
    CreateJobQueue(20);
    EXPECT_EQ(ComputeJobBlockCount(100000, 1), 16u);
    DestroyJobQueue();
    // A queue without workers gives one block, as no queue does, where 2 * 0 + 2 would give two.
    CreateJobQueue(0);
    EXPECT_EQ(ComputeJobBlockCount(100000, 1), 1u);
    DestroyJobQueue();
}

TEST(JobSplit, RangesAreEqualWithTheLastTakingTheRest)
{
    struct Case
    {
        uint64_t items;
        uint32_t blocks;
        // Start and size of each block.
        std::vector<std::pair<uint64_t, uint64_t>> ranges;
    } cases[] = {
        {10, 3, {{0, 4}, {4, 4}, {8, 2}}},
        {12, 3, {{0, 4}, {4, 4}, {8, 4}}},
        {3, 16, {{0, 1}, {1, 1}, {2, 1}}},
        {9, 4, {{0, 3}, {3, 3}, {6, 3}}},  // blocks of ceil(9 / 4) = 3 need only three
        {0, 4, {}},
        {5, 0, {}},
    };
    for (const Case& c : cases)
    {
        JobBlockRange out[16];
        const uint32_t count = WriteJobBlockRanges(out, c.items, c.blocks);
        ASSERT_EQ(count, c.ranges.size()) << c.items << " in " << c.blocks;
        for (uint32_t i = 0; i < count; ++i)
        {
            EXPECT_EQ(out[i].startIndex, c.ranges[i].first);
            EXPECT_EQ(out[i].rangeSize, c.ranges[i].second);
            EXPECT_EQ(out[i].rangesTotal, count);
        }
    }
    JobBlockRange out[16];
    EXPECT_EQ(SplitJobBlocks(out, 10, 4), 1u);  // no queue: one block of everything
    EXPECT_EQ(out[0].rangeSize, 10u);
}

TEST(JobSplit, PackerFillsBatchesAcrossOwners)
{
    JobRangePacker packer(4);
    std::vector<JobRangePacker::Range> ranges;
    std::vector<uint32_t> owners;
    const JobRangePacker::Added a = packer.AddItems(3, ranges, owners);
    const JobRangePacker::Added b = packer.AddItems(6, ranges, owners);
    const JobRangePacker::Added c = packer.AddItems(0, ranges, owners);
    const JobRangePacker::Added d = packer.AddItems(2, ranges, owners);
    EXPECT_EQ(a.firstRange, 0u);
    EXPECT_EQ(a.rangeCount, 1u);
    EXPECT_EQ(b.firstRange, 1u);
    EXPECT_EQ(b.rangeCount, 3u);  // 1 to fill the first batch, 4, then 1
    EXPECT_EQ(c.rangeCount, 0u);
    EXPECT_EQ(d.firstRange, 4u);
    EXPECT_EQ(d.rangeCount, 1u);

    // Starts count from zero within each owner, so owner 1's six items begin at 0, 1 and 5. Owner
    // 2 added nothing and has no range, yet its number is used up and the last call is owner 3.
    const std::vector<std::pair<uint32_t, uint32_t>> expectedRanges = {{0, 3}, {0, 1}, {1, 4}, {5, 1}, {0, 2}};
    const std::vector<uint32_t> expectedOwners = {0, 1, 1, 1, 3};
    ASSERT_EQ(ranges.size(), expectedRanges.size());
    for (size_t i = 0; i < ranges.size(); ++i)
    {
        EXPECT_EQ(ranges[i].start, expectedRanges[i].first) << i;
        EXPECT_EQ(ranges[i].count, expectedRanges[i].second) << i;
    }
    EXPECT_EQ(owners, expectedOwners);
    const std::vector<JobRangePacker::Batch>& batches = packer.GetBatches();
    ASSERT_EQ(batches.size(), 3u);
    EXPECT_EQ(batches[0].rangeCount, 2u);
    EXPECT_EQ(batches[0].itemCount, 4u);
    EXPECT_EQ(batches[1].itemCount, 4u);
    // Ranges 3 and 4 share this batch: one item left from owner 1 and two from owner 3, one short
    // of four.
    EXPECT_EQ(batches[2].firstRange, 3u);
    EXPECT_EQ(batches[2].rangeCount, 2u);
    EXPECT_EQ(batches[2].itemCount, 3u);
}
