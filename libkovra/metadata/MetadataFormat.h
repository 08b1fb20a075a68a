/*
 * Lays out the metadata file byte for byte, so the same structs serve for writing it and for
 * reading it in place. Reading starts at KovraMetadataFileHeader, whose (offset, size) pairs lead
 * to the tables. From there records refer to one another by index, not by pointer, and an owner
 * claims a run of records in another table through a start and a count. Images lead to type
 * definitions this way, and type definitions to their fields, methods, properties and events. The
 * assertions at the end pin sizes and key offsets, so a changed record stops the build instead of
 * shifting later reads.
 */
#pragma once
// Records of "global-metadata.dat". Shared by the runtime (which reads the file in place) and
// kovragen (which writes it). All integers little-endian; indices signed 32-bit, -1 = none.
#include <cstddef>
#include <cstdint>

static_assert(sizeof(void*) == 8, "the managed runtime is built for x86-64 only");
// Fields are loaded straight from the file bytes with no swapping. On a big-endian machine a
// stored 1 would read as 0x01000000.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the metadata file is little-endian");

namespace kovra::metadata
{
    // Header words at offset 0 and 4 are ours to define: the runtime checks neither.
    constexpr int32_t kFileMagic = 0x4D4B5650;  // "PVKM" read as little-endian bytes
    constexpr int32_t kFileVersion = 1;
    // Zero cannot mean "none", because index 0 names the first record of a table.
    constexpr int32_t kNone = -1;
    // Element-type codes the generator and the runtime both use.
    enum ElementType : uint8_t
    {
        // Each code must fit 8 bits: KovraType keeps it in bits 16 to 23 of its bits word, so
        // kElementClass (0x12) appears there as 0x00120000. The values are stored data, so
        // renumbering one changes the meaning of existing files and translated code.
        kElementEnd = 0x00, kElementVoid = 0x01, kElementBoolean = 0x02, kElementChar = 0x03,
        kElementI1 = 0x04, kElementU1 = 0x05, kElementI2 = 0x06, kElementU2 = 0x07,
        kElementI4 = 0x08, kElementU4 = 0x09, kElementI8 = 0x0A, kElementU8 = 0x0B,
        kElementR4 = 0x0C, kElementR8 = 0x0D, kElementString = 0x0E, kElementPtr = 0x0F,
        kElementByRef = 0x10, kElementValueType = 0x11, kElementClass = 0x12, kElementVar = 0x13,
        kElementArray = 0x14, kElementGenericInst = 0x15, kElementTypedByRef = 0x16,
        kElementI = 0x18, kElementU = 0x19, kElementFnPtr = 0x1B, kElementObject = 0x1C,
        kElementSzArray = 0x1D, kElementMVar = 0x1E,
    };
    // Kinds of generic-context entries.
    enum ContextEntryKind : int32_t
    {
        // Values of KovraGenericContextEntry::kind, hence the int32_t base. No kind is 0, so a
        // zero-filled entry matches none of them.
        kContextType = 1, kContextClass = 2, kContextMethod = 3,
    };
    // Bits of KovraTypeDefinition::bitfield.
    enum TypeDefinitionBits : uint32_t
    {
        kTypeBitValueType = 1u << 0, kTypeBitEnum = 1u << 1, kTypeBitHasFinalizer = 1u << 2,
        kTypeBitHasStaticConstructor = 1u << 3, kTypeBitBlittable = 1u << 4,
        // The packing field takes bits 5 to 8 and is read as (bitfield & kTypeBitPackingMask) >>
        // kTypeBitPackingShift. For bitfield 0x61 the mask leaves 0x60 and the shift gives 3,
        // while bit 0 separately marks a value type. The shift is a bit position, not a flag to
        // test, and a new flag must start at bit 9.
        kTypeBitPackingShift = 5, kTypeBitPackingMask = 0xFu << 5,
    };
    // Top bit of a method-usage value: the rest indexes a method specialisation record.
    constexpr uint32_t kMethodUsageGenericBit = 0x80000000u;
}

// One (offset, size) pair of the header; sizes in bytes.
struct KovraMetadataTableLocation
{
    // Counted from the start of the file. Being signed 32-bit, it cannot address anything at or
    // beyond 2 GiB.
    int32_t offset;
    // The record count is this divided by the record size: a methods table of 112 bytes holds two
    // 56-byte records.
    int32_t size;
};

struct KovraMetadataFileHeader
{
    int32_t magic;                       // 0: not read by the runtime
    int32_t version;                     // 4: not read by the runtime
    KovraMetadataTableLocation stringLiterals;          // 8
    KovraMetadataTableLocation stringLiteralData;       // 16
    KovraMetadataTableLocation identifiers;             // 24
    KovraMetadataTableLocation events;                  // 32
    KovraMetadataTableLocation properties;              // 40
    KovraMetadataTableLocation methods;                 // 48
    KovraMetadataTableLocation parameterDefaultValues;  // 56
    KovraMetadataTableLocation fieldDefaultValues;      // 64
    KovraMetadataTableLocation defaultValueData;        // 72
    // Keeps its eight bytes although nothing reads it; removing it would move each later pair and
    // break the offsets asserted below.
    KovraMetadataTableLocation unused80;                // 80: not read
    KovraMetadataTableLocation parameters;              // 88
    KovraMetadataTableLocation fields;                  // 96
    KovraMetadataTableLocation genericParameters;       // 104
    KovraMetadataTableLocation unused112;               // 112: not read
    KovraMetadataTableLocation genericContainers;       // 120
    KovraMetadataTableLocation nestedTypes;             // 128
    KovraMetadataTableLocation interfaces;              // 136
    KovraMetadataTableLocation vtableMethods;           // 144
    KovraMetadataTableLocation interfaceOffsets;        // 152
    KovraMetadataTableLocation typeDefinitions;         // 160
    KovraMetadataTableLocation genericContextEntries;   // 168
    KovraMetadataTableLocation images;                  // 176
    KovraMetadataTableLocation assemblies;              // 184
};

struct KovraStringLiteralRecord
{
    // The length is explicit, so a literal may contain zero bytes. With length 5 and dataOffset 12
    // it covers bytes 12 to 16 of the literal data.
    int32_t length;      // bytes
    int32_t dataOffset;  // into the string-literal data
};

struct KovraEventDefinition
{
    int32_t nameIndex;
    int32_t typeIndex;
    // Relative, unlike the absolute indices elsewhere: add the declaring type's methodStart to
    // reach the method record. With methodStart 120, a value of 3 means method definition 123.
    int32_t add;     // position in the declaring class's method list
    int32_t remove;
    int32_t raise;
    int32_t customAttributeIndex;
};

struct KovraPropertyDefinition
{
    int32_t nameIndex;
    // Relative to methodStart, as for events. The record has no type index of its own, unlike an
    // event.
    int32_t get;  // position in the declaring class's method list
    int32_t set;
    uint32_t attrs;
    int32_t customAttributeIndex;
};

struct KovraMethodDefinition
{
    int32_t nameIndex;
    int32_t declaringType;         // type-definition index
    int32_t returnType;            // type-usage index
    // First of parameterCount consecutive records in the parameters table: start 30 with count 2
    // covers records 30 and 31.
    int32_t parameterStart;
    int32_t customAttributeIndex;
    int32_t genericContainerIndex;
    int32_t methodIndex;           // code registration: method pointer, -1 without code
    int32_t invokerIndex;
    int32_t unused32;              // not read
    // Start and count of a run in genericContextEntries, the table that type definitions also draw
    // their runs from.
    int32_t contextEntryStart;
    int32_t contextEntryCount;
    uint32_t token;
    uint16_t flags;
    uint16_t iflags;
    uint16_t slot;
    uint16_t parameterCount;
};

struct KovraParameterDefaultValue
{
    int32_t parameterIndex;
    int32_t typeIndex;
    int32_t dataIndex;  // -1: the default is null
};

struct KovraFieldDefaultValue
{
    // The link runs only this way: KovraFieldDefinition holds no index of its default, so finding
    // one means matching on fieldIndex.
    int32_t fieldIndex;
    int32_t typeIndex;
    int32_t dataIndex;
};

struct KovraParameterDefinition
{
    int32_t nameIndex;
    uint32_t token;
    int32_t customAttributeIndex;
    int32_t typeIndex;
};

struct KovraFieldDefinition
{
    int32_t nameIndex;
    int32_t typeIndex;
    int32_t customAttributeIndex;
};

struct KovraGenericParameterRecord
{
    int32_t ownerIndex;  // generic container
    int32_t nameIndex;
    // Two 16-bit fields together fill one 4-byte word, which keeps unused12 at byte 12 without
    // padding.
    uint16_t position;   // within the container (read by inflation through the type's data word)
    uint16_t flags;      // variance and constraint flags
    int32_t unused12;    // not read
};

struct KovraGenericContainerRecord
{
    // Test isMethod before using this, since the same number names a different record in each
    // table.
    int32_t ownerIndex;  // type definition, or method definition when isMethod
    int32_t typeArgc;
    int32_t isMethod;
    // The container's parameters are typeArgc consecutive records from here: start 40 with
    // typeArgc 2 covers 40 and 41, and each points back through ownerIndex.
    int32_t genericParameterStart;
};

struct KovraInterfaceOffsetEntry
{
    int32_t interfaceTypeIndex;
    // Vtable slot where the interface's methods begin; with offset 6, its third method is in slot
    // 8.
    int32_t offset;
};

struct KovraTypeDefinition
{
    int32_t nameIndex;
    int32_t namespaceIndex;
    int32_t customAttributeIndex;
    int32_t byvalTypeIndex;
    int32_t byrefTypeIndex;
    int32_t declaringTypeIndex;
    int32_t parentIndex;
    int32_t elementTypeIndex;
    int32_t contextEntryStart;
    int32_t contextEntryCount;
    int32_t genericContainerIndex;
    int32_t unused44;  // not read
    int32_t marshalingFunctionsIndex;
    uint32_t flags;
    // This and the seven starts after it pair with the counts below by name, not by position, as
    // the two groups are ordered differently. fieldStart 200 with fieldCount 3 covers fields 200
    // to 202.
    int32_t fieldStart;
    int32_t methodStart;
    int32_t eventStart;
    int32_t propertyStart;
    int32_t nestedTypesStart;
    int32_t interfacesStart;
    int32_t vtableStart;
    int32_t interfaceOffsetsStart;
    // The eight counts stand in the same order as in KovraClass. They fill exactly 16 bytes, so
    // bitfield follows at byte 104 unpadded; a ninth would add two bytes of padding as well.
    uint16_t methodCount;
    uint16_t propertyCount;
    uint16_t fieldCount;
    uint16_t eventCount;
    uint16_t nestedTypeCount;
    uint16_t vtableCount;
    uint16_t interfacesCount;
    uint16_t interfaceOffsetsCount;
    uint32_t bitfield;
};

struct KovraGenericContextEntry
{
    int32_t kind;
    // What this refers to depends on kind, so read kind first.
    int32_t data;
};

struct KovraImageDefinition
{
    int32_t nameIndex;
    int32_t assemblyIndex;
    // The image owns typeCount consecutive type definitions from here.
    int32_t typeStart;
    uint32_t typeCount;
    int32_t entryPointIndex;
};

struct KovraAssemblyNameDefinition
{
    int32_t nameIndex;
    int32_t cultureIndex;  // -1: neutral
    int32_t unused8;       // not read
    int32_t unused12;      // not read
    int32_t hashAlgorithm;
    int32_t unused20;      // not read
    uint32_t flags;        // 0x100 retargetable
    int32_t major;
    int32_t minor;
    int32_t build;
    int32_t revision;
    // Stored inline as raw bytes, not as an index into another table.
    uint8_t publicKeyToken[8];
};

struct KovraAssemblyDefinition
{
    // Images and assemblies refer to each other: this index and
    // KovraImageDefinition::assemblyIndex must be kept in step.
    int32_t imageIndex;
    int32_t customAttributeIndex;
    KovraAssemblyNameDefinition aname;
};

// The message joins type and field, so a failure names the member that moved. The macro is
// undefined at the end because Records.h defines one of the same name.
#define KOVRA_RECORD_AT(T, field, off) static_assert(offsetof(T, field) == (off), #T "::" #field)
static_assert(sizeof(KovraMetadataTableLocation) == 8);
// Two 4-byte words plus 23 pairs of 8 bytes: 8 + 184 = 192.
static_assert(sizeof(KovraMetadataFileHeader) == 192);
KOVRA_RECORD_AT(KovraMetadataFileHeader, stringLiterals, 8);
KOVRA_RECORD_AT(KovraMetadataFileHeader, identifiers, 24);
KOVRA_RECORD_AT(KovraMetadataFileHeader, methods, 48);
KOVRA_RECORD_AT(KovraMetadataFileHeader, defaultValueData, 72);
KOVRA_RECORD_AT(KovraMetadataFileHeader, parameters, 88);
KOVRA_RECORD_AT(KovraMetadataFileHeader, genericParameters, 104);
KOVRA_RECORD_AT(KovraMetadataFileHeader, genericContainers, 120);
KOVRA_RECORD_AT(KovraMetadataFileHeader, typeDefinitions, 160);
KOVRA_RECORD_AT(KovraMetadataFileHeader, assemblies, 184);
static_assert(sizeof(KovraStringLiteralRecord) == 8);
static_assert(sizeof(KovraEventDefinition) == 24);
static_assert(sizeof(KovraPropertyDefinition) == 20);
static_assert(sizeof(KovraMethodDefinition) == 56);
KOVRA_RECORD_AT(KovraMethodDefinition, methodIndex, 24);
KOVRA_RECORD_AT(KovraMethodDefinition, contextEntryStart, 36);
KOVRA_RECORD_AT(KovraMethodDefinition, token, 44);
KOVRA_RECORD_AT(KovraMethodDefinition, flags, 48);
KOVRA_RECORD_AT(KovraMethodDefinition, slot, 52);
KOVRA_RECORD_AT(KovraMethodDefinition, parameterCount, 54);
static_assert(sizeof(KovraParameterDefaultValue) == 12);
static_assert(sizeof(KovraFieldDefaultValue) == 12);
static_assert(sizeof(KovraParameterDefinition) == 16);
static_assert(sizeof(KovraFieldDefinition) == 12);
static_assert(sizeof(KovraGenericParameterRecord) == 16);
static_assert(sizeof(KovraGenericContainerRecord) == 16);
static_assert(sizeof(KovraInterfaceOffsetEntry) == 8);
// 22 four-byte fields, eight 16-bit counts and the bitfield: 88 + 16 + 4 = 108.
static_assert(sizeof(KovraTypeDefinition) == 108);
KOVRA_RECORD_AT(KovraTypeDefinition, marshalingFunctionsIndex, 48);
KOVRA_RECORD_AT(KovraTypeDefinition, flags, 52);
KOVRA_RECORD_AT(KovraTypeDefinition, interfaceOffsetsStart, 84);
KOVRA_RECORD_AT(KovraTypeDefinition, methodCount, 88);
KOVRA_RECORD_AT(KovraTypeDefinition, interfaceOffsetsCount, 102);
KOVRA_RECORD_AT(KovraTypeDefinition, bitfield, 104);
static_assert(sizeof(KovraGenericContextEntry) == 8);
static_assert(sizeof(KovraImageDefinition) == 20);
static_assert(sizeof(KovraAssemblyDefinition) == 60);
KOVRA_RECORD_AT(KovraAssemblyDefinition, aname, 8);
// Measured from the outer record: aname starts at 8 and four 4-byte fields precede this one,
// giving 24.
KOVRA_RECORD_AT(KovraAssemblyDefinition, aname.hashAlgorithm, 24);
KOVRA_RECORD_AT(KovraAssemblyDefinition, aname.flags, 32);
KOVRA_RECORD_AT(KovraAssemblyDefinition, aname.major, 36);
KOVRA_RECORD_AT(KovraAssemblyDefinition, aname.revision, 48);
KOVRA_RECORD_AT(KovraAssemblyDefinition, aname.publicKeyToken, 52);
#undef KOVRA_RECORD_AT
