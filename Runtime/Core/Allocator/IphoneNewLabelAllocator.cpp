/*
 * Hands out plain system blocks and records each address in a registry, which decides whether a
 * later free, resize or size query may touch the pointer. Tracking and system calls are separate
 * steps, and the mutex covers only the tracking. The order therefore matters: a block is tracked
 * after the system has returned it and untracked before the system can take it back.
 */
#include "Runtime/Core/Allocator/IphoneNewLabelAllocator.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <malloc.h>

namespace
{
// What malloc and realloc align every block to already: up to it the aligned call is not needed.
constexpr int kSystemAlignment = static_cast<int>(alignof(std::max_align_t));

void* SystemAllocate(size_t size, int alignment)
{
    if (alignment <= kSystemAlignment)
        return std::malloc(size);
    void* block = nullptr;
    // posix_memalign needs a power of two that is a multiple of the pointer size, and reports
    // failure through its result.
    if (posix_memalign(&block, static_cast<size_t>(alignment), size) != 0)
        return nullptr;
    return block;
}
}

void IphoneNewLabelAllocator::Track(void* block)
{
    Mutex::AutoLock lock(m_Mutex);
    // Registering may or may not enlarge the registry, so the bookkeeping changes by the measured
    // difference.
    const size_t before = m_Registry.GetBookkeepingBytes();
    m_Registry.Register(block);
    m_BookKeepingMemoryUsage += m_Registry.GetBookkeepingBytes() - before;
    // Counts the usable size, which can exceed the request; Untrack reads it again from the same
    // live block, so the totals balance.
    const size_t size = malloc_usable_size(block);
    RegisterAllocation(size, 0);
    m_TotalReservedBytes += size;
}

bool IphoneNewLabelAllocator::Untrack(void* block)
{
    Mutex::AutoLock lock(m_Mutex);
    const size_t before = m_Registry.GetBookkeepingBytes();
    if (!m_Registry.Unregister(block))
        return false;
    m_BookKeepingMemoryUsage -= before - m_Registry.GetBookkeepingBytes();
    const size_t size = malloc_usable_size(block);
    RegisterDeallocation(size, 0);
    m_TotalReservedBytes -= size;
    return true;
}

void* IphoneNewLabelAllocator::Allocate(size_t size, int alignment)
{
    void* block = SystemAllocate(size, alignment);
    if (block != nullptr)
        Track(block);
    return block;
}

void* IphoneNewLabelAllocator::Reallocate(void* block, size_t size, int alignment)
{
    if (block == nullptr)
        return Allocate(size, alignment);
    if (!Contains(block))
    {
        ReportAllocatorError("Reallocating memory block %p that allocator %s does not hold (freed already or never allocated)", block, m_Name);
        return nullptr;
    }
    // realloc guarantees only the system alignment, so a stricter one needs a new block and a
    // copy.
    if (size != 0 && alignment > kSystemAlignment)
    {
        void* fresh = SystemAllocate(size, alignment);
        if (fresh == nullptr)
            return nullptr;  // the old block stays valid
        const size_t old = malloc_usable_size(block);
        std::memcpy(fresh, block, old < size ? old : size);
        Deallocate(block);
        Track(fresh);
        return fresh;
    }
    // Untracked first, because realloc may release the old address and another thread could
    // receive and track it at once.
    Untrack(block);
    void* moved = std::realloc(block, size);
    // A failed realloc leaves the old block valid, so it is tracked again. Null for size 0 is
    // taken as freed instead.
    if (moved == nullptr && size != 0)
    {
        Track(block);
        return nullptr;
    }
    if (moved != nullptr)
        Track(moved);
    return moved;
}

void IphoneNewLabelAllocator::Deallocate(void* block)
{
    if (block == nullptr)
        return;
    if (!Untrack(block))
    {
        ReportAllocatorError("Freeing memory block %p that allocator %s does not hold (freed already or never allocated)", block, m_Name);
        return;
    }
    std::free(block);
}

bool IphoneNewLabelAllocator::TryDeallocate(void* block)
{
    if (block == nullptr)
        return true;
    // Unlike Deallocate, an unknown pointer is left alone without a report.
    if (!Untrack(block))
        return false;
    std::free(block);
    return true;
}

bool IphoneNewLabelAllocator::Contains(const void* pointer) const
{
    if (pointer == nullptr)
        return false;
    Mutex::AutoLock lock(m_Mutex);
    return m_Registry.Contains(pointer);
}

size_t IphoneNewLabelAllocator::GetPtrSize(const void* block) const
{
    // Unknown pointers and null give 0 and never reach malloc_usable_size.
    return Contains(block) ? malloc_usable_size(const_cast<void*>(block)) : 0;
}
