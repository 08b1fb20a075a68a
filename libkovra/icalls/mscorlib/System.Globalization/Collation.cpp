// Culture-less comparison: ordinal comparison and search, and sort keys of the code units.
#include <cctype>
#include <cstring>

#include "KovraSet/InternalCalls.h"
#include "libkovra/icalls/ManagedText.h"
#include "libkovra/utils/StringUtils.h"
#include "libkovra/vm/Array.h"
#include "libkovra/vm/Runtime.h"

namespace kovra::icalls::mscorlib::System::Globalization::Collation
{
    namespace
    {
        constexpr int32_t kIgnoreCase = 0x00000001;
        constexpr int32_t kOrdinalIgnoreCase = 0x10000000;
        constexpr int32_t kOrdinal = 0x40000000;
    }

    // No state is kept per culture: comparison, search and sort keys ignore the collator object
    // too, so there is nothing to create or release.
    void CreateCollatorNoOp(System_Object*, System_String*) {}
    void ReleaseCollatorNoOp(System_Object*) {}

    // Callers may rely on the sign alone. For "a" against "c" the ordinal path gives the
    // difference, -2, while the other path gives -1.
    int32_t CompareOrdinalRanges(System_Object*, System_String* str1, int32_t offset1, int32_t length1, System_String* str2, int32_t offset2, int32_t length2,
                                 int32_t options)
    {
        // Offsets and lengths count code units and are not checked here, so both ranges must lie
        // inside their strings.
        const char16_t* a = CharsOf(str1) + offset1;
        const char16_t* b = CharsOf(str2) + offset2;
        const int32_t common = length1 < length2 ? length1 : length2;
        if (options & kOrdinal)
        {
            // Equal ranges are the common case: one block compare, then a scan only on a difference.
            if (common > 0 && std::memcmp(a, b, size_t(common) * 2) != 0)
                for (int32_t i = 0; i < common; ++i)
                    if (a[i] != b[i]) return int32_t(a[i]) - int32_t(b[i]);
        }
        else
        {
            const bool ignoreCase = options & kIgnoreCase;
            for (int32_t i = 0; i < common; ++i)
            {
                int32_t x = a[i], y = b[i];
                if (ignoreCase)
                {
                    x = std::tolower(x);
                    y = std::tolower(y);
                }
                if (x != y) return x < y ? -1 : 1;
            }
        }
        // The common part is equal, so the shorter range sorts first: "ab" against "abc" gives -1.
        if (length1 == length2) return 0;
        return length1 < length2 ? -1 : 1;
    }

    // An empty value is found at the start without reading the source.
    int32_t FindOrdinal(System_Object*, System_String* source, int32_t start, int32_t count, System_String* value, int32_t, int32_t forward)
    {
        const int32_t v = value->length;
        if (v == 0) return start;
        const char16_t* s = CharsOf(source);
        const char16_t* needle = CharsOf(value);
        if (forward)
        {
            // The whole match must lie inside the range. With start 2, count 5 and a value of 3
            // units, positions 2, 3 and 4 are tried. The 64-bit sum cannot overflow.
            for (int64_t at = start; at <= int64_t(start) + count - v; ++at)
                if (!std::memcmp(s + at, needle, size_t(v) * 2)) return int32_t(at);
            return -1;
        }
        // Backwards, start is the last unit of the range and a match may not reach beyond it. With
        // start 6, count 5 and a value of 2 units, positions 5 down to 2 are tried, which covers
        // units 2 to 6.
        for (int64_t at = int64_t(start) - v + 1; at > int64_t(start) - count; --at)
            if (at >= 0 && !std::memcmp(s + at, needle, size_t(v) * 2)) return int32_t(at);
        return -1;
    }

    // Each code unit becomes two bytes, low byte first: U+0141 gives 0x41, 0x01 when case is kept.
    // Either ignore-case flag lower-cases the unit first, and an empty source gives an empty
    // array.
    void BuildSortKey(System_Object*, System_Globalization_SortKey* key, System_String* source, int32_t options)
    {
        const int32_t n = source->length;
        KovraArray* bytes = vm::Array::New(vm::g_CoreClasses.byteClass, 2 * n);
        const bool lower = options & (kIgnoreCase | kOrdinalIgnoreCase);
        for (int32_t i = 0; i < n; ++i)
        {
            const char16_t u = lower ? utils::LowerUtf16(CharsOf(source)[i]) : CharsOf(source)[i];
            bytes->elements[2 * i] = uint8_t(u);
            bytes->elements[2 * i + 1] = uint8_t(u >> 8);
        }
        key->key = bytes;
    }
}
