#pragma once
// Managed strings: the header, a 32-bit length, the UTF-16 units and one zero unit after them, in
// pointer-free collector memory.
#include <cstddef>
#include <cstdint>

#include "libkovra/metadata/Records.h"

namespace kovra::vm::String
{
    // Counts below 0 or from 2^30 - 1 on raise System.OutOfMemoryException before anything is allocated.
    KovraString* New(const char* utf8);
    KovraString* NewFromUtf8(const char* bytes, uint32_t count);
    KovraString* NewUtf16(const char16_t* units, int32_t count);
    // Units not written yet (the terminator is): the caller fills them before managed code sees it.
    KovraString* NewSize(int32_t count);
    inline int32_t GetLength(const KovraString* string) { return string->length; }
    inline char16_t* GetChars(KovraString* string) { return string->chars; }
    // h = h * 31 + unit over the units, from 0, in 32-bit arithmetic.
    uint32_t GetHash(const KovraString* string);
    // Bytes asked of the collector for a string of that many units.
    constexpr uint64_t SizeOf(int32_t count) { return 2 * uint64_t(count) + 26; }
}
