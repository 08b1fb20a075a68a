#pragma once

// A seed file: the selector byte the target switches on, then the input. A seed that cannot be
// written ends the program with a failure, so a short seed set is never taken for a whole one.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

inline void WriteFuzzSeed(const std::string& path, uint8_t selector, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        std::exit(1);
    const bool written = std::fputc(selector, f) != EOF && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (std::fclose(f) != 0 || !written)
        std::exit(1);
}
