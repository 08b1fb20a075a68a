#include "Runtime/Core/Allocator/MemoryManager.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "Runtime/Core/Allocator/BaseAllocator.h"
#include "Runtime/Core/Allocator/DynamicHeapAllocator.h"
#include "Runtime/Core/Allocator/IphoneNewLabelAllocator.h"
#include "Runtime/Core/Allocator/LowLevelAllocator.h"
#include "Runtime/Core/Allocator/NeverDestroyed.h"
#include "Runtime/Core/Allocator/PalvoDefaultAllocator.h"
#include "Runtime/Core/Allocator/StackAllocator.h"
#include "Runtime/Core/Allocator/TLSAllocator.h"
#include "Runtime/Core/Allocator/ThreadsafeLinearAllocator.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/MainThread.h"
#include "Runtime/Core/Mutex.h"

namespace
{
constexpr size_t kMainThreadStackSize = 1024 * 1024;
constexpr size_t kThreadStackSize = 64 * 1024;
constexpr int kTempJobBlockSize = 256 * 1024;
constexpr int kTempJobMaxBlocks = 64;
#if defined(PALVO_ASAN)
// Sanitizer builds give every fallback block a system block of its own, so that the sanitizer
// checks bounds and leaks of everything allocated before set-up (tests included).
constexpr size_t kFallbackPoolSize = 0;
#else
constexpr size_t kFallbackPoolSize = 1024 * 1024;
#endif
constexpr size_t kReportCapacity = 30 * 1024;
constexpr size_t kReportLineCapacity = 10 * 1024;

// The manager and the allocators it creates live here, never on the heap: the manager must work
// before any heap does.
alignas(64) unsigned char s_Reserve[64 * 1024];
size_t s_ReserveUsed = 0;
MemoryManager* s_Manager = nullptr;

void* ReserveAllocate(size_t size, size_t alignment)
{
    const size_t start = (s_ReserveUsed + alignment - 1) & ~(alignment - 1);
    if (start + size > sizeof(s_Reserve))
    {
        std::fputs("Memory manager: the static reserve for allocators is exhausted.\n", stderr);
        std::abort();
    }
    s_ReserveUsed = start + size;
    return s_Reserve + start;
}

template<class T, class... Args>
T* ReserveNew(Args&&... args)
{
    return new (ReserveAllocate(sizeof(T), alignof(T))) T(std::forward<Args>(args)...);
}

// Builds an allocator of the set-up in its place, which is taken from the reserve the first time.
template<class T, class... Args>
T* BuildInPlace(void*& storage, Args&&... args)
{
    if (storage == nullptr)
        storage = ReserveAllocate(sizeof(T), alignof(T));
    return new (storage) T(std::forward<Args>(args)...);
}

NeverDestroyed<Mutex> s_CustomSlotMutex;
NeverDestroyed<Mutex> s_ReportMutex;
char s_ReportText[kReportCapacity];
thread_local bool t_ReportingOutOfMemory = false;

bool IsTempLabel(int32_t label)
{
    return label >= kMemTempLabels && label <= kMemTempOverflow;
}

const char* LabelName(int32_t label)
{
    return label > kMemLabelLastFixed ? "Custom" : GetMemoryLabelName(label);
}

// Appends printf output, each piece cut at the line capacity and the whole at the text capacity.
void AppendFormat(char* text, size_t capacity, const char* format, ...) __attribute__((format(printf, 3, 4)));
void AppendFormat(char* text, size_t capacity, const char* format, ...)
{
    char line[kReportLineCapacity];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    const size_t used = std::strlen(text);
    if (used + 1 >= capacity)
        return;
    std::strncat(text, line, capacity - used - 1);
}

void ReportWrongLabel(const void* block, int32_t label, const BaseAllocator* owner)
{
    char text[256];
    std::snprintf(text, sizeof(text), "Memory block %p freed under label %s was allocated by allocator %s", block, LabelName(label), owner->GetName());
    LogDebugMessage(text, 0, "", __LINE__, kLogError, 0, 0);
}
}

MemoryManager& GetMemoryManager()
{
    if (s_Manager == nullptr)
        s_Manager = ReserveNew<MemoryManager>();
    return *s_Manager;
}

MemoryManager::MemoryManager()
{
    for (int k = 0; k < kCustomSlots; ++k)
        m_CustomSlots[k] = static_cast<uintptr_t>(k + 1);
    m_FallbackAllocator = ReserveNew<DynamicHeapAllocator<LowLevelAllocator>>(kFallbackPoolSize, 0, true, "ALLOC_FALLBACK");
    for (BaseAllocator*& entry : m_LabelTable)
        entry = m_FallbackAllocator;
}

BaseAllocator* MemoryManager::GetFallbackAllocator() const
{
    return m_FallbackAllocator;
}

BaseAllocator* MemoryManager::LabelAllocator(int32_t label) const
{
    if (label >= 0 && label < kMemLabelFixedCount)
        return m_LabelTable[label];
    const int32_t slot = label - kMemLabelFixedCount;
    if (slot >= 0 && slot < kCustomSlots && m_CustomSlots[slot] > static_cast<uintptr_t>(kCustomSlots))
        return reinterpret_cast<BaseAllocator*>(m_CustomSlots[slot]);
    return nullptr;
}

BaseAllocator* MemoryManager::GetAllocator(int32_t label) const
{
    return LabelAllocator(label);
}

BaseAllocator* MemoryManager::TakeKeptAllocator(int place)
{
    BaseAllocator* kept = m_SetUpKept[place];
    if (kept == nullptr)
        return nullptr;
    m_SetUpKept[place] = nullptr;
    for (int i = 0; i < m_NumRetired; ++i)
    {
        if (m_Retired[i] == kept)
        {
            m_Retired[i] = m_Retired[--m_NumRetired];
            m_Retired[m_NumRetired] = nullptr;
            break;
        }
    }
    return kept;
}

void MemoryManager::InitializeAllocators()
{
    // The listed allocators in this order: their index in the list is their place.
    BaseAllocator* defaultAllocator = TakeKeptAllocator(0);
    if (defaultAllocator == nullptr)
        defaultAllocator = BuildInPlace<PalvoDefaultAllocator<LowLevelAllocator>>(m_SetUpStorage[0], "ALLOC_DEFAULT");
    m_Allocators[m_NumAllocators++] = defaultAllocator;
    for (BaseAllocator*& entry : m_LabelTable)
        entry = defaultAllocator;

    m_TempAllocator = BuildInPlace<TLSAllocator<StackAllocator>>(m_SetUpStorage[kSetUpPlaces - 1], "ALLOC_TEMP_THREAD");
    m_LabelTable[kMemTempAlloc] = m_TempAllocator;

    BaseAllocator* job = TakeKeptAllocator(1);
    if (job == nullptr)
        job = BuildInPlace<ThreadsafeLinearAllocator>(m_SetUpStorage[1], kTempJobBlockSize, kTempJobMaxBlocks, "ALLOC_TEMP_JOB");
    m_Allocators[m_NumAllocators++] = job;
    m_LabelTable[kMemTempJobAlloc] = job;

    BaseAllocator* newDelete = TakeKeptAllocator(2);
    if (newDelete == nullptr)
        newDelete = BuildInPlace<IphoneNewLabelAllocator>(m_SetUpStorage[2], "IOS new_delete");
    m_Allocators[m_NumAllocators++] = newDelete;
    m_LabelTable[kMemNewDelete] = newDelete;

    BaseAllocator* gameObject = TakeKeptAllocator(3);
    if (gameObject == nullptr)
        gameObject = BuildInPlace<PalvoDefaultAllocator<LowLevelAllocator>>(m_SetUpStorage[3], "ALLOC_GAMEOBJECT");
    m_Allocators[m_NumAllocators++] = gameObject;
    m_LabelTable[kMemBaseObject] = gameObject;

    BaseAllocator* gfx = TakeKeptAllocator(4);
    if (gfx == nullptr)
        gfx = BuildInPlace<PalvoDefaultAllocator<LowLevelAllocator>>(m_SetUpStorage[4], "ALLOC_GFX");
    m_Allocators[m_NumAllocators++] = gfx;
    for (int32_t label : {kMemDynamicGeometry, kMemVertexData, kMemImmediateGeometry, kMemGeometry, kMemBatchedGeometry, kMemTexture})
        m_LabelTable[label] = gfx;

    BaseAllocator* profiler = TakeKeptAllocator(5);
    if (profiler == nullptr)
        profiler = BuildInPlace<PalvoDefaultAllocator<LowLevelAllocator>>(m_SetUpStorage[5], "ALLOC_PROFILER");
    m_Allocators[m_NumAllocators++] = profiler;
    for (int32_t label : {kMemProfiler, kMemMemoryProfiler, kMemMemoryProfilerString})
        m_LabelTable[label] = profiler;

    m_Initialized = true;
    m_Active = true;
}

void* MemoryManager::Allocate(size_t size, size_t alignment, int32_t label, uint32_t options, const char* file, int line)
{
    return AllocateInternal(size, alignment, label, options, file, line, 0);
}

void* MemoryManager::AllocateInternal(size_t size, size_t alignment, int32_t label, uint32_t options, const char* file, int line, int depth)
{
    if (size == 0)
        size = 1;
    const uint32_t align32 = ((static_cast<uint32_t>(alignment == 0 ? 1 : alignment) - 1) | 15) + 1;
    const int align = static_cast<int>(align32);
    if (static_cast<size_t>(align32) + 65536 > ~size)
    {
        LogDebugMessage("Overflow in memory allocator", 0, "", __LINE__, kLogError | kLogFatal, 0, 0);
        return nullptr;
    }
    void* block = nullptr;
    if (!m_Active)
    {
        if (IsTempLabel(label))
            ++m_PreSetupTempAllocations;
        block = m_FallbackAllocator->Allocate(size, align);
    }
    else if (label == kMemTempAlloc)
    {
        block = m_TempAllocator->Allocate(size, align);
        if (block == nullptr && depth == 0)
            return AllocateInternal(size, align32, kMemTempJobAlloc, options, file, line, depth + 1);
    }
    else if (BaseAllocator* allocator = LabelAllocator(label))
    {
        block = allocator->Allocate(size, align);
    }
    if (block == nullptr && (options & kAllocateOptionReturnNullIfOutOfMemory) == 0)
        ReportOutOfMemory(size, align32, label, line, file);
    return block;
}

void MemoryManager::Deallocate(void* block, int32_t label)
{
    if (block == nullptr)
        return;
    if (!m_Active)
    {
        if (IsTempLabel(label))
            --m_PreSetupTempAllocations;
        DeallocateByOwner(block, label);
        return;
    }
    if (!IsTempLabel(label))
    {
        BaseAllocator* allocator = LabelAllocator(label);
        if (allocator == nullptr || !allocator->TryDeallocate(block))
            DeallocateByOwner(block, label);
        return;
    }
    // Temporary blocks made before set-up still belong to the fallback heap.
    if (m_PreSetupTempAllocations > 0 && m_FallbackAllocator->Contains(block))
    {
        --m_PreSetupTempAllocations;
        m_FallbackAllocator->Deallocate(block);
        return;
    }
    if (label == kMemTempAlloc)
    {
        if (!m_TempAllocator->TryDeallocate(block))
            Deallocate(block, kMemTempJobAlloc);
        return;
    }
    m_LabelTable[label]->Deallocate(block);
}

void MemoryManager::DeallocateByOwner(void* block, int32_t label)
{
    BaseAllocator* owner = FindOwningAllocator(block);
    if (owner == nullptr)
    {
        // Neither ours nor the system's to free blindly: freeing it would corrupt whatever owns it.
        char text[256];
        std::snprintf(text, sizeof(text), "Freeing memory block %p under label %s that no allocator holds (freed already or never allocated)", block,
                      LabelName(label));
        LogDebugMessage(text, 0, "", __LINE__, kLogError, 0, 0);
        return;
    }
    if (m_Active && owner != m_FallbackAllocator && !IsTempLabel(label))
        ReportWrongLabel(block, label, owner);
    owner->Deallocate(block);
}

BaseAllocator* MemoryManager::FindOwningAllocator(const void* pointer) const
{
    for (int i = 0; i < m_NumAllocators; ++i)
    {
        if (m_Allocators[i]->IsUsableOnThread() && m_Allocators[i]->Contains(pointer))
            return m_Allocators[i];
    }
    if (m_FallbackAllocator->Contains(pointer))
        return m_FallbackAllocator;
    {
        Mutex::AutoLock lock(s_CustomSlotMutex.value);
        for (int k = 0; k < kCustomSlots; ++k)
        {
            if (m_CustomSlots[k] > static_cast<uintptr_t>(kCustomSlots))
            {
                BaseAllocator* custom = reinterpret_cast<BaseAllocator*>(m_CustomSlots[k]);
                if (custom->Contains(pointer))
                    return custom;
            }
        }
    }
    if (m_TempAllocator != nullptr && m_TempAllocator->Contains(pointer))
        return m_TempAllocator;
    for (int i = 0; i < m_NumRetired; ++i)
    {
        if (m_Retired[i]->Contains(pointer))
            return m_Retired[i];
    }
    return nullptr;
}

void* MemoryManager::Reallocate(void* block, size_t size, size_t alignment, int32_t label, uint32_t options, const char* file, int line)
{
    return ReallocateInternal(block, size, alignment, label, options, file, line, 0);
}

void* MemoryManager::ReallocateInternal(void* block, size_t size, size_t alignment, int32_t label, uint32_t options, const char* file, int line, int depth)
{
    if (block == nullptr)
        return Allocate(size, alignment, label, options, file, line);
    if (size == 0)
    {
        Deallocate(block, label);
        return nullptr;
    }
    const uint32_t align32 = ((static_cast<uint32_t>(alignment == 0 ? 1 : alignment) - 1) | 15) + 1;
    const int align = static_cast<int>(align32);
    if (static_cast<size_t>(align32) + 65536 > ~size)
    {
        LogDebugMessage("Overflow in memory allocator", 0, "", __LINE__, kLogError | kLogFatal, 0, 0);
        return nullptr;
    }
    const bool silent = (options & kAllocateOptionReturnNullIfOutOfMemory) != 0;
    BaseAllocator* direct = nullptr;
    if (!m_Active)
        direct = m_FallbackAllocator->Contains(block) ? m_FallbackAllocator : nullptr;
    else if (IsTempLabel(label) && !(m_PreSetupTempAllocations > 0 && m_FallbackAllocator->Contains(block)))
        direct = label == kMemTempAlloc ? m_TempAllocator : m_LabelTable[label];
    else if (!IsTempLabel(label))
    {
        BaseAllocator* allocator = LabelAllocator(label);
        direct = allocator != nullptr && allocator->Contains(block) ? allocator : nullptr;
    }
    if (direct != nullptr)
    {
        void* moved = direct->Reallocate(block, size, align);
        if (moved == nullptr && label == kMemTempAlloc && m_Active && depth == 0)
            return ReallocateInternal(block, size, align32, kMemTempJobAlloc, options, file, line, depth + 1);
        if (moved == nullptr && !silent)
            ReportOutOfMemory(size, align32, label, line, file);
        return moved;
    }
    // The block belongs elsewhere (made before set-up, or under another label): move it.
    BaseAllocator* owner = FindOwningAllocator(block);
    if (owner == nullptr)
    {
        char text[256];
        std::snprintf(text, sizeof(text), "Reallocating memory block %p under label %s that no allocator holds", block, LabelName(label));
        LogDebugMessage(text, 0, "", __LINE__, kLogError, 0, 0);
        return nullptr;
    }
    void* fresh = Allocate(size, align32, label, options, file, line);
    if (fresh == nullptr)
        return nullptr;  // the old block stays valid
    const size_t oldSize = owner->GetPtrSize(block);
    std::memcpy(fresh, block, oldSize < size ? oldSize : size);
    if (IsTempLabel(label) && owner == m_FallbackAllocator)
        --m_PreSetupTempAllocations;
    owner->Deallocate(block);
    return fresh;
}

void MemoryManager::ThreadInitialize(size_t size)
{
    size_t blockSize = kThreadStackSize;
    if (CurrentThreadIsMainThread() && !m_Initialized)
    {
        InitializeAllocators();
        blockSize = kMainThreadStackSize;
    }
    if (size != 0)
        blockSize = size;
    if (m_TempAllocator == nullptr || TLSAllocator<StackAllocator>::GetCurrentAllocator() != nullptr)
        return;
    void* memory = Allocate(sizeof(StackAllocator), 16, kMemManager, kAllocateOptionNone, "", __LINE__);
    if (memory == nullptr)
        return;
    m_TempAllocator->ThreadInitialize(new (memory) StackAllocator(blockSize, "ALLOC_TEMP_THREAD"));
}

void MemoryManager::ThreadCleanup()
{
    for (int i = 0; i < m_NumAllocators; ++i)
        m_Allocators[i]->ThreadCleanup();
    if (m_TempAllocator != nullptr)
        m_TempAllocator->ThreadCleanup();
    if (!CurrentThreadIsMainThread() || !m_Active)
        return;

    m_Active = false;
    // A later start on the main thread sets the allocators up again.
    m_Initialized = false;
    m_TempAllocator->~TLSAllocator<StackAllocator>();
    m_TempAllocator = nullptr;
    // Allocators that still hold blocks stay reachable for late frees (static destructors of
    // libraries run after this) and are taken back by a later start; the empty ones are
    // destroyed. Their objects stay in the reserve.
    for (int i = m_NumAllocators - 1; i >= 0; --i)
    {
        BaseAllocator* allocator = m_Allocators[i];
        if (allocator->GetNumberOfAllocations() > 0 && m_NumRetired < static_cast<int>(sizeof(m_Retired) / sizeof(m_Retired[0])))
        {
            m_Retired[m_NumRetired++] = allocator;
            if (i < kSetUpPlaces - 1)
                m_SetUpKept[i] = allocator;
        }
        else
            allocator->~BaseAllocator();
        m_Allocators[i] = nullptr;
    }
    m_NumAllocators = 0;
    for (BaseAllocator*& entry : m_LabelTable)
        entry = m_FallbackAllocator;
}

void MemoryManager::FrameMaintenance(bool cleanup)
{
    if (m_TempAllocator != nullptr)
        m_TempAllocator->FrameMaintenance(cleanup);
    for (int i = 0; i < m_NumAllocators; ++i)
        m_Allocators[i]->FrameMaintenance(cleanup);
}

void MemoryManager::TempAllocatorFrameMaintenance()
{
    if (m_TempAllocator != nullptr)
        m_TempAllocator->FrameMaintenance(false);
}

void MemoryManager::SetTempAllocatorSize(size_t size)
{
    if (StackAllocator* stack = TLSAllocator<StackAllocator>::GetCurrentAllocator())
        stack->SetBlockSize(size);
}

void MemoryManager::AppendMemoryOverview(char* text, size_t capacity) const
{
    AppendFormat(text, capacity, "Memory overview\n\n");
    for (int i = 0; i < m_NumAllocators; ++i)
    {
        const BaseAllocator* a = m_Allocators[i];
        AppendFormat(text, capacity, "[ %s ] used: %zuB | peak: %zuB | reserved: %zuB \n", a->GetName(), a->GetAllocatedMemorySize(),
                     a->GetPeakAllocatedMemorySize(), a->GetReservedMemorySize());
    }
}

void MemoryManager::ReportOutOfMemory(size_t size, size_t alignment, int32_t label, int line, const char* file)
{
    // The logger allocates: a report that runs out of memory itself must not start another one.
    if (t_ReportingOutOfMemory)
        return;
    struct Guard
    {
        Guard() { t_ReportingOutOfMemory = true; }
        ~Guard() { t_ReportingOutOfMemory = false; }
    } guard;
    Mutex::AutoLock lock(s_ReportMutex.value);
    s_ReportText[0] = '\0';
    AppendFormat(s_ReportText, kReportCapacity, "Could not allocate memory: System out of memory!\n");
    AppendFormat(s_ReportText, kReportCapacity, "Trying to allocate: %zuB with %d alignment. MemoryLabel: %s\n", size, static_cast<int>(alignment),
                 LabelName(label));
    AppendFormat(s_ReportText, kReportCapacity, "Allocation happend at: Line:%d in %s\n", line, file != nullptr ? file : "");
    AppendMemoryOverview(s_ReportText, kReportCapacity);
    ConsolePrintf("%s", s_ReportText);
    try
    {
        LogDebugMessage(s_ReportText, 0, "", 982, kLogError | kLogFatal | kLogMayIgnoreLineNumber, 0, 0);
    }
    catch (...)
    {
        // Nothing left to log with; the console line above is the report.
    }
}

void* AllocateLabelled(size_t size, size_t alignment, int32_t label, uint32_t options, const char* file, int line)
{
    return GetMemoryManager().Allocate(size, alignment, label, options, file, line);
}

void* ReallocateLabelled(void* block, size_t size, size_t alignment, int32_t label, uint32_t options, const char* file, int line)
{
    return GetMemoryManager().Reallocate(block, size, alignment, label, options, file, line);
}

void FreeLabelled(void* block, int32_t label)
{
    GetMemoryManager().Deallocate(block, label);
}

void* NewLabelled(size_t size, int32_t label, size_t alignment, const char* file, int line)
{
    return GetMemoryManager().Allocate(size, alignment, label, kAllocateOptionNone, file, line);
}

void DeleteLabelled(void* block, int32_t label) noexcept
{
    try
    {
        GetMemoryManager().Deallocate(block, label);
    }
    catch (...)
    {
        // Only the error report can throw (out of memory while logging); the block is handled.
    }
}

void InitializeMainThreadMemory()
{
    GetMemoryManager().ThreadInitialize(0);
}

void CleanupMainThreadMemory()
{
    GetMemoryManager().ThreadCleanup();
}

void MemoryManagerFrameMaintenance(bool cleanup)
{
    GetMemoryManager().FrameMaintenance(cleanup);
}
