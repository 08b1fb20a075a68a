#pragma once

#include <cstdint>
#include <vector>

// Splitting a number of items into blocks for parallel jobs.

struct JobBlockRange
{
    uint64_t startIndex;
    uint64_t rangeSize;
    uint64_t rangesTotal;
};

// 1 without workers; otherwise the smallest of 2 * workers + 2, ceil(items / minimumBlockSize) and 16.
uint32_t ComputeJobBlockCount(uint64_t items, uint64_t minimumBlockSize);
// Writes equal blocks (the last takes the rest) and answers how many were written.
uint32_t WriteJobBlockRanges(JobBlockRange* out, uint64_t items, uint32_t blocks);
uint32_t SplitJobBlocks(JobBlockRange* out, uint64_t items, uint64_t minimumBlockSize);

// Packs the items of successive owners into batches of at most a fixed number of items.
class JobRangePacker
{
public:
    struct Range
    {
        uint32_t start;  // within the owner's items
        uint32_t count;
    };
    struct Batch
    {
        uint32_t firstRange;
        uint32_t rangeCount;
        uint32_t itemCount;
    };
    struct Added
    {
        uint32_t firstRange;
        uint32_t rangeCount;
    };

    explicit JobRangePacker(uint32_t itemsPerBatch) : m_ItemsPerBatch(itemsPerBatch == 0 ? 1 : itemsPerBatch) {}

    Added AddItems(uint32_t items, std::vector<Range>& ranges, std::vector<uint32_t>& owners);
    const std::vector<Batch>& GetBatches() const { return m_Batches; }

private:
    uint32_t m_ItemsPerBatch;
    uint32_t m_Owner = 0;
    std::vector<Batch> m_Batches;
};
