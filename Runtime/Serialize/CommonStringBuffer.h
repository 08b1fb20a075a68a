#pragma once

#include <cstddef>
#include <cstdint>

// The built-in block of common type-tree names. Stored trees may point into it (string offsets
// with bit 31 set), so its bytes are fixed: 99 NUL-terminated names in 1042 bytes, then one more
// NUL, the empty name at offset 1042.
constexpr size_t kCommonStringNamesSize = 1042;
constexpr size_t kCommonStringBufferSize = 1043;
constexpr uint32_t kCommonStringBit = 0x80000000u;
extern const char kCommonStringBuffer[kCommonStringBufferSize];

bool IsInCommonStringBuffer(const char* text);
// Offset of the equal name inside the buffer, or -1. A pointer into the buffer is taken as it is.
int32_t CommonStringLookup(const char* text);

struct BuiltinStringTable
{
    // The buffer's copy of the text, or null; null text gives null.
    static const char* Find(const char* text);
};
