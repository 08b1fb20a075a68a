/*
 * Converts text between UTF-8 and 16-bit units, one character at a time. The bounded converters do
 * the work: from UTF-8 each sequence must be complete and legal before it is decoded, and in the
 * other direction surrogate pairs are joined before encoding. Both stop ahead of a character that
 * does not fit and report in written what they stored. The two unbounded functions call them with
 * a capacity derived from the input length.
 */
#include "Runtime/Utilities/UTF8.h"

namespace
{
// Indexed by the first byte of a sequence, it gives the number of bytes that follow: 1 for C3, 2
// for E2. Continuation bytes also give 0, so IsLegalUTF8 has to reject them as a start.
const uint8_t kTrailingBytesForUTF8[256] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5};

const uint32_t kOffsetsFromUTF8[6] = {0x00000000u, 0x00003080u, 0x000E2080u, 0x03C82080u, 0xFA082080u, 0x82082080u};
const uint8_t kFirstByteMark[7] = {0x00, 0x00, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};

// Needs length readable bytes at source. It checks them from the last back to the first, and the
// cases fall through so that a longer sequence also passes the tests of the shorter ones. Lengths
// 5 and 6 are refused.
bool IsLegalUTF8(const uint8_t* source, int length)
{
    uint8_t a;
    const uint8_t* srcptr = source + length;
    switch (length)
    {
        default:
            return false;
        case 4:
            if ((a = (*--srcptr)) < 0x80 || a > 0xBF)
                return false;
            [[fallthrough]];
        case 3:
            if ((a = (*--srcptr)) < 0x80 || a > 0xBF)
                return false;
            [[fallthrough]];
        case 2:
            // Just the upper bound is tested here, because the lower one depends on the first
            // byte: E0 needs at least A0 and F0 at least 90, which keeps out overlong forms.
            if ((a = (*--srcptr)) > 0xBF)
                return false;
            switch (*source)
            {
                case 0xE0:
                    if (a < 0xA0)
                        return false;
                    break;
                case 0xED:
                    if (a > 0x9F)
                        return false;
                    break;
                case 0xF0:
                    if (a < 0x90)
                        return false;
                    break;
                case 0xF4:
                    if (a > 0x8F)
                        return false;
                    break;
                default:
                    if (a < 0x80)
                        return false;
            }
            [[fallthrough]];
        case 1:
            // 80 to BF are continuation bytes, and C0 and C1 could start only overlong forms of
            // ASCII characters.
            if (*source >= 0x80 && *source < 0xC2)
                return false;
    }
    if (*source > 0xF4)
        return false;
    return true;
}
}

ConversionResult ConvertUTF8toUTF16Bounded(const char* src, size_t sourceBytes, uint16_t* destination, size_t capacity, size_t& written)
{
    const uint8_t* source = reinterpret_cast<const uint8_t*>(src);
    const uint8_t* sourceEnd = source + sourceBytes;
    written = 0;
    while (source < sourceEnd)
    {
        const int extra = kTrailingBytesForUTF8[*source];
        // Reaching the end exactly counts as incomplete, as in the reference converter.
        if (extra >= sourceEnd - source)
            return kSourceExhausted;
        if (!IsLegalUTF8(source, extra + 1))
            return kSourceIllegal;
        // Marker bits are summed in with the data and taken off by one subtraction. For C3 A9 in
        // hex: C3 shifted by 6 is 30C0, plus A9 is 3169, minus 3080 is E9.
        uint32_t ch = 0;
        for (int i = 0; i < extra; ++i)
        {
            ch += *source++;
            ch <<= 6;
        }
        ch += *source++;
        ch -= kOffsetsFromUTF8[extra];
        if (written >= capacity)
            return kTargetExhausted;
        if (ch <= 0xFFFF && !(ch >= 0xD800 && ch <= 0xDFFF))
            destination[written++] = static_cast<uint16_t>(ch);
        else
            destination[written++] = 0xFFFD;
    }
    return kConversionOK;
}

ConversionResult ConvertUTF16toUTF8Bounded(const uint16_t* source, size_t unitCount, char* dst, size_t capacity, size_t& written)
{
    uint8_t* target = reinterpret_cast<uint8_t*>(dst);
    written = 0;
    size_t i = 0;
    while (i < unitCount)
    {
        uint32_t ch = source[i++];
        if (ch >= 0xD800 && ch <= 0xDBFF && i < unitCount)
        {
            const uint32_t ch2 = source[i];
            if (ch2 >= 0xDC00 && ch2 <= 0xDFFF)
            {
                // In hex, D83D DE00 gives F400 + 200 + 10000 = 1F600.
                ch = ((ch - 0xD800) << 10) + (ch2 - 0xDC00) + 0x10000;
                ++i;
            }
        }
        int bytes = ch < 0x80 ? 1 : ch < 0x800 ? 2 : ch < 0x10000 ? 3 : 4;
        // Tested for the whole character, so a full buffer does not end in part of one.
        if (written + bytes > capacity)
            return kTargetExhausted;
        // Bytes are stored from last to first, six bits at a time, and the first byte takes the
        // rest plus its length mark. 20AC becomes AC, then 82, then E2.
        uint8_t* out = target + written + bytes;
        switch (bytes)
        {
            case 4:
                *--out = static_cast<uint8_t>((ch | 0x80) & 0xBF);
                ch >>= 6;
                [[fallthrough]];
            case 3:
                *--out = static_cast<uint8_t>((ch | 0x80) & 0xBF);
                ch >>= 6;
                [[fallthrough]];
            case 2:
                *--out = static_cast<uint8_t>((ch | 0x80) & 0xBF);
                ch >>= 6;
                [[fallthrough]];
            case 1:
                *--out = static_cast<uint8_t>(ch | kFirstByteMark[bytes]);
        }
        written += bytes;
    }
    return kConversionOK;
}

bool ConvertUTF8toUTF16(const char* source, int sourceBytes, uint16_t* destination, int& unitCount)
{
    size_t written = 0;
    const size_t n = sourceBytes > 0 ? static_cast<size_t>(sourceBytes) : 0;
    // Each unit uses up at least one source byte, so a capacity of n cannot run out.
    const ConversionResult r = ConvertUTF8toUTF16Bounded(source, n, destination, n, written);
    if (r == kSourceIllegal)
    {
        unitCount = 0;
        return false;
    }
    unitCount = static_cast<int>(written);
    return true;
}

bool ConvertUTF16toUTF8(const uint16_t* source, int unitCount, char* destination, int& byteCount)
{
    size_t written = 0;
    const size_t n = unitCount > 0 ? static_cast<size_t>(unitCount) : 0;
    const ConversionResult r = ConvertUTF16toUTF8Bounded(source, n, destination, n * 4, written);
    if (r == kSourceIllegal)
    {
        byteCount = 0;
        return false;
    }
    byteCount = static_cast<int>(written);
    return true;
}
