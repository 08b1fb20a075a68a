/*
 * Small helpers over the file system and the player preferences. The folder functions check what
 * already stands at a path before they create anything, and report failure through their return
 * value. Preferences are stored as strings, so the bool pair has to agree on the same two words.
 * The path getters ask the current file system for its contents folder on every call.
 */
#include "Runtime/VirtualFileSystem/FileUtilities.h"

#include "Runtime/Utilities/PlayerPreferences.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Utilities/Hashes.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

void FileTimeFromSeconds(int64_t seconds, FileTime& out)
{
    const uint64_t s = static_cast<uint64_t>(seconds);
    // Bits 48 to 63 are dropped. For example, 4294967301 seconds (2^32 + 5) gives high 1 and low
    // 5.
    out.high = static_cast<uint16_t>((s >> 32) & 0xFFFF);
    out.reserved = 0;
    out.low = static_cast<uint32_t>(s & 0xFFFFFFFFu);
}

namespace
{
bool CreateInExistingParent(const std::string& path)
{
    FileEntry entry(path.c_str());
    if (entry.Exists())
        return entry.IsDir();  // a file of that name is in the way
    return CreateFolder(path);
}
}

bool CreateDirectoryRecursive(const std::string& path)
{
    if (path.empty() || PathIsDirectory(path))
        return true;
    const std::string parent = GetParentPath(path);
    if (PathIsDirectory(parent))
        return CreateInExistingParent(path);
    if (parent.empty())
        return true;
    // Goes up until a parent exists, then creates folders on the way back: with only "a" present,
    // "a/b/c" first makes "a/b", then "c".
    if (!CreateDirectoryRecursive(parent))
        return false;
    return CreateInExistingParent(path);
}

std::string CreateTemporaryCacheFolder(const std::string& base, int attempts)
{
    // Each try draws a new GUID, so a name clash or a failed creation costs one attempt. With
    // attempts at 0 or below, the result is empty at once.
    for (int i = 0; i < attempts; ++i)
    {
        const std::string candidate = base + GUIDToString(NewGUID());
        FileEntry entry(candidate.c_str());
        if (entry.Exists())
        {
            LogDebugMessage(FormatString("Temporary cache directory '%s' exists", candidate.c_str()).c_str(), 0, __FILE__, __LINE__, kLogScriptingWarning, 0, 0);
            continue;
        }
        if (CreateFolder(candidate))
            return candidate;
        LogDebugMessage(FormatString("Failed to create temporary cache directory '%s'", candidate.c_str()).c_str(), 0, __FILE__, __LINE__, kLogScriptingWarning, 0, 0);
    }
    return std::string();
}

bool GetBoolPreference(const std::string& key, bool defaultValue)
{
    const std::string value = GetPlayerPreferenceString(key, std::string());
    if (value == "yes")
        return true;
    if (value == "no")
        return false;
    // A missing key reads as an empty string and ends here, as does any text other than the exact
    // words "yes" and "no".
    return defaultValue;
}

void SetBoolPreference(const std::string& key, bool value)
{
    SetPlayerPreferenceString(key, value ? "yes" : "no");
}

void SetStringPreference(const std::string& key, const std::string& value)
{
    SetPlayerPreferenceString(key, value);
}

std::string GetApplicationFolderPath()
{
    return GetFileSystem().GetApplicationContentsPath();
}

std::string GetDataFolderPath()
{
    return JoinPath(GetFileSystem().GetApplicationContentsPath(), "Data");
}

const char* GetDefaultCacheName()
{
    return "Shared";
}
