// Array classes: made on first request from the element class and the rank, kept one per
// (element, rank, form).
#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "libkovra/metadata/MetadataFormat.h"
#include "libkovra/vm/Class.h"
#include "libkovra/vm/Generics.h"
#include "libkovra/vm/MetadataCache.h"
#include "libkovra/vm/MetadataLock.h"
#include "libkovra/vm/MetadataMemory.h"
#include "libkovra/vm/Runtime.h"
#include "libkovra/vm/Type.h"

namespace kovra::vm
{
    using namespace kovra::metadata;

    namespace
    {
        // The key holds element type and rank but not the form: T[] and the bounded rank-one array
        // both have rank 1 and are kept apart by living in different caches.
        struct ArrayKey
        {
            const KovraType* element;
            uint32_t rank;
        };

        struct ArrayKeyHash
        {
            // Hash and equality both go through the type's structure, not its address, so two
            // separate KovraType records for the same element type have to find the same class.
            size_t operator()(const ArrayKey& k) const { return size_t(TypeHash(k.element) * k.rank); }
        };

        struct ArrayKeyEqual
        {
            bool operator()(const ArrayKey& a, const ArrayKey& b) const { return a.rank == b.rank && TypeCompare(a.element, b.element); }
        };

        // Both caches under the metadata lock.
        std::unordered_map<ArrayKey, KovraClass*, ArrayKeyHash, ArrayKeyEqual>& OneDimensionalArrays()
        {
            // The map is allocated once and its destructor does not run at process exit;
            // ReleaseArrayCaches empties it but leaves it usable.
            static auto* cache = new std::unordered_map<ArrayKey, KovraClass*, ArrayKeyHash, ArrayKeyEqual>();
            return *cache;
        }

        // Holds arrays of rank two and above, and rank-one arrays requested as bounded.
        std::unordered_map<ArrayKey, KovraClass*, ArrayKeyHash, ArrayKeyEqual>& GeneralArrays()
        {
            static auto* cache = new std::unordered_map<ArrayKey, KovraClass*, ArrayKeyHash, ArrayKeyEqual>();
            return *cache;
        }

        // Copies a type record into metadata memory, so the caller may build the original on its
        // stack. Bit 30 marks the by-reference form and is set or cleared explicitly, whatever the
        // source had.
        KovraType* CopyType(const KovraType& type, bool byRef)
        {
            auto* copy = MetadataMemory::TakeArray<KovraType>(1);
            *copy = type;
            copy->bits = byRef ? (type.bits | (1u << 30)) : (type.bits & ~(1u << 30));
            return copy;
        }

        const KovraType* Int32Type() { return g_CoreClasses.int32Class->byvalType; }
        const KovraType* VoidType() { return g_CoreClasses.voidClass->byvalType; }

        // The parameter types are copied one by one, so the caller may change its list and reuse
        // it for the next method. The name is kept as a pointer and must outlive the class; the
        // callers here pass literals.
        KovraMethodInfo* MakeArrayMethod(KovraClass* klass, const char* name, const KovraType* returnType, uint32_t parameterCount,
                                         const KovraType* const* parameterTypes)
        {
            auto* method = MetadataMemory::TakeArray<KovraMethodInfo>(1);
            method->name = name;
            method->declaringClass = klass;
            method->returnType = returnType;
            method->parameterCount = uint8_t(parameterCount);
            if (parameterCount)
            {
                auto* parameters = MetadataMemory::TakeArray<KovraParameterInfo>(parameterCount);
                for (uint32_t i = 0; i < parameterCount; ++i) parameters[i] = {nullptr, int32_t(i), 0, 0, parameterTypes[i]};
                method->parameters = parameters;
            }
            bool constructor = !std::strcmp(name, ".ctor");
            method->flags = constructor ? 6 | 0x1800 : 6;
            method->iflags = constructor ? 0x1000 : 0x1000 | 3;
            method->slot = 0xFFFF;
            return method;
        }
    }

    namespace
    {
        // An "InternalArray__" method of System.Array and the generic interface method it implements.
        struct ArrayInterfaceMethodRecord
        {
            std::string name;  // "System.Collections.Generic.IList`1.get_Item"
            const KovraMethodInfo* arrayMethod;
            const KovraMethodInfo* interfaceMethod;
        };

        // Built once per run of the runtime, under the metadata lock; released with the array caches.
        std::vector<ArrayInterfaceMethodRecord>* g_ArrayInterfaceMethods = nullptr;

        // Pairs each matching method of System.Array with the interface method of the same short
        // name, once, and hands out the same list until ReleaseArrayCaches drops it. The caller
        // must hold the metadata lock, since the first call fills the list in place.
        const std::vector<ArrayInterfaceMethodRecord>& ArrayInterfaceMethods()
        {
            std::vector<ArrayInterfaceMethodRecord>*& records = g_ArrayInterfaceMethods;
            if (records) return *records;
            records = new std::vector<ArrayInterfaceMethodRecord>();
            records->reserve(13);
            KovraClass* arrayBase = g_CoreClasses.arrayClass;
            Class::SetupMethods(arrayBase);
            static const char kPrefix[] = "InternalArray__";
            struct Kind
            {
                const char* prefix;
                KovraClass* definition;
                const char* recordName;
            };
            // Order matters: kPrefix matches every candidate, so the two longer prefixes must be
            // tried first, and the loop stops at the first match.
            // "InternalArray__ICollection_get_Count" is looked up as get_Count in ICollection`1,
            // while "InternalArray__get_Item" falls through to IList`1 as get_Item.
            const Kind kinds[] = {
                {"InternalArray__ICollection_", g_CoreClasses.genericICollectionClass, "System.Collections.Generic.ICollection`1."},
                {"InternalArray__IEnumerable_", g_CoreClasses.genericIEnumerableClass, "System.Collections.Generic.IEnumerable`1."},
                {kPrefix, g_CoreClasses.genericIListClass, "System.Collections.Generic.IList`1."},
            };
            for (uint16_t i = 0; i < arrayBase->methodCount; ++i)
            {
                const KovraMethodInfo* method = arrayBase->methods[i];
                if (std::strncmp(method->name, kPrefix, sizeof(kPrefix) - 1) != 0) continue;
                for (const Kind& kind : kinds)
                {
                    size_t length = std::strlen(kind.prefix);
                    if (std::strncmp(method->name, kind.prefix, length) != 0) continue;
                    const char* shortName = method->name + length;
                    // Stays null when the interface definition is absent or has no method of that
                    // name; the System.Array method then gets no record and is never bound.
                    const KovraMethodInfo* implemented = nullptr;
                    if (kind.definition)
                    {
                        Class::SetupMethods(kind.definition);
                        for (uint16_t m = 0; m < kind.definition->methodCount; ++m)
                            if (!std::strcmp(kind.definition->methods[m]->name, shortName)) implemented = kind.definition->methods[m];
                    }
                    if (implemented)
                    {
                        std::string name = kind.recordName;
                        name += shortName;
                        records->push_back({std::move(name), method, implemented});
                    }
                    break;
                }
            }
            return *records;
        }

        // For each generic interface pair after System.Array's, the methods of the records of that
        // interface's definition: declared by the array class, stored at the pair's offset plus the
        // interface method's slot, and appended to the method list.
        void BindInterfaceMethods(KovraClass* klass, const KovraMethodInfo** vtable)
        {
            const auto& records = ArrayInterfaceMethods();
            if (records.empty()) return;
            Class::SetupMethods(klass);
            // The array is writable underneath: SynthesiseMethods allocated it with spare entries
            // behind methodCount, and the loop below fills those. Changing either the chain or the
            // records without that calculation would write past its end.
            auto** methods = const_cast<const KovraMethodInfo**>(klass->methods);
            uint16_t count = klass->methodCount;
            KovraClass* arrayBase = klass->parent;
            // BuildMethodTable copies System.Array's own pairs first, so starting at the parent's
            // count visits just the pairs added for the element chain. The inherited slots are
            // left as copied.
            for (uint16_t p = arrayBase->interfaceOffsetsCount; p < klass->interfaceOffsetsCount; ++p)
            {
                const KovraInterfaceOffsetPair& pair = klass->interfaceOffsets[p];
                KovraClass* interface = pair.interfaceType;
                if (!interface->genericClass) continue;
                KovraClass* definition = MetadataCache::ClassForDefinition(interface->genericClass->typeDefinitionIndex);
                const KovraTypeArgumentList* arguments = interface->genericClass->context.classArguments;
                for (const ArrayInterfaceMethodRecord& record : records)
                {
                    // A record belongs to one interface definition, so a pair for ICollection<T>
                    // takes the ICollection`1 records and skips those of the other two.
                    if (record.interfaceMethod->declaringClass != definition) continue;
                    const KovraMethodInfo* source = record.arrayMethod;
                    // The type arguments come from the interface instance, not from the array's
                    // element. For a String[], the IList<Object> pair gets the method made for
                    // Object and the IList<String> pair the one made for String.
                    if (source->isGeneric) source = MetadataCache::MethodForTypeArguments(source, arguments->arguments, arguments->count);
                    // Every pair and record gets its own method record, because name and declaring
                    // class differ from the source, while the code pointer, invoker and parameters
                    // are shared with it.
                    auto* method = MetadataMemory::TakeArray<KovraMethodInfo>(1);
                    // The text is copied because the records, and the strings in them, are deleted
                    // by ReleaseArrayCaches, while the method keeps pointing at its name.
                    method->name = MetadataMemory::TakeText(record.name.data(), record.name.size());
                    method->declaringClass = klass;
                    method->slot = source->slot;
                    method->parameterCount = source->parameterCount;
                    method->parameters = source->parameters;
                    method->returnType = source->returnType;
                    method->methodPointer = source->methodPointer;
                    method->invoker = source->invoker;
                    method->flags = source->flags;
                    method->iflags = source->iflags;
                    method->token = source->token;
                    method->customAttributeIndex = source->customAttributeIndex;
                    if (source->isInflated)
                    {
                        method->isInflated = 1;
                        method->genericData = source->genericData;
                        method->definitionData = source->definitionData;
                    }
                    methods[count++] = method;
                    // The method's own slot field still holds the System.Array slot; its place in
                    // this table comes from the pair. With offset 45 and interface slot 2 it lands
                    // in entry 47.
                    vtable[pair.offset + record.interfaceMethod->slot] = method;
                }
            }
            // The larger count is released after the entries are written, so a thread that reads
            // it with acquire order also finds the new methods filled in.
            __atomic_store_n(&klass->methodCount, count, __ATOMIC_RELEASE);
        }
    }

    namespace Class
    {
        // Finds or makes the array class for an element, rank and form. The lookup and the
        // insertion happen under one hold of the metadata lock, so two threads asking for the same
        // array get the same class. Methods, interfaces and vtable are not made here; the
        // ArrayClassSetup functions add them later.
        KovraClass* GetBoundedArrayClass(KovraClass* element, uint32_t rank, bool bounded)
        {
            MetadataLockScope lock;
            bool oneDimensional = rank < 2 && !bounded;
            auto& cache = oneDimensional ? OneDimensionalArrays() : GeneralArrays();
            ArrayKey key{element->byvalType, oneDimensional ? 1 : rank};
            auto found = cache.find(key);
            if (found != cache.end()) return found->second;

            KovraClass* arrayBase = g_CoreClasses.arrayClass;
            // System.Array must be initialised before its instance sizes are copied into the new
            // class below.
            Init(arrayBase);
            auto* klass = MetadataMemory::TakeArray<KovraClass>(1);
            klass->image = element->image;
            klass->namespaze = element->namespaze;
            // Rank minus one commas go between the brackets: an Int32 element gives "Int32[]" for
            // rank 1, "Int32[,,]" for rank 3 and "Int32[*]" for the bounded rank-one form.
            std::string name = std::string(element->name) + "[" + std::string(rank > 1 ? rank - 1 : 0, ',') + (rank < 2 && bounded ? "*" : "") + "]";
            klass->name = MetadataMemory::TakeText(name.data(), name.size());
            klass->parent = arrayBase;
            klass->typeAttributes = 0x2101;
            klass->rank = uint8_t(rank);
            klass->instanceSize = arrayBase->instanceSize;
            klass->actualSize = arrayBase->actualSize;
            SetupFields(element);
            klass->elementSize = GetArrayElementSize(element);
            klass->threadStaticOffset = -1;
            klass->nativeSize = -1;
            klass->genericContainerIndex = -1;
            // The cast class is provisional; ChooseCastClass replaces it when the method table is
            // built.
            klass->elementClass = klass->castClass = element;
            // Set for reference elements and also for value types that contain references. A plain
            // update is enough here, because the class enters the cache only at the end and no
            // other thread can reach it yet.
            if (Type::IsReference(element->byvalType) || HasReferences(element)) klass->flags |= kClassHasReferences;
            if (oneDimensional)
            {
                // The one-dimensional form points straight at the element type. The general form
                // below needs a KovraArrayType in between to carry the rank.
                KovraType type{};
                type.data.type = element->byvalType;
                type.bits = KovraType::MakeBits(0, kElementSzArray, false);
                klass->byvalType = CopyType(type, false);
                klass->thisArgType = CopyType(type, true);
            }
            else
            {
                auto* array = MetadataMemory::TakeArray<KovraArrayType>(1);
                array->elementType = element->byvalType;
                array->rank = uint8_t(rank);
                KovraType type{};
                type.data.array = array;
                type.bits = KovraType::MakeBits(0, kElementArray, false);
                klass->byvalType = CopyType(type, false);
                klass->thisArgType = CopyType(type, true);
            }
            // IList<T>, ICollection<T> and IEnumerable<T> of the element (BindInterfaces).
            klass->interfacesCount = oneDimensional ? 3 : 0;
            // Inserted last, so a later lookup finds a class whose names, sizes and types are
            // already filled in.
            cache.emplace(ArrayKey{element->byvalType, key.rank}, klass);
            return klass;
        }
    }

    namespace ArrayClassSetup
    {
        // Reduces the element class to one representative, so that arrays whose elements differ
        // only in signedness or by an enum share a cast class. UInt32 becomes Int32, an enum over
        // UInt16 becomes Int16, and both native integers become Int64. Other elements, references
        // included, stand for themselves.
        void ChooseCastClass(KovraClass* klass)
        {
            KovraClass* element = klass->elementClass;
            KovraClass* cast = Class::IsEnum(element) && element->elementClass ? element->elementClass : element;
            const KovraCoreClasses& c = g_CoreClasses;
            if (cast == c.sbyteClass) cast = c.byteClass;
            else if (cast == c.uint16Class) cast = c.int16Class;
            else if (cast == c.uint32Class) cast = c.int32Class;
            else if (cast == c.uint64Class || cast == c.intptrClass || cast == c.uintptrClass) cast = c.int64Class;
            klass->castClass = cast;
            // The class is already in the cache by now, so the bit is merged atomically; a plain
            // read and write could lose a flag set by another thread.
            if (Type::IsReference(element->byvalType) || Class::HasReferences(element)) __atomic_or_fetch(&klass->flags, uint16_t(kClassHasReferences), __ATOMIC_RELEASE);
        }

        // One-dimensional arrays implement IList<T>, ICollection<T> and IEnumerable<T> of their
        // element type; the same interfaces of the element's bases and interfaces are only in the
        // interface-offset pairs (BuildMethodTable). Runs under the metadata lock.
        void BindInterfaces(KovraClass* klass)
        {
            // Arrays of the general form leave here with the interface count of 0 that
            // GetBoundedArrayClass gave them.
            if (klass->rank != 1 || klass->byvalType->ElementType() != kElementSzArray) return;
            KovraClass* const definitions[] = {g_CoreClasses.genericIListClass, g_CoreClasses.genericICollectionClass,
                                               g_CoreClasses.genericIEnumerableClass};
            const KovraType* argument = klass->elementClass->byvalType;
            auto* interfaces = MetadataMemory::TakeArray<KovraClass*>(3);
            uint16_t count = 0;
            // An interface definition that is null is left out, so the final count can be below
            // the 3 set when the class was made.
            for (KovraClass* definition : definitions)
                if (definition) interfaces[count++] = MetadataCache::ClassForTypeArguments(definition, &argument, 1);
            klass->interfacesCount = count;
            // The count is written before the pointer is released, so a reader that acquires a
            // non-null pointer sees the matching count and entries.
            __atomic_store_n(&klass->implementedInterfaces, interfaces, __ATOMIC_RELEASE);
        }

        // The element class and its interfaces, then each parent and its interfaces, up to
        // System.Object; one-dimensional arrays only. A value-type element stands alone: its
        // values are not references, so an Int32[] seen as an IList<Object> would hand out its
        // numbers as objects.
        std::vector<KovraClass*> CollectImpliedInterfaces(KovraClass* klass)
        {
            std::vector<KovraClass*> chain;
            if (klass->rank != 1 || klass->byvalType->ElementType() != kElementSzArray) return chain;
            if (Class::IsValueType(klass->elementClass))
            {
                chain.push_back(klass->elementClass);
                return chain;
            }
            for (KovraClass* c = klass->elementClass; c; c = c->parent)
            {
                Class::Init(c);
                chain.push_back(c);
                // Repeats are kept: an interface listed by both a class and its parent appears
                // twice and gets its own pairs each time. SynthesiseMethods sizes its array from
                // this length, so both callers must see the same chain.
                for (uint16_t i = 0; i < c->interfacesCount; ++i) chain.push_back(c->implementedInterfaces[i]);
            }
            return chain;
        }

        // Makes the constructors and the Set, Address and Get methods of the array. One list of
        // parameter types serves them all: it starts as Int32 throughout, and entry rank becomes
        // the element type once the constructors are done. For rank 2 that gives constructors with
        // two and four integers, Set(int, int, element), and Address and Get with two integers.
        void SynthesiseMethods(KovraClass* klass)
        {
            uint32_t rank = klass->rank;
            const KovraType* element = klass->elementClass->byvalType;
            std::vector<const KovraType*> types(2 * rank + 1, Int32Type());
            uint32_t count = rank > 1 ? 5 : 4;
            // Room for the interface methods BindMethods adds: one per element-chain class and record.
            size_t room = count + CollectImpliedInterfaces(klass).size() * ArrayInterfaceMethods().size();
            auto* methods = MetadataMemory::TakeArray<const KovraMethodInfo*>(room);
            uint32_t n = 0;
            methods[n++] = MakeArrayMethod(klass, ".ctor", VoidType(), rank, types.data());
            // Takes a lower bound and a length per dimension. It reads 2 * rank entries, so it has
            // to be made before types[rank] is overwritten.
            if (rank > 1) methods[n++] = MakeArrayMethod(klass, ".ctor", VoidType(), 2 * rank, types.data());
            types[rank] = element;
            methods[n++] = MakeArrayMethod(klass, "Set", VoidType(), rank + 1, types.data());
            // Address returns the by-reference form of the element type, Get the element type
            // itself.
            methods[n++] = MakeArrayMethod(klass, "Address", klass->elementClass->thisArgType, rank, types.data());
            methods[n++] = MakeArrayMethod(klass, "Get", element, rank, types.data());
            // Counts only the methods made here; BindInterfaceMethods raises it as it appends into
            // the spare room.
            klass->methodCount = uint16_t(n);
            __atomic_store_n(&klass->methods, methods, __ATOMIC_RELEASE);
        }

        // Lays out the interface offsets and the vtable of an array class, then binds the
        // interface methods into it. It works on a private table and publishes that at the end, so
        // a non-null vtable means the whole layout is done.
        void BuildMethodTable(KovraClass* klass)
        {
            // Also keeps a repeated call from appending the interface methods a second time, for
            // which SynthesiseMethods reserved no room.
            if (klass->vtable) return;
            ChooseCastClass(klass);
            KovraClass* arrayBase = klass->parent;
            Class::Init(arrayBase);
            // System.Array's interfaces and vtable, then IList<C>, ICollection<C> and IEnumerable<C> for
            // each class C of the element chain, their slots after System.Array's.
            std::vector<KovraClass*> chain = CollectImpliedInterfaces(klass);
            KovraClass* const definitions[] = {g_CoreClasses.genericIListClass, g_CoreClasses.genericICollectionClass,
                                               g_CoreClasses.genericIEnumerableClass};
            // System.Array's pairs come first with their offsets unchanged; they stay valid
            // because its vtable is copied to the start of the new one.
            std::vector<KovraInterfaceOffsetPair> pairs(arrayBase->interfaceOffsets, arrayBase->interfaceOffsets + arrayBase->interfaceOffsetsCount);
            int32_t slot = arrayBase->vtableCount;
            for (KovraClass* c : chain)
                for (KovraClass* definition : definitions)
                {
                    if (!definition) continue;
                    const KovraType* argument = c->byvalType;
                    KovraClass* instance = MetadataCache::ClassForTypeArguments(definition, &argument, 1);
                    pairs.push_back({instance, slot});
                    // Each pair reserves one slot per method of its interface. If System.Array has
                    // 40 slots and the three interfaces have 5, 7 and 1 methods, the first chain
                    // class gets offsets 40, 45 and 52, and the next starts at 53.
                    slot += definition->methodCount;
                }
            klass->interfaceOffsetsCount = uint16_t(pairs.size());
            if (!pairs.empty())
            {
                auto* copy = MetadataMemory::TakeArray<KovraInterfaceOffsetPair>(pairs.size());
                std::memcpy(copy, pairs.data(), sizeof(KovraInterfaceOffsetPair) * pairs.size());
                klass->interfaceOffsets = copy;
            }
            klass->vtableCount = uint16_t(slot);
            // At least one entry is requested even with no slots, since a null vtable is read
            // above as not yet built.
            auto* vtable = MetadataMemory::TakeArray<const KovraMethodInfo*>(std::max<size_t>(1, size_t(slot)));
            if (arrayBase->vtableCount) std::memcpy(vtable, arrayBase->vtable, sizeof(const KovraMethodInfo*) * arrayBase->vtableCount);
            BindInterfaceMethods(klass, vtable);
            __atomic_store_n(&klass->vtable, vtable, __ATOMIC_RELEASE);
        }

        void BindMethods(KovraClass* klass)
        {
            // The interface methods are bound while the vtable is built; this makes sure it is.
            Class::SetupMethods(klass);
            BuildMethodTable(klass);
        }
    }

    namespace Class
    {
        // Empties the caches without freeing the classes, which live in metadata memory. The
        // record list is deleted and its pointer reset, because ArrayInterfaceMethods takes a
        // non-null pointer as a finished list and would otherwise return the deleted one.
        void ReleaseArrayCaches()
        {
            MetadataLockScope lock;
            OneDimensionalArrays().clear();
            GeneralArrays().clear();
            delete g_ArrayInterfaceMethods;
            g_ArrayInterfaceMethods = nullptr;
        }
    }
}
