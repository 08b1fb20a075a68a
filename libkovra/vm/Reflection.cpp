/*
 * Makes the managed reflection objects for types, assemblies, modules, members and parameters, and
 * reads the metadata records back out of them. Each Get...Object call looks in a map keyed by the
 * record, and for members by the reflected class too, and creates, fills and inserts the object on
 * a miss, so repeated questions get the same object. One recursive lock covers the maps; type
 * objects also have a table of slots that is read without it. The reverse functions load a field
 * by the name under which the record was stored. Attribute queries start from such an object or a
 * token, reach the record and fetch its attribute cache by index.
 */
#include "libkovra/vm/Reflection.h"

#include <cstring>

#include "libkovra/gc/GarbageCollector.h"
#include "libkovra/os/Threading.h"
#include "libkovra/vm/Array.h"
#include "libkovra/vm/Assembly.h"
#include "libkovra/vm/Class.h"
#include "libkovra/vm/Generics.h"
#include "libkovra/vm/Image.h"
#include "libkovra/vm/Invocation.h"
#include "libkovra/vm/MetadataCache.h"
#include "libkovra/vm/Object.h"
#include "libkovra/vm/Runtime.h"
#include "libkovra/vm/String.h"
#include "libkovra/vm/Type.h"

namespace kovra::vm::Reflection
{
    namespace
    {
        // The one lock of all caches. Recursive: filling one object makes others (a field's type
        // object, a parameter's method object).
        os::FastMutex& ReflectionMutex()
        {
            // Created on first use and not destroyed at exit, so code that runs late in the
            // shutdown can still take the lock.
            static os::FastMutex* mutex = new os::FastMutex();
            return *mutex;
        }

        // A chained hash map whose buckets and nodes live in fixed collector memory, so the cached
        // managed objects stay reachable; nothing is ever removed. Load factor at most 1.
        struct Node
        {
            Node* next;
            const void* first;
            // The second half of the key: the reflected class for members and parameter arrays,
            // null for the other kinds.
            const void* second;
            KovraObject* value;
            // Kept so that Rehash can move a node without computing a type's hash again, and so
            // that FindNode can pass over most unequal nodes without a full comparison.
            uint64_t hash;
        };

        struct Map
        {
            Node** buckets = nullptr;
            size_t bucketCount = 0;
            size_t count = 0;
        };

        // Picks the map and with it the meaning of the key: kTypes compares the types' contents,
        // the other kinds compare the two addresses.
        enum CacheId
        {
            kAssemblies,
            kModules,
            kFields,
            kMethods,
            kProperties,
            kEvents,
            kParameters,
            kTypes,
            kCacheCount
        };

        Map g_Caches[kCacheCount];

        // Type-map nodes by the record's address, read without the lock: a record asked for before
        // is answered with neither the lock nor the type's hash nor a chain walk. A node is written
        // whole before it is published and is never changed or freed while the runtime runs.
        constexpr int kTypeSlotBits = 8;
        Node* g_TypeSlots[1 << kTypeSlotBits];

        size_t TypeSlotOf(const KovraType* type)
        {
            // The product wraps at 64 bits and its top 8 bits choose one of the 256 slots, so a
            // shift by 56 gives an index from 0 to 255.
            return size_t((uint64_t(reinterpret_cast<uintptr_t>(type)) * 0x9E3779B97F4A7C15ull) >> (64 - kTypeSlotBits));
        }

        // The class library's reflection classes, by the address of their names: a short list.
        struct CoreClassEntry
        {
            // Both strings are compared by address, so callers should pass literals or other
            // strings that stay in place. The same text at another address merely takes a further
            // entry.
            const char* namespaze;
            const char* name;
            KovraClass* klass;
        };
        constexpr int kCoreClassSlots = 48;
        CoreClassEntry g_CoreClassEntries[kCoreClassSlots];
        int g_CoreClassCount = 0;

        bool SameRecord(const KovraType* kept, const KovraType* asked)
        {
            // Two records with the same data word and the same bits count as one, wherever they
            // lie. This is stricter than TypeCompare, so a miss here says only that the map must
            // be asked.
            return kept == asked || (kept->data.word == asked->data.word && kept->bits == asked->bits);
        }

        // The low three bits are alike in aligned records and would spread nothing. The second key
        // is left out of the hash: a field seen through two classes lands in one chain, and
        // KeysEqual tells the nodes apart.
        uint64_t PointerHash(const void* first) { return uint64_t(reinterpret_cast<uintptr_t>(first) >> 3); }

        bool KeysEqual(CacheId id, const Node* node, const void* first, const void* second)
        {
            if (id == kTypes)
                return node->first == first ||
                       kovra::vm::TypeCompare(static_cast<const KovraType*>(node->first), static_cast<const KovraType*>(first));
            return node->first == first && node->second == second;
        }

        uint64_t HashOf(CacheId id, const void* first)
        {
            return id == kTypes ? kovra::vm::TypeHash(static_cast<const KovraType*>(first)) : PointerHash(first);
        }

        Node* FindNode(CacheId id, const void* first, const void* second)
        {
            Map& map = g_Caches[id];
            // A map has no buckets before its first Insert; without this test the remainder below
            // would divide by zero.
            if (!map.bucketCount) return nullptr;
            const uint64_t hash = HashOf(id, first);
            for (Node* node = map.buckets[hash % map.bucketCount]; node; node = node->next)
                if (node->hash == hash && KeysEqual(id, node, first, second)) return node;
            return nullptr;
        }

        KovraObject* Find(CacheId id, const void* first, const void* second)
        {
            const Node* node = FindNode(id, first, second);
            return node ? node->value : nullptr;
        }

        void Rehash(Map& map, size_t bucketCount)
        {
            // The loop reads each new head before anything is written to it, so this memory has to
            // come back cleared.
            auto** buckets = static_cast<Node**>(gc::AllocateFixed(bucketCount * sizeof(Node*), 0));
            for (size_t i = 0; i < map.bucketCount; ++i)
                for (Node* node = map.buckets[i]; node;)
                {
                    // Read before node->next is overwritten, or the rest of the old chain would be
                    // lost.
                    Node* next = node->next;
                    Node*& head = buckets[node->hash % bucketCount];
                    node->next = head;
                    head = node;
                    node = next;
                }
            if (map.buckets) gc::FreeFixed(map.buckets);
            map.buckets = buckets;
            map.bucketCount = bucketCount;
        }

        Node* Insert(CacheId id, const void* first, const void* second, KovraObject* value)
        {
            Map& map = g_Caches[id];
            // Grows before the bucket is chosen, since the index depends on the bucket count. The
            // first entry makes 16 buckets, the 17th makes 32.
            if (map.count + 1 > map.bucketCount) Rehash(map, map.bucketCount ? map.bucketCount * 2 : 16);
            auto* node = static_cast<Node*>(gc::AllocateFixed(sizeof(Node), 0));
            node->first = first;
            node->second = second;
            node->value = value;
            node->hash = HashOf(id, first);
            // Taken by reference so that the two lines below link the node in front of the chain.
            // Insert does not look for an equal key; callers do that first, under the same lock.
            Node*& head = map.buckets[node->hash % map.bucketCount];
            node->next = head;
            head = node;
            ++map.count;
            return node;
        }

        // Writes a managed field by name and does nothing if the class library's version of the
        // class lacks it. As many bytes as T has are copied, so T must have the field's exact
        // width; this is why attributes and positions are cast to int32_t at the calls.
        template <typename T>
        void Store(KovraObject* object, const char* name, T value)
        {
            if (void* at = FieldAddress(object, name)) std::memcpy(at, &value, sizeof value);
        }

        // The counterpart of Store: a null object or an absent field gives a zero value instead of
        // an error, which lets the reverse lookups be chained without tests in between.
        template <typename T>
        T Load(KovraObject* object, const char* name)
        {
            T value{};
            if (object)
                if (const void* at = FieldAddress(object, name)) std::memcpy(&value, at, sizeof value);
            return value;
        }

        bool IsCtorName(const char* name) { return !std::strcmp(name, ".ctor") || !std::strcmp(name, ".cctor"); }

        // Null when the core library has no such class; the callers then return null and cache
        // nothing.
        KovraObject* NewOf(const char* namespaze, const char* name)
        {
            KovraClass* klass = CoreClass(namespaze, name);
            return klass ? Object::New(klass) : nullptr;
        }

        // Index 0 and negative indices both stand for a record without attributes.
        KovraAttributeCache* AttributesAt(int32_t index) { return index > 0 ? MetadataCache::AttributeCacheAt(index) : nullptr; }

        bool FromCoreLibrary(const KovraClass* klass) { return klass->image == g_CoreClasses.corlib; }

        // The default value of a parameter from its metadata record; `isNull` when it is an explicit null.
        KovraObject* DecodeDefault(const KovraMethodInfo* method, int32_t position, bool& isNull)
        {
            // There are three outcomes: an object, null with isNull set for a default that is
            // null, and null with isNull clear when no default can be read. In the last case
            // GetParamObjects puts a marker in its place.
            isNull = false;
            const KovraParameterDefaultValue* record = MetadataCache::ParameterDefaultRecordFor(method, position);
            if (!record) return nullptr;
            const KovraType* type = MetadataCache::GetTypeFromIndex(record->typeIndex);
            // A record without a type or without data stands for a null default, as in a parameter
            // declared with "= null".
            if (!type || record->dataIndex < 0)
            {
                isNull = true;
                return nullptr;
            }
            const uint8_t* data = MetadataCache::ParameterDefaultDataAt(record->dataIndex);
            if (!data) return nullptr;
            KovraClass* klass = Class::FromType(type);
            uint8_t element = type->ElementType();
            // An enum's data is stored as its underlying integer, so that type decides the size.
            // The boxing below still uses the enum's class: a byte-based enum reads 1 byte and
            // yields an enum object.
            if (klass && Class::IsEnum(klass))
                if (const KovraType* underlying = Class::GetEnumBaseType(klass)) element = underlying->ElementType();
            uint8_t buffer[8] = {};
            size_t size = 0;
            switch (element)
            {
            // The cases group the element types by width: 1 byte for Boolean and the 8-bit
            // integers, 2 for Char and the 16-bit ones, 4 and 8 for the wider integers with Single
            // and Double.
            case 0x02: case 0x04: case 0x05: size = 1; break;
            case 0x03: case 0x06: case 0x07: size = 2; break;
            case 0x08: case 0x09: case 0x0C: size = 4; break;
            case 0x0A: case 0x0B: case 0x0D: size = 8; break;
            case 0x0E:
            {
                // A string is stored as a 4-byte length followed by that many UTF-8 bytes without
                // a terminator: a length of 2 means the text is the 2 bytes at data + 4.
                int32_t length;
                std::memcpy(&length, data, 4);
                return reinterpret_cast<KovraObject*>(String::NewFromUtf8(reinterpret_cast<const char*>(data + 4), uint32_t(length)));
            }
            // Element types without a decoding here are treated as a null default.
            default: isNull = true; return nullptr;
            }
            std::memcpy(buffer, data, size);
            return klass ? Object::Box(klass, buffer) : nullptr;
        }
    }

    void* FieldAddress(KovraObject* object, const char* name)
    {
        if (!object) return nullptr;
        for (KovraClass* klass = object->klass; klass; klass = klass->parent)
        {
            // A parent's fields may not be set up yet (System.Type before its first use).
            Class::SetupFields(klass);
            // The search starts at the object's own class, so the most derived field of that name
            // wins. Offset 0 is where the object's header lies, so it cannot be a field, and
            // statics are refused because their offsets refer to other storage.
            if (const KovraFieldInfo* field = Class::GetFieldFromName(klass, name))
                if (field->offset > 0 && Field::IsInstance(field)) return reinterpret_cast<uint8_t*>(object) + field->offset;
        }
        return nullptr;
    }

    KovraClass* CoreClass(const char* namespaze, const char* name)
    {
        // Covers the short list as well as the lookup. Callers that already hold the lock may come
        // here because it is recursive.
        os::FastMutexLock lock(ReflectionMutex());
        for (int i = 0; i < g_CoreClassCount; ++i)
            if (g_CoreClassEntries[i].name == name && g_CoreClassEntries[i].namespaze == namespaze) return g_CoreClassEntries[i].klass;
        KovraClass* klass = g_CoreClasses.corlib ? Class::FromName(g_CoreClasses.corlib, namespaze, name) : nullptr;
        if (klass) Class::Init(klass);
        // Once the 48 entries are used up, further classes are still found and returned, but are
        // looked up by name at each call.
        if (g_CoreClassCount < kCoreClassSlots) g_CoreClassEntries[g_CoreClassCount++] = {namespaze, name, klass};
        return klass;
    }

    KovraObject* GetTypeObject(const KovraType* type)
    {
        if (!type) return nullptr;
        // The acquire load below pairs with the release store at the end: whoever sees the node
        // also sees its key and its object complete.
        Node** slot = &g_TypeSlots[TypeSlotOf(type)];
        // The slot is found by the asker's address, which may be a reused temporary: the record's
        // contents decide, never the address alone.
        if (const Node* seen = __atomic_load_n(slot, __ATOMIC_ACQUIRE); seen && SameRecord(static_cast<const KovraType*>(seen->first), type))
            return seen->value;
        os::FastMutexLock lock(ReflectionMutex());
        // The map compares types by content, so two records that describe the same type lead to
        // one object and managed code can compare type objects by reference.
        Node* node = FindNode(kTypes, type, nullptr);
        if (!node)
        {
            // The object outlives the asker's record (a caller's temporary copy, say): it keeps a
            // copy of its own, in fixed memory that lives as long as the cache.
            auto* kept = static_cast<KovraType*>(gc::AllocateFixed(sizeof(KovraType), 0));
            std::memcpy(static_cast<void*>(kept), type, sizeof(KovraType));
            KovraObject* object = Object::New(g_CoreClasses.monoTypeClass);
            // The object points to the copy made above and not to the asker's record, which may be
            // gone by the time TypeOf reads the field.
            Store(object, "_impl", static_cast<const KovraType*>(kept));
            node = Insert(kTypes, kept, nullptr, object);
        }
        // Types that share a slot replace one another here. Nothing is lost by that, as the node
        // stays in the map and the next question for the replaced type takes the slower path.
        __atomic_store_n(slot, node, __ATOMIC_RELEASE);
        return node->value;
    }

    KovraObject* GetAssemblyObject(const KovraAssemblyDefinition* assembly)
    {
        if (!assembly) return nullptr;
        // Held from the search to the Insert, so two threads asking at once cannot make two
        // objects for one assembly. The other kinds follow the same pattern.
        os::FastMutexLock lock(ReflectionMutex());
        if (KovraObject* found = Find(kAssemblies, assembly, nullptr)) return found;
        KovraObject* object = NewOf("System.Reflection", "Assembly");
        if (!object) return nullptr;
        Store(object, "_mono_assembly", assembly);
        Insert(kAssemblies, assembly, nullptr, object);
        return object;
    }

    KovraObject* GetModuleObject(const KovraImageRecord* image)
    {
        if (!image) return nullptr;
        os::FastMutexLock lock(ReflectionMutex());
        if (KovraObject* found = Find(kModules, image, nullptr)) return found;
        KovraObject* object = NewOf("System.Reflection", "Module");
        if (!object) return nullptr;
        Store(object, "_impl", image);
        // Takes the lock a second time in the same thread, which the recursive mutex allows.
        Store(object, "assembly", GetAssemblyObject(MetadataCache::AssemblyDefinitionAt(image->assemblyIndex)));
        Store(object, "name", String::New(image->name));
        Store(object, "scopename", String::New(image->name));
        Insert(kModules, image, nullptr, object);
        return object;
    }

    KovraObject* GetFieldObject(KovraClass* klass, const KovraFieldInfo* field)
    {
        if (!field) return nullptr;
        // Settled before the search, so asking with null and asking with the declaring class give
        // the same object. A field asked for through a derived class gets an object of its own
        // that remembers that class.
        if (!klass) klass = field->parent;
        os::FastMutexLock lock(ReflectionMutex());
        if (KovraObject* found = Find(kFields, field, klass)) return found;
        KovraObject* object = NewOf("System.Reflection", "MonoField");
        if (!object) return nullptr;
        Store(object, "klass", klass);
        Store(object, "fhandle", field);
        Store(object, "name", String::New(field->name));
        Store(object, "type", GetTypeObject(field->type));
        Store(object, "attrs", int32_t(field->type->Attributes()));
        Insert(kFields, field, klass, object);
        return object;
    }

    KovraObject* GetMethodObject(const KovraMethodInfo* method, KovraClass* reflected)
    {
        if (!method) return nullptr;
        os::FastMutexLock lock(ReflectionMutex());
        // True when the method itself has type arguments. A plain method of a generic class
        // instance is inflated too, but has no method arguments and is treated as an ordinary
        // method.
        const bool genericInstance = method->isInflated && method->genericData &&
                                     static_cast<const KovraGenericMethodInstance*>(method->genericData)->context.methodArguments;
        // The class asked for is overruled, so there is one object per generic method instance
        // however it was reached.
        if (genericInstance) reflected = method->declaringClass;
        else if (!reflected) reflected = method->declaringClass;
        if (KovraObject* found = Find(kMethods, method, reflected)) return found;
        const bool ctor = IsCtorName(method->name);
        // An ordinary method M becomes a MonoMethod, an instance M<int> a MonoGenericMethod, and a
        // .ctor without method arguments a MonoCMethod. GetCustomAttributesOf recognises the same
        // four names, so a change here must be made there too.
        const char* className = genericInstance ? (ctor ? "MonoGenericCMethod" : "MonoGenericMethod") : (ctor ? "MonoCMethod" : "MonoMethod");
        KovraObject* object = NewOf("System.Reflection", className);
        if (!object) return nullptr;
        Store(object, "mhandle", method);
        if (genericInstance) Store(object, "name", String::New(method->name));
        // Stored as a type object and not as a class pointer, so ReflectedClassOfMethod has to go
        // back through ClassOfTypeObject.
        Store(object, "reftype", reflected ? GetTypeObject(reflected->byvalType) : nullptr);
        Insert(kMethods, method, reflected, object);
        return object;
    }

    KovraObject* GetPropertyObject(KovraClass* klass, const KovraPropertyInfo* property)
    {
        if (!property) return nullptr;
        if (!klass) klass = property->parent;
        os::FastMutexLock lock(ReflectionMutex());
        if (KovraObject* found = Find(kProperties, property, klass)) return found;
        KovraObject* object = NewOf("System.Reflection", "MonoProperty");
        if (!object) return nullptr;
        // The managed klass field holds the bare class pointer, which ReflectedClassOfProperty
        // reads back directly, unlike the reflected type of methods and events.
        Store(object, "klass", klass);
        Store(object, "prop", property);
        Insert(kProperties, property, klass, object);
        return object;
    }

    KovraObject* GetEventObject(KovraClass* klass, const KovraEventInfo* event)
    {
        if (!event) return nullptr;
        if (!klass) klass = event->parent;
        os::FastMutexLock lock(ReflectionMutex());
        KovraClass* eventClass = CoreClass("System.Reflection", "MonoEvent");
        if (KovraObject* found = Find(kEvents, event, klass)) return found;
        if (!eventClass) return nullptr;
        KovraObject* object = Object::New(eventClass);
        // klass is replaced by the event's parent when the caller gave null, so the type stored
        // here matches the key used by Insert.
        Store(object, "reflected", GetTypeObject(klass->byvalType));
        Store(object, "handle", event);
        Insert(kEvents, event, klass, object);
        return object;
    }

    // Gives the object that stands for "no default": Missing.Value for an optional parameter,
    // DBNull.Value for a required one.
    KovraObject* MissingMarker(bool optional)
    {
        KovraClass* klass = optional ? CoreClass("System.Reflection", "Missing") : CoreClass("System", "DBNull");
        if (!klass) return nullptr;
        // The static constructor is what creates the Value object, so it has to run before the
        // static field is read.
        Runtime::RunStaticConstructor(klass);
        const KovraFieldInfo* field = Class::GetFieldFromName(klass, "Value");
        if (!field || !klass->staticFields || field->offset < 0) return nullptr;
        KovraObject* value;
        std::memcpy(&value, static_cast<uint8_t*>(klass->staticFields) + field->offset, sizeof value);
        return value;
    }

    KovraArray* GetParamObjects(const KovraMethodInfo* method, KovraClass* reflected)
    {
        if (!method) return nullptr;
        KovraClass* parameterClass = CoreClass("System.Reflection", "ParameterInfo");
        if (!parameterClass) return nullptr;
        // A method without parameters gets a new empty array at each call and no cache entry.
        if (method->parameterCount == 0) return Array::New(parameterClass, 0);
        if (!reflected) reflected = method->declaringClass;
        os::FastMutexLock lock(ReflectionMutex());
        // The cached array itself is returned and not a copy, so callers must not change its
        // entries.
        if (KovraObject* found = Find(kParameters, method, reflected)) return reinterpret_cast<KovraArray*>(found);
        // Fetched once, so the parameters share one member object. It is made for the same
        // reflected class that is part of the array's key.
        KovraObject* member = GetMethodObject(method, reflected);
        KovraArray* array = Array::New(parameterClass, method->parameterCount);
        for (uint32_t i = 0; i < method->parameterCount; ++i)
        {
            const KovraParameterInfo& parameter = method->parameters[i];
            KovraObject* info = Object::New(parameterClass);
            const uint32_t attributes = parameter.parameterType->Attributes();
            KovraObject* value = nullptr;
            bool isNull = false;
            // Bit 0x1000 says that a default exists, bit 0x10 that the parameter is optional. "int
            // x = 5" gives a boxed 5, "string s = null" keeps null because isNull is set, and a
            // plain "int x" gets DBNull.
            if (attributes & 0x1000) value = DecodeDefault(method, int32_t(i), isNull);
            if (!value && !isNull) value = MissingMarker((attributes & 0x10) != 0);
            Store(info, "ClassImpl", GetTypeObject(parameter.parameterType));
            Store(info, "DefaultValueImpl", value);
            Store(info, "MemberImpl", member);
            // A parameter with an empty name is shown as having none.
            Store(info, "NameImpl", parameter.name && *parameter.name ? String::New(parameter.name) : nullptr);
            Store(info, "PositionImpl", int32_t(i));
            Store(info, "AttrsImpl", int32_t(attributes & 0xFFFF));
            reinterpret_cast<KovraObject**>(array->elements)[i] = info;
        }
        // Inserted after the last entry is filled, so the cache does not hold a half-built array.
        Insert(kParameters, method, reflected, array);
        return array;
    }

    const KovraType* TypeOf(KovraObject* typeObject)
    {
        if (!typeObject) return nullptr;
        // A walk up the parents: System.Type itself may not be set up yet.
        const KovraClass* klass = typeObject->klass;
        while (klass && klass != g_CoreClasses.typeClass) klass = klass->parent;
        // The object does not derive from System.Type, so it has no type record to give.
        if (!klass) return nullptr;
        // Component queries read this for every call: the field's place is found by name once per
        // System.Type class (a new start has a new one).
        static const KovraClass* s_ImplOwner = nullptr;
        static size_t s_ImplOffset = 0;
        // A new System.Type class after a restart does not match the remembered owner, and the
        // offset is then looked up again.
        if (__atomic_load_n(&s_ImplOwner, __ATOMIC_ACQUIRE) != klass)
        {
            const void* at = FieldAddress(typeObject, "_impl");
            if (!at) return nullptr;
            // The offset is stored before the owner, and the owner with release order: a thread
            // that finds its class in s_ImplOwner also sees the offset that belongs to it.
            __atomic_store_n(&s_ImplOffset, size_t(static_cast<const uint8_t*>(at) - reinterpret_cast<const uint8_t*>(typeObject)), __ATOMIC_RELAXED);
            __atomic_store_n(&s_ImplOwner, klass, __ATOMIC_RELEASE);
        }
        const KovraType* type;
        std::memcpy(&type, reinterpret_cast<const uint8_t*>(typeObject) + __atomic_load_n(&s_ImplOffset, __ATOMIC_RELAXED), sizeof type);
        return type;
    }

    KovraClass* ClassOfTypeObject(KovraObject* typeObject)
    {
        const KovraType* type = TypeOf(typeObject);
        // Goes through the type record, so this may be the call that first creates the class.
        return type ? Class::FromType(type) : nullptr;
    }

    // This and the following readers depend on the names used by Store in the matching
    // Get...Object function. If one side is renamed, the result is null and no error is raised.
    const KovraMethodInfo* MethodOf(KovraObject* methodObject) { return Load<const KovraMethodInfo*>(methodObject, "mhandle"); }
    KovraClass* ReflectedClassOfMethod(KovraObject* methodObject) { return ClassOfTypeObject(Load<KovraObject*>(methodObject, "reftype")); }
    const KovraFieldInfo* FieldOf(KovraObject* fieldObject) { return Load<const KovraFieldInfo*>(fieldObject, "fhandle"); }
    KovraClass* ReflectedClassOfField(KovraObject* fieldObject) { return Load<KovraClass*>(fieldObject, "klass"); }
    const KovraPropertyInfo* PropertyOf(KovraObject* propertyObject) { return Load<const KovraPropertyInfo*>(propertyObject, "prop"); }
    KovraClass* ReflectedClassOfProperty(KovraObject* propertyObject) { return Load<KovraClass*>(propertyObject, "klass"); }
    const KovraEventInfo* EventOf(KovraObject* eventObject) { return Load<const KovraEventInfo*>(eventObject, "handle"); }
    KovraClass* ReflectedClassOfEvent(KovraObject* eventObject) { return ClassOfTypeObject(Load<KovraObject*>(eventObject, "reflected")); }
    const KovraAssemblyDefinition* AssemblyOf(KovraObject* assemblyObject)
    {
        return Load<const KovraAssemblyDefinition*>(assemblyObject, "_mono_assembly");
    }
    const KovraImageRecord* ImageOfModule(KovraObject* moduleObject) { return Load<const KovraImageRecord*>(moduleObject, "_impl"); }

    KovraAttributeCache* GetFieldAttributes(const KovraFieldInfo* field) { return field ? AttributesAt(field->customAttributeIndex) : nullptr; }
    KovraAttributeCache* GetMethodAttributes(const KovraMethodInfo* method)
    {
        // An instance of a generic method or of a generic class's method shares the attributes of
        // its definition, so the question is passed on to that record.
        if (!method) return nullptr;
        if (method->isInflated && method->genericData)
            return GetMethodAttributes(static_cast<const KovraGenericMethodInstance*>(method->genericData)->methodDefinition);
        return AttributesAt(method->customAttributeIndex);
    }
    KovraAttributeCache* GetClassAttributes(const KovraClass* klass) { return klass ? AttributesAt(klass->customAttributeIndex) : nullptr; }
    KovraAttributeCache* GetPropertyAttributes(const KovraPropertyInfo* property)
    {
        return property ? AttributesAt(property->customAttributeIndex) : nullptr;
    }
    KovraAttributeCache* GetEventAttributes(const KovraEventInfo* event) { return event ? AttributesAt(event->customAttributeIndex) : nullptr; }
    KovraAttributeCache* GetAssemblyAttributes(const KovraAssemblyDefinition* assembly)
    {
        return assembly ? AttributesAt(assembly->customAttributeIndex) : nullptr;
    }
    KovraAttributeCache* GetParameterAttributes(const KovraMethodInfo* method, int32_t position)
    {
        // Positions count from 0, so -1 or the parameter count itself gives null.
        if (!method || position < 0 || position >= method->parameterCount) return nullptr;
        return AttributesAt(method->parameters[position].customAttributeIndex);
    }

    KovraAttributeCache* GetCustomAttributesOf(KovraObject* object)
    {
        if (!object) return nullptr;
        KovraClass* klass = object->klass;
        // Tested before the names are compared, so a class from another assembly that happens to
        // be called System.Reflection.MonoMethod is not taken for a reflection object.
        if (!FromCoreLibrary(klass)) return GetClassAttributes(klass);
        const char* ns = klass->namespaze;
        const char* name = klass->name;
        if (!std::strcmp(ns, "System.Reflection"))
        {
            if (!std::strcmp(name, "MonoMethod") || !std::strcmp(name, "MonoCMethod") || !std::strcmp(name, "MonoGenericMethod") ||
                !std::strcmp(name, "MonoGenericCMethod"))
                return GetMethodAttributes(MethodOf(object));
            if (!std::strcmp(name, "MonoProperty")) return GetPropertyAttributes(PropertyOf(object));
            if (!std::strcmp(name, "MonoField")) return GetFieldAttributes(FieldOf(object));
            if (!std::strcmp(name, "MonoEvent")) return GetEventAttributes(EventOf(object));
            if (!std::strcmp(name, "ParameterInfo"))
                return GetParameterAttributes(MethodOf(Load<KovraObject*>(object, "MemberImpl")), Load<int32_t>(object, "PositionImpl"));
            if (!std::strcmp(name, "Assembly")) return GetAssemblyAttributes(AssemblyOf(object));
        }
        // A type object answers for the class it describes and not for MonoType. Other core
        // library objects fall through to the attributes of their own class.
        if (!std::strcmp(ns, "System") && !std::strcmp(name, "MonoType")) return GetClassAttributes(ClassOfTypeObject(object));
        return GetClassAttributes(klass);
    }

    bool HasAttribute(const KovraAttributeCache* attributes, KovraClass* attributeClass)
    {
        if (!attributes || !attributeClass) return false;
        // The depth and the hierarchy array are read in the loop, so they must be set up first.
        Class::SetupTypeHierarchy(attributeClass);
        const bool isInterface = Class::IsInterface(attributeClass);
        for (int32_t i = 0; i < attributes->count; ++i)
        {
            KovraObject* attribute = attributes->attributes[i];
            if (!attribute) continue;
            KovraClass* klass = attribute->klass;
            // Matches the class itself and classes derived from it: for an attribute class at
            // depth 3, entry 2 of the instance's hierarchy has to be that class.
            if (klass->typeHierarchyDepth >= attributeClass->typeHierarchyDepth && klass->typeHierarchy &&
                klass->typeHierarchy[attributeClass->typeHierarchyDepth - 1] == attributeClass)
                return true;
            // Interfaces do not appear in the hierarchy array, so they need the slower test, which
            // is left out for ordinary classes.
            if (isInterface && Class::IsAssignableFrom(attributeClass, klass)) return true;
        }
        return false;
    }

    void ReleaseCaches()
    {
        os::FastMutexLock lock(ReflectionMutex());
        // The slots are emptied before the nodes are freed, so none is left pointing to released
        // memory.
        for (Node*& slot : g_TypeSlots) __atomic_store_n(&slot, nullptr, __ATOMIC_RELEASE);
        for (Map& map : g_Caches)
        {
            for (size_t i = 0; i < map.bucketCount; ++i)
                for (Node* node = map.buckets[i]; node;)
                {
                    // Read before the node is freed, as its memory may not be touched afterwards.
                    Node* next = node->next;
                    gc::FreeFixed(node);
                    node = next;
                }
            if (map.buckets) gc::FreeFixed(map.buckets);
            // Back to no buckets, the state that FindNode and Insert expect of an unused map, so
            // the caches can be filled again after a restart.
            map = Map{};
        }
        // The entries hold class pointers of the ending run; with the count at 0 the search in
        // CoreClass no longer reaches them.
        g_CoreClassCount = 0;
    }
}

namespace kovra::vm::CustomAttributes
{
    // Compares the class pointers alone: unlike Reflection::HasAttribute, an attribute of a
    // derived class or one that implements a given interface does not match.
    bool HoldsExactly(const KovraAttributeCache* attributes, const KovraClass* attributeClass)
    {
        if (!attributes || !attributeClass) return false;
        for (int32_t i = 0; i < attributes->count; ++i)
            if (attributes->attributes[i] && attributes->attributes[i]->klass == attributeClass) return true;
        return false;
    }

    KovraAttributeCache* ForToken(const KovraImageRecord* image, uint32_t token)
    {
        if (!image) return nullptr;
        // The top byte names the metadata table and the lower 24 bits the row, counted from 1.
        // Token 0x02000005 is type row 5, which is Image::TypeAt(image, 4); row 0 refers to
        // nothing and gives null.
        const uint32_t table = token >> 24;
        const uint32_t row = token & 0xFFFFFFu;
        if (table == 0x20) return Reflection::GetAssemblyAttributes(MetadataCache::AssemblyDefinitionAt(image->assemblyIndex));
        if (table == 0x02) return row >= 1 && row <= image->typeCount ? Reflection::GetClassAttributes(Image::TypeAt(image, row - 1)) : nullptr;
        // Past the assembly and type tables, methods (0x06) and parameters (0x08) are the kinds
        // handled.
        if (table != 0x06 && table != 0x08) return nullptr;
        // Methods and parameters are found by searching the image's types in order, so the cost
        // grows with the size of the image.
        for (uint32_t i = 0; i < image->typeCount; ++i)
        {
            KovraClass* klass = Image::TypeAt(image, i);
            if (!klass) continue;
            // The method list may not exist before this call. It can still be null afterwards,
            // which the loop condition checks.
            Class::SetupMethods(klass);
            for (uint16_t m = 0; klass->methods && m < klass->methodCount; ++m)
            {
                const KovraMethodInfo* method = klass->methods[m];
                // The whole token is compared, table byte included, so a parameter with the same
                // row number cannot be mistaken for the method.
                if (table == 0x06 && method->token == token) return Reflection::GetMethodAttributes(method);
                for (uint8_t p = 0; table == 0x08 && p < method->parameterCount; ++p)
                    if (method->parameters[p].token == token) return Reflection::GetParameterAttributes(method, p);
            }
        }
        return nullptr;
    }
}
