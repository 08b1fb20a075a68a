/*
 * Keeps one property list parsed from the bundle's Info.plist and answers typed questions about
 * it. The look-ups go through Load, which reads the file on its first call and then hands out the
 * cached list until a reset drops it.
 */
#include "Platform/Application/InfoDictionary.h"

#include <cstdio>
#include <memory>

#include "Platform/Folders/PlatformFolders.h"

namespace
{
std::unique_ptr<PlatformPropertyList> s_Info;

const PlatformPropertyList& Load()
{
    // A failed read fills the cache as well, so a damaged file is neither tried nor reported again
    // before a reset.
    if (s_Info != nullptr)
        return *s_Info;
    // An empty list is stored first and replaced only by a real dictionary, so the reference
    // returned is valid whatever the outcome.
    s_Info = std::make_unique<PlatformPropertyList>();
    const std::string path = PalvoGetBundlePath() + "/Info.plist";
    std::string error;
    PlatformPropertyList list;
    switch (PlatformReadPropertyListFile(path, list, error))
    {
        case PlatformPropertyListRead::kRead:
            if (list.type == PlatformPropertyList::kDictionary)
                *s_Info = std::move(list);
            else
                std::fprintf(stderr, "Info.plist: %s holds no dictionary; the bundle has no information\n", path.c_str());
            break;
        case PlatformPropertyListRead::kDamaged:
            std::fprintf(stderr, "Info.plist: %s is damaged (%s); the bundle has no information\n", path.c_str(), error.c_str());
            break;
        case PlatformPropertyListRead::kMissing: break;
    }
    return *s_Info;
}
}

const PlatformPropertyList& PlatformInfoDictionary()
{
    return Load();
}

// Destroys the cached list: a reference obtained earlier from PlatformInfoDictionary must not be
// used after this call.
void PlatformResetInfoDictionary()
{
    s_Info.reset();
}

bool PlatformInfoString(const char* key, std::string& value)
{
    return Load().GetString(key, value);
}

bool PlatformInfoInteger(const char* key, int64_t& value)
{
    return Load().GetInteger(key, value);
}

bool PlatformInfoBoolean(const char* key, bool& value)
{
    return Load().GetBoolean(key, value);
}

std::vector<std::string> PlatformInfoStringArray(const char* key)
{
    std::vector<std::string> strings;
    const PlatformPropertyList* item = Load().Find(key);
    if (item != nullptr && item->type == PlatformPropertyList::kArray)
    {
        for (const PlatformPropertyList& element : item->array)
        {
            // Skipped items leave no gap: an array of "a", 3, "b" gives two strings, so positions
            // may differ from the file's.
            if (element.type == PlatformPropertyList::kString)
                strings.push_back(element.string);
        }
    }
    return strings;
}
