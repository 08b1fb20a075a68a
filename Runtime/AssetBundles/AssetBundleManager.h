#pragma once

#include <cstdint>
#include <string>
#include <vector>

class AssetBundle;

// The registry of loaded asset bundles: by bundle name, and by the levels a scene bundle holds.
// Main thread only.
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
};

// Exists from engine start-up to shutdown.
AssetBundleManager& GetAssetBundleManager();
// Null outside that span (tests that do not run the start-up table).
AssetBundleManager* GetAssetBundleManagerPtr();
