#pragma once

#include "Runtime/Core/Allocator/BaseAllocator.h"

// One block used like a stack by its own thread; what does not fit spills into TempJobAlloc, and
// the block grows between frames to the need that was seen.
class StackAllocator : public BaseAllocator
{
public:
    StackAllocator(size_t blockSize, const char* name);
    ~StackAllocator() override;

    void* Allocate(size_t size, int alignment) override;
    void* Reallocate(void* block, size_t size, int alignment) override;
    void Deallocate(void* block) override;
    bool TryDeallocate(void* block) override;
    bool Contains(const void* pointer) const override;
    size_t GetPtrSize(const void* block) const override;
    void FrameMaintenance(bool cleanup) override;

    // Resizes the block; only while it holds no allocation.
    void SetBlockSize(size_t size);
    size_t GetBlockSize() const { return m_BlockSize; }
    int64_t GetOverflowBytes() const { return m_OverflowBytes; }

private:
    bool InBlock(const void* pointer) const;

    uint8_t* m_Block;
    size_t m_BlockSize;
    void* m_LastAlloc = nullptr;
    int64_t m_OverflowBytes = 0;
    int64_t m_PeakOverflowBytes = 0;
};
