#pragma once
// Metadata memory: three bump-allocated pools (general, generic classes, generic methods) that
// live from start-up to shutdown and are freed only as a whole. Every runtime record that lives as
// long as the metadata comes from here, so shutdown leaves nothing behind.
#include <cstddef>

#include "libkovra/metadata/Records.h"

namespace kovra::vm::MetadataMemory
{
    void CreatePools();
    void ReleasePools();
    bool PoolsExist();

    void* Take(size_t size);  // not cleared
    void* TakeZeroed(size_t count, size_t size);
    KovraGenericClassInstance* TakeGenericClass();
    KovraGenericMethodInstance* TakeGenericMethod();

    template <typename T>
    T* TakeArray(size_t count)
    {
        return static_cast<T*>(TakeZeroed(count, sizeof(T)));
    }

    // A zero-terminated copy of the text in the general pool.
    const char* TakeText(const char* text, size_t length);
}
