/*
 * Finds the managed objects reachable from static fields or a given root and hands them to a
 * callback in batches. Begin stops the world, FromStatics and FromRoot may then run several times
 * on one state, and Finish undoes the marks and lets the threads go on. AddObject is the gate for
 * followed references: it records an object in the visited list, marks it and queues it on the
 * pending stack if it can hold references. Drain pops that stack and ProcessObject follows what
 * each object refers to. The visited list doubles as the record of which class words must be
 * restored.
 */
#include "libkovra/vm/ReachabilityWalk.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "libkovra/gc/GarbageCollector.h"
#include "libkovra/vm/Class.h"
#include "libkovra/vm/Generics.h"
#include "libkovra/vm/Invocation.h"
#include "libkovra/vm/Runtime.h"
#include "libkovra/vm/Type.h"

namespace kovra::vm::ReachabilityWalk
{
    namespace
    {
        constexpr uint16_t kFieldStatic = 0x10;
        constexpr uint16_t kFieldLiteral = 0x40;

        // Class records are aligned, so bit 0 of a class pointer is free to carry the mark. While
        // it is set, object->klass is not a usable pointer and must be read through ClassOf.
        bool Marked(const KovraObject* object) { return (reinterpret_cast<uintptr_t>(object->klass) & 1) != 0; }
        void SetMark(KovraObject* object)
        {
            object->klass = reinterpret_cast<KovraClass*>(reinterpret_cast<uintptr_t>(object->klass) | 1);
        }
        void ClearMark(KovraObject* object) { object->klass = ClassOf(object); }

        void SetMarks(KovraReachabilityState* state)
        {
            for (int32_t i = 0; i < state->visited.count; ++i) SetMark(static_cast<KovraObject*>(state->visited.items[i]));
        }
        void ClearMarks(KovraReachabilityState* state)
        {
            for (int32_t i = 0; i < state->visited.count; ++i) ClearMark(static_cast<KovraObject*>(state->visited.items[i]));
        }

        // A subclass test by one lookup instead of a walk up the parents. With a filter at depth
        // 2, a class at depth 4 matches if entry 1 of its hierarchy is the filter; a class at
        // depth 1 fails before the array is read.
        bool OfFilterClass(const KovraClass* klass, const KovraClass* filter)
        {
            return klass->typeHierarchyDepth >= filter->typeHierarchyDepth && klass->typeHierarchy &&
                   klass->typeHierarchy[filter->typeHierarchyDepth - 1] == filter;
        }

        void InitList(KovraReachabilityList& list, int32_t capacity)
        {
            list.items = static_cast<void**>(std::malloc(size_t(capacity) * sizeof(void*)));
            list.count = 0;
            list.capacity = capacity;
        }

        // May start and stop the world again when the list is full, so callers must be ready for
        // other threads to have run before it returns.
        void Append(KovraReachabilityState* state, KovraReachabilityList& list, void* item)
        {
            if (list.count == list.capacity) GrowWithWorldRunning(state, list);
            list.items[list.count++] = item;
        }

        // Follows the newest object first. ProcessObject pushes more work on the same stack, so
        // the loop ends when nothing reachable is left unfollowed; an object is queued once
        // because AddObject turns marked ones away.
        void Drain(KovraReachabilityState* state)
        {
            while (state->pending.count > 0) ProcessObject(state, static_cast<KovraObject*>(state->pending.items[--state->pending.count]));
        }

        // A reference-type field the walk follows: not a literal, not a string.
        bool FollowedReference(const KovraFieldInfo* field)
        {
            const KovraType* type = field->type;
            if (type->Attributes() & kFieldLiteral) return false;
            if (type->ElementType() == 0x0E) return false;
            return Type::IsReference(type);
        }

        // Nothing here may allocate (the world is stopped): classes are read as set-up left them.
        KovraClass* StructClass(const KovraType* type)
        {
            // A generic instance is read from its cache and not built here; a null result means
            // there is no class yet, and the callers skip the field.
            if (type->ElementType() == 0x15) return type->data.genericClass->cachedClass;
            return Class::FromType(type);
        }

        // An element type whose values hold references somewhere in their fields.
        bool ValueTypeWorthFollowing(KovraClass* klass)
        {
            if (!Class::IsInitialized(klass) || !klass->fields) return false;
            for (uint16_t i = 0; i < klass->fieldCount; ++i)
            {
                const KovraFieldInfo* field = &klass->fields[i];
                if (field->type->Attributes() & (kFieldStatic | kFieldLiteral)) continue;
                // A nested structure counts as worth following without looking inside it. That may
                // cost a fruitless walk but loses no reference.
                if (Type::IsStruct(field->type) || (Type::IsReference(field->type) && field->type->ElementType() != 0x0E)) return true;
            }
            return false;
        }
    }

    KovraReachabilityState* InitState(KovraClass* filter, int32_t initialCount, KovraReachabilityReport report, void* userData,
                                      KovraReachabilityHook afterStart, KovraReachabilityHook beforeStop)
    {
        auto* state = static_cast<KovraReachabilityState*>(std::calloc(1, sizeof(KovraReachabilityState)));
        // An initialCount of 10 gives 4000 visited and 1000 pending entries; 5000 gives 20000 and
        // 5000. Generous lists make it rarer that the world must be restarted to grow one.
        const int32_t base = std::max(initialCount, 1000);
        InitList(state->visited, 4 * base);
        InitList(state->pending, base);
        state->filter = filter;
        // Done before the world stops, because OfFilterClass reads the filter's depth and set-up
        // work may allocate.
        if (filter) Class::SetupTypeHierarchy(filter);
        state->report = report;
        state->userData = userData;
        state->afterStart = afterStart;
        state->beforeStop = beforeStop;
        return state;
    }

    KovraReachabilityState* Begin(KovraClass* filter, int32_t initialCount, KovraReachabilityReport report, void* userData,
                                  KovraReachabilityHook afterStart, KovraReachabilityHook beforeStop)
    {
        KovraReachabilityState* state = InitState(filter, initialCount, report, userData, afterStart, beforeStop);
        if (state->beforeStop) state->beforeStop();
        gc::GarbageCollector::StopWorld();
        return state;
    }

    void GrowWithWorldRunning(KovraReachabilityState* state, KovraReachabilityList& list)
    {
        // Other threads read class words while they run: no mark may be visible to them.
        ClearMarks(state);
        // The allocation below waits until the threads run again: a stopped thread might hold the
        // allocator's lock, and malloc would then wait for it without end.
        gc::GarbageCollector::StartWorld();
        if (state->afterStart) state->afterStart();
        const int32_t capacity = list.capacity * 2;
        auto** items = static_cast<void**>(std::malloc(size_t(capacity) * sizeof(void*)));
        std::memcpy(items, list.items, size_t(list.count) * sizeof(void*));
        std::free(list.items);
        list.items = items;
        list.capacity = capacity;
        if (state->beforeStop) state->beforeStop();
        gc::GarbageCollector::StopWorld();
        // Restores the marks from the visited list. An object whose own append to visited caused
        // the growth is not in the list yet; AddObject marks it right after.
        SetMarks(state);
    }

    void AddObject(KovraReachabilityState* state, KovraObject* object)
    {
        if (!object || Marked(object)) return;
        KovraClass* klass = object->klass;
        const bool references = Class::HasReferences(klass);
        // An object that neither leads anywhere nor matches the filter is dropped unmarked. One
        // that holds references is kept even when it does not match, since matching objects may
        // lie behind it; ReportNew sorts it out later.
        if (!references && state->filter && !OfFilterClass(klass, state->filter)) return;
        // Visited comes before the mark and before pending: if the second append makes the list
        // grow, the object is already listed, and its mark is taken off and put back with the
        // others.
        Append(state, state->visited, object);
        SetMark(object);
        if (references) Append(state, state->pending, object);
    }

    void ProcessObject(KovraReachabilityState* state, KovraObject* object)
    {
        KovraClass* klass = ClassOf(object);
        const uintptr_t descriptor = klass->gcDescriptor;
        if (descriptor & 1)
        {
            // Bit 63 - i stands for word i of the object (words 0 to 61; the low two bits are the
            // descriptor's tag): only the set bits are visited, in the order of the words.
            auto** words = reinterpret_cast<KovraObject**>(object);
            for (uint64_t bits = descriptor & ~uint64_t(3); bits != 0;)
            {
                // With bit 61 as the highest set bit, two leading zeros give i = 2 and words[2] is
                // followed; the next line clears that bit so the loop moves on.
                const int i = __builtin_clzll(bits);
                bits &= ~(uint64_t(1) << (63 - i));
                AddObject(state, words[i]);
            }
        }
        else if (Class::IsArray(klass))
            TraverseArray(state, reinterpret_cast<KovraArray*>(object));
        else
            TraverseFields(state, reinterpret_cast<uint8_t*>(object), false, klass);
    }

    void TraverseArray(KovraReachabilityState* state, KovraArray* array)
    {
        KovraClass* arrayClass = ClassOf(array);
        KovraClass* element = arrayClass->elementClass;
        const bool valueElements = Class::IsValueType(element);
        // An array of plain numbers, or of structures without references, is left without touching
        // its elements.
        if (valueElements && !ValueTypeWorthFollowing(element)) return;
        const uint32_t size = arrayClass->elementSize;
        for (uint32_t i = 0; i < array->length; ++i)
        {
            // Widened to 64 bits before multiplying, so the byte offset of a late element in a
            // large array does not wrap.
            uint8_t* at = array->elements + uint64_t(i) * size;
            if (valueElements) TraverseFields(state, at, true, element);
            else AddObject(state, *reinterpret_cast<KovraObject**>(at));
            // Following now keeps the pending stack short for large arrays.
            if ((i + 1) % 64 == 0) Drain(state);
        }
    }

    void TraverseFields(KovraReachabilityState* state, uint8_t* address, bool unboxed, KovraClass* klass)
    {
        if (!Class::IsInitialized(klass)) return;
        // Field offsets count from the start of a boxed object, header included. A bare value has
        // no header, so the base is moved back by its size: with a 16-byte header, a field at
        // offset 16 lands exactly on address.
        uint8_t* base = unboxed ? address - sizeof(KovraObject) : address;
        // A class record lists the fields it declares itself, so inherited references are reached
        // through the parents.
        for (KovraClass* k = klass; k; k = k->parent)
        {
            if (!k->fields) continue;
            for (uint16_t i = 0; i < k->fieldCount; ++i)
            {
                const KovraFieldInfo* field = &k->fields[i];
                if (field->type->Attributes() & kFieldStatic) continue;
                if (Type::IsStruct(field->type))
                {
                    if (field->offset < 0) continue;
                    if (KovraClass* fieldClass = StructClass(field->type)) TraverseFields(state, base + field->offset, true, fieldClass);
                    continue;
                }
                if (!FollowedReference(field) || field->offset < 0) continue;
                KovraObject* value;
                std::memcpy(&value, base + field->offset, sizeof value);
                AddObject(state, value);
            }
        }
    }

    void ReportNew(KovraReachabilityState* state)
    {
        void* batch[kBatch];
        int32_t filled = 0;
        // Starts at the first object this walk added, so what an earlier walk on the same state
        // reported is not reported again. Seventy matching objects arrive as a batch of 64 and one
        // of 6.
        for (int32_t i = state->firstUnreported; i < state->visited.count; ++i)
        {
            auto* object = static_cast<KovraObject*>(state->visited.items[i]);
            if (state->filter && !OfFilterClass(ClassOf(object), state->filter)) continue;
            batch[filled++] = object;
            if (filled == kBatch)
            {
                // The callback runs with the world stopped and the marks in place: it must not
                // read a class word unmasked, and the batch array is reused after it returns.
                state->report(batch, filled, state->userData);
                filled = 0;
            }
        }
        if (filled > 0) state->report(batch, filled, state->userData);
    }

    void FromStatics(KovraReachabilityState* state)
    {
        state->firstUnreported = state->visited.count;
        state->pending.count = 0;
        const std::vector<KovraClass*>& classes = Class::GetStaticFieldClasses();
        // The size is read again at each step and entries are taken by index, because growing a
        // list lets other threads run in the middle of this loop.
        for (size_t c = 0; c < classes.size(); ++c)
        {
            KovraClass* klass = classes[c];
            // Skips classes without laid-out fields or static storage, where the offsets used
            // below would have nothing to refer to.
            if (!Class::HasFlag(klass, kClassFieldsLaidOut) || klass->image == g_CoreClasses.corlib || !klass->staticFields) continue;
            auto* statics = static_cast<uint8_t*>(klass->staticFields);
            for (uint16_t i = 0; i < klass->fieldCount; ++i)
            {
                const KovraFieldInfo* field = &klass->fields[i];
                if (!(field->type->Attributes() & kFieldStatic) || field->offset < 0) continue;
                if (Type::IsStruct(field->type))
                {
                    if (KovraClass* fieldClass = StructClass(field->type))
                        TraverseFields(state, statics + field->offset, true, fieldClass);
                    continue;
                }
                if (!FollowedReference(field)) continue;
                KovraObject* value;
                std::memcpy(&value, statics + field->offset, sizeof value);
                AddObject(state, value);
            }
        }
        Drain(state);
        ReportNew(state);
    }

    void FromRoot(KovraObject* root, KovraReachabilityState* state)
    {
        state->firstUnreported = state->visited.count;
        state->pending.count = 0;
        if (root)
        {
            // The root goes on the pending stack without a mark or a place in visited, so it is
            // reported only if a followed reference leads back to it.
            Append(state, state->pending, root);
            Drain(state);
        }
        ReportNew(state);
    }

    void Finish(KovraReachabilityState* state)
    {
        if (!state) return;
        // The marks go first, while the other threads are still stopped; the lists are freed after
        // the restart because ClearMarks needs visited.
        ClearMarks(state);
        gc::GarbageCollector::StartWorld();
        if (state->afterStart) state->afterStart();
        std::free(state->visited.items);
        std::free(state->pending.items);
        std::free(state);
    }
}
