#include "Runtime/AssetBundles/AssetBundleManager.h"

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Core/InitCleanup.h"

namespace
{
StaticObject<AssetBundleManager> s_AssetBundleManager("AssetBundleManager", "AssetBundle", kMemManager, 16, kStaticObjectCreateAtStartup, 1);
}

void AssetBundleManager::RegisterAssetBundle(AssetBundle&) {}
void AssetBundleManager::UnregisterAssetBundle(AssetBundle&) {}
AssetBundle* AssetBundleManager::FindBundleByName(const std::string&) const { return nullptr; }
std::string AssetBundleManager::GetLevelPath(const std::string&) const { return std::string(); }
void AssetBundleManager::CollectPreloadData(const std::vector<std::string>&, std::vector<int32_t>&, bool) {}

AssetBundleManager& GetAssetBundleManager()
{
    return *s_AssetBundleManager.Get();
}

AssetBundleManager* GetAssetBundleManagerPtr()
{
    return s_AssetBundleManager.Peek();
}
