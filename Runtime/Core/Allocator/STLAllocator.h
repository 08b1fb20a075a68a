/*
 * Lets standard containers allocate through the memory manager, with label and alignment fixed in
 * the type so that objects carry no state.
 */
#pragma once

#include <cstddef>

#include "Runtime/Core/Allocator/MemoryManager.h"

// Standard-library allocator that takes its memory from the memory manager under one label.
template<class T, int32_t Label, size_t Alignment = kDefaultMemoryAlignment>
struct stl_allocator
{
    typedef T value_type;

    // Required because allocator_traits can rebind by itself only when the remaining template
    // parameters are types, and these are values.
    template<class U>
    struct rebind
    {
        typedef stl_allocator<U, Label, Alignment> other;
    };

    stl_allocator() noexcept = default;
    template<class U>
    stl_allocator(const stl_allocator<U, Label, Alignment>&) noexcept {}

    T* allocate(size_t n)
    {
        // The larger alignment wins: a T aligned to 64 gets 64 even if Alignment is 16.
        return static_cast<T*>(NewLabelled(n * sizeof(T), Label, Alignment < alignof(T) ? alignof(T) : Alignment, __FILE__, __LINE__));
    }
    void deallocate(T* p, size_t) noexcept { DeleteLabelled(p, Label); }

    // Without state, one instance can free what another allocated, so containers may swap or move
    // storage freely.
    template<class U>
    bool operator==(const stl_allocator<U, Label, Alignment>&) const noexcept { return true; }
    template<class U>
    bool operator!=(const stl_allocator<U, Label, Alignment>&) const noexcept { return false; }
};
