#include "Runtime/Core/Allocator/LowLevelAllocator.h"

#include <cstdint>
#include <cstdlib>

#include "Runtime/Core/Logging/LogAssert.h"

void* LowLevelAllocator::Malloc(size_t size)
{
    return std::malloc(size);
}

void* LowLevelAllocator::Realloc(void* block, size_t size)
{
    return std::realloc(block, size);
}

void LowLevelAllocator::Free(void* block)
{
    std::free(block);
}

void* LowLevelAllocator::Calloc(size_t n, size_t m)
{
    if (n != 0 && m > SIZE_MAX / n)
    {
        LogDebugMessage("Size overflow in allocator.", 0, "", __LINE__, kLogError | kLogFatal, 0, 0);
        return nullptr;
    }
    return std::calloc(n, m);
}
