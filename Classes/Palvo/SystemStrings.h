#pragma once

// The small bridges between engine strings and the system's string and dictionary values.

#include <cstddef>
#include <string>

#include "Platform/Services/PlatformSystemValue.h"

// A system string's UTF-8 text; no string (or a value of another kind) gives the empty text.
std::string NSStringToEngineString(const PlatformSystemValue* string);
// A system string of the text; a null text, or bytes that are not valid UTF-8, give the empty
// system string.
PlatformSystemValue EngineStringToNSString(const char* text);
PlatformSystemValue EngineStringToNSString(const std::string& text);
// A new dictionary with room for `capacity` entries.
PlatformSystemValue MakeMutableDictionary(size_t capacity);
// Sets the value under the key, both as system strings (a key or value that is not UTF-8 becomes
// the empty string, as their conversion does).
void SetDictionaryString(PlatformSystemValue& dictionary, const std::string& key, const std::string& value);

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUTF8(const char* bytes, size_t length);
