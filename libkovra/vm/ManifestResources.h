#pragma once
// Resources embedded with an assembly: "Resources/<image name>-resources.dat" in the data
// directory, mapped read-only on first use and kept for the rest of the run. Little-endian:
// int32 H (directory size after this word), int32 N, N entries (int32 data size, int32 name
// length L, L name bytes), then the data back to back from offset 4 + H.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "libkovra/metadata/MetadataFormat.h"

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
    // no resource file or no such resource. The same resource always gives the same address.
    const uint8_t* FindForImage(const KovraImageRecord* image, std::string_view name, uint32_t* size);
}
