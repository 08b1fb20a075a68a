#include <iterator>

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Tools/palvo-content/Recipes/Recipes.h"

const char* const kSceneBundlePath = "Bundles/scenes";
const char* const kBundleSceneName = "Arena";

namespace
{
// The player finds a bundle's scenes by the last component of their container keys, compared
// exactly, so the key keeps the scene name's case.
const char* const kArenaKey = "Assets/Scenes/Arena.level";

// A small arena: a floor with two spawn points, and a camera of its own.
const HierarchyNode kArenaNodes[] = {
    {"Arena", -1, 0.0f, 0.0f, 0.0f},
    {"Spawn Red", 0, -5.0f, 0.0f, 0.0f},
    {"Spawn Blue", 0, 5.0f, 0.0f, 0.0f},
    {"Arena Camera", -1, 0.0f, 8.0f, -10.0f},
};
}

bool WriteSceneBundle(const RecipeOptions& options, const std::string& dataFolder)
{
    const std::string level = std::string("BuildPlayer-") + kBundleSceneName;
    // The shared assets come first: the archive is mounted under the first file's name. They
    // hold the scene's preload data at local ID 1 and the bundle's index at local ID 2.
    RecipeFile shared = BuildPreloadDataFile((level + ".sharedAssets").c_str(), options);
    AssetBundle* bundle = NewObjectWithInstanceID<AssetBundle>(kMemBaseObject);
    bundle->SetName("scenes");
    bundle->m_AssetBundleName.Assign("scenes", kMemBaseObject);
    bundle->m_IsStreamedSceneAssetBundle = true;
    bundle->m_Container.push_back(std::make_pair(std::string(kArenaKey), AssetInfo{0, 0, PPtr<Object>()}));
    bundle->SortContainer();
    shared.Add(bundle, 2);
    const RecipeFile arena = BuildHierarchyLevel(level.c_str(), kArenaNodes, std::size(kArenaNodes), options);

    std::vector<BundleNode> nodes(2);
    nodes[0].name = shared.name;
    nodes[1].name = arena.name;
    // Without type trees, as the props bundle: the player's class hashes decide.
    const bool sharedWritten = WriteRecipeBytes(shared, false, nodes[0].bytes);
    const bool arenaWritten = WriteRecipeBytes(arena, false, nodes[1].bytes);
    return sharedWritten && arenaWritten && WriteBundleArchive(dataFolder + "/" + kSceneBundlePath, nodes);
}
