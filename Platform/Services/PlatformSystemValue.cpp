#include "Platform/Services/PlatformSystemValue.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>

#include "Platform/Application/PropertyList.h"

PlatformSystemValue PlatformSystemValue::String(const std::string& text)
{
    PlatformSystemValue value;
    value.kind = kString;
    value.text = text;
    return value;
}

PlatformSystemValue PlatformSystemValue::Integer(const char* encoding, int64_t integer)
{
    PlatformSystemValue value;
    value.kind = kNumber;
    value.encoding = encoding;
    value.integer = integer;
    return value;
}

PlatformSystemValue PlatformSystemValue::Real(const char* encoding, double real)
{
    PlatformSystemValue value;
    value.kind = kNumber;
    value.encoding = encoding;
    value.real = real;
    return value;
}

PlatformSystemValue PlatformSystemValue::Bool(bool b)
{
    return Integer("c", b ? 1 : 0);
}

PlatformSystemValue PlatformSystemValue::Data(const std::string& bytes)
{
    PlatformSystemValue value;
    value.kind = kData;
    value.text = bytes;
    return value;
}

PlatformSystemValue PlatformSystemValue::Date(double seconds)
{
    PlatformSystemValue value;
    value.kind = kDate;
    value.real = seconds;
    return value;
}

PlatformSystemValue PlatformSystemValue::Array()
{
    PlatformSystemValue value;
    value.kind = kArray;
    return value;
}

PlatformSystemValue PlatformSystemValue::Dictionary()
{
    PlatformSystemValue value;
    value.kind = kDictionary;
    return value;
}

const PlatformSystemValue* PlatformSystemValue::Find(const std::string& key) const
{
    if (kind != kDictionary)
        return nullptr;
    for (size_t i = 0; i < keys.size() && i < items.size(); ++i)
        if (keys[i] == key)
            return &items[i];
    return nullptr;
}

void PlatformSystemValue::Set(const std::string& key, PlatformSystemValue value)
{
    for (size_t i = 0; i < keys.size() && i < items.size(); ++i)
    {
        if (keys[i] == key)
        {
            items[i] = std::move(value);
            return;
        }
    }
    keys.push_back(key);
    items.push_back(std::move(value));
}

namespace
{
bool IsReal(const PlatformSystemValue& value)
{
    return value.encoding == "f" || value.encoding == "d";
}
}

bool PlatformSystemValue::BoolValue() const
{
    if (kind == kNumber)
        return IsReal(*this) ? real != 0.0 : integer != 0;
    if (kind != kString)
        return false;
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    while (i < text.size() && text[i] == '0')
        ++i;
    if (i >= text.size())
        return false;
    const char c = text[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

int64_t PlatformSystemValue::IntegerValue() const
{
    if (kind == kNumber)
    {
        if (!IsReal(*this))
            return integer;
        // Out-of-range reals saturate rather than overflow the conversion.
        if (real != real)
            return 0;
        if (real <= -9.2e18)
            return INT64_MIN;
        if (real >= 9.2e18)
            return INT64_MAX;
        return static_cast<int64_t>(real);
    }
    if (kind != kString)
        return 0;
    return std::strtoll(text.c_str(), nullptr, 10);
}

PlatformSystemValue PlatformSystemValueFromPropertyList(const PlatformPropertyList& list)
{
    switch (list.type)
    {
        case PlatformPropertyList::kBoolean: return PlatformSystemValue::Bool(list.boolean);
        case PlatformPropertyList::kInteger: return PlatformSystemValue::Integer("q", list.integer);
        case PlatformPropertyList::kReal: return PlatformSystemValue::Real("d", list.real);
        case PlatformPropertyList::kData: return PlatformSystemValue::Data(list.string);
        case PlatformPropertyList::kDate: return PlatformSystemValue::Date(list.real);
        case PlatformPropertyList::kArray:
        {
            PlatformSystemValue array = PlatformSystemValue::Array();
            array.items.reserve(list.array.size());
            for (const PlatformPropertyList& item : list.array)
                array.items.push_back(PlatformSystemValueFromPropertyList(item));
            return array;
        }
        case PlatformPropertyList::kDictionary:
        {
            PlatformSystemValue dictionary = PlatformSystemValue::Dictionary();
            for (const auto& entry : list.dictionary)
            {
                dictionary.keys.push_back(entry.first);
                dictionary.items.push_back(PlatformSystemValueFromPropertyList(entry.second));
            }
            return dictionary;
        }
        case PlatformPropertyList::kString:
        case PlatformPropertyList::kNone: break;
    }
    return PlatformSystemValue::String(list.string);
}

bool PlatformParsePayload(const std::string& xml, PlatformSystemValue& payload, std::string& error)
{
    PlatformPropertyList list;
    if (!PlatformParsePropertyList(xml, list, error))
        return false;
    if (list.type != PlatformPropertyList::kDictionary)
    {
        error = "the payload is not a dictionary";
        return false;
    }
    payload = PlatformSystemValueFromPropertyList(list);
    return true;
}

bool PlatformReadPayloadFile(const std::string& path, PlatformSystemValue& payload, std::string& error)
{
    PlatformPropertyList list;
    switch (PlatformReadPropertyListFile(path, list, error))
    {
        case PlatformPropertyListRead::kMissing: error = "no such file"; return false;
        case PlatformPropertyListRead::kDamaged: return false;
        case PlatformPropertyListRead::kRead: break;
    }
    if (list.type != PlatformPropertyList::kDictionary)
    {
        error = "the payload is not a dictionary";
        return false;
    }
    payload = PlatformSystemValueFromPropertyList(list);
    return true;
}
