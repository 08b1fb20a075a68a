#include "Platform/Application/PropertyList.h"

#include <cstdlib>
#include <plist/plist.h>

#include "Platform/Library/PlatformLibrary.h"
#include "Platform/System/PlatformFileRead.h"

namespace
{
struct PlistFunctions
{
    decltype(&plist_from_xml) fromXML;
    decltype(&plist_free) free;
    decltype(&plist_get_node_type) nodeType;
    decltype(&plist_get_bool_val) boolValue;
    decltype(&plist_get_uint_val) uintValue;
    decltype(&plist_get_real_val) realValue;
    decltype(&plist_get_string_val) stringValue;
    decltype(&plist_get_data_val) dataValue;
    decltype(&plist_array_get_size) arraySize;
    decltype(&plist_array_get_item) arrayItem;
    decltype(&plist_dict_new_iter) dictIterator;
    decltype(&plist_dict_next_item) dictNext;
};
PlistFunctions s_Plist;

bool BindPlist(const PlatformLibrary& library, std::string& error)
{
    return library.Bind(s_Plist.fromXML, "plist_from_xml", error) && library.Bind(s_Plist.free, "plist_free", error) &&
           library.Bind(s_Plist.nodeType, "plist_get_node_type", error) && library.Bind(s_Plist.boolValue, "plist_get_bool_val", error) &&
           library.Bind(s_Plist.uintValue, "plist_get_uint_val", error) && library.Bind(s_Plist.realValue, "plist_get_real_val", error) &&
           library.Bind(s_Plist.stringValue, "plist_get_string_val", error) && library.Bind(s_Plist.dataValue, "plist_get_data_val", error) &&
           library.Bind(s_Plist.arraySize, "plist_array_get_size", error) && library.Bind(s_Plist.arrayItem, "plist_array_get_item", error) &&
           library.Bind(s_Plist.dictIterator, "plist_dict_new_iter", error) && library.Bind(s_Plist.dictNext, "plist_dict_next_item", error);
}

const int kMaxDepth = 64;
const size_t kMaxFileBytes = 4u << 20;

bool Convert(plist_t node, int depth, PlatformPropertyList& out, std::string& error)
{
    if (depth > kMaxDepth)
    {
        error = "nested deeper than 64 levels";
        return false;
    }
    switch (s_Plist.nodeType(node))
    {
        case PLIST_BOOLEAN:
        {
            uint8_t value = 0;
            s_Plist.boolValue(node, &value);
            out.type = PlatformPropertyList::kBoolean;
            out.boolean = value != 0;
            return true;
        }
        case PLIST_UINT:
        {
            uint64_t value = 0;
            s_Plist.uintValue(node, &value);
            out.type = PlatformPropertyList::kInteger;
            // Negative integers come back in two's complement.
            out.integer = static_cast<int64_t>(value);
            return true;
        }
        case PLIST_REAL:
            out.type = PlatformPropertyList::kReal;
            s_Plist.realValue(node, &out.real);
            return true;
        case PLIST_STRING:
        case PLIST_KEY:
        {
            char* value = nullptr;
            s_Plist.stringValue(node, &value);
            out.type = PlatformPropertyList::kString;
            out.string = value != nullptr ? value : "";
            std::free(value);
            return true;
        }
        case PLIST_DATA:
        {
            char* value = nullptr;
            uint64_t length = 0;
            s_Plist.dataValue(node, &value, &length);
            out.type = PlatformPropertyList::kData;
            if (value != nullptr)
                out.string.assign(value, static_cast<size_t>(length));
            std::free(value);
            return true;
        }
        case PLIST_DATE: out.type = PlatformPropertyList::kDate; return true;
        case PLIST_ARRAY:
        {
            out.type = PlatformPropertyList::kArray;
            const uint32_t count = s_Plist.arraySize(node);
            out.array.resize(count);
            for (uint32_t i = 0; i < count; ++i)
            {
                if (!Convert(s_Plist.arrayItem(node, i), depth + 1, out.array[i], error))
                    return false;
            }
            return true;
        }
        case PLIST_DICT:
        {
            out.type = PlatformPropertyList::kDictionary;
            plist_dict_iter it = nullptr;
            s_Plist.dictIterator(node, &it);
            bool ok = true;
            while (ok && it != nullptr)
            {
                char* key = nullptr;
                plist_t value = nullptr;
                s_Plist.dictNext(node, it, &key, &value);
                if (key == nullptr || value == nullptr)
                {
                    std::free(key);
                    break;
                }
                ok = Convert(value, depth + 1, out.dictionary[key], error);
                std::free(key);
            }
            std::free(it);
            return ok;
        }
        default: out.type = PlatformPropertyList::kNone; return true;
    }
}
}

const PlatformPropertyList* PlatformPropertyList::Find(const std::string& key) const
{
    if (type != kDictionary)
        return nullptr;
    auto it = dictionary.find(key);
    return it != dictionary.end() ? &it->second : nullptr;
}

bool PlatformPropertyList::GetString(const std::string& key, std::string& value) const
{
    const PlatformPropertyList* item = Find(key);
    if (item == nullptr || item->type != kString)
        return false;
    value = item->string;
    return true;
}

bool PlatformPropertyList::GetInteger(const std::string& key, int64_t& value) const
{
    const PlatformPropertyList* item = Find(key);
    if (item == nullptr || item->type != kInteger)
        return false;
    value = item->integer;
    return true;
}

bool PlatformPropertyList::GetBoolean(const std::string& key, bool& value) const
{
    const PlatformPropertyList* item = Find(key);
    if (item == nullptr || item->type != kBoolean)
        return false;
    value = item->boolean;
    return true;
}

bool PlatformParsePropertyList(const std::string& xml, PlatformPropertyList& list, std::string& error)
{
    list = PlatformPropertyList();
    static PlatformLibrary library("libplist-2.0.so.3");
    if (!library.Open(error, &BindPlist))
        return false;
    // The library reads the length it is given, so a list longer than 32 bits is refused first.
    if (xml.empty() || xml.size() > kMaxFileBytes)
    {
        error = xml.empty() ? "empty" : "larger than 4 MiB";
        return false;
    }
    plist_t root = nullptr;
    s_Plist.fromXML(xml.data(), static_cast<uint32_t>(xml.size()), &root);
    if (root == nullptr)
    {
        error = "not an XML property list";
        return false;
    }
    const bool ok = Convert(root, 0, list, error);
    s_Plist.free(root);
    if (!ok)
        list = PlatformPropertyList();
    return ok;
}

PlatformPropertyListRead PlatformReadPropertyListFile(const std::string& path, PlatformPropertyList& list, std::string& error)
{
    list = PlatformPropertyList();
    std::string text;
    const PlatformFileReadResult read = PalvoReadRegularFile(path, kMaxFileBytes, text);
    if (read.missing)
        return PlatformPropertyListRead::kMissing;
    if (!read.ok)
    {
        error = read.reason;
        return PlatformPropertyListRead::kDamaged;
    }
    return PlatformParsePropertyList(text, list, error) ? PlatformPropertyListRead::kRead : PlatformPropertyListRead::kDamaged;
}
