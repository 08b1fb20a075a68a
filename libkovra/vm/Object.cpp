/*
 * Creates, boxes, copies and type-tests managed objects, picks the target of virtual calls and
 * passes events to installed profilers. New and Box share AllocateForClass, whereas Clone
 * allocates for itself and repeats the finalizer and profiler steps. Box and BoxNullable call each
 * other, so a Nullable is boxed as its inner value. Instance sizes and field offsets include the
 * object header, so code handling bare values subtracts it.
 */
#include "libkovra/vm/Object.h"

#include <emmintrin.h>

#include <cstring>
#include <vector>

#include "libkovra/gc/GarbageCollector.h"
#include "libkovra/vm/Class.h"
#include "libkovra/vm/Generics.h"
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
        // Called in the order of installation. The list does not own its records: RemoveAll drops
        // the pointers and deletes nothing.
        std::vector<KovraProfilerRecord*> g_Profilers;
    }

    namespace Statistics
    {
        // Relaxed is enough for a plain count that orders no other memory.
        uint64_t CreatedObjects() { return __atomic_load_n(&detail::g_CreatedObjects, __ATOMIC_RELAXED); }
    }

    namespace Object
    {
        KovraObject* AllocateForClass(KovraClass* klass)
        {
            // Must come first, as the flags, size and descriptor read below depend on the class
            // being set up.
            Class::Init(klass);
            uint16_t flags = Class::GetFlags(klass);
            size_t size = klass->instanceSize;
            KovraObject* object;
            // Classes with references get typed memory if they have a descriptor and scanned
            // memory otherwise. The rest get pointer-free memory, which has to be cleared here.
            if (flags & kClassHasReferences)
                object = klass->gcDescriptor ? AllocateTyped(size, klass) : AllocateScanned(size, klass);
            else
            {
                object = AllocatePointerFree(size, klass);
                // The collector does not clear pointer-free memory. Its objects are 16-byte aligned
                // and reach at least the next multiple of 16 past the size: small ones are cleared
                // in whole 16-byte stores.
                if (size > sizeof(KovraObject))
                {
                    if (size <= 256)
                    {
                        auto* chunk = reinterpret_cast<__m128i*>(object + 1);
                        // With a 16-byte header, size 24 gives 23 / 16 = 1 store over bytes 16 to
                        // 31, and size 33 gives 2 stores up to byte 47. Using size - 1 keeps an
                        // exact multiple such as 32 from running one store too far.
                        auto* end = chunk + (size - 1) / 16;
                        // Kept a loop of stores: a string instruction costs more to start than so few.
                        for (; chunk < end; ++chunk)
                        {
                            _mm_store_si128(chunk, _mm_setzero_si128());
                            // The empty asm hides the pointer's value from the optimiser, so the
                            // loop is not turned into a memset.
                            asm("" : "+r"(chunk));
                        }
                    }
                    else
                        std::memset(object + 1, 0, size - sizeof(KovraObject));
                }
            }
            // Registration and the profiler call come after clearing, so neither is handed an
            // object with stale contents.
            if (flags & kClassHasFinalizer) gc::GarbageCollector::RegisterFinalizer(object);
            if (__builtin_expect(Profiler::AllocationsWatched(), 0)) Profiler::Allocation(object, klass);
            // Runs before the object is returned, so the caller's constructor call finds the
            // static constructor already started.
            if (Runtime::StaticConstructorPending(klass)) Runtime::RunStaticConstructor(klass);
            return object;
        }

        KovraObject* New(KovraClass* klass) { return AllocateForClass(klass); }

        namespace
        {
            // The argument's class and the value and has-value offsets within a Nullable's value.
            struct NullableParts
            {
                KovraClass* valueClass;
                int32_t valueOffset;
                int32_t hasValueOffset;
            };

            // Field offsets count from the start of a boxed object. With a 16-byte header, a field
            // at offset 20 lies at byte 4 of the bare value. The argument's class is set up too,
            // because UnboxNullable needs its size.
            NullableParts PartsOf(KovraClass* nullableClass)
            {
                Class::Init(nullableClass);
                KovraClass* valueClass = Class::FromType(nullableClass->genericClass->context.classArguments->arguments[0]);
                Class::Init(valueClass);
                return {valueClass, nullableClass->fields[0].offset - int32_t(sizeof(KovraObject)),
                        nullableClass->fields[1].offset - int32_t(sizeof(KovraObject))};
            }
        }

        // An empty Nullable becomes a null reference and a full one a box of the inner class, so
        // no box of the Nullable class itself arises here.
        KovraObject* BoxNullable(KovraClass* nullableClass, const void* value)
        {
            NullableParts parts = PartsOf(nullableClass);
            const auto* bytes = static_cast<const uint8_t*>(value);
            if (!bytes[parts.hasValueOffset]) return nullptr;
            return Box(parts.valueClass, bytes + parts.valueOffset);
        }

        // The class must match exactly; a mismatch raises before the storage is touched. Null
        // clears just the has-value byte and leaves the value bytes as they were.
        void UnboxNullable(KovraObject* object, KovraClass* nullableClass, void* storage)
        {
            NullableParts parts = PartsOf(nullableClass);
            auto* bytes = static_cast<uint8_t*>(storage);
            if (!object)
            {
                bytes[parts.hasValueOffset] = 0;
                return;
            }
            if (object->klass != parts.valueClass) Exception::Raise(Exception::GetInvalidCastException("Specified cast is not valid."));
            std::memcpy(bytes + parts.valueOffset, object + 1, parts.valueClass->instanceSize - sizeof(KovraObject));
            bytes[parts.hasValueOffset] = 1;
        }

        KovraObject* Box(KovraClass* klass, const void* value)
        {
            Class::Init(klass);
            // For a reference type the value is the address of a reference, which is returned as
            // it is without allocating.
            if (!Class::IsValueType(klass)) return *static_cast<KovraObject* const*>(value);
            if (klass->genericClass && Class::IsNullable(klass)) return BoxNullable(klass, value);
            KovraObject* object = AllocateForClass(klass);
            // The header is not part of the value: an instance size of 20 with a 16-byte header
            // copies 4 bytes.
            std::memcpy(object + 1, value, klass->instanceSize - sizeof(KovraObject));
            return object;
        }

        // A shallow copy: references inside are shared with the source, which must not be null.
        // The class needs no set-up, as an instance already exists.
        KovraObject* Clone(KovraObject* source)
        {
            KovraClass* klass = source->klass;
            size_t size = klass->instanceSize;
            // Always scanned memory, whatever the class; the copy is never locked.
            KovraObject* copy = AllocateScanned(size, klass);
            std::memcpy(copy + 1, source + 1, size - sizeof(KovraObject));
            // Finalizers are registered per object, so the copy needs its own registration.
            if (Class::HasFlag(klass, kClassHasFinalizer)) gc::GarbageCollector::RegisterFinalizer(copy);
            if (Profiler::AllocationsWatched()) Profiler::Allocation(copy, klass);
            return copy;
        }

        KovraObject* IsInst(KovraObject* object, KovraClass* klass)
        {
            if (!object) return nullptr;
            KovraClass* source = object->klass;
            if (source == klass) return object;
            // The shortcuts below read data that exists only once both classes are set up.
            if (!Class::IsInitialized(klass) || !Class::IsInitialized(source)) return Class::IsAssignableFrom(klass, source) ? object : nullptr;
            // An interface test walks every parent's lists: each thread keeps the answers of the
            // pairs it asked about (classes set up never change while their start lasts).
            if (klass->typeAttributes & 0x20)
            {
                struct Answer
                {
                    const KovraClass* source;
                    const KovraClass* target;
                    uint32_t generation;
                    bool yes;
                };
                constexpr size_t kAnswers = 256;
                // Zeroed slots have a null source and so never match a real question. Each pair
                // maps to one slot, and a collision just replaces the older answer.
                thread_local Answer answers[kAnswers]{};
                const uint32_t generation = Class::RecordsGeneration();
                const uintptr_t key = reinterpret_cast<uintptr_t>(source) * 31 ^ reinterpret_cast<uintptr_t>(klass);
                // A key of 0x12340 gives 0x1234 ^ 0x12 = 0x1226, which is slot 38 of 256. The
                // lowest four bits are dropped because aligned pointers hardly vary there.
                Answer& answer = answers[(key >> 4 ^ key >> 12) % kAnswers];
                if (answer.source != source || answer.target != klass || answer.generation != generation)
                    answer = {source, klass, generation, Class::IsAssignableFrom(klass, source)};
                return answer.yes ? object : nullptr;
            }
            // A plain class among the parents is the common yes; every other case (arrays,
            // Nullable<T>, generic parameters, a no) takes the full rule.
            const uint8_t depth = klass->typeHierarchyDepth;
            // A class at depth 3 sits at index 2 in the hierarchy of all its descendants, so one
            // comparison replaces a walk. The depth test must come before the index to keep it
            // within the source's array.
            if (depth > 0 && klass->rank == 0 && !klass->genericClass && source->typeHierarchyDepth >= depth && source->typeHierarchy &&
                source->typeHierarchy[depth - 1] == klass && !Class::IsInterface(klass))
                return object;
            return Class::IsAssignableFrom(klass, source) ? object : nullptr;
        }

        const KovraMethodInfo* GetVirtualMethod(KovraObject* object, const KovraMethodInfo* method)
        {
            // Flags of 0x46 mask to 0x40 and go on to the table, while 0x66 masks to 0x60 and
            // returns the method itself. The object is not read in that second case.
            if ((method->flags & 0x60) != 0x40) return method;
            KovraClass* klass = object->klass;
            // A generic virtual method: the override of its definition, instantiated with the same
            // method arguments (its code may be missing; callers raise for that).
            const KovraTypeArgumentList* methodArguments =
                method->isInflated ? static_cast<const KovraGenericMethodInstance*>(method->genericData)->context.methodArguments : nullptr;
            const KovraMethodInfo* target;
            // An interface's methods occupy a run of the class's table: offset 12 and slot 3 give
            // entry 15.
            if (Class::IsInterface(method->declaringClass))
                target = klass->vtable[Class::GetInterfaceOffset(klass, method->declaringClass) + method->slot];
            else
                target = klass->vtable[method->slot];
            // The table entry may be null, and that null is passed on to the caller.
            if (!methodArguments || !target) return target;
            return MetadataCache::MethodForTypeArguments(target, methodArguments->arguments, methodArguments->count);
        }
    }

    namespace Profiler
    {
        void Install(KovraProfilerRecord* record) { g_Profilers.push_back(record); }

        void RemoveAll()
        {
            // clear() alone keeps the vector's buffer, so the shrink asks for that to be given
            // back as well.
            g_Profilers.clear();
            g_Profilers.shrink_to_fit();
        }

        void SetOptions(uint8_t options) { __atomic_store_n(&detail::g_ProfilingOptions, options, __ATOMIC_RELAXED); }

        // Does not look at the profiling options itself: callers test AllocationsWatched first. A
        // record is called only if its mask asks for the event and the callback is set.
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
