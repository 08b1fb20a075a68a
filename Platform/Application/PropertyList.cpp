/*
 * Turns XML property-list text into a tree of PlatformPropertyList values and answers typed
 * look-ups on it. A file read passes its text to the parser, which opens libplist, checks size and
 * nesting, lets the library build its own tree and then copies that tree node by node. The copy
 * owns all its data, so the library's tree is freed before the parser returns. The bound library
 * functions sit in one shared table, which must be filled before any conversion runs. A failed
 * parse leaves the caller's list empty.
 */
#include "Platform/Application/PropertyList.h"

#include <cstdlib>
#include <plist/plist.h>

#include "Platform/Library/PlatformLibrary.h"
#include "Platform/System/PlatformFileRead.h"

namespace
{
// The libplist entry points, typed with decltype from the library's header so that each pointer
// keeps the exact signature while the functions themselves are looked up at run time.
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
    decltype(&plist_get_date_val) dateValue;
};
PlistFunctions s_Plist;

// Stops at the first function that does not bind, so success means the whole table is usable.
bool BindPlist(const PlatformLibrary& library, std::string& error)
{
    return library.Bind(s_Plist.fromXML, "plist_from_xml", error) && library.Bind(s_Plist.free, "plist_free", error) &&
           library.Bind(s_Plist.nodeType, "plist_get_node_type", error) && library.Bind(s_Plist.boolValue, "plist_get_bool_val", error) &&
           library.Bind(s_Plist.uintValue, "plist_get_uint_val", error) && library.Bind(s_Plist.realValue, "plist_get_real_val", error) &&
           library.Bind(s_Plist.stringValue, "plist_get_string_val", error) && library.Bind(s_Plist.dataValue, "plist_get_data_val", error) &&
           library.Bind(s_Plist.arraySize, "plist_array_get_size", error) && library.Bind(s_Plist.arrayItem, "plist_array_get_item", error) &&
           library.Bind(s_Plist.dictIterator, "plist_dict_new_iter", error) && library.Bind(s_Plist.dictNext, "plist_dict_next_item", error) &&
           library.Bind(s_Plist.dateValue, "plist_get_date_val", error);
}

// Shared by the text scan and Convert, so both draw the line at the same depth: 64 containers
// pass, a 65th fails.
const int kMaxDepth = 64;
// 4 x 1,048,576 = 4,194,304 bytes; limits both the file read and text handed directly to the
// parser.
const size_t kMaxFileBytes = 4u << 20;

// The library builds and frees its tree recursively, so a list nested thousands deep would run
// it out of stack: the depth of the text's containers is measured before it is handed over.
bool NestsTooDeep(const std::string& xml)
{
    int depth = 0;
    for (size_t i = xml.find('<'); i != std::string::npos; i = xml.find('<', i + 1))
    {
        // A closing tag has a slash before its name, so the name starts two characters after the
        // bracket instead of one.
        const bool closing = i + 1 < xml.size() && xml[i + 1] == '/';
        const size_t name = i + (closing ? 2 : 1);
        size_t length = 0;
        if (xml.compare(name, 4, "dict") == 0)
            length = 4;
        else if (xml.compare(name, 5, "array") == 0)
            length = 5;
        if (length == 0)
            continue;
        // The search for the end of the tag starts after the name, so attributes are stepped over.
        const size_t end = xml.find('>', name + length);
        if (end == std::string::npos)
            return false;
        // An empty container such as <array/> opens and closes in one tag and leaves the depth
        // alone. For <dict><array/></dict> the depth goes 1, 1, 0.
        if (closing)
            --depth;
        else if (xml[end - 1] != '/' && ++depth > kMaxDepth)
            return true;
    }
    return false;
}

// Copies one library node into out and recurses into containers. The root comes in at depth 0 and
// each level adds one, so a container at depth 63 is the 64th and still accepted. On false, out
// may be partly filled; the parser clears it.
bool Convert(plist_t node, int depth, PlatformPropertyList& out, std::string& error)
{
    const plist_type type = s_Plist.nodeType(node);
    // At most 64 containers inside one another, the root among them.
    if ((type == PLIST_ARRAY || type == PLIST_DICT) && depth >= kMaxDepth)
    {
        error = "nested deeper than 64 levels";
        return false;
    }
    switch (type)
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
            // For example, all 64 bits set becomes -1.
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
            // The library hands out a copy of the text that the caller must free; out.string
            // already holds its own by now.
            std::free(value);
            return true;
        }
        case PLIST_DATA:
        {
            char* value = nullptr;
            uint64_t length = 0;
            s_Plist.dataValue(node, &value, &length);
            out.type = PlatformPropertyList::kData;
            // Data may contain zero bytes, so it is copied by length and not as a C string.
            if (value != nullptr)
                out.string.assign(value, static_cast<size_t>(length));
            std::free(value);
            return true;
        }
        case PLIST_DATE:
        {
            int32_t seconds = 0;
            int32_t micro = 0;
            s_Plist.dateValue(node, &seconds, &micro);
            out.type = PlatformPropertyList::kDate;
            // Both parts are joined as fractional seconds: 10 seconds and 500000 microseconds give
            // 10.5.
            out.real = static_cast<double>(seconds) + static_cast<double>(micro) / 1e6;
            return true;
        }
        case PLIST_ARRAY:
        {
            out.type = PlatformPropertyList::kArray;
            const uint32_t count = s_Plist.arraySize(node);
            // Sized once up front, so the elements stay in place while the recursion fills them.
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
                // The iterator itself never becomes null; the end of the dictionary shows as a
                // null key or value.
                if (key == nullptr || value == nullptr)
                {
                    std::free(key);
                    break;
                }
                // The value node still belongs to the library's tree, so only the key and the
                // iterator are freed here.
                ok = Convert(value, depth + 1, out.dictionary[key], error);
                std::free(key);
            }
            std::free(it);
            return ok;
        }
        // Other node types become kNone without failing the list around them.
        default: out.type = PlatformPropertyList::kNone; return true;
    }
}
}

// The pointer refers into this dictionary and is good only as long as the entry exists.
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

// No conversion between number types: a real 3.0 is refused here.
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
    // Static, so the library object and the pointers bound from it outlive this call and serve
    // later ones.
    static PlatformLibrary library("libplist-2.0.so.3");
    if (!library.Open(error, &BindPlist))
        return false;
    // The library reads the length it is given, so a list longer than 32 bits is refused first.
    if (xml.empty() || xml.size() > kMaxFileBytes)
    {
        error = xml.empty() ? "empty" : "larger than 4 MiB";
        return false;
    }
    if (NestsTooDeep(xml))
    {
        error = "nested deeper than 64 levels";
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
    // Freed on success and failure alike, before the result is looked at.
    s_Plist.free(root);
    if (!ok)
        list = PlatformPropertyList();
    return ok;
}

// Only a missing file gives kMissing, and error is then left as it was. Unreadable files, rejected
// text and a library that does not open all give kDamaged with a reason.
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
