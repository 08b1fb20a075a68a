#pragma once
// Text helpers of the runtime: 8-bit strings hold UTF-8, 16-bit strings UTF-16 code units.
#include <cstddef>
#include <cstdint>
#include <string>

namespace kovra::utils
{
using Utf16String = std::basic_string<char16_t>;

std::string ConvertUtf16ToUtf8(const char16_t* text);
Utf16String ConvertUtf8ToUtf16(const char* bytes, size_t length);
inline Utf16String ConvertUtf8ToUtf16(const std::string& text) { return ConvertUtf8ToUtf16(text.data(), text.size()); }
void AppendUtf8AsUtf16(const char* first, const char* end, Utf16String& out);
// The UTF-16 units the bytes convert to, counted, then written into room for that many: a managed
// string is sized first and filled in place.
size_t CountUtf8AsUtf16(const char* bytes, size_t length);
// Bytes below 0x80 at the start; those bytes widened unit for unit.
size_t AsciiPrefix(const char* bytes, size_t length);
void WidenAscii(const char* bytes, size_t count, char16_t* out);
void WriteUtf8AsUtf16(const char* bytes, size_t length, char16_t* out);
// Decodes one code point at the cursor and advances it; malformed bytes decode as themselves.
uint32_t DecodeUtf8(const char*& cursor);
void AppendCodePointUtf8(uint32_t codePoint, std::string& out);

std::string FormatToString(const char* format, ...) __attribute__((format(printf, 1, 2)));

uint64_t HashText(const char* text);
char* DuplicateText(const char* text);
char16_t* DuplicateUtf16(const char16_t* text, size_t count);
bool HasSuffix(const std::string& s, const std::string& suffix);

char16_t LowerUtf16(char16_t unit);
bool EqualsIgnoringCase(const char* a, const char* b);

// Comparers for name-keyed tables.
struct ExactNameEquals
{
    bool operator()(const std::string& s, const char* text) const { return s == text; }
};
struct CaseInsensitiveNameEquals
{
    bool operator()(const std::string& s, const char* text) const { return EqualsIgnoringCase(s.c_str(), text); }
};
}
