/*
 * Derives level names and a comparable version number from the loaded build data, and answers
 * lookups on it. OnAfterLoad must run after the fields are read, because GetLevelName and the
 * numeric version use what it computes. The lookups change nothing and report a miss by value: -1,
 * an empty string or a zero hash.
 */
#include "Runtime/Misc/BuildSettings.h"

#include <algorithm>
#include <cstdio>

#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

PALVO_IMPLEMENT_CLASS(BuildSettings)
PALVO_IMPLEMENT_TRANSFERS(BuildSettings)

BuildSettings::BuildSettings(int32_t memoryLabel, ObjectCreationMode mode)
    : GlobalGameManager(memoryLabel, mode), m_NumericVersion(VersionStringToNumber("1.6.0"))
{
}

void BuildSettings::OnAfterLoad(int)
{
    // The list is not serialised, so it is rebuilt from scenes; clearing first keeps a second load
    // from appending duplicates. Three scenes give level0, level1 and level2.
    levelNames.clear();
    char name[32];
    for (size_t i = 0; i < scenes.size(); ++i)
    {
        std::snprintf(name, sizeof(name), "level%d", static_cast<int>(i));
        levelNames.emplace_back(name);
    }
    // The constructor's number matches only the default text, so it is recomputed from the loaded
    // one.
    m_NumericVersion = VersionStringToNumber(m_Version.c_str());
}

int BuildSettings::GetSceneIndex(const std::string& name) const
{
    for (size_t i = 0; i < scenes.size(); ++i)
    {
        // A scene "Assets/Maps/Intro.scene" answers to "Intro" and to "Maps/Intro"; with equal
        // file names the lower index wins.
        const std::string fileName = RemoveFileExtension(GetLastPathComponent(scenes[i]));
        const std::string subPath = SkipFirstPathComponent(RemoveFileExtension(scenes[i]));
        if (CompareCaseInsensitive(name.c_str(), fileName.c_str()) == 0 || CompareCaseInsensitive(name.c_str(), subPath.c_str()) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

std::string BuildSettings::GetLevelName(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= levelNames.size())
        return std::string();
    return levelNames[static_cast<size_t>(index)];
}

Hash128 BuildSettings::GetRuntimeClassHash(int32_t classID) const
{
    // The binary search stops at the first key not below classID, which may be a larger one, hence
    // the equality test after it.
    auto it = std::lower_bound(runtimeClassHashes.begin(), runtimeClassHashes.end(), classID,
                               [](const ClassHashes::value_type& entry, int32_t key) { return entry.first < key; });
    if (it == runtimeClassHashes.end() || it->first != classID)
        return Hash128();
    return it->second.hash;
}

Hash128 BuildSettings::GetScriptHash(const Hash128& scriptHash) const
{
    auto it = std::lower_bound(scriptHashes.begin(), scriptHashes.end(), scriptHash,
                               [](const ScriptHashes::value_type& entry, const Hash128& key) { return HashLess(entry.first.hash, key); });
    if (it == scriptHashes.end() || it->first.hash != scriptHash)
        return Hash128();
    return it->second.hash;
}

BuildSettings& GetBuildSettings()
{
    return *GetBuildSettingsPtr();
}

BuildSettings* GetBuildSettingsPtr()
{
    return static_cast<BuildSettings*>(GetManagerPtrFromContext(kBuildSettings));
}
