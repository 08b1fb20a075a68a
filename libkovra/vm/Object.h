#pragma once
// Managed objects: creation in the collector memory each class needs, boxing, cloning, identity
// hash, type tests and virtual dispatch; the allocation statistics and the profiler hooks.
#include <cstddef>
#include <cstdint>

#include "libkovra/gc/GarbageCollector.h"
#include "libkovra/metadata/Records.h"

namespace kovra::vm::detail
{
    extern uint64_t g_CreatedObjects;
    extern uint8_t g_ProfilingOptions;

    // A lossy count, as a statistic may be: no locked instruction on the allocation path.
    inline void CountObject()
    {
        __atomic_store_n(&g_CreatedObjects, __atomic_load_n(&g_CreatedObjects, __ATOMIC_RELAXED) + 1, __ATOMIC_RELAXED);
    }

    [[noreturn]] void RaiseOutOfMemory();

    inline KovraObject* Checked(void* memory)
    {
        if (__builtin_expect(memory == nullptr, 0)) RaiseOutOfMemory();
        return static_cast<KovraObject*>(memory);
    }
}

namespace kovra::vm::Object
{
    // A new zero-filled object with its header set; runs the class's static constructor first time.
    KovraObject* New(KovraClass* klass);
    KovraObject* AllocateForClass(KovraClass* klass);

    // One collector allocation each, counted; the class word is set. Scanned and typed memory comes
    // back cleared; pointer-free memory has a null monitor and the rest is the caller's to clear.
    // Memory the collector refuses raises System.OutOfMemoryException.
    inline KovraObject* AllocateScanned(size_t size, KovraClass* klass)
    {
        KovraObject* object = detail::Checked(gc::GarbageCollector::AllocateNormal(size));
        object->klass = klass;
        detail::CountObject();
        return object;
    }

    inline KovraObject* AllocatePointerFree(size_t size, KovraClass* klass)
    {
        KovraObject* object = detail::Checked(gc::GarbageCollector::AllocatePointerFree(size));
        object->klass = klass;
        object->monitor = nullptr;
        detail::CountObject();
        return object;
    }

    inline KovraObject* AllocateTyped(size_t size, KovraClass* klass)
    {
        KovraObject* object = detail::Checked(gc::GarbageCollector::AllocateTyped(size, klass));
        detail::CountObject();
        return object;
    }

    KovraObject* Box(KovraClass* klass, const void* value);
    // Nullable<T>: null without a value, else a boxed T. Unboxing null clears only the has-value byte.
    KovraObject* BoxNullable(KovraClass* nullableClass, const void* value);
    void UnboxNullable(KovraObject* object, KovraClass* nullableClass, void* storage);
    inline void* Unbox(KovraObject* object) { return object + 1; }
    KovraObject* Clone(KovraObject* object);
    inline KovraClass* GetClass(KovraObject* object) { return object->klass; }
    inline uint32_t GetHash(const KovraObject* object)
    {
        // Objects never move: the address, its low 3 bits dropped and 29 bits kept, is stable.
        return uint32_t(((reinterpret_cast<uintptr_t>(object) >> 3) & 0x1FFFFFFFu) * 2654435761u);
    }
    KovraObject* IsInst(KovraObject* object, KovraClass* klass);
    const KovraMethodInfo* GetVirtualMethod(KovraObject* object, const KovraMethodInfo* method);
}

namespace kovra::vm::Statistics
{
    // Objects created so far. A statistic: concurrent creators may lose counts.
    uint64_t CreatedObjects();
}

// A profiler's interest and callbacks; nothing in the runtime installs one by itself.
struct KovraProfilerRecord
{
    void* userData;
    uint32_t eventMask;  // 0x80 allocations, 0x100 collector events and heap resizes
    void (*allocation)(void* userData, KovraObject* object, KovraClass* klass);
    void (*collectorEvent)(void* userData, int eventCode, int generation);
    void (*heapResize)(void* userData, int64_t newSize);
};

namespace kovra::vm::Profiler
{
    constexpr uint32_t kAllocationEvents = 0x80;
    constexpr uint32_t kCollectorEvents = 0x100;
    constexpr uint8_t kAllocationSwitch = 0x80;

    void Install(KovraProfilerRecord* record);
    void RemoveAll();
    // Bit 7 of the profiling options turns allocation notifications on.
    void SetOptions(uint8_t options);
    inline bool AllocationsWatched() { return __atomic_load_n(&detail::g_ProfilingOptions, __ATOMIC_RELAXED) & kAllocationSwitch; }

    void Allocation(KovraObject* object, KovraClass* klass);
    void GCEvent(int eventCode);
    void GCHeapResize(size_t newSize);
}
