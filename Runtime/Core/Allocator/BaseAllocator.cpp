/*
 * Numbers the allocators, serves allocator objects from labelled memory and formats fault reports
 * for the derived classes.
 */
#include "Runtime/Core/Allocator/BaseAllocator.h"

#include <atomic>
#include <cstdio>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Logging/LogAssert.h"

namespace
{
std::atomic<uint32_t> s_NextAllocatorIdentifier{16};
}

// fetch_add returns the old value, so the first allocator gets 16 + 1 = 17 and concurrent
// constructions get different numbers.
BaseAllocator::BaseAllocator(const char* name)
    : m_Name(name), m_AllocatorIdentifier(s_NextAllocatorIdentifier.fetch_add(1) + 1)
{
}

void* BaseAllocator::operator new(size_t size)
{
    return NewLabelled(size, kMemNewDelete, kDefaultMemoryAlignment, "", __LINE__);
}

void BaseAllocator::operator delete(void* block) noexcept
{
    DeleteLabelled(block, kMemNewDelete);
}

bool BaseAllocator::TryDeallocate(void* block)
{
    if (!Contains(block))
        return false;
    Deallocate(block);
    return true;
}

// The format must take a pointer and then a string; text beyond 255 characters is cut off.
void ReportAllocatorError(const char* format, const void* block, const char* allocatorName)
{
    char text[256];
    std::snprintf(text, sizeof(text), format, block, allocatorName);
    LogDebugMessage(text, 0, "", __LINE__, kLogError, 0, 0);
}
