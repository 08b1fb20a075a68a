#pragma once
// Resources embedded with an assembly: "Resources/<image name>-resources.dat" in the data
// directory, mapped read-only on first use and kept until shutdown. Little-endian:
// int32 H (directory size after this word), int32 N, N entries (int32 data size, int32 name
// length L, L name bytes), then the data back to back from offset 4 + H.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "libkovra/metadata/MetadataFormat.h"
#include "libkovra/metadata/Records.h"

struct KovraImageRecord;

namespace kovra::vm::ManifestResources
{
    struct Entry
    {
        size_t offset;  // from the start of the file
        uint32_t size;
    };

    // The named resource of a directory in memory. False (no resource) for anything that does not
    // fit the bytes: a file shorter than 8 bytes, a directory size, count, name length or data
    // range that reaches past the end, or negative numbers.
    bool Find(const uint8_t* bytes, size_t size, std::string_view name, Entry& entry);

    // The data address of the assembly's named resource and its size; null when the assembly has
    // no resource file or no such resource. The same resource gives the same address until shutdown.
    const uint8_t* FindForAssembly(KovraObject* assemblyObject, const KovraImageRecord* image, std::string_view name, uint32_t* size);
}

// The two tables behind the lookups, each operation under one process-wide mutex: per assembly
// object its mapped resource file, per (image record, resource name) the data address handed out.
namespace kovra::vm::ResourceCache
{
    struct MappedFile
    {
        const uint8_t* bytes = nullptr;  // null: the assembly has no readable resource file
        size_t size = 0;
    };

    void RememberFile(KovraObject* assemblyObject, MappedFile file);
    // False when nothing is remembered for the assembly.
    bool FindFile(KovraObject* assemblyObject, MappedFile* file);
    void RememberData(const KovraImageRecord* image, std::string_view name, const uint8_t* address);
    // The first entry of the image with a byte-equal name; null when none.
    const uint8_t* FindData(const KovraImageRecord* image, std::string_view name);
    // Shutdown: unmaps every remembered file and forgets both tables (a later start may reuse the
    // same image-record and object addresses).
    void Clear();
}
