#pragma once
// Reading, checking and printing a metadata file. The reader never reads past the buffer.
#include <cstdint>
#include <string>
#include <vector>

namespace kovra::metadump
{
    struct Report
    {
        std::string text;                 // what was printed
        std::vector<std::string> errors;  // faults found by the check
    };

    // Prints the summary (tables, assemblies, images, types); with `full`, every record too.
    // With `check`, verifies alignment, record sizes and index ranges.
    Report Dump(const std::vector<uint8_t>& file, bool full, bool check);
}
