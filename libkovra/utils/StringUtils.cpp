/*
 * Converts text between UTF-8 and UTF-16, and formats, hashes, copies and compares it. UTF-8 is
 * decoded one sequence at a time, by one decoder bounded by an end pointer and another that stops
 * at a zero byte; both take the length from the lead byte and share DecodeSequence. Code points
 * from 0x10000 up become two UTF-16 units. Sizing and filling a buffer are separate calls,
 * CountUtf8AsUtf16 and then WriteUtf8AsUtf16, which must be given the same bytes. Copies made with
 * RuntimeMalloc belong to the caller.
 */
#include "libkovra/utils/StringUtils.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <emmintrin.h>

#include "libkovra/utils/LowerCaseTables.h"
#include "libkovra/utils/Memory.h"

namespace kovra::utils
{
namespace
{
// Sequence length announced by a lead byte; 1 for bytes that are not a valid lead.
int SequenceLength(uint8_t b)
{
    if (b < 0x80)
        return 1;
    if ((b & 0xE0) == 0xC0)
        return 2;
    if ((b & 0xF0) == 0xE0)
        return 3;
    if ((b & 0xF8) == 0xF0)
        return 4;
    return 1;
}

// Joins the payload bits of the bytes: C3 A9 gives (3 << 6) | 0x29, which is 0xE9.
uint32_t DecodeSequence(const uint8_t* p, int length)
{
    switch (length)
    {
        case 2: return ((p[0] & 0x1Fu) << 6) | (p[1] & 0x3Fu);
        case 3: return ((p[0] & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
        case 4: return ((p[0] & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
        default: return p[0];
    }
}

// A sequence cut short by the end of the input decodes its lead byte as itself, so nothing
// past the input is read.
uint32_t DecodeUtf8Bounded(const char*& cursor, const char* end)
{
    const uint8_t* p = reinterpret_cast<const uint8_t*>(cursor);
    int length = SequenceLength(p[0]);
    if (length > end - cursor)
        length = 1;
    cursor += length;
    return DecodeSequence(p, length);
}

void SplitToUtf16(uint32_t c, char16_t& first, char16_t& low)
{
    if (c >= 0x10000)
    {
        // 0xD7C0 is 0xD800 less 0x40, the part that 0x10000 leaves after the shift: 0x1F600 gives
        // 0xD83D and 0xDE00.
        first = static_cast<char16_t>((c >> 10) + 0xD7C0);
        low = static_cast<char16_t>((c & 0x3FF) | 0xDC00);
    }
    else
    {
        first = static_cast<char16_t>(c);
        low = 0;
    }
}
}

uint32_t DecodeUtf8(const char*& cursor)
{
    // Zero-terminated input: a terminator inside a sequence ends it early, never read past.
    const uint8_t* p = reinterpret_cast<const uint8_t*>(cursor);
    int length = SequenceLength(p[0]);
    for (int i = 1; i < length; ++i)
    {
        if (p[i] == 0)
        {
            length = 1;
            break;
        }
    }
    cursor += length;
    return DecodeSequence(p, length);
}

void AppendCodePointUtf8(uint32_t c, std::string& out)
{
    if (c < 0x80)
        out.push_back(static_cast<char>(c));
    else if (c < 0x800)
    {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    else if (c <= 0xFFFF)
    {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    else
    {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string ConvertUtf16ToUtf8(const char16_t* text)
{
    std::string out;
    if (text == nullptr)
        return out;
    size_t count = 0;
    while (text[count] != 0)
        ++count;
    out.reserve(count);
    for (size_t i = 0; i < count; ++i)
    {
        uint32_t u = text[i];
        // A high surrogate right before the terminator stands alone.
        if ((u & 0xFC00) == 0xD800 && i + 1 < count)
        {
            uint32_t v = text[++i];
            // The pair D83D DE00 gives 0x3D * 0x400 + 0x200 + 0x10000, which is 0x1F600.
            u = (u - 0xD800) * 0x400 + (v - 0xDC00) + 0x10000;
        }
        AppendCodePointUtf8(u, out);
    }
    return out;
}

void AppendUtf8AsUtf16(const char* first, const char* end, Utf16String& out)
{
    while (first < end)
    {
        uint32_t c = DecodeUtf8Bounded(first, end);
        if (c < 0x10000)
            out.push_back(static_cast<char16_t>(c));
        else
        {
            out.push_back(static_cast<char16_t>((c >> 10) + 0xD7C0));
            out.push_back(static_cast<char16_t>((c & 0x3FF) | 0xDC00));
        }
    }
}

size_t AsciiPrefix(const char* bytes, size_t length)
{
    size_t i = 0;
    for (; i + 16 <= length; i += 16)
    {
        int high = _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i)));
        // Each mask bit is the top bit of one byte, so the lowest set bit is the index of the
        // first non-ASCII byte: mask 8 means byte 3.
        if (high != 0)
            return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(high)));
    }
    while (i < length && static_cast<uint8_t>(bytes[i]) < 0x80)
        ++i;
    return i;
}

void WidenAscii(const char* bytes, size_t count, char16_t* out)
{
    size_t i = 0;
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= count; i += 16)
    {
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        // Interleaving with zero bytes puts each ASCII byte in the low half of a little-endian
        // 16-bit unit.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(b, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(b, zero));
    }
    for (; i < count; ++i)
        out[i] = static_cast<char16_t>(static_cast<uint8_t>(bytes[i]));
}

// Uses the same decoder as WriteUtf8AsUtf16, so the count matches what that writes: the bytes C3
// A9 count 1 and F0 9F 98 80 count 2.
size_t CountUtf8AsUtf16(const char* bytes, size_t length)
{
    size_t ascii = AsciiPrefix(bytes, length);
    size_t units = ascii;
    const char* end = bytes + length;
    for (const char* p = bytes + ascii; p < end;)
        units += DecodeUtf8Bounded(p, end) >= 0x10000 ? 2 : 1;
    return units;
}

// The buffer needs room for CountUtf8AsUtf16 units; no terminator is written.
void WriteUtf8AsUtf16(const char* bytes, size_t length, char16_t* out)
{
    size_t ascii = AsciiPrefix(bytes, length);
    WidenAscii(bytes, ascii, out);
    out += ascii;
    const char* end = bytes + length;
    for (const char* p = bytes + ascii; p < end;)
    {
        uint32_t c = DecodeUtf8Bounded(p, end);
        char16_t low;
        SplitToUtf16(c, *out++, low);
        if (c >= 0x10000)
            *out++ = low;
    }
}

Utf16String ConvertUtf8ToUtf16(const char* bytes, size_t length)
{
    Utf16String out;
    // No sequence yields more units than it has bytes, so this reserve is enough.
    out.reserve(length);
    AppendUtf8AsUtf16(bytes, bytes + length, out);
    return out;
}

std::string FormatToString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // The first call only measures but uses up its argument list, so it gets a copy and args stays
    // fresh for the second.
    int length = vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string out;
    if (length > 0)
    {
        // vsnprintf also writes a terminator, so the buffer is one larger until the final trim.
        out.resize(static_cast<size_t>(length) + 1);
        vsnprintf(out.data(), out.size(), format, args);
        out.resize(static_cast<size_t>(length));
    }
    // An encoding error gives an empty string.
    va_end(args);
    return out;
}

uint64_t HashText(const char* text)
{
    uint64_t h = 5381;
    // Unsigned overflow wraps; the text a hashes to 5381 * 33 + 97 = 177670.
    for (const uint8_t* p = reinterpret_cast<const uint8_t*>(text); *p != 0; ++p)
        h = h * 33 + *p;
    return h;
}

// The caller releases the copy with RuntimeFree; null means null input or a failed allocation.
char* DuplicateText(const char* text)
{
    if (text == nullptr)
        return nullptr;
    size_t size = strlen(text) + 1;
    char* copy = static_cast<char*>(RuntimeMalloc(size));
    if (copy != nullptr)
        memcpy(copy, text, size);
    return copy;
}

char16_t* DuplicateUtf16(const char16_t* text, size_t count)
{
    char16_t* copy = static_cast<char16_t*>(RuntimeMalloc(2 * count + 2));
    // Copies count + 1 units, so the terminator comes from the source and text[count] must be
    // readable.
    if (copy != nullptr)
        memcpy(copy, text, 2 * count + 2);
    return copy;
}

bool HasSuffix(const std::string& s, const std::string& suffix)
{
    // Without this test the start position below would wrap around; an empty suffix matches any
    // string.
    if (suffix.size() > s.size())
        return false;
    return s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

char16_t LowerUtf16(char16_t u)
{
    if (u < kLowerTableASize)
        return kLowerTableA[u];
    if (u >= 0xFF21)
        return kLowerTableB[u - 0xFF21];
    return u;
}

bool EqualsIgnoringCase(const char* a, const char* b)
{
    // DecodeUtf8 steps over a terminator as if it were a character, so empty strings are settled
    // before decoding starts.
    if (*a == 0 || *b == 0)
        return *a == 0 && *b == 0;
    do
    {
        char16_t a1, aLow, b1, bLow;
        SplitToUtf16(DecodeUtf8(a), a1, aLow);
        SplitToUtf16(DecodeUtf8(b), b1, bLow);
        if (LowerUtf16(a1) != LowerUtf16(b1) || LowerUtf16(aLow) != LowerUtf16(bLow))
            return false;
    } while (*a != 0 && *b != 0);
    // The strings are equal only if both ended together: ab against abc gets here with c left and
    // gives false.
    return *a == 0 && *b == 0;
}
}
