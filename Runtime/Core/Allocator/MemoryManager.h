#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include "Runtime/Core/Allocator/MemoryLabels.h"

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

// The process-wide allocation operators route here (label NewDelete, 16-byte aligned).
void* GlobalNewOverride(size_t size);
void* GlobalNewArrayOverride(size_t size);
void* GlobalNewNothrowOverride(size_t size) noexcept;
void GlobalDeleteOverride(void* block) noexcept;
void GlobalDeleteArrayOverride(void* block) noexcept;

class BaseAllocator;
class StackAllocator;
template<class T>
class TLSAllocator;
template<class LLAlloc>
class DynamicHeapAllocator;
struct LowLevelAllocator;

// Maps every label to its allocator and routes requests there. It exists before the first static
// initialiser allocates: until the main thread initialises its memory, and again after the final
// clean-up, one fallback heap serves every label.
class MemoryManager
{
public:
    static constexpr int kMaxAllocators = 16;
    static constexpr int kCustomSlots = 512;

    MemoryManager();

    void* Allocate(size_t size, size_t alignment, int32_t label, uint32_t options, const char* file, int line);
    void* Reallocate(void* block, size_t size, size_t alignment, int32_t label, uint32_t options, const char* file, int line);
    void Deallocate(void* block, int32_t label);

    // Every engine thread runs these at its start (size 0: the default stack block) and its end.
    void ThreadInitialize(size_t size = 0);
    void ThreadCleanup();
    void FrameMaintenance(bool cleanup);
    void SetTempAllocatorSize(size_t size);
    void TempAllocatorFrameMaintenance();

    BaseAllocator* GetAllocator(int32_t label) const;
    BaseAllocator* FindOwningAllocator(const void* pointer) const;
    BaseAllocator* GetFallbackAllocator() const;
    int GetAllocatorCount() const { return m_NumAllocators; }
    BaseAllocator* GetListedAllocator(int index) const { return m_Allocators[index]; }
    bool IsActive() const { return m_Active; }
    // Allocations under labels 0-3 made while inactive, less their frees.
    int GetPreSetupTempAllocationCount() const { return m_PreSetupTempAllocations.load(); }

    void ReportOutOfMemory(size_t size, size_t alignment, int32_t label, int line, const char* file);
    // Appends the per-allocator overview to text (bounded by capacity, always terminated).
    void AppendMemoryOverview(char* text, size_t capacity) const;

private:
    void InitializeAllocators();
    BaseAllocator* TakeKeptAllocator(int place);
    void DeallocateByOwner(void* block, int32_t label);
    BaseAllocator* LabelAllocator(int32_t label) const;
    void* AllocateInternal(size_t size, size_t alignment, int32_t label, uint32_t options, const char* file, int line, int depth);
    void* ReallocateInternal(void* block, size_t size, size_t alignment, int32_t label, uint32_t options, const char* file, int line, int depth);

    int32_t m_NumAllocators = 0;
    bool m_Initialized = false;
    bool m_Active = false;
    TLSAllocator<StackAllocator>* m_TempAllocator = nullptr;
    DynamicHeapAllocator<LowLevelAllocator>* m_FallbackAllocator = nullptr;
    // Counted from any thread (job threads allocate job memory before the manager is active).
    std::atomic<int32_t> m_PreSetupTempAllocations{0};
    BaseAllocator* m_Allocators[kMaxAllocators] = {};
    // Allocators left from the final clean-up that still hold blocks, so late frees find them.
    BaseAllocator* m_Retired[kMaxAllocators * 4] = {};
    int32_t m_NumRetired = 0;
    // Each allocator of the set-up has one place in the reserve for the process's life: a later
    // start (the engine started again in one process) builds it there again, or takes it back
    // when the clean-up kept it for the blocks it still held, so those blocks stay its own.
    static constexpr int kSetUpPlaces = 7;
    void* m_SetUpStorage[kSetUpPlaces] = {};
    BaseAllocator* m_SetUpKept[kSetUpPlaces] = {};
    uintptr_t m_CustomSlots[kCustomSlots];
    BaseAllocator* m_LabelTable[kMemLabelFixedCount] = {};
};

MemoryManager& GetMemoryManager();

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
