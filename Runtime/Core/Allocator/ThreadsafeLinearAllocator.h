#pragma once

#include <atomic>

#include "Runtime/Core/Allocator/BaseAllocator.h"
#include "Runtime/Core/Mutex.h"

// Short-lived memory that any thread may free: slices of a few large blocks handed out with atomic
// adds, no lock on the common path. A block is reused once all its slices are freed; when every
// block is busy, requests spill into TempOverflow.
class ThreadsafeLinearAllocator : public BaseAllocator
{
public:
    ThreadsafeLinearAllocator(int blockSize, int maxBlocks, const char* name);
    ~ThreadsafeLinearAllocator() override;

    void* Allocate(size_t size, int alignment) override;
    void* Reallocate(void* block, size_t size, int alignment) override;
    void Deallocate(void* block) override;
    bool TryDeallocate(void* block) override;
    bool Contains(const void* pointer) const override;
    size_t GetPtrSize(const void* block) const override;
    size_t GetAllocatedMemorySize() const override;
    size_t GetReservedMemorySize() const override;
    int GetNumberOfAllocations() const override;

    int GetCurrentBlockIndex() const { return m_CurrentBlock.load(); }
    int GetBlockCount() const { return m_NumBlocks.load(); }
    int GetOverflowAllocationCount() const { return m_OverflowAllocations.load(); }

private:
    struct Block
    {
        uint8_t* start;
        std::atomic<int32_t> used;
        std::atomic<int32_t> live;
    };

    bool InBlocks(const void* pointer) const;
    bool ChooseBlock(int current);
    void ReleaseSlice(int index);
    void* AllocateOverflow(size_t slice, size_t size, int alignment);

    std::atomic<int32_t> m_CurrentBlock{-1};
    std::atomic<int32_t> m_NumBlocks{0};
    std::atomic<int32_t> m_OverflowAllocations{0};
    int32_t m_BlockSize;
    int32_t m_MaxBlocks;
    mutable Mutex m_Mutex;
    Block* m_Blocks;
};
