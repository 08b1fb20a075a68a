// The render loops' sort on the job system: how many partition jobs a count gets, that every
// order comes out sorted, and that keys a comparator cannot order keep every index in range.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "Runtime/RenderLoops/DeferredRenderLoop.h"
#include "Runtime/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/RenderLoops/PrePassRenderLoop.h"
#include "Runtime/Camera/RenderSort.h"
#include "Runtime/Jobs/JobQueue.h"

namespace
{
// The index is the item's position before the sort. It is unique within an array, so it shows
// afterwards which record landed where and whether one was lost.
struct Item
{
    float key;
    uint32_t index;
};

// Equal keys fall back to the index, which makes this a total order with exactly one sorted
// result. Without that, two correct sorts could place equal keys differently and the comparison
// with std::sort would fail.
struct ItemLess
{
    bool operator()(const Item& a, const Item& b) const { return a.key < b.key || (a.key == b.key && a.index < b.index); }
};

// The parameter goes straight to CreateJobQueue, so each TEST_P body runs once per queue size. The
// queue has to exist before a sort is scheduled, and a test syncs its fence before TearDown
// destroys the queue.
class RenderSortTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override { CreateJobQueue(GetParam()); }
    void TearDown() override { DestroyJobQueue(); }
};
}

TEST(RenderSort, PartitionJobsByCount)
{
    // The counts sit on both sides of the steps: 63 gives no job and 64 gives one, 127 still one
    // and 128 two, 511 three and 512 four. 100000 also gives four, so the number stops growing
    // there.
    const struct
    {
        size_t count;
        int jobs;
    } cases[] = {{0, 0}, {31, 0}, {63, 0}, {64, 1}, {127, 1}, {128, 2}, {256, 3}, {511, 3}, {512, 4}, {100000, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(RenderSort::GetJobCount(c.count), c.jobs) << c.count;
}

TEST_P(RenderSortTest, SortsEveryOrderWithTheJobsItMayUse)
{
    std::mt19937 random(12345);
    for (size_t count : {size_t{0}, size_t{1}, size_t{31}, size_t{63}, size_t{64}, size_t{512}, size_t{5000}})
    {
        // Shape 0 draws its keys from 1000 values, so 5000 items must contain repeats. Shape 2
        // counts down from count to 1, and the unsigned subtraction cannot wrap because i stays
        // below count.
        for (int shape = 0; shape < 4; ++shape)
        {
            std::vector<Item> items(count);
            for (size_t i = 0; i < count; ++i)
            {
                float key = 0.0f;
                switch (shape)
                {
                    case 0: key = static_cast<float>(random() % 1000); break;  // random, with repeats
                    case 1: key = static_cast<float>(i); break;  // sorted
                    case 2: key = static_cast<float>(count - i); break;  // reversed
                    default: key = 7.0f; break;  // all equal
                }
                items[i] = Item{key, static_cast<uint32_t>(i)};
            }
            std::vector<Item> expected = items;
            std::sort(expected.begin(), expected.end(), ItemLess());
            JobFence fence;
            // No sort can report -1 jobs, so in the random case below the equality check fails if
            // the sort leaves the output unwritten.
            int jobs = -1;
            RenderSort::ScheduleSort(fence, items.data(), items.size(), ItemLess(), &jobs);
            // The sort works in place on items, so neither the array nor the job count may be read
            // until the fence is done.
            SyncJobFence(fence);
            // Comparing the index alone is enough: it is unique in the array, and ItemLess leaves
            // one possible position for each index.
            ASSERT_TRUE(std::equal(items.begin(), items.end(), expected.begin(),
                                   [](const Item& a, const Item& b) { return a.index == b.index; }))
                << count << " items, shape " << shape;
            const int allowed = RenderSort::GetJobCount(count);
            EXPECT_LE(jobs, allowed);
            // The job count is an upper bound for every shape, but only random keys are expected
            // to reach it. Sorted, reversed and equal keys may finish with fewer jobs.
            if (shape == 0 && allowed > 0)
            {
                EXPECT_EQ(jobs, allowed) << "random keys of " << count << " items fill every job slot";
            }
        }
    }
}

TEST_P(RenderSortTest, NaNKeysStayInsideTheRange)
{
    // A comparator that is no order at all on NaN: every record must still be there afterwards.
    struct RawLess
    {
        // With a NaN on either side both a < b and b < a are false, so NaN looks equal to 1 and to
        // 2 although 1 < 2. That breaks the ordering std::sort style algorithms rely on, so the
        // test checks which records survive and not their order.
        bool operator()(const Item& a, const Item& b) const { return a.key < b.key; }
    };
    std::mt19937 random(99);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<Item> items(3000);
    for (size_t i = 0; i < items.size(); ++i)
        items[i] = Item{random() % 3 == 0 ? nan : static_cast<float>(random() % 100), static_cast<uint32_t>(i)};
    JobFence fence;
    RenderSort::ScheduleSort(fence, items.data(), items.size(), RawLess());
    SyncJobFence(fence);
    std::vector<uint32_t> indices;
    for (const Item& item : items)
        indices.push_back(item.index);
    // Once sorted, the indices must read 0 to 2999. If record 5 were overwritten by a second copy
    // of record 6, position 5 would hold 6 and the check would stop there.
    std::sort(indices.begin(), indices.end());
    for (size_t i = 0; i < indices.size(); ++i)
        ASSERT_EQ(indices[i], i) << "a record lost or duplicated";

    // The forward loop's transparent order puts NaN distances first (the farthest), consistently.
    std::vector<DrawRecord> records(600);
    // The sort moves only the pass records. Each one refers to its draw record by index, so the
    // records array must stay in place and unchanged until the fence is synced.
    std::vector<ForwardPassRecord> passes(records.size());
    for (size_t i = 0; i < records.size(); ++i)
    {
        records[i] = DrawRecord{};
        // Every record gets the same sorting key and queue, which leaves the distance to decide
        // the order.
        records[i].sortingKey = 0x80008000u;
        records[i].queue = 3000;
        // Every fifth of the 600 records is NaN, which makes 120 of them. The others lie between
        // -49 and 0, so the first 120 sorted positions must be NaN and no later one may be.
        records[i].sortDistance = i % 5 == 0 ? nan : -static_cast<float>(random() % 50);
        passes[i] = ForwardPassRecord{nullptr, static_cast<uint32_t>(i), kForwardPassFirst};
    }
    SortForwardPassesTransparent(fence, passes.data(), passes.size(), records.data(), false);
    SyncJobFence(fence);
    for (size_t i = 0; i < passes.size(); ++i)
        EXPECT_EQ(std::isnan(records[passes[i].recordIndex].sortDistance), i < 120) << i;
    // The loop starts at 121 because the pair 119 and 120 still includes a NaN, and any <= with
    // NaN is false. From there distances ascend, so the most negative, the farthest, is drawn
    // first.
    for (size_t i = 121; i < passes.size(); ++i)
        EXPECT_LE(records[passes[i - 1].recordIndex].sortDistance, records[passes[i].recordIndex].sortDistance);
}

// The instantiation covers every TEST_P of the fixture, including those defined further down. The
// values 0 and 7 run each test with two queue sizes.
INSTANTIATE_TEST_SUITE_P(Workers, RenderSortTest, ::testing::Values(0, 7));

TEST_P(RenderSortTest, DeferredLoopsSortTheirRecordsWithTheJobsTheirCountAllows)
{
    // 63 records: no job; 64: one; 512: four (a worker pool of at least four threads).
    if (GetParam() < 4)
        return;
    std::mt19937 random(7);
    for (const auto& c : {std::pair<size_t, int>{63, 0}, std::pair<size_t, int>{64, 1}, std::pair<size_t, int>{512, 4}})
    {
        for (bool prePass : {false, true})
        {
            std::vector<DrawRecord> records(c.first);
            for (size_t i = 0; i < records.size(); ++i)
            {
                records[i] = DrawRecord{};
                // Only five different keys occur, so even 63 records contain ties in which the
                // distance has to decide.
                records[i].sortingKey = static_cast<uint32_t>(random() % 5);
                records[i].sortDistance = -static_cast<float>(random() % 1000);
                records[i].customSortKey = static_cast<uint16_t>(i);
            }
            JobFence fence;
            int jobs = -1;
            if (prePass)
                SortPrePassDrawRecords(fence, records.data(), records.size(), false, &jobs);
            else
                SortDeferredDrawRecords(fence, records.data(), records.size(), false, &jobs);
            SyncJobFence(fence);
            // The job count is compared exactly here and not as a limit, which is why the test
            // returns early for the small queue.
            EXPECT_EQ(jobs, c.second) << c.first << (prePass ? " pre-pass" : " deferred");
            for (size_t i = 1; i < records.size(); ++i)
            {
                EXPECT_LE(records[i - 1].sortingKey, records[i].sortingKey);
                if (records[i - 1].sortingKey == records[i].sortingKey)
                {
                    // Distances are negated, so the larger value is the nearer one: within one
                    // sorting key, -10 comes before -500.
                    EXPECT_GE(records[i - 1].sortDistance, records[i].sortDistance) << "nearer first";
                }
            }
        }
    }
}

TEST_P(RenderSortTest, OpaquePassesOfOneMaterialSortByDistanceThenCustomKeyThenRecord)
{
    // Records tying on every key before the distance take the sort's packed-key path; records
    // that do not (one has other lightmaps) take the general one. Both give the same order.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        float distance;
        uint16_t customSortKey;
    } values[] = {{-4.0f, 0}, {-1.0f, 0}, {nan, 0}, {-0.0f, 3}, {0.0f, 5}, {-1.0f, 9}, {-300.0f, 0}, {-1.0f, 0}, {2.5f, 0}, {-INFINITY, 0}};
    // Nearer (larger) first, the larger custom key first, NaN and -infinity the farthest, -0 as +0,
    // then the record's index.
    const uint32_t plain[] = {8, 4, 3, 5, 1, 7, 0, 6, 2, 9};
    // Coarse distance first, the float's top byte ascending: +0 (0x00), 2.5 (0x40), NaN (0x7F),
    // -0 (0x80), -1 (0xBF), -4 (0xC0), -300 (0xC3), -infinity (0xFF).
    const uint32_t coarse[] = {4, 8, 2, 3, 5, 1, 7, 0, 6, 9};
    for (bool useCoarse : {false, true})
    {
        for (int copies : {1, 100})
        {
            // With 100 copies there are 1000 records, enough for four partition jobs, and each
            // value occurs 100 times. Those copies tie on distance and custom key, so only the
            // record index separates them.
            std::vector<DrawRecord> records;
            for (int c = 0; c < copies; ++c)
                for (const auto& v : values)
                {
                    DrawRecord r{};
                    r.sortingKey = 0x80008000u;
                    r.queue = 2000;
                    r.sortDistance = v.distance;
                    r.customSortKey = v.customSortKey;
                    records.push_back(r);
                }
            std::vector<ForwardPassRecord> passes;
            // The passes start in descending record order, so ties that must end in ascending
            // index order are not already in place.
            for (size_t i = records.size(); i-- > 0;)
                passes.push_back(ForwardPassRecord{nullptr, static_cast<uint32_t>(i), kForwardPassFirst});
            // The uniform round must come first, because the other one changes the last record and
            // does not restore it. The records are rebuilt for the next number of copies.
            for (bool uniform : {true, false})
            {
                if (!uniform)
                    records.back().lightmapIndices = 1;
                std::vector<ForwardPassRecord> expected = passes;
                // The expected order comes from the plain comparator on one thread. It reads the
                // records, so it has to run after the lightmap change above.
                std::sort(expected.begin(), expected.end(), ForwardPassLessOpaque{records.data(), useCoarse});
                // The sort fills this array with its packed keys, so it is declared outside the
                // call and stays alive until the fence is synced. An empty array afterwards shows
                // that the general path was taken.
                dynamic_array<uint64_t> keys;
                std::vector<ForwardPassRecord> sorted = passes;
                JobFence fence;
                SortForwardPassesOpaque(fence, sorted.data(), sorted.size(), records.data(), useCoarse, nullptr, &keys, records.size());
                SyncJobFence(fence);
                EXPECT_EQ(keys.size(), uniform ? records.size() : 0u) << "the packed keys are made only for passes that tie";
                for (size_t i = 0; i < sorted.size(); ++i)
                    ASSERT_EQ(sorted[i].recordIndex, expected[i].recordIndex) << i << (useCoarse ? " coarse" : "") << copies;
                // The handwritten orders list the ten records of a single copy. In the plain one,
                // record 8 at 2.5 leads, records 4 and 3 tie at zero and go by custom key 5 before
                // 3, and records 1 and 7 tie completely and go by index.
                if (copies == 1 && uniform)
                {
                    for (size_t i = 0; i < sorted.size(); ++i)
                        EXPECT_EQ(sorted[i].recordIndex, useCoarse ? coarse[i] : plain[i]) << i << (useCoarse ? " coarse" : "");
                }
            }
        }
    }
}
