#pragma once
// The check of a metadata file. The runtime reads the file's records in place and answers lookups
// with plain array reads, so the file, which is outside input, is checked once when it is opened:
// every table inside the file with whole records, the identifier table terminated, every index a
// record holds in range, and, given the registration of the translated code, that file and code
// belong to one managed set. kovra-metadump prints the same faults.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct KovraCodeTables;
struct KovraMetadataTables;

namespace kovra::metadata
{
    struct TableInfo
    {
        const char* name;
        size_t headerOffset;
        int recordSize;  // 1 for byte tables
    };

    // The tables the runtime reads, in header order.
    extern const TableInfo kTables[21];

    enum class CheckDepth
    {
        kTables,   // header and table extents only: enough to read records safely by index
        kRecords,  // and every index the records hold
    };

    struct Registration
    {
        const KovraCodeTables* code = nullptr;
        const KovraMetadataTables* metadata = nullptr;
    };

    // Appends a line per fault to `faults`; stops after the first unless `allFaults`. True when
    // nothing was found. A registration with null tables is not checked.
    bool CheckMetadataFile(const uint8_t* bytes, size_t size, CheckDepth depth, const Registration& registration,
                           std::vector<std::string>& faults, bool allFaults);
}
