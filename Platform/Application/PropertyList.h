#pragma once

// Property lists in their XML form: the bundle's information dictionary and the launch screen
// nib are written this way. Read through libplist, opened when the first list is read.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct PlatformPropertyList
{
    enum Type
    {
        kNone,
        kBoolean,
        kInteger,
        kReal,
        kString,
        kArray,
        kDictionary,
        kData,
        kDate,
    };
    Type type = kNone;
    bool boolean = false;
    int64_t integer = 0;
    double real = 0.0;  // also a date: seconds since 2001-01-01 00:00:00 UTC
    std::string string;  // also the bytes of data
    std::vector<PlatformPropertyList> array;
    std::map<std::string, PlatformPropertyList> dictionary;

    // The value under `key` of a dictionary, or null (also when this is no dictionary).
    const PlatformPropertyList* Find(const std::string& key) const;
    // Typed look-ups of a dictionary's value: false (and `value` untouched) when the key is
    // absent or holds another type.
    bool GetString(const std::string& key, std::string& value) const;
    bool GetInteger(const std::string& key, int64_t& value) const;
    bool GetBoolean(const std::string& key, bool& value) const;
};

// Parses an XML property list. False with a reason when the text is no property list or
// nests deeper than 64 levels.
bool PlatformParsePropertyList(const std::string& xml, PlatformPropertyList& list, std::string& error);

enum class PlatformPropertyListRead
{
    kRead,
    kMissing,
    kDamaged,
};
// Reads the file at `path` (a regular file of at most 4 MiB); `error` says why when damaged.
PlatformPropertyListRead PlatformReadPropertyListFile(const std::string& path, PlatformPropertyList& list, std::string& error);
