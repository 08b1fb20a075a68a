#include "libkovra/vm/Object.h"

#include <cstring>
#include <vector>

#include "libkovra/gc/GarbageCollector.h"
#include "libkovra/vm/Class.h"
#include "libkovra/vm/Exception.h"
#include "libkovra/vm/Invocation.h"

namespace kovra::vm
{
    namespace
    {
        uint64_t g_CreatedObjects;
        uint8_t g_ProfilingOptions;
        std::vector<KovraProfilerRecord*> g_Profilers;

        // A lossy count, as a statistic may be: no locked instruction on the allocation path.
        inline void CountObject()
        {
            __atomic_store_n(&g_CreatedObjects, __atomic_load_n(&g_CreatedObjects, __ATOMIC_RELAXED) + 1, __ATOMIC_RELAXED);
        }

        inline bool AllocationsWatchedFast() { return __atomic_load_n(&g_ProfilingOptions, __ATOMIC_RELAXED) & Profiler::kAllocationSwitch; }

        inline KovraObject* Checked(void* memory)
        {
            if (__builtin_expect(memory == nullptr, 0)) Exception::RaiseOutOfMemoryException();
            return static_cast<KovraObject*>(memory);
        }
    }

    namespace Statistics
    {
        uint64_t CreatedObjects() { return __atomic_load_n(&g_CreatedObjects, __ATOMIC_RELAXED); }
    }

    namespace Object
    {
        KovraObject* AllocateScanned(size_t size, KovraClass* klass)
        {
            KovraObject* object = Checked(gc::GarbageCollector::AllocateNormal(size));
            object->klass = klass;
            CountObject();
            return object;
        }

        KovraObject* AllocatePointerFree(size_t size, KovraClass* klass)
        {
            KovraObject* object = Checked(gc::GarbageCollector::AllocatePointerFree(size));
            object->klass = klass;
            object->monitor = nullptr;
            CountObject();
            return object;
        }

        KovraObject* AllocateTyped(size_t size, KovraClass* klass)
        {
            KovraObject* object = Checked(gc::GarbageCollector::AllocateTyped(size, klass));
            CountObject();
            return object;
        }

        KovraObject* AllocateForClass(KovraClass* klass)
        {
            Class::Init(klass);
            uint16_t flags = Class::GetFlags(klass);
            size_t size = klass->instanceSize;
            KovraObject* object;
            if (flags & kClassHasReferences)
                object = klass->gcDescriptor ? AllocateTyped(size, klass) : AllocateScanned(size, klass);
            else
            {
                object = AllocatePointerFree(size, klass);
                // The collector does not clear pointer-free memory.
                if (size > sizeof(KovraObject)) std::memset(object + 1, 0, size - sizeof(KovraObject));
            }
            if (flags & kClassHasFinalizer) gc::GarbageCollector::RegisterFinalizer(object);
            if (__builtin_expect(AllocationsWatchedFast(), 0)) Profiler::Allocation(object, klass);
            if (Runtime::StaticConstructorPending(klass)) Runtime::RunStaticConstructor(klass);
            return object;
        }

        KovraObject* New(KovraClass* klass) { return AllocateForClass(klass); }

        KovraObject* Box(KovraClass* klass, const void* value)
        {
            Class::Init(klass);
            if (!Class::IsValueType(klass)) return *static_cast<KovraObject* const*>(value);
            KovraObject* object = AllocateForClass(klass);
            std::memcpy(object + 1, value, klass->instanceSize - sizeof(KovraObject));
            return object;
        }

        KovraObject* Clone(KovraObject* source)
        {
            KovraClass* klass = source->klass;
            size_t size = klass->instanceSize;
            // Always scanned memory, whatever the class; the copy is never locked.
            KovraObject* copy = AllocateScanned(size, klass);
            std::memcpy(copy + 1, source + 1, size - sizeof(KovraObject));
            if (Class::HasFlag(klass, kClassHasFinalizer)) gc::GarbageCollector::RegisterFinalizer(copy);
            if (AllocationsWatchedFast()) Profiler::Allocation(copy, klass);
            return copy;
        }

        KovraObject* IsInst(KovraObject* object, KovraClass* klass)
        {
            if (!object) return nullptr;
            return Class::IsAssignableFrom(klass, object->klass) ? object : nullptr;
        }

        const KovraMethodInfo* GetVirtualMethod(KovraObject* object, const KovraMethodInfo* method)
        {
            if ((method->flags & 0x60) != 0x40) return method;
            KovraClass* klass = object->klass;
            if (Class::IsInterface(method->declaringClass))
                return klass->vtable[Class::GetInterfaceOffset(klass, method->declaringClass) + method->slot];
            return klass->vtable[method->slot];
        }
    }

    namespace Profiler
    {
        void Install(KovraProfilerRecord* record) { g_Profilers.push_back(record); }

        void RemoveAll()
        {
            g_Profilers.clear();
            g_Profilers.shrink_to_fit();
        }

        void SetOptions(uint8_t options) { __atomic_store_n(&g_ProfilingOptions, options, __ATOMIC_RELAXED); }
        bool AllocationsWatched() { return AllocationsWatchedFast(); }

        void Allocation(KovraObject* object, KovraClass* klass)
        {
            for (KovraProfilerRecord* p : g_Profilers)
                if ((p->eventMask & kAllocationEvents) && p->allocation) p->allocation(p->userData, object, klass);
        }

        void GCEvent(int eventCode)
        {
            for (KovraProfilerRecord* p : g_Profilers)
                if ((p->eventMask & kCollectorEvents) && p->collectorEvent) p->collectorEvent(p->userData, eventCode, 0);
        }

        void GCHeapResize(size_t newSize)
        {
            for (KovraProfilerRecord* p : g_Profilers)
                if ((p->eventMask & kCollectorEvents) && p->heapResize) p->heapResize(p->userData, int64_t(newSize));
        }
    }
}
