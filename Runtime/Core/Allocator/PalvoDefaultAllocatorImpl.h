/*
 * Puts a header in front of each system block and records the address after it in a registry, with
 * the usage counters kept in step. Allocation goes from system block to header to registration;
 * freeing unregisters first, then returns the system block. The mutex covers the registry and the
 * counters but not the calls to LLAlloc, so the order of those steps is what keeps threads apart.
 */
#pragma once

#include <cstring>

#include "Runtime/Core/Allocator/AllocationHeader.h"
#include "Runtime/Core/Allocator/PalvoDefaultAllocator.h"

template<class LLAlloc>
void PalvoDefaultAllocator<LLAlloc>::RegisterBlock(void* user, size_t size)
{
    Mutex::AutoLock lock(m_Mutex);
    // Registering may create tree nodes, so their cost is taken as a difference: the first block
    // in a new 8 KiB region adds at least one 68-byte leaf.
    const size_t before = m_Registry.GetBookkeepingBytes();
    m_Registry.Register(user);
    m_BookKeepingMemoryUsage += m_Registry.GetBookkeepingBytes() - before;
    RegisterAllocation(size, kBookkeepingPerBlock);
    // Must mirror the subtraction in UnregisterBlock: a block of 100 bytes adds 123 here and takes
    // 123 away there.
    m_TotalReservedBytes += size + kBookkeepingPerBlock;
}

template<class LLAlloc>
bool PalvoDefaultAllocator<LLAlloc>::UnregisterBlock(void* user)
{
    // The header is read only once the registry knows the block, but its line can be on its way
    // meanwhile (a prefetch never faults, whatever the pointer).
    __builtin_prefetch(static_cast<const uint8_t*>(user) - AllocationHeader::kHeaderSize);
    Mutex::AutoLock lock(m_Mutex);
    const size_t before = m_Registry.GetBookkeepingBytes();
    if (!m_Registry.Unregister(user))
        return false;
    m_BookKeepingMemoryUsage -= before - m_Registry.GetBookkeepingBytes();
    // Unregistering only clears the registry's bit, so the header is still intact and gives the
    // size to subtract.
    const size_t size = AllocationHeader::Size(user);
    RegisterDeallocation(size, kBookkeepingPerBlock);
    m_TotalReservedBytes -= size + kBookkeepingPerBlock;
    return true;
}

template<class LLAlloc>
void* PalvoDefaultAllocator<LLAlloc>::Allocate(size_t size, int alignment)
{
    void* system = LLAlloc::Malloc(AllocationHeader::SystemSize(size, alignment));
    if (system == nullptr)
        return nullptr;
    void* user = AllocationHeader::Write(system, size, alignment);
    RegisterBlock(user, size);
    return user;
}

// The block is unregistered before the system call because a moved block's old address can be
// handed to another thread at once; unregistering afterwards could erase that thread's entry.
template<class LLAlloc>
void* PalvoDefaultAllocator<LLAlloc>::Reallocate(void* block, size_t size, int alignment)
{
    if (block == nullptr)
        return Allocate(size, alignment);
    if (!UnregisterBlock(block))
    {
        ReportAllocatorError("Reallocating memory block %p that allocator %s does not hold (freed already or never allocated)", block, m_Name);
        return nullptr;
    }
    const size_t oldSize = AllocationHeader::Size(block);
    const size_t oldGap = AllocationHeader::Gap(block);
    // The kept bytes must survive the system reallocation at their old offset before they move.
    const size_t kept = size < oldSize ? size : oldSize;
    // When shrinking to a smaller alignment, the new layout may need less than old gap, header and
    // kept bytes together, and the system would then cut off data not yet moved.
    size_t systemSize = AllocationHeader::SystemSize(size, alignment);
    if (systemSize < oldGap + AllocationHeader::kHeaderSize + kept)
        systemSize = oldGap + AllocationHeader::kHeaderSize + kept;
    void* system = LLAlloc::Realloc(AllocationHeader::SystemBlock(block), systemSize);
    if (system == nullptr)
    {
        // The old block is untouched and stays ours.
        RegisterBlock(block, oldSize);
        return nullptr;
    }
    // The system may return an address with a different remainder, so the gap is worked out again.
    // The bytes move before the header is written, since the new header could overlap them; the
    // ranges can overlap too, hence memmove.
    const size_t newGap = AllocationHeader::GapFor(system, alignment);
    uint8_t* bytes = static_cast<uint8_t*>(system);
    if (newGap != oldGap)
        std::memmove(bytes + newGap + AllocationHeader::kHeaderSize, bytes + oldGap + AllocationHeader::kHeaderSize, kept);
    void* user = AllocationHeader::Write(system, size, alignment);
    RegisterBlock(user, size);
    return user;
}

template<class LLAlloc>
void PalvoDefaultAllocator<LLAlloc>::Deallocate(void* block)
{
    if (block == nullptr)
        return;
    if (!UnregisterBlock(block))
    {
        ReportAllocatorError("Freeing memory block %p that allocator %s does not hold (freed already or never allocated)", block, m_Name);
        return;
    }
    LLAlloc::Free(AllocationHeader::SystemBlock(block));
}

// Unlike Deallocate, an unknown block gives a silent false, so a caller can go on to ask another
// allocator.
template<class LLAlloc>
bool PalvoDefaultAllocator<LLAlloc>::TryDeallocate(void* block)
{
    if (!UnregisterBlock(block))
        return false;
    LLAlloc::Free(AllocationHeader::SystemBlock(block));
    return true;
}

template<class LLAlloc>
bool PalvoDefaultAllocator<LLAlloc>::Contains(const void* pointer) const
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Registry.Contains(pointer);
}

// Reads the header with no lock and no registry check, so the block must be one that this
// allocator currently holds.
template<class LLAlloc>
size_t PalvoDefaultAllocator<LLAlloc>::GetPtrSize(const void* block) const
{
    return AllocationHeader::Size(block);
}
