/*
 * Allocation, resizing and object creation all funnel into AllocateLabelled, and every release
 * ends in free, so a block from one entry point can go to another. Labels are passed along but do
 * not affect the result.
 */
#include "Runtime/Allocator/MemoryManager.h"

#include <cstdlib>
#include <cstring>
#include <malloc.h>

// The smallest form: every label is served by the system's aligned allocation. The labelled
// allocators, statistics and reports replace this without changing the entry points.

namespace
{
size_t RoundAlignment(size_t alignment)
{
    // 4 becomes 16 and 64 stays 64; a larger value that is not a power of two passes through and
    // makes posix_memalign fail.
    return alignment < kDefaultMemoryAlignment ? kDefaultMemoryAlignment : alignment;
}
}

void* AllocateLabelled(size_t size, size_t alignment, int32_t, uint32_t options, const char*, int)
{
    void* block = nullptr;
    // A zero size asks for one byte, so success yields a distinct pointer that can be freed.
    if (posix_memalign(&block, RoundAlignment(alignment), size == 0 ? 1 : size) != 0)
        block = nullptr;
    if (block == nullptr && (options & kAllocateOptionReturnNullIfOutOfMemory) == 0)
        std::abort();
    return block;
}

void* ReallocateLabelled(void* block, size_t size, size_t alignment, int32_t label, uint32_t options, const char* file, int line)
{
    if (block == nullptr)
        return AllocateLabelled(size, alignment, label, options, file, line);
    void* fresh = AllocateLabelled(size, alignment, label, options, file, line);
    // The old block is still intact here and remains the caller's to free.
    if (fresh == nullptr)
        return nullptr;
    size_t old = malloc_usable_size(block);
    // Shrinking from 64 usable bytes to 40 copies 40, staying inside both blocks.
    std::memcpy(fresh, block, old < size ? old : size);
    std::free(block);
    return fresh;
}

void FreeLabelled(void* block, int32_t)
{
    std::free(block);
}

void* NewLabelled(size_t size, int32_t label, size_t alignment, const char* file, int line)
{
    return AllocateLabelled(size, alignment, label, kAllocateOptionNone, file, line);
}

void DeleteLabelled(void* block, int32_t label) noexcept
{
    FreeLabelled(block, label);
}

void InitializeMainThreadMemory() {}
void CleanupMainThreadMemory() {}
void MemoryManagerFrameMaintenance(bool) {}
