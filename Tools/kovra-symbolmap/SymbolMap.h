#pragma once
// The extent of every function of an executable, from its ELF symbol table, at link-time addresses.
#include <cstdint>
#include <string>
#include <vector>

namespace kovra::symbolmap
{
    struct Extent
    {
        uint64_t start;
        uint32_t length;
    };

    // Every defined function with a size, sorted by start; one record per start, and a record that
    // overlaps the one before it dropped. False with an error text when the file is not a readable ELF.
    bool ReadFunctionExtents(const std::string& path, std::vector<Extent>& extents, std::string& error);
    // Sorts and drops duplicates and overlaps (kept apart for tests).
    void Normalise(std::vector<Extent>& extents);
    // The file's bytes: int32 count, then 8-byte start and 4-byte length per record, little-endian.
    std::vector<uint8_t> Encode(const std::vector<Extent>& extents);
}
