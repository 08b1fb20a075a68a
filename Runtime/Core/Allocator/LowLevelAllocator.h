#pragma once

#include <cstddef>

// The policy through which allocators reach the system allocator.
struct LowLevelAllocator
{
    static void* Malloc(size_t size);
    static void* Realloc(void* block, size_t size);
    static void Free(void* block);
    // n blocks of m bytes, cleared; an overflowing product logs "Size overflow in allocator." and gives null.
    static void* Calloc(size_t n, size_t m);
};
