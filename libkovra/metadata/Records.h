#pragma once
// Records shared by the runtime and the translated code: the object header, strings and arrays,
// type, class, member and method records, and the two registration records the translated code
// hands over.
// Every size and offset here is fixed by the metadata and the translated code: checked below.
#include <cstddef>
#include <cstdint>

static_assert(sizeof(void*) == 8, "the managed runtime is built for x86-64 only");
#if !defined(__x86_64__)
#error "the managed runtime is built for x86-64 only"
#endif

struct KovraClass;    // class record: owned by class set-up
struct KovraMonitor;  // lock record: owned by the monitors
struct KovraMethodInfo;

// Header of every managed object.
struct KovraObject
{
    KovraClass* klass;
    KovraMonitor* monitor;
};

// System.String: length in UTF-16 units, the units, then one zero unit.
struct KovraString : KovraObject
{
    int32_t length;
    char16_t chars[1];
};

struct KovraArrayBounds
{
    uint32_t length;
    int32_t lowerBound;
};

// Managed array; elements start at byte 32.
struct KovraArray : KovraObject
{
    KovraArrayBounds* bounds;  // null for one-dimensional zero-based arrays
    uint32_t length;           // total element count
    alignas(8) uint8_t elements[1];
};

struct KovraArrayType;
struct KovraGenericClassInstance;

// Type record: a data word and a 32-bit word of attributes, element type, modifiers and flags.
struct KovraType
{
    union Data
    {
        int32_t typeDefinitionIndex;       // VALUETYPE, CLASS (and the primitives, for their class)
        int32_t genericParameterIndex;     // VAR, MVAR
        const KovraType* type;             // PTR, SZARRAY
        const KovraArrayType* array;       // ARRAY
        KovraGenericClassInstance* genericClass;  // GENERICINST
        void* word;
    } data;
    uint32_t bits;

    constexpr uint32_t Attributes() const { return bits & 0xFFFFu; }
    constexpr uint8_t ElementType() const { return uint8_t((bits >> 16) & 0xFFu); }
    constexpr uint32_t ModifierCount() const { return (bits >> 24) & 0x3Fu; }
    constexpr bool IsByRef() const { return (bits >> 30) & 1u; }
    constexpr bool IsPinned() const { return (bits >> 31) & 1u; }
    static constexpr uint32_t MakeBits(uint32_t attrs, uint8_t elementType, bool byRef)
    {
        return (attrs & 0xFFFFu) | (uint32_t(elementType) << 16) | (byRef ? (1u << 30) : 0u);
    }
};

struct KovraArrayType
{
    const KovraType* elementType;
    uint8_t rank;
    uint8_t sizeCount;
    uint8_t lowerBoundCount;
    const int32_t* sizes;
    const int32_t* lowerBounds;
};

// Interned list of type arguments.
struct KovraTypeArgumentList
{
    uint32_t count;
    const KovraType* const* arguments;
};

struct KovraTypeArgumentContext
{
    const KovraTypeArgumentList* classArguments;
    const KovraTypeArgumentList* methodArguments;
};

struct KovraGenericClassInstance
{
    int32_t typeDefinitionIndex;
    KovraTypeArgumentContext context;
    KovraClass* cachedClass;
};

struct KovraGenericMethodInstance
{
    const KovraMethodInfo* methodDefinition;
    KovraTypeArgumentContext context;
};

struct KovraParameterInfo
{
    const char* name;
    int32_t position;
    uint32_t token;
    int32_t customAttributeIndex;
    const KovraType* parameterType;
};

using KovraMethodPointer = void (*)();
// Uniform calling stub: element i of args is the argument itself for a reference parameter and
// the address of the value for a value-type or by-reference one; the result comes back boxed.
using KovraInvoker = KovraObject* (*)(const KovraMethodInfo* method, void* receiver, void** args);

struct KovraMethodInfo
{
    KovraMethodPointer methodPointer;
    KovraInvoker invoker;
    const char* name;
    KovraClass* declaringClass;
    const KovraType* returnType;
    const KovraParameterInfo* parameters;
    const void* definitionData;  // method definition, or resolved context entries when inflated
    const void* genericData;     // generic container, or KovraGenericMethodInstance when inflated
    int32_t customAttributeIndex;
    uint32_t token;
    uint16_t flags;
    uint16_t iflags;
    uint16_t slot;
    uint8_t parameterCount;
    uint8_t isGeneric : 1;
    uint8_t isInflated : 1;
};

struct KovraFieldInfo
{
    const char* name;
    const KovraType* type;  // its attribute bits are the field's: 0x10 static, 0x40 literal, 0x100 RVA, 0x8000 default
    KovraClass* parent;
    int32_t offset;  // instance fields from the object start (header included), statics from the static block, -1 thread-static
    int32_t customAttributeIndex;
};

struct KovraPropertyInfo
{
    KovraClass* parent;
    const char* name;
    const KovraMethodInfo* get;
    const KovraMethodInfo* set;
    uint32_t attrs;
    int32_t customAttributeIndex;
};

struct KovraEventInfo
{
    const char* name;
    const KovraType* eventType;
    KovraClass* parent;
    const KovraMethodInfo* add;
    const KovraMethodInfo* remove;
    const KovraMethodInfo* raise;
    int32_t customAttributeIndex;
};

// An interface a class implements and the vtable slot where its methods start.
struct KovraInterfaceOffsetPair
{
    KovraClass* interfaceType;
    int32_t offset;
};

struct KovraImageRecord;
struct KovraTypeDefinition;

// Flag bits of KovraClass::flags.
enum KovraClassFlags : uint16_t
{
    kClassValueType = 0x001,
    kClassInitialized = 0x002,
    kClassEnum = 0x004,
    kClassGenericDefinition = 0x008,
    kClassHasReferences = 0x010,
    kClassInitInProgress = 0x020,
    kClassFieldsLaidOut = 0x040,
    kClassHasFinalizer = 0x080,
    kClassHasStaticConstructor = 0x100,
    kClassBlittable = 0x200,
};

// Class record: one per type, never freed. Word 0 is the image and word 1 the collector
// descriptor: typed allocation stores the class in an object's first word and reads the mark
// descriptor from the class's second word.
struct KovraClass
{
    const KovraImageRecord* image;
    uintptr_t gcDescriptor;
    const char* name;
    const char* namespaze;
    const KovraType* byvalType;
    const KovraType* thisArgType;
    KovraClass* elementClass;
    KovraClass* castClass;
    KovraClass* declaringType;
    KovraClass* parent;
    KovraGenericClassInstance* genericClass;
    const KovraTypeDefinition* typeDefinition;
    KovraFieldInfo* fields;
    const KovraEventInfo* events;
    const KovraPropertyInfo* properties;
    const KovraMethodInfo** methods;
    KovraClass** nestedTypes;
    KovraClass** implementedInterfaces;
    const KovraMethodInfo** vtable;
    KovraInterfaceOffsetPair* interfaceOffsets;
    void* staticFields;
    const void** genericSharingData;
    KovraClass** typeHierarchy;  // ancestors from System.Object down to the class itself
    int32_t cctorStarted;
    int32_t cctorFinished;
    uint64_t cctorThread;
    int32_t genericContainerIndex;
    int32_t customAttributeIndex;
    uint32_t instanceSize;  // the 16-byte header included
    uint32_t actualSize;
    uint32_t elementSize;
    int32_t nativeSize;
    uint32_t staticFieldsSize;
    uint32_t threadStaticFieldsSize;
    int32_t threadStaticOffset;
    uint32_t typeAttributes;
    uint16_t methodCount;
    uint16_t propertyCount;
    uint16_t fieldCount;
    uint16_t eventCount;
    uint16_t nestedTypeCount;
    uint16_t vtableCount;
    uint16_t interfacesCount;
    uint16_t interfaceOffsetsCount;
    uint8_t typeHierarchyDepth;
    uint8_t rank;
    uint8_t minimumAlignment;
    uint8_t packingSize;
    uint16_t flags;
};

// Custom-attribute cache record filled by a generator.
struct KovraAttributeCache
{
    int32_t count;
    KovraObject** attributes;
};
using KovraAttributeGenerator = void (*)(KovraAttributeCache* cache);

struct KovraMarshalFunctions
{
    void (*toNative)();
    void (*fromNative)();
    void (*cleanup)();
};

struct KovraGenericMethodTableEntry
{
    int32_t methodSpecIndex;
    int32_t methodPointerIndex;
    int32_t invokerIndex;
};

struct KovraMethodSpec
{
    int32_t methodDefinitionIndex;
    int32_t classInstanceIndex;   // generic instances table, -1 none
    int32_t methodInstanceIndex;  // generic instances table, -1 none
};

struct KovraTypeDefinitionSizes
{
    int32_t instanceSize;
    int32_t nativeSize;
    int32_t staticFieldsSize;
    int32_t threadStaticFieldsSize;
};

// Code registration: seven (count, table) pairs.
struct KovraCodeTables
{
    uint32_t methodPointersCount;
    const KovraMethodPointer* methodPointers;
    uint32_t unusedCount;  // always 0
    const void* unusedTable;
    uint32_t functionTableCount;  // not read
    const KovraMethodPointer* functionTable;
    uint32_t marshalFunctionsCount;
    const KovraMarshalFunctions* marshalFunctions;
    uint32_t genericMethodPointersCount;
    const KovraMethodPointer* genericMethodPointers;
    uint32_t invokersCount;
    const KovraInvoker* invokers;
    uint32_t attributeGeneratorsCount;
    const KovraAttributeGenerator* attributeGenerators;
};

// Metadata registration: eight (count, table) pairs.
struct KovraMetadataTables
{
    uint32_t genericClassesCount;
    KovraGenericClassInstance* const* genericClasses;
    uint32_t genericInstancesCount;
    const KovraTypeArgumentList* const* genericInstances;
    uint32_t genericMethodTableCount;
    const KovraGenericMethodTableEntry* genericMethodTable;
    uint32_t typesCount;
    const KovraType* const* types;
    uint32_t methodSpecsCount;
    const KovraMethodSpec* methodSpecs;
    uint32_t methodUsagesCount;
    const uint32_t* methodUsages;
    uint32_t fieldOffsetsCount;
    const int32_t* fieldOffsets;
    uint32_t typeDefinitionSizesCount;
    const KovraTypeDefinitionSizes* typeDefinitionSizes;
};

// Objects derive from their header, which the compiler lays out as the plain record it is.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#define KOVRA_RECORD_AT(T, field, off) static_assert(offsetof(T, field) == (off), #T "::" #field)
static_assert(sizeof(KovraObject) == 16);
KOVRA_RECORD_AT(KovraString, length, 16);
KOVRA_RECORD_AT(KovraString, chars, 20);
static_assert(sizeof(KovraArrayBounds) == 8);
KOVRA_RECORD_AT(KovraArray, bounds, 16);
KOVRA_RECORD_AT(KovraArray, length, 24);
KOVRA_RECORD_AT(KovraArray, elements, 32);
static_assert(sizeof(KovraType) == 16);
KOVRA_RECORD_AT(KovraType, bits, 8);
static_assert(sizeof(KovraTypeArgumentList) == 16);
static_assert(sizeof(KovraTypeArgumentContext) == 16);
static_assert(sizeof(KovraGenericClassInstance) == 32);
KOVRA_RECORD_AT(KovraGenericClassInstance, context, 8);
KOVRA_RECORD_AT(KovraGenericClassInstance, cachedClass, 24);
static_assert(sizeof(KovraGenericMethodInstance) == 24);
static_assert(sizeof(KovraParameterInfo) == 32);
KOVRA_RECORD_AT(KovraMethodInfo, methodPointer, 0);
KOVRA_RECORD_AT(KovraMethodInfo, invoker, 8);
KOVRA_RECORD_AT(KovraMethodInfo, customAttributeIndex, 64);
KOVRA_RECORD_AT(KovraMethodInfo, flags, 72);
KOVRA_RECORD_AT(KovraMethodInfo, slot, 76);
KOVRA_RECORD_AT(KovraMethodInfo, parameterCount, 78);
static_assert(sizeof(KovraMethodInfo) == 80);
static_assert(sizeof(KovraFieldInfo) == 32);
static_assert(sizeof(KovraPropertyInfo) == 40);
static_assert(sizeof(KovraEventInfo) == 56);
static_assert(sizeof(KovraInterfaceOffsetPair) == 16);
KOVRA_RECORD_AT(KovraClass, image, 0);
KOVRA_RECORD_AT(KovraClass, gcDescriptor, 8);
KOVRA_RECORD_AT(KovraClass, name, 16);
KOVRA_RECORD_AT(KovraClass, byvalType, 32);
KOVRA_RECORD_AT(KovraClass, parent, 72);
KOVRA_RECORD_AT(KovraClass, typeDefinition, 88);
KOVRA_RECORD_AT(KovraClass, vtable, 144);
KOVRA_RECORD_AT(KovraClass, typeHierarchy, 176);
KOVRA_RECORD_AT(KovraClass, cctorStarted, 184);
KOVRA_RECORD_AT(KovraClass, cctorThread, 192);
KOVRA_RECORD_AT(KovraClass, instanceSize, 208);
KOVRA_RECORD_AT(KovraClass, typeAttributes, 236);
KOVRA_RECORD_AT(KovraClass, methodCount, 240);
KOVRA_RECORD_AT(KovraClass, typeHierarchyDepth, 256);
KOVRA_RECORD_AT(KovraClass, flags, 260);
static_assert(sizeof(KovraClass) == 264);
static_assert(sizeof(KovraAttributeCache) == 16);
static_assert(sizeof(KovraMarshalFunctions) == 24);
static_assert(sizeof(KovraGenericMethodTableEntry) == 12);
static_assert(sizeof(KovraMethodSpec) == 12);
static_assert(sizeof(KovraTypeDefinitionSizes) == 16);
static_assert(sizeof(KovraCodeTables) == 7 * 16);
KOVRA_RECORD_AT(KovraCodeTables, invokers, 88);
static_assert(sizeof(KovraMetadataTables) == 8 * 16);
KOVRA_RECORD_AT(KovraMetadataTables, types, 56);
KOVRA_RECORD_AT(KovraMetadataTables, typeDefinitionSizes, 120);
#undef KOVRA_RECORD_AT
#pragma GCC diagnostic pop
