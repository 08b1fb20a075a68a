#include "libkovra/vm/Object.h"

#include <cstring>
#include <vector>

#include "libkovra/gc/GarbageCollector.h"
#include "libkovra/vm/Class.h"
#include "libkovra/vm/Exception.h"
#include "libkovra/vm/Invocation.h"

namespace kovra::vm
{
    namespace detail
    {
        uint64_t g_CreatedObjects;
        uint8_t g_ProfilingOptions;

        void RaiseOutOfMemory() { Exception::RaiseOutOfMemoryException(); }
    }

    namespace
    {
        std::vector<KovraProfilerRecord*> g_Profilers;
    }

    namespace Statistics
    {
        uint64_t CreatedObjects() { return __atomic_load_n(&detail::g_CreatedObjects, __ATOMIC_RELAXED); }
    }

    namespace Object
    {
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
            if (__builtin_expect(Profiler::AllocationsWatched(), 0)) Profiler::Allocation(object, klass);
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
            if (Profiler::AllocationsWatched()) Profiler::Allocation(copy, klass);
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

        void SetOptions(uint8_t options) { __atomic_store_n(&detail::g_ProfilingOptions, options, __ATOMIC_RELAXED); }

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
