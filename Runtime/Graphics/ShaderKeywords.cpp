/*
 * Gives each shader keyword name a small index and converts keyword sets to and from
 * space-separated text. Both GetShaderKeywordIndex and FromString go through KeywordIndex, which
 * finds a name or appends it. The map and the vector share the same heap copies of the names, so
 * an addition has to reach both.
 */
#include "Runtime/Graphics/ShaderKeywords.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <map>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Logging/LogAssert.h"

namespace
{
// Compares characters, not addresses; otherwise the temporary key in KeywordIndex would never
// match a stored name.
struct KeywordNameLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

struct KeywordTable
{
    std::map<const char*, int, KeywordNameLess> byName;
    std::vector<const char*> byIndex;
};

KeywordTable* s_Keywords;

// Position is the index: SHADOWS_OFF is the sixth entry and kKeywordShadowsOff is 5. Inserting or
// reordering names breaks those constants.
const char* const kBuiltinKeywords[] = {
    "SPOT", "DIRECTIONAL", "DIRECTIONAL_COOKIE", "POINT", "POINT_COOKIE", "SHADOWS_OFF", "SHADOWS_DEPTH", "SHADOWS_SCREEN",
    "SHADOWS_CUBE", "SHADOWS_SOFT", "SHADOWS_SPLIT_SPHERES", "SHADOWS_NATIVE", "SHADOWS_SINGLE_CASCADE", "LIGHTMAP_OFF",
    "LIGHTMAP_ON", "DIRLIGHTMAP_OFF", "DIRLIGHTMAP_COMBINED", "DIRLIGHTMAP_SEPARATE", "DYNAMICLIGHTMAP_OFF", "DYNAMICLIGHTMAP_ON",
    "FOG_LINEAR", "FOG_EXP", "FOG_EXP2", "_EMISSION", "VERTEXLIGHT_ON", "SOFTPARTICLES_ON", "HDR_LIGHT_PREPASS_ON",
    "ENABLE_LOD_FADE", "PALVO_HDR_ON", "LOD_FADE_PERCENTAGE", "LOD_FADE_CROSSFADE",
};

// Checks neither for duplicates nor for the limit; the caller does. The name needs no terminator,
// since length bounds the copy.
int AddKeyword(const char* name, size_t length)
{
    char* copy = static_cast<char*>(PALVO_MALLOC_ALIGNED(kMemShader, length + 1, 16));
    std::memcpy(copy, name, length);
    copy[length] = '\0';
    const int index = static_cast<int>(s_Keywords->byIndex.size());
    s_Keywords->byIndex.push_back(copy);
    s_Keywords->byName.emplace(copy, index);
    return index;
}

int KeywordIndex(const char* name, size_t length)
{
    if (s_Keywords == nullptr)
        InitShaderKeywords();
    // FromString passes slices of a longer text, so a terminated copy is needed for strcmp.
    std::string key(name, length);
    auto found = s_Keywords->byName.find(key.c_str());
    if (found != s_Keywords->byName.end())
        return found->second;
    if (s_Keywords->byIndex.size() < static_cast<size_t>(kMaxShaderKeywords))
        return AddKeyword(name, length);
    char head[512];
    std::snprintf(head, sizeof(head),
                  "Maximum number (%i) of shader keywords exceeded, keyword %s will be ignored.\nYou will have to delete some shaders or "
                  "make them use less keywords.\nKeywords used in project now:",
                  kMaxShaderKeywords, key.c_str());
    std::string message(head);
    for (const auto& entry : s_Keywords->byName)
    {
        message.push_back(' ');
        message.append(entry.first);
    }
    LogMessageOnce(message.c_str(), kLogError, 0);
    return -1;
}
}

int GetShaderKeywordIndex(const char* name)
{
    return KeywordIndex(name, std::strlen(name));
}

const char* GetShaderKeywordName(int index)
{
    if (s_Keywords == nullptr)
        InitShaderKeywords();
    if (index < 0 || static_cast<size_t>(index) >= s_Keywords->byIndex.size())
        return "";
    return s_Keywords->byIndex[static_cast<size_t>(index)];
}

// Does not create the table, so it returns 0 until something else has.
int GetShaderKeywordCount()
{
    return s_Keywords != nullptr ? static_cast<int>(s_Keywords->byIndex.size()) : 0;
}

void InitShaderKeywords()
{
    if (s_Keywords != nullptr)
        return;
    s_Keywords = new KeywordTable();
    for (const char* name : kBuiltinKeywords)
        AddKeyword(name, std::strlen(name));
}

// After this, the next lookup builds a new table in which names beyond the built-in ones may get
// other indices, so keyword sets must not be kept across it.
void CleanupShaderKeywords()
{
    if (s_Keywords == nullptr)
        return;
    for (const char* name : s_Keywords->byIndex)
        PALVO_FREE(kMemShader, const_cast<char*>(name));
    delete s_Keywords;
    s_Keywords = nullptr;
}

void ShaderKeywordSet::FromString(const char* text, ShaderKeywordSet& set)
{
    set.Reset();
    const char* at = text;
    while (*at != '\0')
    {
        while (*at == ' ')
            ++at;
        const char* end = at;
        while (*end != '\0' && *end != ' ')
            ++end;
        // Trailing spaces leave an empty token, which must not become a keyword.
        if (end != at)
            set.Enable(KeywordIndex(at, static_cast<size_t>(end - at)));
        at = end;
    }
}

void ShaderKeywordSet::ToNames(const ShaderKeywordSet& set, std::vector<std::string>& names)
{
    names.clear();
    names.reserve(static_cast<size_t>(set.Count()));
    for (int i = 0; i < kMaxShaderKeywords; ++i)
        if (set.IsEnabled(i))
            names.emplace_back(GetShaderKeywordName(i));
    // Indices depend on which name was used first; sorting makes the result independent of that.
    std::sort(names.begin(), names.end());
}

void ShaderKeywordSet::ToString(const ShaderKeywordSet& set, std::string& text)
{
    std::vector<std::string> names;
    ToNames(set, names);
    // One space fewer than names: FOG_EXP and SPOT need 7 + 4 + 1 = 12 characters. The empty case
    // is split off because 0 - 1 would wrap around.
    size_t length = names.empty() ? 0 : names.size() - 1;
    for (const std::string& name : names)
        length += name.size();
    text.clear();
    text.reserve(length);
    for (size_t i = 0; i < names.size(); ++i)
    {
        if (i != 0)
            text.push_back(' ');
        text.append(names[i]);
    }
}
