#pragma once

// How the runtime's create and destroy functions allocate their records and arrays.

#include <cstdint>
#include <new>

#include "Runtime/Animation/Dezedaz/Memory.h"

namespace dezedaz
{
namespace records
{
template<class T>
T* New(memory::Allocator& allocator)
{
    return new (allocator.Allocate(sizeof(T), alignof(T))) T();
}

// count default elements, or count copies of initial; null (nothing allocated) for a count of 0.
template<class T>
T* NewArray(uint32_t count, memory::Allocator& allocator)
{
    if (count == 0)
        return nullptr;
    T* data = static_cast<T*>(allocator.Allocate(sizeof(T) * count, alignof(T)));
    for (uint32_t i = 0; i < count; ++i)
        new (data + i) T();
    return data;
}
template<class T>
T* NewArray(uint32_t count, memory::Allocator& allocator, const T& initial)
{
    T* data = NewArray<T>(count, allocator);
    for (uint32_t i = 0; i < count; ++i)
        data[i] = initial;
    return data;
}

// Offset fields are given back only when they point somewhere.
template<class T>
void DeallocateIfSet(OffsetPtr<T>& pointer, memory::Allocator& allocator)
{
    if (!pointer.IsNull())
        allocator.Deallocate(pointer.Get());
}
}  // namespace records
}  // namespace dezedaz
