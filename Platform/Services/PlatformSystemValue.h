#pragma once

// The system's property-list values as the stand-in services keep them: the user information of
// notifications and the payloads of remote ones. A number keeps its one-letter type encoding
// ("c" a BOOL, "i" an int, "q" a 64-bit integer, "f" a float, "d" a double; others exist).

#include <cstdint>
#include <string>
#include <vector>

struct PlatformPropertyList;

struct PlatformSystemValue
{
    enum Kind
    {
        kDictionary,
        kArray,
        kString,
        kNumber,
        kData,
        kDate,
    };
    Kind kind = kString;
    std::string encoding;   // number
    int64_t integer = 0;    // number of an integer encoding (an unsigned one's bits)
    double real = 0.0;      // number "f" or "d"; date: seconds since 2001-01-01 00:00:00 UTC
    std::string text;       // string (UTF-8) or the bytes of data
    std::vector<std::string> keys;            // dictionary, in enumeration order
    std::vector<PlatformSystemValue> items;   // array elements, or the dictionary's values

    static PlatformSystemValue String(const std::string& text);
    static PlatformSystemValue Integer(const char* encoding, int64_t value);
    static PlatformSystemValue Real(const char* encoding, double value);
    static PlatformSystemValue Bool(bool value);
    static PlatformSystemValue Data(const std::string& bytes);
    static PlatformSystemValue Date(double seconds);
    static PlatformSystemValue Array();
    static PlatformSystemValue Dictionary();

    // Dictionary: the value under `key`, or null. Set replaces an existing key's value.
    const PlatformSystemValue* Find(const std::string& key) const;
    void Set(const std::string& key, PlatformSystemValue value);

    // A number's or a string's value as the system reads it: a string's leading decimal number,
    // a string beginning with Y, y, T, t or a digit 1 to 9 (after spaces, a sign, zeros) is true.
    bool BoolValue() const;
    int64_t IntegerValue() const;
};

// At most this many containers inside one another (the outermost among them): conversions walk
// them recursively.
constexpr int kPlatformSystemValueMaxDepth = 64;

// A property list as the system's values: integers become "q", reals "d", booleans "c".
PlatformSystemValue PlatformSystemValueFromPropertyList(const PlatformPropertyList& list);

// Reads a payload file (an XML property list whose root is a dictionary, at most 64 levels
// deep). False with the reason.
bool PlatformReadPayloadFile(const std::string& path, PlatformSystemValue& payload, std::string& error);
bool PlatformParsePayload(const std::string& xml, PlatformSystemValue& payload, std::string& error);
