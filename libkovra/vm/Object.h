#pragma once
// Managed objects: creation in the collector memory each class needs, boxing, cloning, identity
// hash, type tests and virtual dispatch; the allocation statistics and the profiler hooks.
#include <cstddef>
#include <cstdint>

#include "libkovra/vm/Records.h"

namespace kovra::vm::Object
{
    // A new zero-filled object with its header set; runs the class's static constructor first time.
    KovraObject* New(KovraClass* klass);
    KovraObject* AllocateForClass(KovraClass* klass);

    // One collector allocation each, counted; the class word is set. Scanned and typed memory comes
    // back cleared; pointer-free memory has a null monitor and the rest is the caller's to clear.
    // Memory the collector refuses raises System.OutOfMemoryException.
    KovraObject* AllocateScanned(size_t size, KovraClass* klass);
    KovraObject* AllocatePointerFree(size_t size, KovraClass* klass);
    KovraObject* AllocateTyped(size_t size, KovraClass* klass);

    KovraObject* Box(KovraClass* klass, const void* value);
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
    bool AllocationsWatched();

    void Allocation(KovraObject* object, KovraClass* klass);
    void GCEvent(int eventCode);
    void GCHeapResize(size_t newSize);
}
