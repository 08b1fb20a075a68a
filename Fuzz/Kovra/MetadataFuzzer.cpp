// Feeds arbitrary bytes to the metadata file check, as the runtime opens a file against the test
// set's registration. Whatever the check lets through is then read the way the runtime reads it:
// every record through the metadata cache, class records of the types, their methods and
// hierarchies. Nothing may read outside the bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "libkovra/metadata/MetadataFormat.h"
#include "libkovra/utils/Memory.h"
#include "libkovra/vm/Assembly.h"
#include "libkovra/vm/Class.h"
#include "libkovra/vm/MetadataCache.h"
#include "libkovra/vm/MetadataMemory.h"

using namespace kovra::vm;
using namespace kovra::metadata;

namespace
{
    // Keeps a value the reads produced, so they are not optimised away.
    inline void Keep(size_t value) { asm volatile("" : : "r"(value)); }

    void Touch(const char* text) { Keep(std::strlen(text)); }

    // Class records the runtime builds without the rest of the runtime: links that name classes by
    // definition (generic instances, arrays and pointers need the started runtime).
    bool Buildable(int32_t usage)
    {
        if (usage == -1) return true;
        uint8_t code = MetadataCache::GetTypeFromIndex(usage)->ElementType();
        return code == kElementClass || code == kElementValueType || (code >= kElementVoid && code <= kElementString) || code == kElementObject ||
               code == kElementI || code == kElementU || code == kElementTypedByRef;
    }

    bool Buildable(const KovraTypeDefinition* def, int depth = 0)
    {
        if (depth > 64) return false;
        for (int32_t usage : {def->parentIndex, def->declaringTypeIndex, def->elementTypeIndex})
        {
            if (!Buildable(usage)) return false;
            if (usage == -1) continue;
            int32_t index = MetadataCache::GetTypeFromIndex(usage)->data.typeDefinitionIndex;
            if (!Buildable(MetadataCache::TypeDefinitionAt(index), depth + 1)) return false;
        }
        return true;
    }

    void ReadRecords()
    {
        for (int32_t i = 0; i < MetadataCache::ImageCount(); ++i) Touch(MetadataCache::ImageAt(i)->name);
        for (int32_t i = 0; i < MetadataCache::AssemblyCount(); ++i)
            Keep(size_t(AssemblyName::AssemblyNameToString(&MetadataCache::AssemblyDefinitionAt(i)->aname).size()));
        for (int32_t i = 0; i < MetadataCache::StringLiteralCount(); ++i)
        {
            uint32_t length;
            const char* bytes = MetadataCache::StringLiteralAt(i, &length);
            for (uint32_t k = 0; k < length; ++k) Keep(size_t(uint8_t(bytes[k])));
        }
        Assembly::Load("mscorlib");
        for (int32_t i = 0; i < MetadataCache::TypeDefinitionCount(); ++i)
        {
            const KovraTypeDefinition* def = MetadataCache::TypeDefinitionAt(i);
            Touch(MetadataCache::IdentifierAt(def->namespaceIndex));
            for (int32_t k = 0; k < def->vtableCount; ++k) Keep(size_t(MetadataCache::VTableEntryAt(def->vtableStart + k)));
            for (int32_t k = 0; k < def->interfaceOffsetsCount; ++k) Keep(size_t(MetadataCache::InterfaceOffsetAt(def->interfaceOffsetsStart + k).offset));
            for (int32_t k = 0; k < def->interfacesCount; ++k) Keep(size_t(MetadataCache::InterfaceTypeAt(def->interfacesStart + k)->bits));
            for (int32_t k = 0; k < def->propertyCount; ++k) Touch(MetadataCache::IdentifierAt(MetadataCache::PropertyDefinitionAt(def->propertyStart + k)->nameIndex));
            for (int32_t k = 0; k < def->eventCount; ++k) Touch(MetadataCache::IdentifierAt(MetadataCache::EventDefinitionAt(def->eventStart + k)->nameIndex));
            if (!Buildable(def)) continue;
            KovraClass* klass = MetadataCache::ClassForDefinition(i);
            Touch(klass->name);
            Class::SetupMethods(klass);
            Class::SetupTypeHierarchy(klass);
            for (uint16_t m = 0; klass->methods && m < klass->methodCount; ++m)
                for (uint8_t p = 0; p < klass->methods[m]->parameterCount; ++p) Touch(klass->methods[m]->parameters[p].name);
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool registered = (kovra::utils::StartupCallbackSet::RunAll(), true);
    (void)registered;
    MetadataMemory::CreatePools();
    std::string fault;
    if (MetadataCache::OpenBytes(data, size, fault)) ReadRecords();
    Class::ReleaseCaches();
    Assembly::ForgetAll();
    MetadataCache::Release();
    MetadataMemory::ReleasePools();
    return 0;
}
