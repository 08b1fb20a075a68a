#pragma once

#include "Runtime/Core/Allocator/BaseAllocator.h"
#include "Runtime/Core/Mutex.h"

namespace tlsf
{
struct Control;
}

// Carves blocks out of large system regions, each managed as its own TLSF pool; requests too
// large for a pool get a system block of their own ("large blocks").
template<class LLAlloc>
class DynamicHeapAllocator : public BaseAllocator
{
public:
    DynamicHeapAllocator(size_t poolSize, size_t splitSize, bool useLocking, const char* name);
    ~DynamicHeapAllocator() override;

    void* Allocate(size_t size, int alignment) override;
    void* Reallocate(void* block, size_t size, int alignment) override;
    void Deallocate(void* block) override;
    bool TryDeallocate(void* block) override;
    bool Contains(const void* pointer) const override;
    size_t GetPtrSize(const void* block) const override;
    bool CheckIntegrity() override;

private:
    struct PoolRecord
    {
        PoolRecord* prev;
        PoolRecord* next;
        tlsf::Control* control;
        void* region;
        size_t regionSize;
        uint32_t blockCount;
    };
    // Addresses of large blocks are kept scrambled in sanitizer builds, so that the leak checker
    // does not take this list for a reference to the user's blocks.
    struct LargeBlock
    {
        LargeBlock* prev;
        LargeBlock* next;
        uintptr_t systemBlock;
        uintptr_t user;
        size_t systemSize;
        size_t requested;
    };

    bool LockNeeded() const;
    PoolRecord* FindPool(const void* pointer) const;
    PoolRecord*& ListOf(PoolRecord* pool);
    LargeBlock* FindLargeBlock(const void* pointer) const;
    bool IndexLargeBlock(LargeBlock* block);
    void UnindexLargeBlock(LargeBlock* block);
    static void PushFront(PoolRecord*& list, PoolRecord* pool);
    static void Unlink(PoolRecord*& list, PoolRecord* pool);
    void* AllocateFromPools(PoolRecord*& list, size_t size, size_t rounded, int alignment);
    void* AllocateLarge(size_t size, int alignment);
    void ReleasePool(PoolRecord*& list, PoolRecord* pool);

    size_t m_SplitSize;
    PoolRecord* m_SmallPools = nullptr;
    PoolRecord* m_LargePools = nullptr;
    mutable Mutex m_Mutex;
    bool m_UseLocking;
    size_t m_PoolSize;
    LargeBlock* m_LargeBlocks = nullptr;
    // Open-addressed index of the large blocks by returned pointer: frees and look-ups of many
    // large blocks stay constant time (sanitizer builds make every fallback block a large one).
    LargeBlock** m_LargeIndex = nullptr;
    size_t m_LargeIndexCapacity = 0;
    size_t m_LargeBlockCount = 0;
};

struct LowLevelAllocator;
extern template class DynamicHeapAllocator<LowLevelAllocator>;
