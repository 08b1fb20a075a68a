/*
 * Converts text between engine strings and system string values, so that what enters a system
 * string is well-formed UTF-8. Both overloads of the conversion to a system string end in the
 * std::string one, which runs the validator and puts an empty text in place of a failing one.
 * Dictionary writes pass key and value through that same conversion.
 */
#include "Classes/Palvo/SystemStrings.h"

#include <cstdint>
#include <cstring>

bool IsValidUTF8(const char* bytes, size_t length)
{
    const auto* p = reinterpret_cast<const uint8_t*>(bytes);
    size_t i = 0;
    while (i < length)
    {
        const uint8_t c = p[i];
        if (c < 0x80)
        {
            ++i;
            continue;
        }
        size_t extra = 0;
        uint32_t code = 0;
        uint32_t least = 0;
        if ((c & 0xE0) == 0xC0)
        {
            extra = 1;
            code = c & 0x1F;
            least = 0x80;
        }
        else if ((c & 0xF0) == 0xE0)
        {
            extra = 2;
            code = c & 0x0F;
            least = 0x800;
        }
        else if ((c & 0xF8) == 0xF0)
        {
            extra = 3;
            code = c & 0x07;
            least = 0x10000;
        }
        else
            return false;
        // The lead byte and its continuation bytes must fit in what is left: a lead of E2 with two
        // bytes left gives 2 <= 2 and fails, which keeps the loop below inside the buffer.
        if (length - i <= extra)
            return false;
        for (size_t k = 1; k <= extra; ++k)
        {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (p[i + k] & 0x3F);
        }
        // C0 80 decodes to 0, under the two-byte minimum of 0x80, and fails; C3 A9 gives (3 << 6)
        // | 0x29 = 0xE9 and passes.
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

std::string NSStringToEngineString(const PlatformSystemValue* string)
{
    return string != nullptr && string->kind == PlatformSystemValue::kString ? string->text : std::string();
}

PlatformSystemValue EngineStringToNSString(const char* text)
{
    return text != nullptr ? EngineStringToNSString(std::string(text)) : PlatformSystemValue::String(std::string());
}

PlatformSystemValue EngineStringToNSString(const std::string& text)
{
    return PlatformSystemValue::String(IsValidUTF8(text.data(), text.size()) ? text : std::string());
}

PlatformSystemValue MakeMutableDictionary(size_t capacity)
{
    PlatformSystemValue dictionary = PlatformSystemValue::Dictionary();
    dictionary.keys.reserve(capacity);
    dictionary.items.reserve(capacity);
    return dictionary;
}

void SetDictionaryString(PlatformSystemValue& dictionary, const std::string& key, const std::string& value)
{
    dictionary.Set(EngineStringToNSString(key).text, EngineStringToNSString(value));
}
