/*
 * Implements the pooled heap. A request is rounded to a size class, which picks the small or the
 * large pool list; the list is searched, then given a new pool, and what it cannot serve becomes a
 * large block with its own system allocation. Frees and resizes go the other way: the address is
 * looked up first among the pool regions, then in the hash index of large blocks. A pool lives
 * only while it has blocks, and its count relies on the serving pool being at the head of its
 * list.
 */
#pragma once

#include <cstring>
#include <ctime>

#include "Runtime/Core/Allocator/AllocationHeader.h"
#include "Runtime/Core/Allocator/DynamicHeapAllocator.h"
#include "Runtime/Core/Allocator/TLSF.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/MainThread.h"

namespace DynamicHeapDetail
{
#if defined(PALVO_ASAN)
constexpr uintptr_t kAddressMask = ~uintptr_t(0);
#else
constexpr uintptr_t kAddressMask = 0;
#endif
// XOR with the same mask undoes itself, so Show(Hide(p)) is p; with a zero mask both leave the
// address unchanged.
inline uintptr_t Hide(const void* p) { return reinterpret_cast<uintptr_t>(p) ^ kAddressMask; }
inline void* Show(uintptr_t v) { return reinterpret_cast<void*>(v ^ kAddressMask); }

// The decision is taken once and kept as a null or non-null pointer, so the destructor unlocks
// exactly when the constructor locked.
class ConditionalLock
{
public:
    ConditionalLock(Mutex& mutex, bool lock) : m_Mutex(lock ? &mutex : nullptr)
    {
        if (m_Mutex != nullptr)
            m_Mutex->Lock();
    }
    ~ConditionalLock()
    {
        if (m_Mutex != nullptr)
            m_Mutex->Unlock();
    }

private:
    Mutex* m_Mutex;
};

// Home slot of a large block's key in an index of `capacity` (a power of two, at least 64) slots.
inline size_t LargeSlot(uintptr_t key, size_t capacity)
{
    // Takes the top log2(capacity) bits of the product: 64 slots give a shift of 64 - 6 = 58 and a
    // result from 0 to 63. A capacity of 1 would shift by 64, which is undefined.
    return static_cast<size_t>((static_cast<uint64_t>(key) * 0x9E3779B97F4A7C15ull) >> (64 - __builtin_ctzll(capacity)));
}

// The argument must not be negative: nanosleep would reject it each time and the loop would not
// end. When a signal interrupts the sleep, nanosleep writes the remaining time back into ts, so
// the loop sleeps only the rest.
inline void SleepSeconds(double seconds)
{
    timespec ts;
    ts.tv_sec = static_cast<time_t>(seconds);
    ts.tv_nsec = static_cast<long>((seconds - static_cast<double>(ts.tv_sec)) * 1e9);
    while (nanosleep(&ts, &ts) != 0)
    {
    }
}

// Rounds up to the alignment, then above 32 bytes to the TLSF size class; false on overflow.
inline bool RoundToSizeClass(size_t size, size_t alignment, size_t* rounded)
{
    size_t r = (size + alignment - 1) & ~(alignment - 1);
    if (r < size)
        return false;
    if (r > 32)
    {
        // Each power of two is divided into 32 steps. For size 1100 and alignment 16, r is 1104, f
        // is 10 and the step is 32, which gives 1120. From 33 to 63 the step is 1 and nothing
        // changes.
        const int f = 63 - __builtin_clzll(r);
        const size_t step = size_t(1) << (f - 5);
        const size_t r2 = (r + step - 1) & ~(step - 1);
        if (r2 < r)
            return false;
        r = r2;
    }
    *rounded = r;
    return true;
}
}

template<class LLAlloc>
DynamicHeapAllocator<LLAlloc>::DynamicHeapAllocator(size_t poolSize, size_t splitSize, bool useLocking, const char* name)
    : BaseAllocator(name), m_SplitSize(splitSize), m_UseLocking(useLocking), m_PoolSize(poolSize)
{
}

template<class LLAlloc>
DynamicHeapAllocator<LLAlloc>::~DynamicHeapAllocator()
{
    Mutex::AutoLock lock(m_Mutex);
    // The pool is passed by value, so it still names the old head after Unlink has moved the list
    // on.
    while (m_SmallPools != nullptr)
        ReleasePool(m_SmallPools, m_SmallPools);
    while (m_LargePools != nullptr)
        ReleasePool(m_LargePools, m_LargePools);
    LLAlloc::Free(m_LargeIndex);
}

template<class LLAlloc>
bool DynamicHeapAllocator<LLAlloc>::LockNeeded() const
{
    return m_UseLocking || !CurrentThreadIsMainThread();
}

// The lists are circular: a lone pool links to itself, and the tail is always list->prev. The new
// pool goes between tail and head, and then the head moves to it.
template<class LLAlloc>
void DynamicHeapAllocator<LLAlloc>::PushFront(PoolRecord*& list, PoolRecord* pool)
{
    if (list == nullptr)
    {
        pool->prev = pool->next = pool;
    }
    else
    {
        pool->next = list;
        pool->prev = list->prev;
        list->prev->next = pool;
        list->prev = pool;
    }
    list = pool;
}

// The removed pool keeps its stale links, which PushFront overwrites when the pool is put back.
template<class LLAlloc>
void DynamicHeapAllocator<LLAlloc>::Unlink(PoolRecord*& list, PoolRecord* pool)
{
    if (pool->next == pool)
    {
        list = nullptr;
        return;
    }
    pool->prev->next = pool->next;
    pool->next->prev = pool->prev;
    if (list == pool)
        list = pool->next;
}

// Unlinking comes first because it reads the links in the record freed below. The region goes back
// whole, so a block still inside it becomes invalid.
template<class LLAlloc>
void DynamicHeapAllocator<LLAlloc>::ReleasePool(PoolRecord*& list, PoolRecord* pool)
{
    Unlink(list, pool);
    m_TotalReservedBytes -= pool->regionSize;
    LLAlloc::Free(pool->region);
    LLAlloc::Free(pool);
}

// Matches any address inside a region, not just the start of a block, so callers that need a live
// block must also ask tlsf::IsUsedBlock. The cost grows with the number of pools; the walk ends on
// coming back to the list head.
template<class LLAlloc>
typename DynamicHeapAllocator<LLAlloc>::PoolRecord* DynamicHeapAllocator<LLAlloc>::FindPool(const void* pointer) const
{
    const uint8_t* p = static_cast<const uint8_t*>(pointer);
    for (PoolRecord* list : {m_SmallPools, m_LargePools})
    {
        PoolRecord* pool = list;
        while (pool != nullptr)
        {
            const uint8_t* start = static_cast<const uint8_t*>(pool->region);
            if (p >= start && p < start + pool->regionSize)
                return pool;
            pool = pool->next;
            if (pool == list)
                break;
        }
    }
    return nullptr;
}

// A pool does not record which list it is in, so the small list is searched and anything not found
// there is taken to be in the large one. The result is a reference to the member itself, so that
// Unlink can move the real head.
template<class LLAlloc>
typename DynamicHeapAllocator<LLAlloc>::PoolRecord*& DynamicHeapAllocator<LLAlloc>::ListOf(PoolRecord* pool)
{
    PoolRecord* p = m_SmallPools;
    while (p != nullptr)
    {
        if (p == pool)
            return m_SmallPools;
        p = p->next;
        if (p == m_SmallPools)
            break;
    }
    return m_LargePools;
}

template<class LLAlloc>
typename DynamicHeapAllocator<LLAlloc>::LargeBlock* DynamicHeapAllocator<LLAlloc>::FindLargeBlock(const void* pointer) const
{
    if (m_LargeIndex == nullptr)
        return nullptr;
    // The index compares hidden addresses with hidden addresses, so the key has to go through Hide
    // as the stored ones did.
    const uintptr_t key = DynamicHeapDetail::Hide(pointer);
    for (size_t i = DynamicHeapDetail::LargeSlot(key, m_LargeIndexCapacity);; i = (i + 1) & (m_LargeIndexCapacity - 1))
    {
        LargeBlock* b = m_LargeIndex[i];
        if (b == nullptr)
            return nullptr;
        if (b->user == key)
            return b;
    }
}

template<class LLAlloc>
bool DynamicHeapAllocator<LLAlloc>::IndexLargeBlock(LargeBlock* block)
{
    // At most half full, so a probe always meets an empty slot.
    if (2 * (m_LargeBlockCount + 1) > m_LargeIndexCapacity)
    {
        // With 64 slots the 33rd block triggers growth, since 2 * 33 = 66 exceeds 64, and the
        // index doubles to 128. Slots depend on the capacity, so each entry is placed anew. The
        // old index is replaced only after the new one is filled; a failed allocation leaves it as
        // it was.
        const size_t capacity = m_LargeIndexCapacity == 0 ? 64 : 2 * m_LargeIndexCapacity;
        LargeBlock** index = static_cast<LargeBlock**>(LLAlloc::Calloc(capacity, sizeof(LargeBlock*)));
        if (index == nullptr)
            return false;
        for (size_t k = 0; k < m_LargeIndexCapacity; ++k)
        {
            if (LargeBlock* b = m_LargeIndex[k])
            {
                size_t i = DynamicHeapDetail::LargeSlot(b->user, capacity);
                while (index[i] != nullptr)
                    i = (i + 1) & (capacity - 1);
                index[i] = b;
            }
        }
        LLAlloc::Free(m_LargeIndex);
        m_LargeIndex = index;
        m_LargeIndexCapacity = capacity;
    }
    size_t i = DynamicHeapDetail::LargeSlot(block->user, m_LargeIndexCapacity);
    while (m_LargeIndex[i] != nullptr)
        i = (i + 1) & (m_LargeIndexCapacity - 1);
    m_LargeIndex[i] = block;
    ++m_LargeBlockCount;
    return true;
}

template<class LLAlloc>
void DynamicHeapAllocator<LLAlloc>::UnindexLargeBlock(LargeBlock* block)
{
    const size_t mask = m_LargeIndexCapacity - 1;
    size_t i = DynamicHeapDetail::LargeSlot(block->user, m_LargeIndexCapacity);
    // The block must be in the index: this loop has no stop at an empty slot.
    while (m_LargeIndex[i] != block)
        i = (i + 1) & mask;
    // Shift later members of the probe run back, so no look-up stops early at the hole.
    for (size_t j = (i + 1) & mask; m_LargeIndex[j] != nullptr; j = (j + 1) & mask)
    {
        const size_t home = DynamicHeapDetail::LargeSlot(m_LargeIndex[j]->user, m_LargeIndexCapacity);
        // An entry may fill the hole only if its home slot is not after the hole. With the hole at
        // 5 and an entry at 6, home 5 gives 1 >= 1 and it moves; home 6 gives 0 >= 1 and it stays.
        // The mask keeps the distances right when a run wraps past the last slot.
        if (((j - home) & mask) >= ((j - i) & mask))
        {
            m_LargeIndex[i] = m_LargeIndex[j];
            i = j;
        }
    }
    m_LargeIndex[i] = nullptr;
    --m_LargeBlockCount;
}

template<class LLAlloc>
void* DynamicHeapAllocator<LLAlloc>::AllocateFromPools(PoolRecord*& list, size_t size, size_t rounded, int alignment)
{
    // The head pool served last, so it is tried before any search.
    if (size < m_PoolSize && list != nullptr)
    {
        if (void* p = tlsf::MemAlign(list->control, alignment, rounded))
            return p;
    }
    // Requests from a quarter of the pool size up get no search and no new pool. With 1 MiB pools,
    // 300 KiB is tried in the head pool only and otherwise becomes a large block.
    if (size >= m_PoolSize / 4)
        return nullptr;
    // Least recently used first; the pool that serves goes to the front.
    if (list != nullptr)
    {
        for (PoolRecord* pool = list->prev; pool != list; pool = pool->prev)
        {
            if (void* p = tlsf::MemAlign(pool->control, alignment, rounded))
            {
                Unlink(list, pool);
                PushFront(list, pool);
                return p;
            }
        }
    }
    size_t attempt = m_PoolSize;
    void* region = LLAlloc::Malloc(attempt);
    // Under memory pressure a smaller region will do. For 100 KiB and 1 MiB pools the attempts are
    // 1 MiB, 512, 256 and 128 KiB; there the halving stops, as 128 is not above 200.
    while (region == nullptr && attempt > 2 * size)
    {
        attempt /= 2;
        region = LLAlloc::Malloc(attempt);
    }
    if (region == nullptr)
        return nullptr;
    tlsf::Control* control = attempt >= tlsf::MinimumRegionSize() ? tlsf::Create(region, attempt) : nullptr;
    PoolRecord* pool = control != nullptr ? static_cast<PoolRecord*>(LLAlloc::Malloc(sizeof(PoolRecord))) : nullptr;
    if (pool == nullptr)
    {
        LLAlloc::Free(region);
        return nullptr;
    }
    *pool = PoolRecord{nullptr, nullptr, control, region, attempt, 0};
    m_TotalReservedBytes += attempt;
    // Linked before the first allocation, so that ReleasePool can unlink it on failure and
    // Allocate finds it at the head on success.
    PushFront(list, pool);
    void* p = tlsf::MemAlign(control, alignment, rounded);
    if (p == nullptr)
        ReleasePool(list, pool);  // an empty pool is never kept
    return p;
}

template<class LLAlloc>
void* DynamicHeapAllocator<LLAlloc>::AllocateLarge(size_t size, int alignment)
{
    const size_t systemSize = AllocationHeader::SystemSize(size, alignment);
    void* system = nullptr;
    for (int attempt = 1; attempt <= 5; ++attempt)
    {
        system = LLAlloc::Malloc(systemSize);
        if (system != nullptr)
            break;
        if (attempt == 5)
        {
            ConsolePrintf("DynamicHeapAllocator out of memory - Could not get memory for large allocation %llu!\n", static_cast<unsigned long long>(size));
            return nullptr;
        }
        ConsolePrintf("DynamicHeapAllocator allocation probe %d failed - Could not get memory for large allocation %llu.\n", attempt,
                      static_cast<unsigned long long>(size));
        // The waits are 50, 100, 150 and 200 ms, half a second in all before the fifth and last
        // attempt.
        DynamicHeapDetail::SleepSeconds(attempt * 0.05);
    }
    LargeBlock* record = static_cast<LargeBlock*>(LLAlloc::Malloc(sizeof(LargeBlock)));
    if (record == nullptr)
    {
        LLAlloc::Free(system);
        return nullptr;
    }
    void* user = AllocationHeader::Write(system, size, alignment);
    *record = LargeBlock{nullptr, m_LargeBlocks, DynamicHeapDetail::Hide(system), DynamicHeapDetail::Hide(user), systemSize, size};
    // Nothing has been linked or counted yet, so a failure only has to free the two allocations.
    if (!IndexLargeBlock(record))
    {
        LLAlloc::Free(record);
        LLAlloc::Free(system);
        return nullptr;
    }
    if (m_LargeBlocks != nullptr)
        m_LargeBlocks->prev = record;
    m_LargeBlocks = record;
    // Only the requested size counts as reserved; the rest is bookkeeping. For 1000 bytes at
    // alignment 16 the system block has 1023, so 23 are bookkeeping. TryDeallocate subtracts the
    // same two amounts.
    m_TotalReservedBytes += size;
    RegisterAllocation(size, systemSize - size);
    return user;
}

template<class LLAlloc>
void* DynamicHeapAllocator<LLAlloc>::Allocate(size_t size, int alignment)
{
    DynamicHeapDetail::ConditionalLock lock(m_Mutex, m_UseLocking);
    size_t rounded;
    if (!DynamicHeapDetail::RoundToSizeClass(size, static_cast<size_t>(alignment), &rounded))
    {
        LogDebugMessage("Size overflow in allocator.", 0, "", __LINE__, kLogError | kLogFatal, 0, 0);
        return nullptr;
    }
    PoolRecord*& list = rounded < m_SplitSize ? m_SmallPools : m_LargePools;
    void* p = AllocateFromPools(list, size, rounded, alignment);
    if (p == nullptr)
        return AllocateLarge(size, alignment);
    // Whichever way AllocateFromPools succeeded, the pool that served is now the head of this
    // list, so its count is the one to raise.
    ++list->blockCount;
    // Pool blocks are counted by their actual TLSF size, not the requested one; resizing and
    // freeing have to use the same measure.
    RegisterAllocation(tlsf::BlockSize(p), 0);
    return p;
}

template<class LLAlloc>
void* DynamicHeapAllocator<LLAlloc>::Reallocate(void* block, size_t size, int alignment)
{
    if (block == nullptr)
        return Allocate(size, alignment);
    if (size == 0)
    {
        Deallocate(block);
        return nullptr;
    }
    DynamicHeapDetail::ConditionalLock lock(m_Mutex, m_UseLocking);
    size_t oldSize;
    if (PoolRecord* pool = FindPool(block))
    {
        if (!tlsf::IsUsedBlock(block))
        {
            ReportAllocatorError("Reallocating memory block %p that allocator %s has freed already", block, m_Name);
            return nullptr;
        }
        oldSize = tlsf::BlockSize(block);
        const size_t aligned = (size + alignment - 1) & ~(static_cast<size_t>(alignment) - 1);
        // If rounding up wrapped around, aligned is smaller than size; the resize in place is
        // skipped and Allocate below reports the overflow.
        if (aligned >= size)
        {
            if (void* moved = tlsf::Realloc(pool->control, block, alignment, aligned))
            {
                // The block stays in the same pool, so neither the pool's block count nor the
                // number of allocations changes, only the byte total and perhaps the peak.
                m_TotalRequestedBytes = m_TotalRequestedBytes + tlsf::BlockSize(moved) - oldSize;
                if (m_TotalRequestedBytes > m_PeakRequestedBytes)
                    m_PeakRequestedBytes = m_TotalRequestedBytes;
                return moved;
            }
        }
    }
    else if (FindLargeBlock(block) != nullptr)
    {
        oldSize = AllocationHeader::Size(block);
    }
    else
    {
        ReportAllocatorError("Reallocating memory block %p that allocator %s does not hold", block, m_Name);
        return nullptr;
    }
    // Reached when the pool could not resize the block, and for every large block, even a
    // shrinking one. Allocate and TryDeallocate lock again while this method holds the lock, so
    // with locking on the mutex has to allow its owner to re-enter.
    void* fresh = Allocate(size, alignment);
    if (fresh == nullptr)
        return nullptr;  // the old block stays valid
    // Copies the smaller of the two sizes: growing from 100 to 300 bytes copies 100, shrinking
    // from 300 to 100 copies 100.
    std::memcpy(fresh, block, oldSize < size ? oldSize : size);
    TryDeallocate(block);
    return fresh;
}

template<class LLAlloc>
void DynamicHeapAllocator<LLAlloc>::Deallocate(void* block)
{
    if (!TryDeallocate(block))
        ReportAllocatorError("Freeing memory block %p that allocator %s does not hold", block, m_Name);
}

template<class LLAlloc>
bool DynamicHeapAllocator<LLAlloc>::TryDeallocate(void* block)
{
    if (block == nullptr)
        return true;
    DynamicHeapDetail::ConditionalLock lock(m_Mutex, m_UseLocking);
    if (PoolRecord* pool = FindPool(block))
    {
        // A repeated free answers true, because the block's place is known and the fault is
        // reported here; false would make Deallocate report it again as foreign.
        if (!tlsf::IsUsedBlock(block))
        {
            ReportAllocatorError("Freeing memory block %p twice in allocator %s", block, m_Name);
            return true;
        }
        // The size has to be read before tlsf::Free gives the block up.
        RegisterDeallocation(tlsf::BlockSize(block), 0);
        tlsf::Free(pool->control, block);
        // The last block takes its pool with it, so neither the pool record nor the region may be
        // used afterwards.
        if (--pool->blockCount == 0)
            ReleasePool(ListOf(pool), pool);
        return true;
    }
    LargeBlock* large = FindLargeBlock(block);
    if (large == nullptr)
        return false;
    UnindexLargeBlock(large);
    (large->prev != nullptr ? large->prev->next : m_LargeBlocks) = large->next;
    if (large->next != nullptr)
        large->next->prev = large->prev;
    m_TotalReservedBytes -= large->requested;
    RegisterDeallocation(large->requested, large->systemSize - large->requested);
    LLAlloc::Free(DynamicHeapDetail::Show(large->systemBlock));
    LLAlloc::Free(large);
    return true;
}

// For pools any address in the region counts, even inside a block or in free space; a large block
// is recognised only by the pointer that was handed out.
template<class LLAlloc>
bool DynamicHeapAllocator<LLAlloc>::Contains(const void* pointer) const
{
    DynamicHeapDetail::ConditionalLock lock(m_Mutex, LockNeeded());
    return FindPool(pointer) != nullptr || FindLargeBlock(pointer) != nullptr;
}

template<class LLAlloc>
size_t DynamicHeapAllocator<LLAlloc>::GetPtrSize(const void* block) const
{
    DynamicHeapDetail::ConditionalLock lock(m_Mutex, LockNeeded());
    if (FindPool(block) != nullptr)
        return tlsf::BlockSize(block);
    // A pointer outside the pools is taken for a large block without a look-up, and the 8 bytes
    // before it are read as its header. The caller must therefore pass a live block of this
    // allocator.
    return AllocationHeader::Size(block);
}

// Locks whatever the locking setting is, and sums the faults of the pools in both lists; large
// blocks are not examined.
template<class LLAlloc>
bool DynamicHeapAllocator<LLAlloc>::CheckIntegrity()
{
    DynamicHeapDetail::ConditionalLock lock(m_Mutex, true);
    int faults = 0;
    for (PoolRecord* list : {m_SmallPools, m_LargePools})
    {
        PoolRecord* pool = list;
        while (pool != nullptr)
        {
            faults += tlsf::Check(pool->control);
            tlsf::WalkPool(pool->control, [](void*, size_t, int, void*) {}, nullptr);
            pool = pool->next;
            if (pool == list)
                break;
        }
    }
    return faults == 0;
}
