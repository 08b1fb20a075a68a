#pragma once
// The metadata cache: the mapped metadata file joined with the two registration tables of the
// translated code. Indices become runtime records on first use, and every result is cached per
// index, so a hit is one array read. The file is checked once when it is opened; after that no
// lookup tests an index beyond the -1 and 0 conventions.
#include <cstddef>
#include <cstdint>
#include <string>

#include "libkovra/metadata/MetadataFormat.h"
#include "libkovra/metadata/Records.h"

struct ImageNameIndex;

// Runtime record of one image of the metadata file.
struct KovraImageRecord
{
    const char* name;
    int32_t assemblyIndex;
    int32_t typeStart;
    uint32_t typeCount;
    int32_t entryPointIndex;
    ImageNameIndex* nameIndex;  // built on first lookup by name
};

namespace kovra::vm::MetadataFile
{
    struct Mapping
    {
        const uint8_t* bytes = nullptr;
        size_t size = 0;
    };

    // Maps the named file of the metadata directory whole and read-only. False with the reason
    // when it cannot be opened or mapped; an empty file maps to no bytes.
    bool Map(const char* fileName, Mapping& mapping, std::string& path, std::string& fault);
}

namespace kovra::vm::MetadataCache
{
    constexpr const char* kFileName = "global-metadata.dat";

    // Start-up, in this order.
    void AcceptRegistration(const KovraCodeTables* code, const KovraMetadataTables* metadata);
    // Maps and checks the file, registers its assemblies and builds the images. On a fault, false
    // with one line naming the file and the fault.
    bool Open(std::string& fault);
    // The same over bytes already in memory (kept by the caller for the life of the cache).
    bool OpenBytes(const uint8_t* bytes, size_t size, std::string& fault);
    void PrepareLiteralAndGenericMethodTables();
    // Shutdown: forgets every cached record (the pools that hold them are released next).
    void Release();

    const KovraCodeTables* CodeRegistration();
    const KovraMetadataTables* MetadataRegistration();

    // Lookups of translated code.
    KovraClass* GetClassFromTypeIndex(int32_t index);
    const KovraType* GetTypeFromIndex(int32_t index);
    // The type's System.Type object (Reflection's one), kept per index after the first lookup.
    KovraObject* GetTypeObjectFromIndex(int32_t index);
    const KovraMethodInfo* GetMethodFromIndex(uint32_t value);
    KovraString* GetStringLiteralFromIndex(int32_t index);

    // Lookups of the runtime.
    const KovraMethodInfo* MethodForDefinition(int32_t index);
    const KovraMethodInfo* GenericMethodForSpec(int32_t index);
    KovraClass* ClassForDefinition(int32_t index);

    // Records in the mapped file.
    const char* IdentifierAt(int32_t index);
    // The UTF-8 bytes of a string literal, not terminated.
    const char* StringLiteralAt(int32_t index, uint32_t* length);
    int32_t StringLiteralCount();
    KovraImageRecord* ImageAt(int32_t index);
    const KovraAssemblyDefinition* AssemblyDefinitionAt(int32_t index);
    const KovraTypeDefinition* TypeDefinitionAt(int32_t index);
    const KovraMethodDefinition* MethodDefinitionAt(int32_t index);
    const KovraParameterDefinition* ParameterDefinitionAt(int32_t index);
    const KovraFieldDefinition* FieldDefinitionAt(int32_t index);
    const KovraPropertyDefinition* PropertyDefinitionAt(int32_t index);
    const KovraEventDefinition* EventDefinitionAt(int32_t index);
    const KovraGenericContainerRecord* GenericContainerAt(int32_t index);
    const KovraGenericParameterRecord* GenericParameterAt(int32_t index);
    const KovraGenericContextEntry* ContextEntryAt(int32_t index);
    uint32_t VTableEntryAt(int32_t index);
    KovraInterfaceOffsetEntry InterfaceOffsetAt(int32_t index);
    KovraClass* NestedTypeAt(int32_t index);
    const KovraType* InterfaceTypeAt(int32_t index);
    const uint8_t* FieldDefaultDataAt(int32_t offset);
    const uint8_t* ParameterDefaultDataAt(int32_t offset);

    int32_t ImageCount();
    int32_t AssemblyCount();
    int32_t TypeDefinitionCount();

    // The code registration's tables; -1 gives null.
    KovraMethodPointer MethodCodeAt(int32_t index);
    KovraInvoker InvokerAt(int32_t index);
    const KovraMarshalFunctions* MarshalFunctionsAt(int32_t index);

    int32_t FieldOffsetAt(int32_t fieldIndex);
    const KovraTypeDefinitionSizes& TypeSizesAt(int32_t typeDefinitionIndex);

    const KovraFieldDefaultValue* FieldDefaultRecordFor(const KovraFieldInfo* field);
    const KovraParameterDefaultValue* ParameterDefaultRecordFor(const KovraMethodInfo* method, int32_t position);

    int32_t TypeDefinitionIndexOf(const KovraTypeDefinition* definition);
    int32_t GenericParameterIndexOf(const KovraGenericParameterRecord* parameter);
}
