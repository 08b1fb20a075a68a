/*
 * Builds up runtime class records in steps and answers questions about them: member lookup, casts,
 * sizes, and classes derived from a type record or a parsed name. Each Setup method fills one
 * table under the metadata lock and publishes the finished pointer, so later callers can test for
 * it without locking. InitLocked runs the steps in dependency order, element class and parent
 * first, and sets the initialised flag last. Pointer and generic-parameter classes skip that path:
 * they are made complete by hand and cached in maps. ReleaseCaches drops the shared lists, maps
 * and static blocks at shutdown.
 */
#include "libkovra/vm/Class.h"

#include <cstring>
#include <map>
#include <unordered_map>

#include "libkovra/gc/GarbageCollector.h"
#include "libkovra/metadata/MetadataFormat.h"
#include "libkovra/utils/StringUtils.h"
#include "libkovra/vm/Assembly.h"
#include "libkovra/vm/Exception.h"
#include "libkovra/vm/Generics.h"
#include "libkovra/vm/Image.h"
#include "libkovra/vm/MetadataCache.h"
#include "libkovra/vm/MetadataLock.h"
#include "libkovra/vm/MetadataMemory.h"
#include "libkovra/vm/Reflection.h"
#include "libkovra/vm/Runtime.h"
#include "libkovra/vm/Thread.h"
#include "libkovra/vm/Type.h"
#include "libkovra/vm/TypeName.h"

namespace kovra::vm
{
    using namespace kovra::metadata;

    namespace
    {
        // Classes whose static block SetupFields has allocated. ReleaseCaches walks this list to
        // free the blocks, so a class must be in it exactly once.
        std::vector<KovraClass*> g_StaticFieldClasses;
        // Sum of staticFieldsSize over the classes in g_StaticFieldClasses.
        uint64_t g_StaticFieldBytes;
        // Counts classes finished by InitLocked. Pointer and generic-parameter classes get their
        // initialised flag directly and are not counted.
        uint32_t g_InitializedCount;
        // Vtable slot of Finalize, taken from System.Object while that class is set up; -1 until
        // then.
        int32_t g_FinalizerSlot = -1;
        // Keyed by the pointed-to class, so asking twice for the pointer to one class gives the
        // same record and identity comparison works. Guarded by the metadata lock.
        std::map<KovraClass*, KovraClass*> g_PointerClasses;
        // One class per generic parameter record, keyed by the record's address and guarded by the
        // metadata lock.
        std::unordered_map<const KovraGenericParameterRecord*, KovraClass*> g_GenericParameterClasses;

        // Flags are tested without the lock, so they change atomically. Release order makes the
        // writes done before a flag visible to a reader that loads the flag with acquire order.
        void SetFlag(KovraClass* klass, uint16_t flag) { __atomic_or_fetch(&klass->flags, flag, __ATOMIC_RELEASE); }
        void ClearFlag(KovraClass* klass, uint16_t flag) { __atomic_and_fetch(&klass->flags, uint16_t(~flag), __ATOMIC_RELEASE); }

        // Stores a finished table with release order. The table must be completely filled first,
        // because readers use it as soon as the pointer is non-null.
        template <typename T>
        void Publish(T** slot, T* value)
        {
            __atomic_store_n(slot, value, __ATOMIC_RELEASE);
        }

        // The reading half of Publish: the acquire load guarantees that a non-null pointer leads
        // to a filled table.
        template <typename T>
        T* Published(T* const* slot)
        {
            return __atomic_load_n(slot, __ATOMIC_ACQUIRE);
        }

        const KovraTypeDefinition* Definition(const KovraClass* klass) { return klass->typeDefinition; }

        // Goes by name rather than by g_CoreClasses, so it gives an answer even before the core
        // classes are known. A missing parent alone would not be enough: a pointer class has none
        // either.
        bool IsSystemObject(const KovraClass* klass)
        {
            return !klass->parent && klass->typeDefinition && !std::strcmp(klass->name, "Object") && !std::strcmp(klass->namespaze, "System");
        }

        // Null has two causes here: a code with no core class, or a core class that start-up has
        // not filled in yet. FromType handles both in its default case.
        KovraClass* CoreClassOf(uint8_t code)
        {
            const KovraCoreClasses& c = g_CoreClasses;
            switch (code)
            {
            case kElementVoid: return c.voidClass;
            case kElementBoolean: return c.booleanClass;
            case kElementChar: return c.charClass;
            case kElementI1: return c.sbyteClass;
            case kElementU1: return c.byteClass;
            case kElementI2: return c.int16Class;
            case kElementU2: return c.uint16Class;
            case kElementI4: return c.int32Class;
            case kElementU4: return c.uint32Class;
            case kElementI8: return c.int64Class;
            case kElementU8: return c.uint64Class;
            case kElementR4: return c.singleClass;
            case kElementR8: return c.doubleClass;
            case kElementString: return c.stringClass;
            case kElementI: return c.intptrClass;
            case kElementU: return c.uintptrClass;
            case kElementObject: return c.objectClass;
            case kElementTypedByRef: return c.typedReferenceClass;
            default: return nullptr;
            }
        }

        void InitLocked(KovraClass* klass);

        // Writes sizes and offsets for a generic instance, which cannot use the metadata's layout
        // because its field sizes depend on the type arguments. Index 0 of both arrays is instance
        // fields, 1 is statics, 2 is thread statics; members[i][k] is the field number that
        // belongs to lists[i][k].
        void PlaceGenericInstanceFields(KovraClass* klass, const FieldPlacement::Result& instance,
                                        const std::vector<FieldPlacement::SizeAndAlignment> (&lists)[3], const std::vector<uint16_t> (&members)[3],
                                        const int32_t* instanceOffsets)
        {
            // An instance without fields of its own is as large as its parent. A value type that
            // has fields but no instance ones gets the fixed static-only size, as SetupFields also
            // does for actualSize.
            if (klass->fieldCount == 0)
                klass->instanceSize = klass->parent ? klass->parent->instanceSize : uint32_t(instance.size);
            else if (Class::IsValueType(klass) && lists[0].empty())
                klass->instanceSize = uint32_t(FieldPlacement::kStaticOnlyValueTypeSize);
            else
                klass->instanceSize = uint32_t(instance.size);
            // instanceOffsets is packed in list order, not field order. If field 0 is static and
            // fields 1 and 2 are instance fields, members[0] is {1, 2} and offsets 0 and 1 go to
            // fields 1 and 2.
            for (size_t k = 0; k < members[0].size(); ++k) klass->fields[members[0][k]].offset = instanceOffsets[k];
            std::vector<int32_t> offsets(lists[1].size() + lists[2].size() + 1);
            // Statics live in their own block with no object header, so placement starts at 0 with
            // alignment 1.
            FieldPlacement::Result statics = FieldPlacement::PlaceFields(0, 1, lists[1].data(), lists[1].size(), offsets.data());
            for (size_t k = 0; k < members[1].size(); ++k) klass->fields[members[1][k]].offset = offsets[k];
            klass->staticFieldsSize = lists[1].empty() ? 0 : uint32_t(statics.size);
            FieldPlacement::Result threadStatics = FieldPlacement::PlaceFields(0, 1, lists[2].data(), lists[2].size(), offsets.data());
            // The offset -1 is the mark by which SetupFields tells a thread-static field from an
            // ordinary static one.
            for (size_t k = 0; k < members[2].size(); ++k) klass->fields[members[2][k]].offset = -1;
            klass->threadStaticFieldsSize = lists[2].empty() ? 0 : uint32_t(threadStatics.size);
        }

        // Fills the interface offsets and the vtable of a class that is neither an array nor a
        // generic instance; InitLocked sends those two kinds elsewhere. It reads the parent's
        // vtable, so the parent has to be set up before.
        void SetupVTable(KovraClass* klass)
        {
            const KovraTypeDefinition* def = Definition(klass);
            // Entries of this class lie side by side in the metadata from interfaceOffsetsStart.
            // FromType yields the interface's class record without initialising it, which keeps
            // this step from recursing into the interfaces' own set-up.
            if (klass->interfaceOffsetsCount && !klass->interfaceOffsets)
            {
                auto* pairs = MetadataMemory::TakeArray<KovraInterfaceOffsetPair>(klass->interfaceOffsetsCount);
                for (uint16_t i = 0; i < klass->interfaceOffsetsCount; ++i)
                {
                    KovraInterfaceOffsetEntry entry = MetadataCache::InterfaceOffsetAt(def->interfaceOffsetsStart + i);
                    pairs[i] = {Class::FromType(MetadataCache::GetTypeFromIndex(entry.interfaceTypeIndex)), entry.offset};
                }
                Publish(&klass->interfaceOffsets, pairs);
            }
            if (klass->vtableCount && !klass->vtable)
            {
                auto* vtable = MetadataMemory::TakeArray<const KovraMethodInfo*>(klass->vtableCount);
                KovraClass* parent = klass->parent;
                for (uint16_t i = 0; i < klass->vtableCount; ++i)
                {
                    // An entry may be null, a slot with no method, and is then stored as null. For
                    // a class deriving from Base<int>, an inherited slot 5 names the method of
                    // Base<T>, so the pointer is taken from slot 5 of the parent's vtable instead.
                    const KovraMethodInfo* method = MetadataCache::GetMethodFromIndex(MetadataCache::VTableEntryAt(def->vtableStart + i));
                    // A slot inherited from a generic base names the definition's method, which has no
                    // code: the base instance's own slot holds the inflated one.
                    if (method && method->declaringClass && Class::IsGeneric(method->declaringClass) && parent && parent->genericClass && parent->vtable &&
                        i < parent->vtableCount)
                        method = parent->vtable[i];
                    vtable[i] = method;
                }
                Publish(&klass->vtable, vtable);
            }
        }

        // Collector descriptor: one bit per 8-byte word holding a reference, through embedded structures.
        void BuildReferenceBitmap(KovraClass* klass, std::vector<uintptr_t>& bitmap, int64_t& highest, int32_t base, int depth)
        {
            if (depth > 32) return;  // structures nested deeper than any real layout
            // A class record holds just its own fields, so inherited ones are reached through the
            // parents. Their offsets count from the same object start, so one base serves the
            // whole chain.
            for (KovraClass* c = klass; c; c = c->parent)
            {
                // Offsets must be final before they are read.
                Class::SetupFields(c);
                for (uint16_t i = 0; i < c->fieldCount; ++i)
                {
                    const KovraFieldInfo& f = c->fields[i];
                    // Static fields (0x10) are not part of the instance.
                    if (f.type->Attributes() & (0x10 | 0x100)) continue;
                    int64_t offset = int64_t(f.offset) + base;
                    bool reference = false;
                    switch (f.type->ElementType())
                    {
                    case kElementString:
                    case kElementClass:
                    case kElementVar:
                    case kElementArray:
                    case kElementObject:
                    case kElementSzArray:
                    case kElementMVar: reference = true; break;
                    case kElementGenericInst:
                    case kElementValueType:
                        // Both codes can stand for either kind of type: a generic instance may be
                        // a class, which is one reference, or a structure, whose own fields must
                        // be searched.
                        if (Type::IsReference(f.type)) reference = true;
                        else if (Type::IsStruct(f.type))
                        {
                            KovraClass* structure = Class::FromType(f.type);
                            // Field offsets inside a structure count the object header, which an
                            // embedded copy lacks, so the header is taken off the base. A
                            // structure at offset 32 with a reference 8 bytes past its header ends
                            // up at 32 + 8 = 40, which is bit 5.
                            if (structure && Class::HasReferences(structure))
                                BuildReferenceBitmap(structure, bitmap, highest, int32_t(offset) - FieldPlacement::kObjectHeaderSize, depth + 1);
                        }
                        break;
                    // Numbers and native pointers fall here and leave no bit, so the collector
                    // does not follow them.
                    default: break;
                    }
                    if (!reference || offset < 0) continue;
                    uint64_t bit = uint64_t(offset) / 8;
                    // An offset past the end of the bitmap is dropped instead of written out of
                    // bounds.
                    if (bit >= bitmap.size() * 64) continue;
                    // Offset 24 is word 3, so bit 3 of bitmap[0]; offset 520 is word 65, so bit 1
                    // of bitmap[1].
                    bitmap[bit / 64] |= uintptr_t(1) << (bit % 64);
                    highest = std::max<int64_t>(highest, int64_t(bit));
                }
            }
        }

        // Leaves the descriptor 0 for strings, arrays and classes without references; other
        // classes get one built from their reference bitmap. Needs final field offsets and
        // instanceSize, hence its place after SetupFields in InitLocked.
        void SetupGCDescriptor(KovraClass* klass)
        {
            if (klass == g_CoreClasses.stringClass || Class::IsArray(klass) || !Class::HasReferences(klass))
            {
                klass->gcDescriptor = 0;
                return;
            }
            // One bitmap word covers 64 * 8 = 512 bytes of object, so this count is ample. An
            // instance of 40 bytes gets 40 / 64 + 1 = 1 word, and the + 1 keeps the bitmap from
            // being empty.
            std::vector<uintptr_t> bitmap(klass->instanceSize / 64 + 1, 0);
            int64_t highest = -1;
            BuildReferenceBitmap(klass, bitmap, highest, 0, 0);
            // The length passed is the index of the last reference plus one. The reference flag
            // can be set on a guess, for a structure still being set up, so no bit at all is
            // possible and gives 0.
            klass->gcDescriptor = highest < 0 ? 0 : gc::GarbageCollector::BuildTypedDescriptor(bitmap.data(), size_t(highest + 1));
        }

        // Records the slot once for the whole runtime: GetFinalizer uses the same index in the
        // vtable of whatever class it is given. Relies on the vtable of System.Object having been
        // built just before.
        void FindFinalizerSlot(KovraClass* object)
        {
            for (uint16_t i = 0; i < object->vtableCount; ++i)
                if (object->vtable[i] && !std::strcmp(object->vtable[i]->name, "Finalize")) g_FinalizerSlot = i;
        }

        // The caller holds the metadata lock. The Setup methods called below take it again, so the
        // lock has to be re-entrant on one thread.
        void InitLocked(KovraClass* klass)
        {
            // A class asked for again while it is being set up (through its own fields or parents) is
            // left to the set-up already running on this thread.
            if (Class::GetFlags(klass) & (kClassInitialized | kClassInitInProgress)) return;
            // Set before any recursion, because a class can reach itself again, for instance
            // through a static field of its own structure type. GetValueSize and SetupFields also
            // read this flag to recognise a half-built structure.
            SetFlag(klass, kClassInitInProgress);
            if (Class::IsArray(klass) && !Class::IsInitialized(klass->elementClass)) InitLocked(klass->elementClass);
            Class::SetupInterfaces(klass);
            // The parent comes before the hierarchy, the vtable and the fields, since each of
            // those copies or continues something of the parent's.
            if (klass->parent && !Class::IsInitialized(klass->parent)) InitLocked(klass->parent);
            Class::SetupMethods(klass);
            Class::SetupTypeHierarchy(klass);
            if (Class::IsArray(klass)) ArrayClassSetup::BuildMethodTable(klass);
            else if (klass->genericClass) GenericClassSetup::SetupVTable(klass);
            else SetupVTable(klass);
            // The fields may have been laid out earlier, for example by GetFields, which does not
            // initialise the class.
            if (!Class::HasFlag(klass, kClassFieldsLaidOut)) Class::SetupFields(klass);
            Class::SetupEvents(klass);
            Class::SetupProperties(klass);
            Class::SetupNestedTypes(klass);
            if (IsSystemObject(klass)) FindFinalizerSlot(klass);
            // A generic definition has no field layout, as its type parameters have no size, so
            // there is nothing to describe.
            if (!Class::IsGeneric(klass)) SetupGCDescriptor(klass);
            ClearFlag(klass, kClassInitInProgress);
            // Set after the tables and the descriptor are in place: whoever sees this flag goes on
            // without the lock. Other threads that arrive before it wait in InitSlow.
            SetFlag(klass, kClassInitialized);
            ++g_InitializedCount;
        }

        // Integer classes of one size are one class in array casts.
        const KovraClass* SizeClassOf(const KovraClass* klass)
        {
            // Signed and unsigned map to the signed class, so uint[] and int[] compare equal, as
            // do byte[] and sbyte[]. Char, Boolean and the floating-point types stay themselves,
            // so char[] does not match ushort[].
            const KovraCoreClasses& c = g_CoreClasses;
            switch (klass->byvalType->ElementType())
            {
            case kElementI1: case kElementU1: return c.sbyteClass;
            case kElementI2: case kElementU2: return c.int16Class;
            case kElementI4: case kElementU4: return c.int32Class;
            case kElementI8: case kElementU8: return c.int64Class;
            case kElementI: case kElementU: return c.intptrClass;
            default: return klass;
            }
        }

        // Looks for an exact class match, first in the directly listed interfaces, then in the
        // interface-offset pairs. A table that has not been made counts as empty.
        bool ListsInterface(const KovraClass* klass, const KovraClass* target)
        {
            for (uint16_t i = 0; i < klass->interfacesCount && klass->implementedInterfaces; ++i)
                if (klass->implementedInterfaces[i] == target) return true;
            for (uint16_t i = 0; i < klass->interfaceOffsetsCount && klass->interfaceOffsets; ++i)
                if (klass->interfaceOffsets[i].interfaceType == target) return true;
            return false;
        }

        // Takes constant time: an ancestor sits in the row at its own depth minus one. With
        // Object, A, B the row of B is {Object, A, B}; A has depth 2, so index 1 is compared. A
        // class counts as within its own hierarchy, and a target with depth 0 answers false.
        bool InHierarchy(const KovraClass* source, const KovraClass* target)
        {
            uint8_t depth = target->typeHierarchyDepth;
            return depth > 0 && source->typeHierarchyDepth >= depth && source->typeHierarchy[depth - 1] == target;
        }

        // The data word holds either a pointer to another type record or a generic parameter index
        // cast to a pointer; the element code decides how FromType reads it back.
        KovraType* MakeType(const void* data, uint8_t code, bool byRef)
        {
            auto* type = MetadataMemory::TakeArray<KovraType>(1);
            type->data.word = const_cast<void*>(data);
            type->bits = KovraType::MakeBits(0, code, byRef);
            return type;
        }
    }

    namespace Class
    {
        // Takes the lock and lets InitLocked test the flags again, so a thread that waited while
        // another did the work returns without repeating it.
        bool InitSlow(KovraClass* klass)
        {
            MetadataLockScope lock;
            InitLocked(klass);
            return true;
        }

        // Recurses through the type record until it reaches a definition, a generic parameter, a
        // generic instance or a core type, then wraps the result on the way back. For int*[] it
        // finds the class of int, then its pointer class, then the array of that. The class
        // returned need not be initialised.
        KovraClass* FromType(const KovraType* type)
        {
            uint8_t code = type->ElementType();
            switch (code)
            {
            case kElementValueType:
            case kElementClass: return MetadataCache::ClassForDefinition(type->data.typeDefinitionIndex);
            case kElementPtr: return GetPointerClass(FromType(type->data.type));
            case kElementVar:
            case kElementMVar: return GetGenericParameterClass(MetadataCache::GenericParameterAt(type->data.genericParameterIndex));
            // The last argument asks for the bounded form even at rank 1, which keeps such an
            // array apart from the plain vector of the next case.
            case kElementArray: return GetBoundedArrayClass(FromType(type->data.array->elementType), type->data.array->rank, true);
            case kElementSzArray: return GetArrayClass(FromType(type->data.type), 1);
            case kElementGenericInst: return GenericClass::GetClass(type->data.genericClass);
            default:
                // The core class wins when it is known; a null entry falls through to the lookup
                // by definition index.
                if (KovraClass* core = CoreClassOf(code)) return core;
                // Before start-up has found the core classes: the definition the type record names.
                if ((code >= kElementVoid && code <= kElementString) || code == kElementTypedByRef || code == kElementI || code == kElementU ||
                    code == kElementObject)
                    return MetadataCache::ClassForDefinition(type->data.typeDefinitionIndex);
                return nullptr;
            }
        }

        KovraClass* FromTypeObject(KovraObject* typeObject) { return typeObject ? Reflection::ClassOfTypeObject(typeObject) : nullptr; }

        bool HasAttribute(KovraClass* klass, KovraClass* attributeClass)
        {
            return klass && CustomAttributes::HoldsExactly(Reflection::GetClassAttributes(klass), attributeClass);
        }

        KovraClass* FromName(const KovraImageRecord* image, const char* namespaze, const char* name)
        {
            return image ? Image::ClassFromName(const_cast<KovraImageRecord*>(image), namespaze, name) : nullptr;
        }

        // Fills the method table in metadata order, which matters because events and properties
        // name their accessors by position in it. Arrays and generic instances get theirs from
        // their own set-up code.
        void SetupMethods(KovraClass* klass)
        {
            // An array goes on even with a count of 0, because its methods are synthesised and not
            // listed in metadata.
            if (Published(&klass->methods) || (klass->methodCount == 0 && !IsArray(klass))) return;
            MetadataLockScope lock;
            // Tested again under the lock: another thread may have built the table between the
            // first test and here.
            if (klass->methods) return;
            if (IsArray(klass))
            {
                ArrayClassSetup::SynthesiseMethods(klass);
                return;
            }
            if (klass->genericClass)
            {
                GenericClassSetup::SetupMethods(klass);
                return;
            }
            const KovraTypeDefinition* def = Definition(klass);
            auto* methods = MetadataMemory::TakeArray<const KovraMethodInfo*>(klass->methodCount);
            for (uint16_t i = 0; i < klass->methodCount; ++i)
            {
                const KovraMethodDefinition* md = MetadataCache::MethodDefinitionAt(def->methodStart + i);
                auto* method = MetadataMemory::TakeArray<KovraMethodInfo>(1);
                method->methodPointer = MetadataCache::MethodCodeAt(md->methodIndex);
                method->invoker = MetadataCache::InvokerAt(md->invokerIndex);
                method->name = MetadataCache::IdentifierAt(md->nameIndex);
                method->declaringClass = klass;
                method->returnType = MetadataCache::GetTypeFromIndex(md->returnType);
                if (md->parameterCount)
                {
                    auto* parameters = MetadataMemory::TakeArray<KovraParameterInfo>(md->parameterCount);
                    // p is also stored as the parameter's position, counted from 0 within the
                    // method.
                    for (uint16_t p = 0; p < md->parameterCount; ++p)
                    {
                        const KovraParameterDefinition* pd = MetadataCache::ParameterDefinitionAt(md->parameterStart + p);
                        parameters[p] = {MetadataCache::IdentifierAt(pd->nameIndex), p, pd->token, pd->customAttributeIndex,
                                         MetadataCache::GetTypeFromIndex(pd->typeIndex)};
                    }
                    method->parameters = parameters;
                }
                method->definitionData = md;
                // An index of -1 means the method has no type parameters of its own; genericData
                // and isGeneric are then left as they came from TakeArray.
                if (md->genericContainerIndex != -1)
                {
                    method->genericData = MetadataCache::GenericContainerAt(md->genericContainerIndex);
                    method->isGeneric = 1;
                }
                method->customAttributeIndex = md->customAttributeIndex;
                method->token = md->token;
                method->flags = md->flags;
                method->iflags = md->iflags;
                method->slot = md->slot;
                method->parameterCount = uint8_t(md->parameterCount);
                methods[i] = method;
            }
            Publish(&klass->methods, methods);
        }

        // Builds the row of ancestors from the root down to the class itself, which lets
        // InHierarchy answer without walking parents. Recursion makes the parent's row first.
        void SetupTypeHierarchy(KovraClass* klass)
        {
            if (Published(&klass->typeHierarchy)) return;
            MetadataLockScope lock;
            if (klass->typeHierarchy) return;
            uint8_t depth = 1;
            if (klass->parent)
            {
                SetupTypeHierarchy(klass->parent);
                depth = uint8_t(klass->parent->typeHierarchyDepth + 1);
            }
            auto* hierarchy = MetadataMemory::TakeArray<KovraClass*>(depth);
            // Copies the parent's full row, depth - 1 entries, and leaves the last place for the
            // class. With a parent row {Object, A} the depth is 3, two entries are copied and the
            // class goes to index 2.
            if (klass->parent) std::memcpy(hierarchy, klass->parent->typeHierarchy, sizeof(KovraClass*) * (depth - 1));
            hierarchy[depth - 1] = klass;
            // Written before the row is published, so a thread that finds the row also finds its
            // length.
            klass->typeHierarchyDepth = depth;
            Publish(&klass->typeHierarchy, hierarchy);
        }

        // Lists the interfaces the metadata names for this class and does not add those of its
        // parents; callers that need them walk the parent chain.
        void SetupInterfaces(KovraClass* klass)
        {
            // With a count of 0 the table stays null, so readers test the pointer before they
            // index it.
            if (klass->interfacesCount == 0 || Published(&klass->implementedInterfaces)) return;
            MetadataLockScope lock;
            if (klass->implementedInterfaces) return;
            if (IsArray(klass))
            {
                ArrayClassSetup::BindInterfaces(klass);
                return;
            }
            if (klass->genericClass)
            {
                GenericClassSetup::SetupInterfaces(klass);
                return;
            }
            const KovraTypeDefinition* def = Definition(klass);
            auto* interfaces = MetadataMemory::TakeArray<KovraClass*>(klass->interfacesCount);
            for (uint16_t i = 0; i < klass->interfacesCount; ++i)
                interfaces[i] = FromType(MetadataCache::InterfaceTypeAt(def->interfacesStart + i));
            Publish(&klass->implementedInterfaces, interfaces);
        }

        // Makes the field records, lays out the instance, reserves static and thread-static
        // storage and works out whether instances hold references. The flag set at the end is what
        // marks this as done, not the fields pointer, which is published halfway through.
        void SetupFields(KovraClass* klass)
        {
            if (HasFlag(klass, kClassFieldsLaidOut)) return;
            MetadataLockScope lock;
            if (HasFlag(klass, kClassFieldsLaidOut)) return;
            KovraClass* parent = klass->parent;
            // The parent's actualSize and minimumAlignment are the starting point for this class,
            // so they must be known first.
            if (parent && !HasFlag(parent, kClassFieldsLaidOut)) SetupFields(parent);
            const KovraTypeDefinition* def = Definition(klass);
            // A generic instance gets its fields with the type arguments filled in. The block
            // below then finds the pointer set and skips the metadata path.
            if (klass->fieldCount && !klass->fields && klass->genericClass)
                Publish(&klass->fields, GenericClassSetup::InflateFields(klass));
            if (klass->fieldCount && !klass->fields)
            {
                auto* fields = MetadataMemory::TakeArray<KovraFieldInfo>(klass->fieldCount);
                for (uint16_t i = 0; i < klass->fieldCount; ++i)
                {
                    const KovraFieldDefinition* fd = MetadataCache::FieldDefinitionAt(def->fieldStart + i);
                    fields[i] = {MetadataCache::IdentifierAt(fd->nameIndex), MetadataCache::GetTypeFromIndex(fd->typeIndex), klass,
                                 MetadataCache::FieldOffsetAt(def->fieldStart + i), fd->customAttributeIndex};
                }
                Publish(&klass->fields, fields);
            }
            // A generic definition keeps its field records but gets no sizes, offsets or storage
            // from here, because a field of type T has no size yet. It is still marked as laid
            // out.
            if (!IsGeneric(klass))
            {
                bool references = HasReferences(klass);
                // Start and alignment for a class without a parent: the first field follows the
                // object header.
                int32_t start = FieldPlacement::kObjectHeaderSize, alignment = 8;
                if (parent)
                {
                    references |= HasReferences(parent);
                    start = int32_t(parent->actualSize);
                    // A value type starts from alignment 1 instead of its parent's, so its own
                    // fields decide how it is aligned when embedded.
                    alignment = IsValueType(klass) ? 1 : std::max<int32_t>(1, parent->minimumAlignment);
                }
                // Instance, static and thread-static fields, each list in metadata order.
                std::vector<FieldPlacement::SizeAndAlignment> lists[3];
                std::vector<uint16_t> members[3];
                for (uint16_t i = 0; i < klass->fieldCount; ++i)
                {
                    const KovraFieldInfo& f = klass->fields[i];
                    uint32_t attrs = f.type->Attributes();
                    if (attrs & 0x40) continue;  // literal: no storage
                    // Without 0x10 the field goes to list 0. With it, an offset of -1 means thread
                    // static (list 2) and any other offset means static (list 1).
                    int list = !(attrs & 0x10) ? 0 : f.offset != -1 ? 1 : 2;
                    // Sizing a structure field initialises that structure, which may be this very
                    // class through a static field of its own type. The nested call can then
                    // finish the layout of this class before the loop goes on.
                    lists[list].push_back(FieldPlacement::SizeAndAlignmentOf(f.type));
                    members[list].push_back(i);
                    // Statics have no place in the instance, so they do not count here, and once a
                    // reference has been found no further search is needed.
                    if (list != 0 || references) continue;
                    const KovraType* type = Type::GetUnderlyingType(f.type);
                    if (Type::IsReference(type)) references = true;
                    else if (Type::IsStruct(type))
                    {
                        KovraClass* structure = FromType(type);
                        // A structure still being set up has no final answer yet, so it is taken
                        // to hold references. A wrong yes costs a look at the bitmap; a wrong no
                        // would hide references from the collector.
                        references = HasFlag(structure, kClassInitInProgress) || HasReferences(structure);
                    }
                }
                std::vector<int32_t> offsets(klass->fieldCount);
                FieldPlacement::Result instance = FieldPlacement::PlaceFields(start, alignment, lists[0].data(), lists[0].size(), offsets.data());
                klass->actualSize = uint32_t(instance.actualSize);
                klass->minimumAlignment = uint8_t(instance.alignment);
                // A value type with fields but no instance ones still takes up space, so a fixed
                // size replaces the computed one.
                if (IsValueType(klass) && klass->fieldCount && lists[0].empty())
                    klass->actualSize = uint32_t(FieldPlacement::kStaticOnlyValueTypeSize);
                // Generic instances take the computed layout; other classes keep the metadata's.
                if (klass->genericClass) PlaceGenericInstanceFields(klass, instance, lists, members, offsets.data());
                // For a generic instance the size was computed just above; otherwise it comes with
                // the class record. The pointer test matters when a nested call has already laid
                // this class out: a second block would lose the first and list the class twice.
                if (klass->staticFieldsSize && !klass->staticFields)
                {
                    klass->staticFields = gc::AllocateFixed(klass->staticFieldsSize, 0);
                    g_StaticFieldClasses.push_back(klass);
                    g_StaticFieldBytes += klass->staticFieldsSize;
                }
                // An offset of -1 means no thread-static range has been reserved yet, so a
                // repeated pass does not reserve another.
                if (klass->threadStaticFieldsSize && klass->threadStaticOffset == -1)
                    klass->threadStaticOffset = Thread::AddThreadStaticData(klass->threadStaticFieldsSize);
                // Set ahead of kClassFieldsLaidOut, so a reader that sees the layout finished also
                // sees the right answer about references.
                if (references) SetFlag(klass, kClassHasReferences);
            }
            SetFlag(klass, kClassFieldsLaidOut);
        }

        // Resolves accessors to the methods of this same class, so for a generic instance they
        // come from its own method table.
        void SetupEvents(KovraClass* klass)
        {
            if (klass->eventCount == 0 || IsArray(klass) || Published(&klass->events)) return;
            MetadataLockScope lock;
            if (klass->events) return;
            // The accessor lookup below indexes klass->methods, which therefore has to exist
            // first.
            SetupMethods(klass);
            const KovraTypeDefinition* def = Definition(klass);
            auto* events = MetadataMemory::TakeArray<KovraEventInfo>(klass->eventCount);
            // The index counts from the class's first method, so 2 means klass->methods[2]; -1
            // means the event has no such accessor.
            auto accessor = [&](int32_t index) { return index == -1 ? nullptr : klass->methods[index]; };
            for (uint16_t i = 0; i < klass->eventCount; ++i)
            {
                const KovraEventDefinition* ed = MetadataCache::EventDefinitionAt(def->eventStart + i);
                events[i] = {MetadataCache::IdentifierAt(ed->nameIndex), MetadataCache::GetTypeFromIndex(ed->typeIndex), klass, accessor(ed->add),
                             accessor(ed->remove), accessor(ed->raise), ed->customAttributeIndex};
            }
            Publish(&klass->events, static_cast<const KovraEventInfo*>(events));
        }

        // Works as SetupEvents does: the methods come first, since get and set are positions in
        // the class's method table and -1 stands for a missing accessor.
        void SetupProperties(KovraClass* klass)
        {
            if (klass->propertyCount == 0 || IsArray(klass) || Published(&klass->properties)) return;
            MetadataLockScope lock;
            if (klass->properties) return;
            SetupMethods(klass);
            const KovraTypeDefinition* def = Definition(klass);
            auto* properties = MetadataMemory::TakeArray<KovraPropertyInfo>(klass->propertyCount);
            auto accessor = [&](int32_t index) { return index == -1 ? nullptr : klass->methods[index]; };
            for (uint16_t i = 0; i < klass->propertyCount; ++i)
            {
                const KovraPropertyDefinition* pd = MetadataCache::PropertyDefinitionAt(def->propertyStart + i);
                properties[i] = {klass, MetadataCache::IdentifierAt(pd->nameIndex), accessor(pd->get), accessor(pd->set), pd->attrs,
                                 pd->customAttributeIndex};
            }
            Publish(&klass->properties, static_cast<const KovraPropertyInfo*>(properties));
        }

        // A generic instance is left without nested types even if its count is not 0;
        // GetNestedTypes answers null for it as well.
        void SetupNestedTypes(KovraClass* klass)
        {
            if (klass->nestedTypeCount == 0 || klass->genericClass || Published(&klass->nestedTypes)) return;
            MetadataLockScope lock;
            if (klass->nestedTypes) return;
            const KovraTypeDefinition* def = Definition(klass);
            auto* nested = MetadataMemory::TakeArray<KovraClass*>(klass->nestedTypeCount);
            for (uint16_t i = 0; i < klass->nestedTypeCount; ++i) nested[i] = MetadataCache::NestedTypeAt(def->nestedTypesStart + i);
            Publish(&klass->nestedTypes, nested);
        }

        // The iterators keep the next position in the cookie.
        template <typename T, typename Get>
        static T Next(void** iter, uint32_t count, Get get)
        {
            // A null cookie reads as position 0, so the caller must start with null and pass the
            // same cookie back. With two members it goes 0, 1, 2.
            uintptr_t position = reinterpret_cast<uintptr_t>(*iter);
            // The cookie is left alone at the end, so further calls keep returning null.
            if (position >= count) return nullptr;
            *iter = reinterpret_cast<void*>(position + 1);
            return get(position);
        }

        // The fields are set up on the first call, when the cookie is still null; later calls rely
        // on that. A cookie that starts at another value skips the set-up.
        const KovraFieldInfo* GetFields(KovraClass* klass, void** iter)
        {
            if (!*iter) SetupFields(klass);
            return Next<const KovraFieldInfo*>(iter, klass->fieldCount, [&](uintptr_t i) { return &klass->fields[i]; });
        }

        const KovraMethodInfo* GetMethods(KovraClass* klass, void** iter)
        {
            if (!*iter) SetupMethods(klass);
            // A class without methods has a null table, which is treated as a count of 0. The
            // iterators below do the same for their tables.
            return Next<const KovraMethodInfo*>(iter, klass->methods ? klass->methodCount : 0, [&](uintptr_t i) { return klass->methods[i]; });
        }

        KovraClass* GetInterfaces(KovraClass* klass, void** iter)
        {
            if (!*iter) SetupInterfaces(klass);
            return Next<KovraClass*>(iter, klass->implementedInterfaces ? klass->interfacesCount : 0,
                                     [&](uintptr_t i) { return klass->implementedInterfaces[i]; });
        }

        KovraClass* GetNestedTypes(KovraClass* klass, void** iter)
        {
            // Tested before the set-up, since a generic instance does not get a nested-type table.
            if (klass->genericClass) return nullptr;
            if (!*iter) SetupNestedTypes(klass);
            return Next<KovraClass*>(iter, klass->nestedTypes ? klass->nestedTypeCount : 0, [&](uintptr_t i) { return klass->nestedTypes[i]; });
        }

        const KovraPropertyInfo* GetProperties(KovraClass* klass, void** iter)
        {
            if (!*iter) SetupProperties(klass);
            return Next<const KovraPropertyInfo*>(iter, klass->properties ? klass->propertyCount : 0,
                                                  [&](uintptr_t i) { return &klass->properties[i]; });
        }

        const KovraEventInfo* GetEvents(KovraClass* klass, void** iter)
        {
            if (!*iter) SetupEvents(klass);
            return Next<const KovraEventInfo*>(iter, klass->events ? klass->eventCount : 0, [&](uintptr_t i) { return &klass->events[i]; });
        }

        // Searches from the class up through its parents, so the nearest declaration wins. A
        // parameterCount of -1 accepts any number of parameters, and all the bits in flags must be
        // set on the method, so flags of 0 accepts every method. Overloads with equal counts are
        // not told apart: the first in table order is returned.
        const KovraMethodInfo* GetMethodFromNameFlags(KovraClass* klass, const char* name, int32_t parameterCount, uint32_t flags)
        {
            Init(klass);
            for (KovraClass* c = klass; c; c = c->parent)
            {
                SetupMethods(c);
                for (uint16_t i = 0; c->methods && i < c->methodCount; ++i)
                {
                    const KovraMethodInfo* m = c->methods[i];
                    if (m && !std::strcmp(m->name, name) && (parameterCount == -1 || m->parameterCount == parameterCount) &&
                        (m->flags & flags) == flags)
                        return m;
                }
            }
            return nullptr;
        }

        // Lays out the fields on the way up but does not initialise the class. A field hides one
        // of the same name in a parent; static and literal fields are found too.
        const KovraFieldInfo* GetFieldFromName(KovraClass* klass, const char* name)
        {
            for (KovraClass* c = klass; c; c = c->parent)
            {
                SetupFields(c);
                for (uint16_t i = 0; i < c->fieldCount; ++i)
                    if (!std::strcmp(c->fields[i].name, name)) return &c->fields[i];
            }
            return nullptr;
        }

        const KovraMethodInfo* GetStaticConstructor(KovraClass* klass)
        {
            // Without this test the lookup would climb to the parents and return a parent's static
            // constructor for a class that has none.
            if (!HasFlag(klass, kClassHasStaticConstructor)) return nullptr;
            return GetMethodFromNameFlags(klass, ".cctor", -1, 0x800);
        }

        // Looks at the class's own methods alone, because constructors are not inherited. Access
        // is not checked, so a private one counts, and a structure that declares none gives false.
        bool HasDefaultConstructor(KovraClass* klass)
        {
            SetupMethods(klass);
            for (uint16_t i = 0; klass->methods && i < klass->methodCount; ++i)
                if (klass->methods[i] && !std::strcmp(klass->methods[i]->name, ".ctor") && klass->methods[i]->parameterCount == 0) return true;
            return false;
        }

        // Init also sets up the parents up to System.Object, which is what makes g_FinalizerSlot
        // known. The class's own vtable is read, so an override is returned in place of the
        // inherited method.
        const KovraMethodInfo* GetFinalizer(KovraClass* klass)
        {
            Init(klass);
            if (!HasFlag(klass, kClassHasFinalizer) || g_FinalizerSlot < 0 || g_FinalizerSlot >= klass->vtableCount) return nullptr;
            return klass->vtable[g_FinalizerSlot];
        }

        // Matches the exact interface class, with no conversion between generic variants, and
        // returns -1 when the interface is not in the table.
        int32_t GetInterfaceOffset(KovraClass* klass, KovraClass* interfaceClass)
        {
            Init(klass);
            for (uint16_t i = 0; i < klass->interfaceOffsetsCount; ++i)
                if (klass->interfaceOffsets[i].interfaceType == interfaceClass) return klass->interfaceOffsets[i].offset;
            return -1;
        }

        // Gives the size of the value without its object header, so a structure holding one int
        // yields 4. A class still being set up is read as it stands, because it may be asked for
        // its size from within its own layout.
        int32_t GetValueSize(KovraClass* klass, uint32_t* alignment)
        {
            if (!HasFlag(klass, kClassInitInProgress)) Init(klass);
            if (alignment) *alignment = klass->minimumAlignment;
            return int32_t(klass->instanceSize) - FieldPlacement::kObjectHeaderSize;
        }

        // Returns the bytes one array slot takes, with references and pointers counting as 8. The
        // loop repeats when an enum or a generic instance has to be replaced by another type
        // first.
        uint32_t GetArrayElementSize(KovraClass* klass)
        {
            const KovraType* type = klass->byvalType;
            for (;;)
            {
                uint8_t code = type->ElementType();
                switch (code)
                {
                case kElementVoid: return 0;
                case kElementBoolean: case kElementI1: case kElementU1: return 1;
                case kElementChar: case kElementI2: case kElementU2: return 2;
                case kElementI4: case kElementU4: case kElementR4: return 4;
                case kElementValueType:
                {
                    KovraClass* c = FromType(type);
                    if (IsEnum(c) && c->elementClass != c)
                    {
                        // An enum has the size of its underlying integer: a byte-based one goes
                        // round again as byte and gives 1.
                        type = c->elementClass->byvalType;
                        continue;
                    }
                    return c->instanceSize - FieldPlacement::kObjectHeaderSize;
                }
                case kElementGenericInst:
                {
                    KovraClass* definition = MetadataCache::ClassForDefinition(type->data.genericClass->typeDefinitionIndex);
                    if (!definition) return 8;
                    // Continues with the generic definition: for a class such as List<int> its
                    // type is a plain reference, which takes 8 in the default case.
                    type = definition->byvalType;
                    continue;
                }
                // These codes cannot be array elements; the result is -1 as unsigned, 0xFFFFFFFF.
                case kElementEnd: case kElementByRef: case kElementTypedByRef: case 0x17: case 0x1A: case 0x1B: return uint32_t(-1);
                // What is left up to 0x1E is 8 bytes wide: 64-bit numbers, native integers,
                // pointers, references and type parameters.
                default: return code > 0x1E ? uint32_t(-1) : 8;
                }
            }
        }

        // Tries the target's kind in turn: nullable, interface, array, Object, then ordinary
        // class. The loop runs again only for arrays of references, with the element classes in
        // place of the arrays.
        bool IsAssignableFrom(KovraClass* target, KovraClass* source)
        {
            for (;;)
            {
                if (target == source) return true;
                // The interface tables and hierarchy rows read below are made by Init, so both
                // classes need it.
                Init(target);
                Init(source);
                // Nullable<T> takes a T.
                if (target->genericClass && IsNullable(target))
                {
                    // An int may go to Nullable<int>, but a short may not: the argument must be
                    // exactly the source class. Nullable<int> to itself has already passed the
                    // identity test.
                    const KovraTypeArgumentList* arguments = target->genericClass->context.classArguments;
                    return arguments && arguments->count == 1 && FromType(arguments->arguments[0]) == source;
                }
                if (IsInterface(target))
                {
                    // Each parent is searched too, since the directly listed interfaces belong to
                    // one class at a time.
                    for (KovraClass* c = source; c; c = c->parent)
                        if (ListsInterface(c, target)) return true;
                    return false;
                }
                if (IsArray(target))
                {
                    // A source of another rank is refused, so int[] does not fit int[,].
                    if (source->rank != target->rank) return false;
                    KovraClass* to = target->castClass;
                    KovraClass* from = source->castClass;
                    // Arrays of values are not converted element by element, so the element
                    // classes must have the same layout: int[] fits uint[] but not long[] or
                    // object[].
                    if (IsValueType(from)) return SizeClassOf(to) == SizeClassOf(from);
                    // References convert within arrays as they do alone: string[] to object[]
                    // becomes string to object on the next round.
                    target = to;
                    source = from;
                    continue;
                }
                // Object takes any source, including an interface, whose hierarchy row does not
                // contain Object.
                if (target == g_CoreClasses.objectClass) return true;
                return InHierarchy(source, target);
            }
        }

        // Sets up just the rows and lists it needs instead of initialising the class; arrays are
        // the exception below. A class that is not an interface counts as a subclass of itself.
        bool IsSubclassOf(KovraClass* klass, KovraClass* candidate, bool checkInterfaces)
        {
            SetupTypeHierarchy(klass);
            SetupInterfaces(klass);
            if (checkInterfaces && IsInterface(candidate))
            {
                if (!IsInterface(klass))
                {
                    for (KovraClass* c = klass; c; c = c->parent)
                    {
                        SetupInterfaces(c);
                        for (uint16_t i = 0; c->implementedInterfaces && i < c->interfacesCount; ++i)
                            if (c->implementedInterfaces[i] == candidate) return true;
                    }
                    // An array is also IList<B> (and the rest) of each base and interface B of its
                    // element: those are in its interface-offset pairs, made with its vtable.
                    if (IsArray(klass))
                    {
                        Init(klass);
                        if (ListsInterface(klass, candidate)) return true;
                    }
                }
                else
                {
                    // An interface has no parent chain to climb, so its own list is the whole
                    // search.
                    for (uint16_t i = 0; klass->implementedInterfaces && i < klass->interfacesCount; ++i)
                        if (klass->implementedInterfaces[i] == candidate) return true;
                }
            }
            else if (!IsInterface(klass) && candidate->typeHierarchy && InHierarchy(klass, candidate))
                return true;
            // Everything is a subclass of Object, interfaces included; other candidates have
            // failed by this point.
            return candidate == g_CoreClasses.objectClass;
        }

        // The lock is held from lookup to insertion, so two threads cannot make two records for
        // the same pointer type.
        KovraClass* GetPointerClass(KovraClass* klass)
        {
            MetadataLockScope lock;
            auto found = g_PointerClasses.find(klass);
            if (found != g_PointerClasses.end()) return found->second;
            // Fields not assigned below, such as parent, are still read later, so the record
            // depends on TakeArray handing out zeroed memory.
            auto* pointer = MetadataMemory::TakeArray<KovraClass>(1);
            pointer->namespaze = klass->namespaze;
            std::string name = std::string(klass->name) + "*";
            pointer->name = MetadataMemory::TakeText(name.data(), name.size());
            pointer->image = klass->image;
            pointer->typeAttributes = klass->typeAttributes & 7;
            pointer->instanceSize = 8;
            pointer->nativeSize = -1;
            pointer->threadStaticOffset = -1;
            pointer->byvalType = MakeType(klass->byvalType, kElementPtr, false);
            pointer->thisArgType = MakeType(klass->byvalType, kElementPtr, true);
            pointer->elementClass = pointer->castClass = klass;
            // With no parent the row holds the pointer class alone.
            SetupTypeHierarchy(pointer);
            // Marks the record as complete, so InitLocked returns at once for it. A plain store is
            // enough because no other thread can reach the record before it enters the map.
            pointer->flags = kClassInitialized | kClassFieldsLaidOut;
            g_PointerClasses[klass] = pointer;
            return pointer;
        }

        // Makes a stand-alone class for a type parameter such as T. The map lookup under the lock
        // keeps it unique per parameter.
        KovraClass* GetGenericParameterClass(const KovraGenericParameterRecord* parameter)
        {
            MetadataLockScope lock;
            auto found = g_GenericParameterClasses.find(parameter);
            if (found != g_GenericParameterClasses.end()) return found->second;
            const KovraGenericContainerRecord* container = MetadataCache::GenericContainerAt(parameter->ownerIndex);
            // The container belongs to a method or to a type. A method's parameter takes its image
            // from the class that declares the method.
            KovraClass* owner = container->isMethod ? MetadataCache::MethodForDefinition(container->ownerIndex)->declaringClass
                                                    : MetadataCache::ClassForDefinition(container->ownerIndex);
            auto* klass = MetadataMemory::TakeArray<KovraClass>(1);
            klass->name = MetadataCache::IdentifierAt(parameter->nameIndex);
            klass->namespaze = "";
            klass->image = owner ? owner->image : nullptr;
            // Null if the core classes are not known yet; the hierarchy row is then left out
            // further down.
            klass->parent = g_CoreClasses.objectClass;
            klass->elementClass = klass->castClass = klass;
            klass->typeAttributes = 1;
            int32_t index = MetadataCache::GenericParameterIndexOf(parameter);
            uint8_t code = container->isMethod ? kElementMVar : kElementVar;
            // Stores the parameter's index, not a pointer, in the data word. FromType reads it as
            // genericParameterIndex and comes back to this same class.
            klass->byvalType = MakeType(reinterpret_cast<const void*>(intptr_t(index)), code, false);
            klass->thisArgType = MakeType(reinterpret_cast<const void*>(intptr_t(index)), code, true);
            klass->instanceSize = 8;
            klass->nativeSize = -1;
            klass->threadStaticOffset = -1;
            klass->genericContainerIndex = -1;
            if (klass->parent) SetupTypeHierarchy(klass);
            klass->flags = kClassInitialized | kClassFieldsLaidOut;
            g_GenericParameterClasses[parameter] = klass;
            return klass;
        }

        const std::vector<KovraClass*>& GetStaticFieldClasses() { return g_StaticFieldClasses; }
        uint64_t StaticFieldBytes() { return g_StaticFieldBytes; }
        uint32_t InitializedCount() { return g_InitializedCount; }
        int32_t FinalizerSlot() { return g_FinalizerSlot; }

        // Changes with each ReleaseCaches, so a copy taken earlier no longer matches once the
        // records have been dropped.
        uint32_t g_RecordsGeneration = 1;

        // Frees the static blocks and empties the lists and maps. The class records themselves
        // come from MetadataMemory and are not freed here.
        void ReleaseCaches()
        {
            MetadataLockScope lock;
            __atomic_add_fetch(&g_RecordsGeneration, 1, __ATOMIC_ACQ_REL);
            // Must come before the clear: the list is how the blocks are found.
            for (KovraClass* klass : g_StaticFieldClasses) gc::FreeFixed(klass->staticFields);
            g_StaticFieldClasses.clear();
            g_StaticFieldClasses.shrink_to_fit();
            g_StaticFieldBytes = 0;
            g_InitializedCount = 0;
            g_FinalizerSlot = -1;
            g_PointerClasses.clear();
            g_GenericParameterClasses = {};
            ReleaseArrayCaches();
        }

        // A type parameter counts as an interface as well, so the cast checks search interface
        // lists for it instead of the hierarchy.
        bool IsInterface(const KovraClass* klass)
        {
            uint8_t code = klass->byvalType ? klass->byvalType->ElementType() : 0;
            return (klass->typeAttributes & 0x20) || code == kElementVar || code == kElementMVar;
        }

        // True for an instance such as Nullable<int>, false for the bare definition, which has no
        // genericClass. Before nullableClass is known the answer is false.
        bool IsNullable(const KovraClass* klass)
        {
            return klass->genericClass && g_CoreClasses.nullableClass &&
                   MetadataCache::ClassForDefinition(klass->genericClass->typeDefinitionIndex) == g_CoreClasses.nullableClass;
        }

        // Does not test for an enum: for a pointer class it would give the type pointed to. Null
        // means the class has no element class other than itself.
        const KovraType* GetEnumBaseType(const KovraClass* klass)
        {
            return klass->elementClass && klass->elementClass != klass ? klass->elementClass->byvalType : nullptr;
        }

        const char* GetAssemblyName(const KovraClass* klass)
        {
            if (!klass->image) return nullptr;
            return Assembly::GetName(MetadataCache::AssemblyDefinitionAt(klass->image->assemblyIndex));
        }
    }

    namespace FieldPlacement
    {
        // Gives what a field of this type takes up inside its owner: a by-ref 8 bytes, a structure
        // its size without header, other types the size of their element code. GetUnderlyingType
        // comes first so that an enum is measured as its integer.
        SizeAndAlignment SizeAndAlignmentOf(const KovraType* type)
        {
            if (type->IsByRef()) return {8, 8};
            const KovraType* underlying = Type::GetUnderlyingType(type);
            if (Type::IsStruct(underlying))
            {
                uint32_t alignment = 1;
                int32_t size = Class::GetValueSize(Class::FromType(underlying), &alignment);
                // A structure still being set up may report alignment 0, which is raised to 1.
                return {size, int32_t(std::max<uint32_t>(alignment, 1))};
            }
            return OfElementType(underlying->ElementType(), false);
        }
    }
}

namespace kovra::vm::Class
{
    // Applies the suffixes of a type name from left to right. A positive number is an array rank,
    // -1 a pointer, and -2 marks the next array as bounded: {1, -1} gives T[]*, while {-2, 1}
    // gives the bounded T[*].
    const KovraType* ApplyTypeNameModifiers(KovraClass* klass, const TypeNameParseInfo& name)
    {
        bool bounded = false;
        for (int32_t modifier : name.modifiers)
        {
            if (modifier == -2) bounded = true;
            else if (modifier == -1) klass = GetPointerClass(klass);
            else if (modifier > 0)
            {
                klass = GetBoundedArrayClass(klass, uint32_t(modifier), bounded);
                bounded = false;
            }
            else
                return klass->thisArgType;
        }
        return klass->byvalType;
    }

    // Finds the class named, closes it over its generic arguments, then applies the modifiers.
    // Failures give null, or raise an exception first when throwOnError is set.
    const KovraType* ResolveParsedTypeName(const TypeNameParseInfo& name, bool throwOnError, bool ignoreCase)
    {
        KovraClass* klass = nullptr;
        if (!name.assemblyName.empty())
        {
            // A named assembly is the sole place searched; if it cannot be loaded, klass stays
            // null and is handled like a type that was not found.
            if (const KovraAssemblyDefinition* assembly = Assembly::Load(name.assemblyName.c_str()))
                klass = Image::ClassFromParsedName(Assembly::GetImage(assembly), name, ignoreCase);
        }
        else
        {
            // Without an assembly name the caller's image comes first, so a type there wins over
            // one of the same name in corlib.
            klass = Image::ClassFromParsedName(Image::CallingImage(), name, ignoreCase);
            if (!klass) klass = Image::ClassFromParsedName(g_CoreClasses.corlib, name, ignoreCase);
        }
        if (!klass)
        {
            if (throwOnError) Exception::Raise(Exception::GetTypeLoadException());
            return nullptr;
        }
        if (!name.genericArguments.empty())
        {
            const KovraGenericContainerRecord* container = IsGeneric(klass) ? MetadataCache::GenericContainerAt(klass->genericContainerIndex) : nullptr;
            // Covers both a class that takes no arguments and a wrong number of them: Dictionary
            // with one argument fails as 2 != 1. A generic name given without arguments skips this
            // block and yields the definition.
            if (!container || size_t(container->typeArgc) != name.genericArguments.size())
            {
                if (throwOnError)
                    Exception::Raise(Exception::GetArgumentException(
                        "name", "The number of generic arguments provided doesn't equal the arity of the generic type definition."));
                return nullptr;
            }
            std::vector<const KovraType*> arguments;
            for (const TypeNameParseInfo& argument : name.genericArguments)
            {
                // Arguments are full type names with their own assembly, arguments and modifiers,
                // hence the recursion. Its null is passed on without raising here, as the inner
                // call has done so if asked.
                const KovraType* type = ResolveParsedTypeName(argument, throwOnError, ignoreCase);
                if (!type) return nullptr;
                arguments.push_back(type);
            }
            klass = MetadataCache::ClassForTypeArguments(klass, arguments.data(), uint32_t(arguments.size()));
        }
        Init(klass);
        return ApplyTypeNameModifiers(klass, name);
    }
}
