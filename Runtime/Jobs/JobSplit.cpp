/*
 * Divides work for parallel jobs in two ways: SplitJobBlocks derives a block count from the worker
 * count and cuts one run of items into blocks, while JobRangePacker fills batches with the items
 * of successive owners. Both only write index ranges and schedule nothing.
 */
#include "Runtime/Jobs/JobSplit.h"

#include <algorithm>

#include "Runtime/Jobs/JobQueue.h"

namespace
{
uint64_t DivideRoundingUp(uint64_t value, uint64_t divisor)
{
    return divisor == 0 ? 0 : (value + divisor - 1) / divisor;
}
}

uint32_t ComputeJobBlockCount(uint64_t items, uint64_t minimumBlockSize)
{
    const uint64_t workers = static_cast<uint64_t>(GetJobQueueThreadCount());
    if (workers == 0)
        return 1;
    // A minimum of 0 means no minimum; dividing by it would leave every item out.
    const uint64_t byMinimum = DivideRoundingUp(items, minimumBlockSize == 0 ? 1 : minimumBlockSize);
    return static_cast<uint32_t>(std::min<uint64_t>({2 * workers + 2, byMinimum, 16}));
}

uint32_t WriteJobBlockRanges(JobBlockRange* out, uint64_t items, uint32_t blocks)
{
    const uint64_t perBlock = DivideRoundingUp(items, blocks);
    // Rounding up can use up the items early, so the count is worked out again: 10 items in 8
    // blocks give 2 per block and 5 blocks. Zero items write nothing.
    const uint64_t count = DivideRoundingUp(items, perBlock);
    for (uint64_t i = 0; i < count; ++i)
    {
        const uint64_t start = i * perBlock;
        out[i].startIndex = start;
        out[i].rangeSize = std::min(perBlock, items - start);
        out[i].rangesTotal = count;
    }
    return static_cast<uint32_t>(count);
}

uint32_t SplitJobBlocks(JobBlockRange* out, uint64_t items, uint64_t minimumBlockSize)
{
    return WriteJobBlockRanges(out, items, ComputeJobBlockCount(items, minimumBlockSize));
}

JobRangePacker::Added JobRangePacker::AddItems(uint32_t items, std::vector<Range>& ranges, std::vector<uint32_t>& owners)
{
    Added added{static_cast<uint32_t>(ranges.size()), 0};
    uint32_t start = 0;
    while (start < items)
    {
        if (m_Batches.empty() || m_Batches.back().itemCount >= m_ItemsPerBatch)
            m_Batches.push_back(Batch{static_cast<uint32_t>(ranges.size()), 0, 0});
        Batch& batch = m_Batches.back();
        // With 10 per batch, owners of 7 and 8 items give ranges {0, 7}, then {0, 3} filling the
        // first batch and {3, 5} opening the second.
        const uint32_t count = std::min(items - start, m_ItemsPerBatch - batch.itemCount);
        ranges.push_back(Range{start, count});
        owners.push_back(m_Owner);
        batch.rangeCount += 1;
        batch.itemCount += count;
        added.rangeCount += 1;
        start += count;
    }
    // Also counts an owner without items, so owner numbers follow call order.
    ++m_Owner;
    return added;
}
