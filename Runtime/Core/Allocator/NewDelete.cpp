// The process-wide allocation operators: every library in the process allocates through the
// memory manager under NewDelete. All forms are replaced, sized and aligned ones included, so that
// no block ever reaches a runtime's own operator delete.
#include <new>

#include "Runtime/Core/Allocator/MemoryManager.h"

namespace
{
// Any null from the manager becomes bad_alloc here, so the throwing forms above this function need
// no check of their own. The file argument carries a tag naming the kind of new, not a path.
void* GlobalNew(size_t size, size_t alignment, const char* file)
{
    // C++ requires new of zero bytes to return a distinct non-null pointer, so a request for 0 is
    // passed on as 4.
    if (size == 0)
        size = 4;
    void* block = AllocateLabelled(size, alignment, kMemNewDelete, kAllocateOptionNone, file, 0);
    // The manager has written the out-of-memory report; callers of new rely on never seeing null.
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}

// Serves the four nothrow forms, scalar and array alike, so both carry the same tag.
void* GlobalNewNothrow(size_t size, size_t alignment) noexcept
{
    // An exception leaving a noexcept function would end the process, so whatever the manager
    // throws is turned into the null that nothrow callers test for.
    try
    {
        return AllocateLabelled(size, alignment, kMemNewDelete, kAllocateOptionNone, "Overloaded New", 0);
    }
    catch (...)
    {
        return nullptr;
    }
}
}

// The plain forms differ from the aligned ones only in passing the manager's default alignment;
// the aligned operators call GlobalNew directly.
void* GlobalNewOverride(size_t size)
{
    return GlobalNew(size, kDefaultMemoryAlignment, "Overloaded New");
}

void* GlobalNewArrayOverride(size_t size)
{
    return GlobalNew(size, kDefaultMemoryAlignment, "Overloaded New[]");
}

void* GlobalNewNothrowOverride(size_t size) noexcept
{
    return GlobalNewNothrow(size, kDefaultMemoryAlignment);
}

// Every scalar delete ends here. The label has to be the one GlobalNew and GlobalNewNothrow
// allocate under.
void GlobalDeleteOverride(void* block) noexcept
{
    DeleteLabelled(block, kMemNewDelete);
}

void GlobalDeleteArrayOverride(void* block) noexcept
{
    DeleteLabelled(block, kMemNewDelete);
}

void* operator new(size_t size)
{
    return GlobalNewOverride(size);
}
void* operator new[](size_t size)
{
    return GlobalNewArrayOverride(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return GlobalNewNothrowOverride(size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return GlobalNewNothrowOverride(size);
}
// The compiler picks the aligned forms for over-aligned types: a type declared alignas(64) arrives
// here with 64, which is handed on unchanged.
void* operator new(size_t size, std::align_val_t alignment)
{
    return GlobalNew(size, static_cast<size_t>(alignment), "Overloaded New");
}
void* operator new[](size_t size, std::align_val_t alignment)
{
    return GlobalNew(size, static_cast<size_t>(alignment), "Overloaded New[]");
}
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return GlobalNewNothrow(size, static_cast<size_t>(alignment));
}
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return GlobalNewNothrow(size, static_cast<size_t>(alignment));
}

void operator delete(void* block) noexcept
{
    GlobalDeleteOverride(block);
}
void operator delete[](void* block) noexcept
{
    GlobalDeleteArrayOverride(block);
}
// The size is dropped, as DeleteLabelled takes only the pointer and the label; the aligned forms
// drop their alignment likewise.
void operator delete(void* block, size_t) noexcept
{
    GlobalDeleteOverride(block);
}
void operator delete[](void* block, size_t) noexcept
{
    GlobalDeleteArrayOverride(block);
}
// A nothrow delete is what the compiler calls when a constructor throws after a nothrow new has
// succeeded.
void operator delete(void* block, const std::nothrow_t&) noexcept
{
    GlobalDeleteOverride(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    GlobalDeleteArrayOverride(block);
}
void operator delete(void* block, std::align_val_t) noexcept
{
    GlobalDeleteOverride(block);
}
void operator delete[](void* block, std::align_val_t) noexcept
{
    GlobalDeleteArrayOverride(block);
}
void operator delete(void* block, size_t, std::align_val_t) noexcept
{
    GlobalDeleteOverride(block);
}
void operator delete[](void* block, size_t, std::align_val_t) noexcept
{
    GlobalDeleteArrayOverride(block);
}
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept
{
    GlobalDeleteOverride(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept
{
    GlobalDeleteArrayOverride(block);
}
