#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Core/Mutex.h"

class AssetBundle;
class ArchiveStorageReader;

// The registry of loaded asset bundles: by bundle name, and by the levels a scene bundle holds.
// Bundles come and go on the main thread; scene loads read it from the loading thread, so every
// entry point takes the registry's lock. It does not own the bundles.
class AssetBundleManager
{
public:
    void RegisterAssetBundle(AssetBundle& bundle);
    void UnregisterAssetBundle(AssetBundle& bundle);
    AssetBundle* FindBundleByName(const std::string& name) const;
    // The "archive:/" path of a level held by a registered scene bundle; empty when none holds it.
    std::string GetLevelPath(const std::string& levelName) const;
    // Completes a preload list with what the named bundles list for its objects, then puts it in
    // load order (scripts first, then by file and position in the file).
    void CollectPreloadData(const std::vector<std::string>& dependencies, std::vector<int32_t>& instanceIDs, bool scriptsOnly);
    // The bundle that holds a level, or null.
    AssetBundle* FindBundleByLevel(const std::string& levelName) const;

private:
    AssetBundle* FindByNameLocked(const std::string& name) const;
    AssetBundle* FindByLevelLocked(const std::string& levelName) const;
    void AddDependencyPreloadData(const std::vector<std::string>& dependencies, const std::vector<int32_t>& ids,
                                  std::vector<int32_t>& seen);

    std::vector<std::pair<std::string, AssetBundle*>> m_BundlesByName;   // sorted by strcmp of the names
    std::map<std::string, AssetBundle*> m_BundlesByLevel;
    mutable Mutex m_Lock;
};

// Exists from engine start-up to shutdown.
AssetBundleManager& GetAssetBundleManager();
// Null outside that span (tests that do not run the start-up table).
AssetBundleManager* GetAssetBundleManagerPtr();

// Sort record of the preload collection: scripts first, then file order.
struct PreloadRecord
{
    int32_t instanceID;
    int32_t fileIndex;
    int64_t localIdentifier;
    int32_t scriptKey;   // -1 for scripts, else 0

    bool operator<(const PreloadRecord& other) const
    {
        if (scriptKey != other.scriptKey)
            return scriptKey < other.scriptKey;
        if (fileIndex != other.fileIndex)
            return fileIndex < other.fileIndex;
        return localIdentifier < other.localIdentifier;
    }
};

// False with the message when a bundle was built for an older runtime.
bool CheckAssetBundleRuntimeCompatibility(const AssetBundle& bundle, const std::string& bundlePath, std::string& message);
// False with the message when a serialized file without type trees holds classes or scripts whose
// layout hash differs from the running build's.
bool CheckSerializedFileCompatibility(const std::string& path, const std::string& bundlePath, std::string& message);
// The folder an archive's files are mounted under, from its first node's path ("" or "name/").
std::string GetArchiveFolderName(const std::string& nodePath);
std::string GetArchiveMountPath(const std::string& nodePath);
void UnloadSerializedFiles(const std::vector<std::string>& paths);
// The mounted paths of an archive's serialized files, in directory order.
std::vector<std::string> GetArchiveSerializedFilePaths(const ArchiveStorageReader& reader);
