#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include "Runtime/Allocator/MemoryLabels.h"

// Allocation option bit 0: answer null on failure instead of reporting out of memory.
enum AllocateOptions : uint32_t
{
    kAllocateOptionNone = 0,
    kAllocateOptionReturnNullIfOutOfMemory = 1,
};

constexpr size_t kDefaultMemoryAlignment = 16;

void* AllocateLabelled(size_t size, size_t alignment, int32_t label, uint32_t options, const char* file, int line);
void* ReallocateLabelled(void* block, size_t size, size_t alignment, int32_t label, uint32_t options, const char* file, int line);
void FreeLabelled(void* block, int32_t label);
void* NewLabelled(size_t size, int32_t label, size_t alignment, const char* file, int line);
void DeleteLabelled(void* block, int32_t label) noexcept;

// Main-thread memory set-up and tear-down, run by engine static start and static clean-up.
void InitializeMainThreadMemory();
void CleanupMainThreadMemory();

// Per-frame upkeep of the allocators; the clean-up flag is set once, at the final clean-up.
void MemoryManagerFrameMaintenance(bool cleanup);

#define PALVO_MALLOC(label, size) AllocateLabelled((size), kDefaultMemoryAlignment, (label), kAllocateOptionNone, __FILE__, __LINE__)
#define PALVO_MALLOC_ALIGNED(label, size, align) AllocateLabelled((size), (align), (label), kAllocateOptionNone, __FILE__, __LINE__)
#define PALVO_FREE(label, ptr) FreeLabelled((ptr), (label))

// Creates an object in labelled memory; PALVO_DELETE runs its destructor and frees it under the same label.
template<class T, class... Args>
T* PalvoNewObject(int32_t label, size_t alignment, const char* file, int line, Args&&... args)
{
    void* mem = NewLabelled(sizeof(T), label, alignment < alignof(T) ? alignof(T) : alignment, file, line);
    return new (mem) T(std::forward<Args>(args)...);
}

template<class T>
void PalvoDeleteObject(T* object, int32_t label)
{
    if (object == nullptr)
        return;
    object->~T();
    DeleteLabelled(object, label);
}

#define PALVO_NEW(T, label, ...) PalvoNewObject<T>((label), kDefaultMemoryAlignment, __FILE__, __LINE__ __VA_OPT__(, ) __VA_ARGS__)
#define PALVO_DELETE(ptr, label) PalvoDeleteObject((ptr), (label))
