/*
 * Makes the runtime records of generic instantiations and finds the translated code that belongs
 * to them. Argument lists are interned first, so that methods and code-table entries can be keyed
 * by address; classes and methods are then created on demand by substituting those lists into the
 * definition's types. Seed puts the registration's own records into the tables before anything new
 * is added. The metadata lock is taken before the mutex of a single table and is entered again by
 * nested calls. New records come from the metadata pools, and ReleaseGenericTables forgets them
 * all at once.
 */
#include "libkovra/vm/Generics.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "libkovra/gc/GarbageCollector.h"
#include "libkovra/metadata/MetadataFormat.h"
#include "libkovra/vm/Class.h"
#include "libkovra/vm/Exception.h"
#include "libkovra/vm/MetadataCache.h"
#include "libkovra/vm/MetadataLock.h"
#include "libkovra/vm/MetadataMemory.h"
#include "libkovra/vm/Runtime.h"
#include "libkovra/vm/Type.h"
#include "libkovra/vm/TypeName.h"

namespace kovra::vm
{
    using namespace kovra::metadata;

    namespace
    {
        // The acquire load pairs with the release store in Publish: a thread that sees the pointer
        // also sees what was written to the record before it was stored.
        template <typename T>
        T Load(T* slot)
        {
            return __atomic_load_n(slot, __ATOMIC_ACQUIRE);
        }

        // Has to come after the fields a lock-free reader relies on have been filled, since the
        // record can be seen by other threads from here on.
        template <typename T>
        void Publish(T* slot, T value)
        {
            __atomic_store_n(slot, value, __ATOMIC_RELEASE);
        }

        // Hashes the contents, not the address, so a temporary list finds the stored one. Starting
        // from the count and multiplying before each addition makes length and order matter: two
        // arguments give (2 * M + h0) * M + h1, with M the multiplier.
        uint64_t ListHash(const KovraTypeArgumentList* list)
        {
            uint64_t h = list->count;
            for (uint32_t i = 0; i < list->count; ++i) h = h * kTypeHashMultiplier + TypeHash(list->arguments[i]);
            return h;
        }

        // Two null lists are equal through the address test, while null and an empty list differ.
        // The arguments are compared by structure, which must agree with TypeHash for the sets to
        // work.
        bool ListEqual(const KovraTypeArgumentList* a, const KovraTypeArgumentList* b)
        {
            if (a == b) return true;
            if (!a || !b || a->count != b->count) return false;
            for (uint32_t i = 0; i < a->count; ++i)
                if (!TypeCompare(a->arguments[i], b->arguments[i])) return false;
            return true;
        }

        // A missing list adds nothing, so a context without any arguments hashes to 0.
        uint64_t ContextHash(const KovraTypeArgumentContext& context)
        {
            uint64_t h = context.classArguments ? ListHash(context.classArguments) * kTypeHashMultiplier : 0;
            return context.methodArguments ? h + ListHash(context.methodArguments) : h;
        }

        struct ListKeyHash
        {
            size_t operator()(const KovraTypeArgumentList* list) const { return size_t(ListHash(list)); }
        };
        struct ListKeyEqual
        {
            bool operator()(const KovraTypeArgumentList* a, const KovraTypeArgumentList* b) const { return ListEqual(a, b); }
        };
        struct ClassKeyHash
        {
            size_t operator()(const KovraGenericClassInstance* g) const
            {
                // The context hash takes in method arguments, which ClassKeyEqual does not
                // compare. Keys must therefore carry a null method list, as the probe and the new
                // records in FindOrMakeGenericClass do, or equal keys would hash differently.
                return size_t(ContextHash(g->context) + uint64_t(int64_t(g->typeDefinitionIndex)) * kTypeHashMultiplier);
            }
        };
        struct ClassKeyEqual
        {
            bool operator()(const KovraGenericClassInstance* a, const KovraGenericClassInstance* b) const
            {
                // The cached class is not part of the key, so a probe without one matches a record
                // that already has its class.
                return a->typeDefinitionIndex == b->typeDefinitionIndex && ListEqual(a->context.classArguments, b->context.classArguments);
            }
        };
        // Generic-method instances and table entries are keyed by interned lists, so addresses compare.
        struct MethodKey
        {
            // Untyped because two maps share this key: the instance map stores a KovraMethodInfo
            // here, the code table a KovraMethodDefinition. An address of one kind finds nothing
            // in the other map.
            const void* definition;
            const KovraTypeArgumentList* classArguments;
            const KovraTypeArgumentList* methodArguments;
            bool operator==(const MethodKey&) const = default;
        };
        struct MethodKeyHash
        {
            size_t operator()(const MethodKey& k) const
            {
                // Multiplying between the additions keeps the class list and the method list
                // apart, so exchanging the two gives a different hash.
                uint64_t h = reinterpret_cast<uintptr_t>(k.definition) * kTypeHashMultiplier;
                h = (h + reinterpret_cast<uintptr_t>(k.classArguments)) * kTypeHashMultiplier;
                return size_t(h + reinterpret_cast<uintptr_t>(k.methodArguments));
            }
        };

        // Positions in the code registration's pointer and invoker arrays. They are stored
        // unchecked and tested against the array sizes when they are used.
        struct TableEntry
        {
            int32_t methodPointerIndex;
            int32_t invokerIndex;
        };

        struct GenericState
        {
            // Read and written under the metadata lock, by Seed and ReleaseGenericTables.
            bool seeded = false;
            std::mutex instancesMutex;
            // Holds registration lists and pool-made lists side by side. The set does not own
            // them, so erasing an entry frees no list.
            std::unordered_set<const KovraTypeArgumentList*, ListKeyHash, ListKeyEqual> instances;
            std::recursive_mutex classesMutex;
            std::unordered_set<KovraGenericClassInstance*, ClassKeyHash, ClassKeyEqual> classes;
            std::mutex methodsMutex;
            // The key must be built from interned lists; the same arguments at another address
            // would produce a second instance.
            std::unordered_map<MethodKey, KovraGenericMethodInstance*, MethodKeyHash> methods;
            // Method-definition index with interned lists -> table entry; complete after seeding.
            std::unordered_map<MethodKey, TableEntry, MethodKeyHash> table;
            // Under the metadata lock.
            std::unordered_map<const KovraGenericMethodInstance*, const KovraMethodInfo*> inflated;

            // Guards the making of the slot array below. The slots themselves are filled without
            // it, by compare-and-exchange.
            std::mutex attributesMutex;
            std::atomic<bool> attributesMade{false};
            // One slot for each attribute generator; null means that its cache has not been made
            // yet.
            std::atomic<KovraAttributeCache*>* attributes = nullptr;
            uint32_t attributeCount = 0;
        };

        // The state is allocated once and not destroyed at process exit, so code that still runs
        // during static destruction can use it.
        GenericState& G()
        {
            static GenericState* state = new GenericState();
            return *state;
        }

        // The registration's argument lists and generic classes are the first members of the sets,
        // so records of translated code and records made here are one. Runs under the metadata lock.
        void Seed()
        {
            GenericState& g = G();
            if (g.seeded) return;
            const KovraMetadataTables* tables = MetadataCache::MetadataRegistration();
            // Returns without setting the flag, so a call made before the registration exists
            // leaves the seeding to a later one.
            if (!tables) return;
            g.seeded = true;
            {
                // The set mutex is taken while the caller holds the metadata lock, the same order
                // InternTypeArguments uses. The reverse order in one place could deadlock the two.
                std::lock_guard<std::mutex> lock(g.instancesMutex);
                for (uint32_t i = 0; i < tables->genericInstancesCount; ++i) g.instances.insert(tables->genericInstances[i]);
            }
            {
                std::lock_guard<std::recursive_mutex> lock(g.classesMutex);
                for (uint32_t i = 0; i < tables->genericClassesCount; ++i)
                    if (tables->genericClasses[i]) g.classes.insert(tables->genericClasses[i]);
            }
            const KovraCodeTables* code = MetadataCache::CodeRegistration();
            for (uint32_t i = 0; i < tables->genericMethodTableCount; ++i)
            {
                const KovraGenericMethodTableEntry& entry = tables->genericMethodTable[i];
                // An entry whose specialisation index is outside the registered range is left out,
                // since the index is used on the array right below.
                if (entry.methodSpecIndex < 0 || uint32_t(entry.methodSpecIndex) >= tables->methodSpecsCount) continue;
                const KovraMethodSpec& specialisation = tables->methodSpecs[entry.methodSpecIndex];
                // Index -1 means no list and becomes null, just as Intern leaves null alone. The
                // registered lists are used as they are, which matches later lookups because
                // Intern returns those same addresses.
                MethodKey key{MetadataCache::MethodDefinitionAt(specialisation.methodDefinitionIndex),
                              specialisation.classInstanceIndex == -1 ? nullptr : tables->genericInstances[specialisation.classInstanceIndex],
                              specialisation.methodInstanceIndex == -1 ? nullptr : tables->genericInstances[specialisation.methodInstanceIndex]};
                g.table.emplace(key, TableEntry{entry.methodPointerIndex, entry.invokerIndex});  // the first entry wins
            }
            if (code && code->attributeGeneratorsCount)
            {
                g.attributeCount = code->attributeGeneratorsCount;
            }
        }

        // Null stays null and is not turned into an empty list, because "no class arguments" is a
        // key of its own.
        const KovraTypeArgumentList* Intern(const KovraTypeArgumentList* list)
        {
            return list ? MetadataCache::InternTypeArguments(list->arguments, list->count) : nullptr;
        }

        const KovraMethodDefinition* DefinitionRecordOf(const KovraMethodInfo* method)
        {
            // In an inflated record definitionData can hold the inflated context data instead, as
            // MethodRecord sets it, so the definition record has to be reached through the
            // uninflated method.
            if (method->isInflated) method = static_cast<const KovraGenericMethodInstance*>(method->genericData)->methodDefinition;
            return static_cast<const KovraMethodDefinition*>(method->definitionData);
        }

        // Gives the caller a pool copy to change, so the source type, which other records may
        // share, stays untouched.
        KovraType* NewType(const KovraType& from)
        {
            auto* type = MetadataMemory::TakeArray<KovraType>(1);
            *type = from;
            return type;
        }

        int32_t DefinitionIndexOf(const KovraClass* klass) { return MetadataCache::TypeDefinitionIndexOf(klass->typeDefinition); }

        // Looks the key up in the generic-method table: the code or invoker index of the entry.
        const TableEntry* FindEntry(const KovraMethodInfo* definition, const KovraTypeArgumentContext& context, bool shared)
        {
            GenericState& g = G();
            {
                // The lock covers just the seeding. The table does not change after that until it
                // is released, so the lookup below runs without it.
                MetadataLockScope lock;
                Seed();
            }
            // The table compares lists by address, so a list the caller built itself must be
            // interned before it can match.
            const KovraTypeArgumentList* classes = Intern(context.classArguments);
            const KovraTypeArgumentList* methods = Intern(context.methodArguments);
            if (shared)
            {
                // Sharing returns interned lists as well, so the key stays comparable by address.
                classes = MetadataCache::ShareTypeArguments(classes);
                methods = MetadataCache::ShareTypeArguments(methods);
            }
            auto it = g.table.find(MethodKey{DefinitionRecordOf(definition), classes, methods});
            // The pointer leads into the map's own element, which does not move when the map grows
            // and is gone once the table is cleared.
            return it == g.table.end() ? nullptr : &it->second;
        }
    }

    namespace MetadataCache
    {
        const KovraTypeArgumentList* InternTypeArguments(const KovraType* const* arguments, uint32_t count)
        {
            GenericState& g = G();
            MetadataLockScope metadata;
            Seed();
            std::lock_guard<std::mutex> lock(g.instancesMutex);
            // The probe borrows the caller's array, so a list that is already known costs no
            // allocation.
            KovraTypeArgumentList probe{count, arguments};
            auto it = g.instances.find(&probe);
            if (it != g.instances.end()) return *it;
            // At least one element is taken, so an empty list also gets an array of its own. The
            // copy is needed because the caller's array may be a local vector, as in
            // InflateArgumentList.
            auto* copy = MetadataMemory::TakeArray<const KovraType*>(std::max<uint32_t>(count, 1));
            if (count) std::memcpy(copy, arguments, sizeof(const KovraType*) * count);
            auto* list = MetadataMemory::TakeArray<KovraTypeArgumentList>(1);
            list->count = count;
            list->arguments = copy;
            // Inserted after the count and the arguments are set, because the set hashes the
            // contents at this moment.
            g.instances.insert(list);
            return list;
        }

        const KovraGenericMethodInstance* InternGenericMethod(const KovraMethodInfo* definition, const KovraTypeArgumentList* classArguments,
                                                              const KovraTypeArgumentList* methodArguments)
        {
            GenericState& g = G();
            // Both lists are interned before methodsMutex is taken: MethodKey compares addresses,
            // and interning uses locks of its own.
            classArguments = Intern(classArguments);
            methodArguments = Intern(methodArguments);
            MetadataLockScope metadata;
            std::lock_guard<std::mutex> lock(g.methodsMutex);
            MethodKey key{definition, classArguments, methodArguments};
            auto it = g.methods.find(key);
            if (it != g.methods.end()) return it->second;
            KovraGenericMethodInstance* instance = MetadataMemory::TakeGenericMethod();
            instance->methodDefinition = definition;
            // The context holds the interned lists, so MethodRecord and the code lookup get the
            // same addresses again from this instance.
            instance->context = {classArguments, methodArguments};
            g.methods.emplace(key, instance);
            return instance;
        }

        const KovraTypeArgumentList* ShareTypeArguments(const KovraTypeArgumentList* list)
        {
            if (!list) return nullptr;
            // Works on a copy, since the list passed in may be an interned one that others use.
            std::vector<const KovraType*> shared(list->arguments, list->arguments + list->count);
            for (const KovraType*& argument : shared)
            {
                // Reference arguments all become object, which lets instances over different
                // reference types find one body of code: a list of string and int turns into
                // object and int.
                if (Type::IsReference(argument))
                    argument = g_CoreClasses.objectClass->byvalType;
                else if (argument->ElementType() == kElementGenericInst)
                {
                    const KovraGenericClassInstance* inner = argument->data.genericClass;
                    // A generic value type stays itself and has its own arguments shared instead,
                    // so KeyValuePair<string, int> becomes KeyValuePair<object, int>. The
                    // recursion follows the nesting of such types.
                    const KovraTypeArgumentList* innerShared = ShareTypeArguments(inner->context.classArguments);
                    argument = GenericClass::GetClass(GenericClass::Intern(inner->typeDefinitionIndex, innerShared))->byvalType;
                }
            }
            // When nothing was replaced, the contents are unchanged and interning gives back the
            // list already stored for them.
            return InternTypeArguments(shared.data(), uint32_t(shared.size()));
        }

        KovraMethodPointer GenericMethodCode(const KovraMethodInfo* definition, const KovraTypeArgumentContext& context)
        {
            const KovraCodeTables* code = CodeRegistration();
            // The entry for the exact arguments is tried first and the shared one second, so a
            // specialised body wins over the common one. The first entry found decides: if its
            // index is out of range the result is null, with no further try.
            for (bool shared : {false, true})
                if (const TableEntry* entry = FindEntry(definition, context, shared))
                    return entry->methodPointerIndex >= 0 && uint32_t(entry->methodPointerIndex) < code->genericMethodPointersCount
                               ? code->genericMethodPointers[entry->methodPointerIndex]
                               : nullptr;
            // Neither form is in the table, so null tells the caller that no code was translated
            // for this method.
            return nullptr;
        }

        KovraInvoker GenericMethodInvoker(const KovraMethodInfo* definition, const KovraTypeArgumentContext& context)
        {
            const KovraCodeTables* code = CodeRegistration();
            // Follows the same order as GenericMethodCode, so both pick the same table entry and
            // the invoker belongs to the code it calls.
            for (bool shared : {false, true})
                if (const TableEntry* entry = FindEntry(definition, context, shared))
                    return entry->invokerIndex >= 0 && uint32_t(entry->invokerIndex) < code->invokersCount ? code->invokers[entry->invokerIndex]
                                                                                                         : nullptr;
            return nullptr;
        }

        const KovraMethodInfo* MethodForTypeArguments(const KovraMethodInfo* method, const KovraType* const* arguments, uint32_t count)
        {
            const KovraMethodInfo* definition = method;
            const KovraTypeArgumentList* classArguments = nullptr;
            // For a method of a generic class the class arguments are kept and just the method
            // arguments are replaced: Box<int>.Convert<string> with the argument long gives
            // Box<int>.Convert<long>.
            if (method->isInflated)
            {
                definition = static_cast<const KovraGenericMethodInstance*>(method->genericData)->methodDefinition;
                if (method->declaringClass->genericClass) classArguments = method->declaringClass->genericClass->context.classArguments;
            }
            const KovraTypeArgumentList* methodArguments = InternTypeArguments(arguments, count);
            // Goes through both caches, so asking twice with equal arguments gives the same
            // record.
            return GenericMethod::MethodRecord(InternGenericMethod(definition, classArguments, methodArguments));
        }

        KovraClass* ClassForTypeArguments(KovraClass* definition, const KovraType* const* arguments, uint32_t count)
        {
            const KovraTypeArgumentList* list = InternTypeArguments(arguments, count);
            KovraClass* klass = GenericClass::GetClass(GenericClass::Intern(DefinitionIndexOf(definition), list));
            // GetClass makes the bare class record; it is initialised here, before the caller gets
            // it.
            Class::Init(klass);
            return klass;
        }

        KovraAttributeCache* AttributeCacheAt(int32_t index)
        {
            // Index 0 gives null like a negative one, so generators are reached from index 1
            // upwards.
            if (index <= 0) return nullptr;
            GenericState& g = G();
            const KovraCodeTables* code = CodeRegistration();
            if (!code || uint32_t(index) >= code->attributeGeneratorsCount || !code->attributeGenerators[index]) return nullptr;
            // Checked before and after taking the mutex: once the array exists callers skip the
            // lock, and two first callers cannot both allocate it.
            if (!g.attributesMade.load(std::memory_order_acquire))
            {
                std::lock_guard<std::mutex> lock(g.attributesMutex);
                if (!g.attributesMade.load(std::memory_order_relaxed))
                {
                    g.attributeCount = code->attributeGeneratorsCount;
                    // The trailing parentheses set the slots to null, which is what marks a cache
                    // as not made.
                    g.attributes = new std::atomic<KovraAttributeCache*>[g.attributeCount]();
                    // Set last and with release order, so a thread that sees true without the
                    // mutex also sees the array and its count.
                    g.attributesMade.exchange(true, std::memory_order_acq_rel);
                }
            }
            if (KovraAttributeCache* cache = g.attributes[index].load(std::memory_order_acquire)) return cache;
            auto* cache = new KovraAttributeCache{0, nullptr};
            // The generator runs with none of this state's mutexes held here, so it may come back
            // into these functions. The price is that two threads can build the same cache at
            // once.
            code->attributeGenerators[index](cache);
            KovraAttributeCache* expected = nullptr;
            // The first thread to store its cache wins. For the other one the failed exchange puts
            // the winner's pointer into expected, so it frees its own work and returns the cache
            // everybody else uses.
            if (!g.attributes[index].compare_exchange_strong(expected, cache, std::memory_order_acq_rel))
            {
                if (cache->attributes) gc::FreeFixed(cache->attributes);
                delete cache;
                return expected;
            }
            return cache;
        }

        // Fills the tables ahead of the first lookup. Seed returns at once when they are already
        // filled, so calling this again does no harm.
        void PrepareGenericTables()
        {
            MetadataLockScope lock;
            Seed();
        }

        void ReleaseGenericTables()
        {
            GenericState& g = G();
            MetadataLockScope lock;
            if (g.attributes)
            {
                // The caches come from new and their attribute arrays from fixed collector memory,
                // so both are released one by one here, unlike the pool records below.
                for (uint32_t i = 0; i < g.attributeCount; ++i)
                    if (KovraAttributeCache* cache = g.attributes[i].load())
                    {
                        if (cache->attributes) gc::FreeFixed(cache->attributes);
                        delete cache;
                    }
                delete[] g.attributes;
            }
            // Registration records keep no class made from the pools that are about to go.
            if (const KovraMetadataTables* tables = MetadataRegistration())
                for (uint32_t i = 0; i < tables->genericClassesCount; ++i)
                    if (tables->genericClasses[i]) tables->genericClasses[i]->cachedClass = nullptr;
            // With the flag cleared, the next Seed fills the tables again from the registration.
            // Lookups that read the code table without the lock must have ended before this point.
            g.seeded = false;
            // Clearing drops the pointers but frees no record, since the records belong to the
            // pools or to the registration.
            g.instances.clear();
            g.classes.clear();
            g.methods.clear();
            g.table.clear();
            g.inflated.clear();
            g.attributesMade.store(false);
            g.attributes = nullptr;
            g.attributeCount = 0;
        }
    }

    namespace GenericInflation
    {
        const KovraTypeArgumentList* InflateArgumentList(const KovraTypeArgumentList* list, const KovraTypeArgumentContext& context)
        {
            // No list stays no list, so a specialisation without class or method arguments keeps
            // that form after inflation.
            if (!list) return nullptr;
            std::vector<const KovraType*> inflated(list->count);
            for (uint32_t i = 0; i < list->count; ++i) inflated[i] = InflateType(list->arguments[i], context);
            // The local vector is just the source of the copy; the interned list is what lets
            // equal results share one address.
            return MetadataCache::InternTypeArguments(inflated.data(), list->count);
        }

        const KovraType* InflateType(const KovraType* type, const KovraTypeArgumentContext& context)
        {
            // Replaces generic parameters in a type. A type with nothing to replace at the top
            // level comes back as it is, the others as new pool copies that are not interned, so
            // results have to be compared by structure and not by address.
            switch (type->ElementType())
            {
            case kElementArray:
            {
                // The array description is copied along with the type, because changing its
                // element type in place would alter the definition for every other instance.
                auto* array = MetadataMemory::TakeArray<KovraArrayType>(1);
                *array = *type->data.array;
                array->elementType = InflateType(array->elementType, context);
                KovraType* copy = NewType(*type);
                copy->data.array = array;
                return copy;
            }
            case kElementGenericInst:
            {
                const KovraGenericClassInstance* generic = type->data.genericClass;
                const KovraTypeArgumentList* arguments = InflateArgumentList(generic->context.classArguments, context);
                KovraType* copy = NewType(*type);
                // The instance is interned as well: List<T> with T bound to int leads to the same
                // List<int> record wherever it is met.
                copy->data.genericClass = FindOrMakeGenericClass(generic->typeDefinitionIndex, arguments);
                return copy;
            }
            case kElementPtr:
            case kElementSzArray:
            {
                KovraType* copy = NewType(*type);
                copy->data.type = InflateType(type->data.type, context);
                return copy;
            }
            case kElementVar:
            case kElementMVar:
            {
                // A class parameter is looked up in the class arguments, a method parameter in the
                // method arguments.
                const KovraTypeArgumentList* list = type->ElementType() == kElementVar ? context.classArguments : context.methodArguments;
                const KovraGenericParameterRecord* parameter = MetadataCache::GenericParameterAt(type->data.genericParameterIndex);
                // A parameter the context does not bind stays open. Methods of a generic class
                // depend on this: SetupMethods passes class arguments alone, so T of the class is
                // replaced while the method's own parameters remain.
                if (!list || !parameter || parameter->position >= list->count) return type;
                KovraType* copy = NewType(*list->arguments[parameter->position]);
                constexpr uint32_t kKept = 0xFFFFu | (1u << 30);
                // The low 16 bits and bit 30 describe this use of the parameter and are kept; the
                // other bits come from the argument. With 0x40130006 here and 0x00080001 in the
                // argument, the result is 0x40080006.
                copy->bits = (copy->bits & ~kKept) | (type->bits & kKept);
                return copy;
            }
            default: return type;
            }
        }

        KovraGenericClassInstance* FindOrMakeGenericClass(int32_t definitionIndex, const KovraTypeArgumentList* classArguments)
        {
            GenericState& g = G();
            // Interned before the probe is built, so a new record holds the shared list and not
            // the caller's own.
            classArguments = Intern(classArguments);
            MetadataLockScope metadata;
            Seed();
            std::lock_guard<std::recursive_mutex> lock(g.classesMutex);
            // The probe lives on the stack and carries just the key, so finding a known instance
            // allocates nothing.
            KovraGenericClassInstance probe{definitionIndex, {classArguments, nullptr}, nullptr};
            auto it = g.classes.find(&probe);
            if (it != g.classes.end()) return *it;
            KovraGenericClassInstance* record = MetadataMemory::TakeGenericClass();
            record->typeDefinitionIndex = definitionIndex;
            record->context = {classArguments, nullptr};
            // Inserted once index and context are set, because the hash is taken from them. The
            // class itself is not made here; GetClass does that on first demand.
            g.classes.insert(record);
            return record;
        }

        const void** InflateContextData(int32_t firstEntry, int32_t count, const KovraTypeArgumentContext& context)
        {
            // Index -1 and an empty range both mean that there is no context data.
            if (firstEntry == -1 || count <= 0) return nullptr;
            auto** data = MetadataMemory::TakeArray<const void*>(size_t(count));
            const KovraMetadataTables* tables = MetadataCache::MetadataRegistration();
            for (int32_t i = 0; i < count; ++i)
            {
                const KovraGenericContextEntry* entry = MetadataCache::ContextEntryAt(firstEntry + i);
                switch (entry->kind)
                {
                case kContextType: data[i] = InflateType(MetadataCache::GetTypeFromIndex(entry->data), context); break;
                case kContextClass:
                {
                    // A class entry is the type entry taken one step further, to the class record
                    // of the inflated type.
                    KovraClass* klass = Class::FromType(InflateType(MetadataCache::GetTypeFromIndex(entry->data), context));
                    data[i] = klass;
                    break;
                }
                case kContextMethod:
                {
                    // The entry names a method specialisation whose lists are inflated with this context.
                    const KovraMethodSpec& specialisation = tables->methodSpecs[entry->data];
                    const KovraMethodInfo* definition = MetadataCache::MethodForDefinition(specialisation.methodDefinitionIndex);
                    auto list = [&](int32_t index) {
                        return index == -1 ? nullptr : InflateArgumentList(tables->genericInstances[index], context);
                    };
                    // Can lead back into MethodRecord for a method that is still being filled.
                    // That ends because MethodRecord enters its record in the map before it
                    // inflates the context data.
                    data[i] = GenericMethod::MethodRecord(
                        MetadataCache::InternGenericMethod(definition, list(specialisation.classInstanceIndex), list(specialisation.methodInstanceIndex)));
                    break;
                }
                // An unknown kind still takes up its slot, so the entries after it keep their
                // positions.
                default: data[i] = nullptr; break;
                }
            }
            return data;
        }

        std::string FormatArgumentList(const KovraTypeArgumentList* list)
        {
            // No list gives no text, whereas an empty list gives "<>"; arguments named A and B
            // give "<A, B>".
            if (!list) return "";
            std::string out = "<";
            for (uint32_t i = 0; i < list->count; ++i)
            {
                if (i) out += ", ";
                out += Type::GetName(list->arguments[i], 2);
            }
            out += ">";
            return out;
        }
    }

    namespace GenericClass
    {
        KovraTypeArgumentContext ContextOf(const KovraClass* klass)
        {
            // A null class and a class that is not a generic instance give an empty context, with
            // which InflateType leaves parameters open.
            return klass && klass->genericClass ? klass->genericClass->context : KovraTypeArgumentContext{nullptr, nullptr};
        }

        KovraClass* DefinitionClass(const KovraGenericClassInstance* instance)
        {
            return MetadataCache::ClassForDefinition(instance->typeDefinitionIndex);
        }

        KovraClass* GetClass(KovraGenericClassInstance* instance)
        {
            // Fast path without the lock; the acquire load pairs with the Publish calls further
            // down.
            if (KovraClass* klass = Load(&instance->cachedClass)) return klass;
            MetadataLockScope lock;
            // Looked at again under the lock, since another thread may have made the class while
            // this one was waiting.
            if (KovraClass* klass = instance->cachedClass) return klass;
            // Records built elsewhere are brought to the interned one, so each instance has one class.
            KovraGenericClassInstance* canonical = GenericInflation::FindOrMakeGenericClass(instance->typeDefinitionIndex, instance->context.classArguments);
            if (canonical != instance)
            {
                // This recursion goes one step deep, because looking up the canonical record leads
                // to itself. The class is cached in the duplicate too, so its next lookup takes
                // the fast path.
                KovraClass* klass = GetClass(canonical);
                Publish(&instance->cachedClass, klass);
                return klass;
            }
            KovraClass* definition = MetadataCache::ClassForDefinition(instance->typeDefinitionIndex);
            // The translator marks instances nested too deeply with no definition.
            if (!definition) Exception::Raise(Exception::GetNestingTooDeepException());
            const KovraTypeDefinition* def = definition->typeDefinition;
            // Copied by value; the lists it points to are interned or registered and stay shared.
            KovraTypeArgumentContext context = instance->context;
            auto* klass = MetadataMemory::TakeArray<KovraClass>(1);
            klass->image = definition->image;
            klass->name = definition->name;
            klass->namespaze = definition->namespaze;
            klass->typeDefinition = def;
            klass->genericClass = instance;
            // The instance is no longer an open definition, so it refers to no list of generic
            // parameters.
            klass->genericContainerIndex = -1;
            klass->customAttributeIndex = definition->customAttributeIndex;
            KovraType* byval = MetadataMemory::TakeArray<KovraType>(1);
            // The class and its type refer to each other through the instance: the type names the
            // instance, and the instance caches this class.
            byval->data.genericClass = instance;
            byval->bits = KovraType::MakeBits(0, kElementGenericInst, false);
            KovraType* byref = NewType(*byval);
            byref->bits = KovraType::MakeBits(0, kElementGenericInst, true);
            klass->byvalType = byval;
            klass->thisArgType = byref;
            klass->nativeSize = -1;
            klass->threadStaticOffset = -1;
            klass->typeAttributes = definition->typeAttributes;
            // Just the listed flags are inherited. Anything else the definition has recorded in
            // that field is about the definition and stays clear here.
            klass->flags = uint16_t(definition->flags & (kClassValueType | kClassEnum | kClassHasFinalizer | kClassHasStaticConstructor | kClassBlittable));
            klass->packingSize = definition->packingSize;
            // Counts are copied now, but the arrays they describe are made later by
            // GenericClassSetup, which takes its sizes from these fields.
            klass->methodCount = definition->methodCount;
            klass->propertyCount = definition->propertyCount;
            klass->fieldCount = definition->fieldCount;
            klass->eventCount = definition->eventCount;
            klass->vtableCount = definition->vtableCount;
            klass->interfacesCount = definition->interfacesCount;
            klass->interfaceOffsetsCount = definition->interfaceOffsetsCount;
            klass->declaringType = definition->declaringType;
            klass->elementClass = klass->castClass = klass;
            // Published before the parent is made: a parent naming this instance finds it.
            Publish(&instance->cachedClass, klass);
            if (def->parentIndex != -1)
                klass->parent = Class::FromType(GenericInflation::InflateType(MetadataCache::GetTypeFromIndex(def->parentIndex), context));
            // Comes after the class is published, since the context entries can name types and
            // methods built on this same instance.
            klass->genericSharingData = GenericInflation::InflateContextData(def->contextEntryStart, def->contextEntryCount, context);
            return klass;
        }
    }

    namespace GenericMethod
    {
        const KovraMethodInfo* MethodRecord(const KovraGenericMethodInstance* instance)
        {
            GenericState& g = G();
            MetadataLockScope lock;
            // The map is used under the metadata lock, so two threads cannot make separate records
            // for one instance.
            auto it = g.inflated.find(instance);
            if (it != g.inflated.end()) return it->second;
            const KovraMethodInfo* definition = instance->methodDefinition;
            const KovraTypeArgumentContext& context = instance->context;
            KovraClass* declaring = definition->declaringClass;
            // Without class arguments this is a generic method on an ordinary class, and the
            // definition's own class stays the declaring one.
            if (context.classArguments)
                declaring = GenericClass::GetClass(GenericClass::Intern(DefinitionIndexOf(definition->declaringClass), context.classArguments));
            auto* method = MetadataMemory::TakeArray<KovraMethodInfo>(1);
            // Entered before it is filled, so a generic method whose context data names itself
            // finds this record instead of recursing without end. Other threads cannot get the
            // unfinished record from the map, because they wait for the metadata lock.
            g.inflated.emplace(instance, method);
            const KovraMethodDefinition* md = DefinitionRecordOf(definition);
            method->name = definition->name;
            method->declaringClass = declaring;
            method->flags = definition->flags;
            method->iflags = definition->iflags;
            method->slot = definition->slot;
            method->token = definition->token;
            method->customAttributeIndex = definition->customAttributeIndex;
            method->parameterCount = definition->parameterCount;
            method->isInflated = 1;
            method->returnType = definition->returnType ? GenericInflation::InflateType(definition->returnType, context) : nullptr;
            if (definition->parameterCount)
            {
                auto* parameters = MetadataMemory::TakeArray<KovraParameterInfo>(definition->parameterCount);
                for (uint8_t p = 0; p < definition->parameterCount; ++p)
                {
                    // The whole parameter record is copied first and then its type is replaced, so
                    // the definition's parameters stay unchanged.
                    parameters[p] = definition->parameters[p];
                    parameters[p].parameterType = GenericInflation::InflateType(definition->parameters[p].parameterType, context);
                }
                method->parameters = parameters;
            }
            // The way back to the definition and its arguments: DefinitionRecordOf and
            // MethodForTypeArguments read it whenever isInflated is set.
            method->genericData = instance;
            // With method arguments the method is closed and carries its inflated context data.
            // Without them just the class was bound, so a method with parameters of its own is
            // still generic and keeps that mark.
            if (context.methodArguments)
                method->definitionData = GenericInflation::InflateContextData(md->contextEntryStart, md->contextEntryCount, context);
            else
                method->isGeneric = definition->isGeneric;
            // Stays null when the table has no entry for these arguments; the record is made all
            // the same.
            method->methodPointer = MetadataCache::GenericMethodCode(definition, context);
            method->invoker = MetadataCache::GenericMethodInvoker(definition, context);
            return method;
        }

        std::string FormatFullName(const KovraGenericMethodInstance* instance)
        {
            const KovraMethodInfo* definition = instance->methodDefinition;
            std::string out = Type::GetName(definition->declaringClass->byvalType, 2);
            size_t tick = out.rfind('`');
            // Cuts the arity mark so the arguments can follow the bare name: "List`1" becomes
            // "List", then "List<A>::Add". A name that already has a bracket after the mark is
            // left whole, as cutting there would lose the text behind it.
            if (tick != std::string::npos && out.find_first_of("[<", tick) == std::string::npos) out.resize(tick);
            out += GenericInflation::FormatArgumentList(instance->context.classArguments);
            out += "::";
            out += definition->name;
            out += GenericInflation::FormatArgumentList(instance->context.methodArguments);
            return out;
        }
    }

    namespace GenericClassSetup
    {
        void SetupMethods(KovraClass* klass)
        {
            KovraClass* definition = MetadataCache::ClassForDefinition(klass->genericClass->typeDefinitionIndex);
            // The definition's method array is read by index below, so it has to exist first.
            Class::SetupMethods(definition);
            auto* methods = MetadataMemory::TakeArray<const KovraMethodInfo*>(klass->methodCount);
            // The order of the definition is kept, so position i means the same method in both
            // arrays; SetupVTable depends on that. The null method list leaves generic methods
            // open.
            for (uint16_t i = 0; i < klass->methodCount; ++i)
                methods[i] = GenericMethod::MethodRecord(
                    MetadataCache::InternGenericMethod(definition->methods[i], klass->genericClass->context.classArguments, nullptr));
            Publish(&klass->methods, methods);
        }

        void SetupInterfaces(KovraClass* klass)
        {
            const KovraTypeDefinition* def = klass->typeDefinition;
            auto* interfaces = MetadataMemory::TakeArray<KovraClass*>(klass->interfacesCount);
            // Each interface is inflated with the class's own arguments: for a Bag<T> that
            // implements IEnumerable<T>, the class Bag<int> gets IEnumerable<int>.
            for (uint16_t i = 0; i < klass->interfacesCount; ++i)
                interfaces[i] = Class::FromType(GenericInflation::InflateType(MetadataCache::InterfaceTypeAt(def->interfacesStart + i),
                                                                              klass->genericClass->context));
            Publish(&klass->implementedInterfaces, interfaces);
        }

        void SetupVTable(KovraClass* klass)
        {
            const KovraTypeDefinition* def = klass->typeDefinition;
            const KovraTypeArgumentContext& context = klass->genericClass->context;
            // The two halves test their own arrays, so a repeated call builds just what is still
            // absent.
            if (klass->interfaceOffsetsCount && !klass->interfaceOffsets)
            {
                auto* pairs = MetadataMemory::TakeArray<KovraInterfaceOffsetPair>(klass->interfaceOffsetsCount);
                for (uint16_t i = 0; i < klass->interfaceOffsetsCount; ++i)
                {
                    KovraInterfaceOffsetEntry entry = MetadataCache::InterfaceOffsetAt(def->interfaceOffsetsStart + i);
                    // The slot offset is taken over as it stands in the metadata, and just the
                    // interface type depends on the arguments.
                    pairs[i] = {Class::FromType(GenericInflation::InflateType(MetadataCache::GetTypeFromIndex(entry.interfaceTypeIndex), context)),
                                entry.offset};
                }
                Publish(&klass->interfaceOffsets, pairs);
            }
            if (klass->vtableCount && !klass->vtable)
            {
                // The class's own methods are needed before the slots are filled, because the walk
                // below begins with the class itself.
                Class::SetupMethods(klass);
                auto* vtable = MetadataMemory::TakeArray<const KovraMethodInfo*>(klass->vtableCount);
                for (uint16_t i = 0; i < klass->vtableCount; ++i)
                {
                    const KovraMethodInfo* method = MetadataCache::GetMethodFromIndex(MetadataCache::VTableEntryAt(def->vtableStart + i));
                    // A method of a generic definition is taken from the instance of that definition in
                    // this class's own ancestry, at the same position.
                    if (method && method->declaringClass && Class::IsGeneric(method->declaringClass))
                    {
                        KovraClass* owner = method->declaringClass;
                        // Walks from the class up to the nearest instance of the owning
                        // definition. If Derived<int> extends Base<int> and the slot names a
                        // method of the open Base<T>, the walk stops at Base<int>. When no
                        // ancestor matches, the slot keeps the method it had.
                        for (KovraClass* c = klass; c; c = c->parent)
                            if (c->genericClass && c->typeDefinition == owner->typeDefinition)
                            {
                                // Both method arrays have to exist, because the next loop finds
                                // the position in one and reads the other at that position.
                                Class::SetupMethods(owner);
                                Class::SetupMethods(c);
                                for (uint16_t m = 0; m < owner->methodCount; ++m)
                                    if (owner->methods[m] == method) method = c->methods[m];
                                break;
                            }
                    }
                    // A slot with no method is stored as null, so the slots after it keep their
                    // numbers.
                    vtable[i] = method;
                }
                Publish(&klass->vtable, vtable);
            }
        }

        KovraFieldInfo* InflateFields(KovraClass* klass)
        {
            const KovraTypeDefinition* def = klass->typeDefinition;
            // The array is returned and not published, so it is up to the caller to install it in
            // the class.
            auto* fields = MetadataMemory::TakeArray<KovraFieldInfo>(klass->fieldCount);
            for (uint16_t i = 0; i < klass->fieldCount; ++i)
            {
                const KovraFieldDefinition* fd = MetadataCache::FieldDefinitionAt(def->fieldStart + i);
                // Name, offset and attribute index come from the definition's field, so the offset
                // copied here does not take the type arguments into account. The type is inflated
                // and the owner is this instance, not the definition.
                fields[i] = {MetadataCache::IdentifierAt(fd->nameIndex),
                             GenericInflation::InflateType(MetadataCache::GetTypeFromIndex(fd->typeIndex), klass->genericClass->context), klass,
                             MetadataCache::FieldOffsetAt(def->fieldStart + i), fd->customAttributeIndex};
            }
            return fields;
        }
    }
}
