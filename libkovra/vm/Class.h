#pragma once
// Class records: lazy set-up under the metadata lock (interfaces, methods, hierarchy, vtable,
// fields and their layout, events, properties, nested types, the collector descriptor), lookups
// by name, assignability, the classes of type records, and the classes the runtime makes itself
// (arrays, pointers, generic parameters).
#include <cstdint>
#include <vector>

#include "libkovra/vm/FieldPlacement.h"
#include "libkovra/metadata/Records.h"

struct KovraImageRecord;
struct KovraGenericParameterRecord;

namespace kovra::vm
{
    struct TypeNameParseInfo;
}

namespace kovra::vm::Class
{
    // Set-up. Init returns at once for an initialised class (one flag read).
    bool InitSlow(KovraClass* klass);
    inline bool Init(KovraClass* klass)
    {
        return (__atomic_load_n(&klass->flags, __ATOMIC_ACQUIRE) & kClassInitialized) || InitSlow(klass);
    }
    KovraClass* FromType(const KovraType* type);
    inline KovraClass* OfType(const KovraType* type) { return FromType(type); }
    KovraClass* FromName(const KovraImageRecord* image, const char* namespaze, const char* name);
    // The class of the type record a reflection type object holds; null for null.
    KovraClass* FromTypeObject(KovraObject* typeObject);
    inline KovraClass* FromSystemType(KovraObject* typeObject) { return FromTypeObject(typeObject); }
    inline KovraClass* FindByName(const KovraImageRecord* image, const char* namespaze, const char* name)
    {
        return FromName(image, namespaze, name);
    }

    // Member lists, each set up once on first need.
    void SetupMethods(KovraClass* klass);
    void SetupFields(KovraClass* klass);
    void SetupInterfaces(KovraClass* klass);
    void SetupTypeHierarchy(KovraClass* klass);
    void SetupProperties(KovraClass* klass);
    void SetupEvents(KovraClass* klass);
    void SetupNestedTypes(KovraClass* klass);

    // Iterators: a null cookie starts; null at the end.
    const KovraFieldInfo* GetFields(KovraClass* klass, void** iter);
    const KovraMethodInfo* GetMethods(KovraClass* klass, void** iter);
    KovraClass* GetInterfaces(KovraClass* klass, void** iter);
    KovraClass* GetNestedTypes(KovraClass* klass, void** iter);
    const KovraPropertyInfo* GetProperties(KovraClass* klass, void** iter);
    const KovraEventInfo* GetEvents(KovraClass* klass, void** iter);

    // Lookups. A parameter count of -1 matches any.
    const KovraMethodInfo* GetMethodFromNameFlags(KovraClass* klass, const char* name, int32_t parameterCount, uint32_t flags);
    inline const KovraMethodInfo* GetMethodFromName(KovraClass* klass, const char* name, int32_t parameterCount)
    {
        return GetMethodFromNameFlags(klass, name, parameterCount, 0);
    }
    const KovraFieldInfo* GetFieldFromName(KovraClass* klass, const char* name);
    const KovraMethodInfo* GetStaticConstructor(KovraClass* klass);
    bool HasDefaultConstructor(KovraClass* klass);
    const KovraMethodInfo* GetFinalizer(KovraClass* klass);
    int32_t GetInterfaceOffset(KovraClass* klass, KovraClass* interfaceClass);
    int32_t GetValueSize(KovraClass* klass, uint32_t* alignment);
    uint32_t GetArrayElementSize(KovraClass* klass);

    // Whether one of the class's attribute objects is of exactly that class.
    bool HasAttribute(KovraClass* klass, KovraClass* attributeClass);

    // Type tests.
    bool IsAssignableFrom(KovraClass* target, KovraClass* source);
    bool IsSubclassOf(KovraClass* klass, KovraClass* candidate, bool checkInterfaces);

    // Classes the runtime makes.
    KovraClass* GetBoundedArrayClass(KovraClass* elementClass, uint32_t rank, bool bounded);
    inline KovraClass* GetArrayClass(KovraClass* elementClass, uint32_t rank) { return GetBoundedArrayClass(elementClass, rank, false); }
    KovraClass* GetPointerClass(KovraClass* klass);
    KovraClass* GetGenericParameterClass(const KovraGenericParameterRecord* parameter);

    // A parsed type name resolved to a type: in the named assembly, else in the image of the calling
    // method and then the core library; modifiers applied. A missing class or assembly raises
    // System.TypeLoadException when asked to, else gives null.
    const KovraType* ResolveParsedTypeName(const TypeNameParseInfo& name, bool throwOnError, bool ignoreCase);
    const KovraType* ApplyTypeNameModifiers(KovraClass* klass, const TypeNameParseInfo& name);

    // Classes that own a static-field block, in the order they were laid out.
    const std::vector<KovraClass*>& GetStaticFieldClasses();
    uint64_t StaticFieldBytes();
    // Classes initialised so far.
    uint32_t InitializedCount();
    // Slot of System.Object's Finalize, found when System.Object is initialised.
    int32_t FinalizerSlot();
    // Shutdown: forgets the caches of made classes (their records go with the metadata pools).
    void ReleaseCaches();
    // Changes whenever the class records of a start are given back: answers kept about classes
    // (which never change while they exist) compare it before they are trusted.
    extern uint32_t g_RecordsGeneration;
    inline uint32_t RecordsGeneration() { return __atomic_load_n(&g_RecordsGeneration, __ATOMIC_ACQUIRE); }
    void ReleaseArrayCaches();

    // Flag reads and plain accessors.
    inline uint16_t GetFlags(const KovraClass* klass) { return __atomic_load_n(&klass->flags, __ATOMIC_ACQUIRE); }
    inline bool HasFlag(const KovraClass* klass, uint16_t flag) { return (GetFlags(klass) & flag) != 0; }
    inline bool IsInitialized(const KovraClass* klass) { return HasFlag(klass, kClassInitialized); }
    inline const char* GetName(const KovraClass* klass) { return klass->name; }
    inline const char* GetNamespace(const KovraClass* klass) { return klass->namespaze; }
    inline KovraClass* GetParent(const KovraClass* klass) { return klass->parent; }
    inline uint16_t GetNumFields(const KovraClass* klass) { return klass->fieldCount; }
    inline bool IsValueType(const KovraClass* klass) { return HasFlag(klass, kClassValueType); }
    inline bool IsEnum(const KovraClass* klass) { return HasFlag(klass, kClassEnum); }
    inline bool IsGeneric(const KovraClass* klass) { return HasFlag(klass, kClassGenericDefinition); }
    inline bool IsInflated(const KovraClass* klass) { return klass->genericClass != nullptr; }
    inline bool HasReferences(const KovraClass* klass) { return HasFlag(klass, kClassHasReferences); }
    inline const KovraType* GetType(const KovraClass* klass) { return klass->byvalType; }
    inline KovraClass* GetElementClass(const KovraClass* klass) { return klass->elementClass; }
    inline uint32_t GetInstanceSize(const KovraClass* klass) { return klass->instanceSize; }
    inline bool IsAbstract(const KovraClass* klass) { return (klass->typeAttributes & 0x80) != 0; }
    inline const KovraImageRecord* GetImage(const KovraClass* klass) { return klass->image; }
    inline KovraClass* GetDeclaringType(const KovraClass* klass) { return klass->declaringType; }
    inline int32_t GetGenericContainer(const KovraClass* klass) { return klass->genericContainerIndex; }
    inline bool IsArray(const KovraClass* klass) { return klass->rank > 0; }
    bool IsInterface(const KovraClass* klass);
    bool IsNullable(const KovraClass* klass);
    const KovraType* GetEnumBaseType(const KovraClass* klass);
    const char* GetAssemblyName(const KovraClass* klass);
}

namespace kovra::vm::FieldPlacement
{
    // Size and alignment of a field of this type, structures by their class.
    SizeAndAlignment SizeAndAlignmentOf(const KovraType* type);
}

// The steps of array classes that class set-up runs.
namespace kovra::vm::ArrayClassSetup
{
    std::vector<KovraClass*> CollectImpliedInterfaces(KovraClass* klass);
    void ChooseCastClass(KovraClass* klass);
    void BindInterfaces(KovraClass* klass);
    void SynthesiseMethods(KovraClass* klass);
    void BuildMethodTable(KovraClass* klass);
    void BindMethods(KovraClass* klass);
}
