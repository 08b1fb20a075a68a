/*
 * Helpers for C strings and std::string: comparing, joining, splitting, parsing numbers and
 * versions, hex conversion and printf-style formatting. The functions share no mutable state and
 * can be called in any order. The C string functions read up to the terminator and, apart from
 * VersionStringToNumber, do not test for null. FormatString goes through VFormatString, and
 * BytesToHexString through BytesToHex.
 */
#include "Runtime/Utilities/Word.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// A string shorter than the prefix fails at its own terminator, which differs from the prefix
// character there, so nothing behind it is read. An empty prefix matches everything.
bool BeginsWith(const char* s, const char* prefix)
{
    while (*prefix != '\0')
    {
        if (*s++ != *prefix++)
            return false;
    }
    return true;
}

// Bytes are compared unsigned, so those from 80 hex up sort after ASCII whether or not char is
// signed. The result is a difference, so callers should test its sign and not expect -1 or 1.
int CompareStrings(const char* a, const char* b)
{
    const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
    while (*x != 0 && *x == *y)
    {
        ++x;
        ++y;
    }
    return static_cast<int>(*x) - static_cast<int>(*y);
}

namespace
{
inline unsigned char ToLowerAscii(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}
}

// Just A to Z are folded, whatever the locale. Folding goes to lower case, so '_' sorts before
// letters, where folding to upper case would put it after them.
int CompareCaseInsensitive(const char* a, const char* b)
{
    const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
    while (*x != 0 && ToLowerAscii(*x) == ToLowerAscii(*y))
    {
        ++x;
        ++y;
    }
    return static_cast<int>(ToLowerAscii(*x)) - static_cast<int>(ToLowerAscii(*y));
}

std::string ConcatenateCStrings(const char* a, const char* b)
{
    const size_t la = std::strlen(a), lb = std::strlen(b);
    std::string result;
    result.reserve(la + lb);
    result.append(a, la).append(b, lb);
    return result;
}

std::string ConcatenateStrings(const std::string& a, const char* b)
{
    const size_t lb = std::strlen(b);
    std::string result;
    result.reserve(a.size() + lb);
    result.append(a).append(b, lb);
    return result;
}

// The separator goes in only between two non-empty parts, so joining onto an empty string leaves
// no stray separator at either end.
std::string JoinWithSeparator(const std::string& a, const std::string& separator, const std::string& b)
{
    if (b.empty())
        return a;
    if (a.empty())
        return b;
    return a + separator + b;
}

// Text made up entirely of characters in set has no first position to keep; without this exit the
// npos value would go into substr.
std::string Trim(const std::string& text, const std::string& set)
{
    const size_t first = text.find_first_not_of(set);
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(set);
    return text.substr(first, last - first + 1);
}

// The loop runs one step past the text so that the last piece is closed like the others. Empty
// pieces are dropped: "a,,b" gives "a" and "b".
std::vector<std::string> Split(const char* text, size_t length, char separator)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    for (size_t i = 0; i <= length; ++i)
    {
        if (i == length || text[i] == separator)
        {
            if (i > start)
                pieces.emplace_back(text + start, i - start);
            start = i + 1;
        }
    }
    return pieces;
}

// Appends to pieces without clearing it. A maximum of 0 or less means no limit; otherwise the last
// allowed piece takes the remaining text, separators included: "a,b,c" with 2 gives "a" and "b,c".
void SplitLimited(const std::string& text, char separator, std::vector<std::string>& pieces, int maximum)
{
    int appended = 0;
    size_t pos = 0;
    const size_t n = text.size();
    while (pos < n)
    {
        if (maximum > 0 && appended == maximum - 1)
        {
            // The rest after the separator that ended the last piece goes in whole.
            pieces.push_back(text.substr(pos));
            return;
        }
        size_t end = text.find(separator, pos);
        if (end == std::string::npos)
            end = n;
        if (end > pos)
        {
            pieces.push_back(text.substr(pos, end - pos));
            ++appended;
        }
        pos = end + 1;
    }
}

long StringToLong(const char* s)
{
    return std::strtol(s, nullptr, 10);
}

std::string IntToString(int32_t value)
{
    char buffer[16];
    std::snprintf(buffer, sizeof(buffer), "%i", value);
    return buffer;
}

// Reads an optional sign, digits and a fraction, with '.' as the decimal point in every locale and
// no exponent. consumed counts the characters used, so "-2.5x" gives -2.5 and 4; with no digits
// the value is zero.
float SimpleStringToFloat(const char* s, int* consumed)
{
    const char* p = s;
    bool negative = false;
    if (*p == '+' || *p == '-')
    {
        negative = *p == '-';
        ++p;
    }
    double value = 0.0;
    while (*p >= '0' && *p <= '9')
        value = value * 10.0 + (*p++ - '0');
    if (*p == '.')
    {
        ++p;
        double scale = 0.1;
        while (*p >= '0' && *p <= '9')
        {
            value += (*p++ - '0') * scale;
            scale *= 0.1;
        }
    }
    if (negative)
        value = -value;
    if (consumed != nullptr)
        *consumed = static_cast<int>(p - s);
    return static_cast<float>(value);
}

namespace
{
uint32_t StageValue(char c)
{
    switch (c)
    {
        case 'd': case 'D': return 0x2000;
        case 'a': case 'A': return 0x4000;
        case 'b': case 'B': return 0x6000;
        case 'f': case 'F': case 'r': case 'R': return 0x8000;
        case 'p': case 'P': return 0xA000;
        default: return 0;
    }
}
}

// Packs each decimal digit into four bits of its own so that versions compare as plain integers,
// with the stage in the bits between fix and build. "5.3.1f2" becomes 0x05318002.
uint32_t VersionStringToNumber(const char* s)
{
    if (s == nullptr || *s == '\0')
        return 0;
    const char* p = s;
    uint32_t major = static_cast<uint32_t>(*p++ - '0');
    if (*p >= '0' && *p <= '8')
        major = major * 10 + static_cast<uint32_t>(*p++ - '0');
    // The stage starts out as the value for 'f', so a string without a suffix ranks as that stage:
    // "5.3" gives 0x05308000.
    uint32_t minor = 0, fix = 0, stage = 0x8000, build = 0;
    bool ended = false;
    if (*p == '.')
    {
        ++p;
        if (*p == '\0')
            ended = true;
        else
            minor = static_cast<uint32_t>(*p++ - '0');
    }
    if (!ended && *p == '.')
    {
        ++p;
        if (*p == '\0')
            ended = true;
        else
            fix = static_cast<uint32_t>(*p++ - '0');
    }
    if (!ended && *p != '\0')
    {
        stage = StageValue(*p++);
        uint32_t digits[3] = {0, 0, 0};
        int count = 0;
        while (count < 3 && *p != '\0')
            digits[count++] = static_cast<uint32_t>(*p++ - '0');
        // Fewer than three digits: they are the low ones.
        for (int i = 0; i < count; ++i)
            build = build * 10 + digits[i];
    }
    return ((major / 10 % 10) << 28) | ((major % 10) << 24) | ((minor % 10) << 20) | ((fix % 10) << 16) | stage |
           ((build / 100 % 10) << 8) | ((build / 10 % 10) << 4) | (build % 10);
}

namespace
{
uint8_t HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<uint8_t>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<uint8_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return static_cast<uint8_t>(c - 'A' + 10);
    return 0;
}
const char kHexDigits[] = "0123456789abcdef";
}

// Reads 2 * count characters, high digit first, so text must hold that many. A character that is
// not a hex digit counts as 0 and is not reported.
void HexStringToBytes(const char* text, size_t count, uint8_t* out)
{
    for (size_t i = 0; i < count; ++i)
        out[i] = static_cast<uint8_t>((HexDigit(text[2 * i]) << 4) | HexDigit(text[2 * i + 1]));
}

// Writes exactly 2 * count lower-case characters and no terminator; BytesToHexString gets its
// terminator from std::string.
void BytesToHex(const uint8_t* bytes, size_t count, char* out)
{
    for (size_t i = 0; i < count; ++i)
    {
        out[2 * i] = kHexDigits[bytes[i] >> 4];
        out[2 * i + 1] = kHexDigits[bytes[i] & 15];
    }
}

std::string BytesToHexString(const void* bytes, size_t count)
{
    std::string result(2 * count, '\0');
    BytesToHex(static_cast<const uint8_t*>(bytes), count, result.data());
    return result;
}

std::string VFormatString(const char* format, va_list args)
{
    char buffer[kFormatStringBufferSize];
    va_list copy;
    // Formatting uses up a va_list, so it works on a copy and the caller may still use args.
    va_copy(copy, args);
    std::vsnprintf(buffer, sizeof(buffer), format, copy);
    va_end(copy);
    return buffer;
}

std::string FormatString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string result = VFormatString(format, args);
    va_end(args);
    return result;
}

// Returns the length the full text would have had, so a result of size or more means it was cut.
// Unlike VFormatString, this uses up the caller's args.
int FormatToBuffer(char* buffer, size_t size, const char* format, va_list args)
{
    return std::vsnprintf(buffer, size, format, args);
}
