/*
 * Builds an asset bundle of small props and writes it as a compressed archive under the data
 * folder. Game objects are created in memory, listed in the bundle's index object, serialized to
 * bytes, and those bytes become a node of the archive. The archive step takes any list of named
 * byte buffers, so it knows nothing about props. The class list that fills the build settings'
 * hashes must cover each class serialized here, because the bundle carries no type trees to
 * describe its layout.
 */
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "Runtime/Archive/ArchiveStorageWriter.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Compression/Compression.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/ContentLib/SerializedFileWriter.h"
#include "Tools/palvo-content/Recipes/Recipes.h"

const char* const kPropsBundlePath = "Bundles/props";
// Names both the serialized file and its archive node, so the two stay equal.
const char* const kPropsBundleFileName = "CAB-props";

namespace
{
constexpr uint32_t kBundleBlockSize = 128 * 1024;
constexpr uint32_t kBundleLevel = 1;

// The classes the bundles hold; the player's build settings list their hashes.
const int32_t kBundleClassIDs[] = {Palvo::GameObject::kClassID, Transform::kClassID, AssetBundle::kClassID, PreloadData::kClassID};

struct Prop
{
    const char* name;
    const char* key;
};
const Prop kProps[] = {
    {"Crate", "assets/prefabs/crate.prefab"},
    {"Barrel", "assets/prefabs/barrel.prefab"},
};

// The bundle's serialized file: the index at local ID 1, then each prop's game object and
// transform. The crate lists its transform as a sub-asset under the same key. Written without type
// trees: the player's class hashes decide.
bool WritePropsFile(const RecipeOptions& options, std::vector<uint8_t>& bytes)
{
    RecipeFile file;
    file.name = kPropsBundleFileName;
    AssetBundle* bundle = NewObjectWithInstanceID<AssetBundle>(kMemBaseObject);
    bundle->SetName("props");
    bundle->m_AssetBundleName.Assign("props", kMemBaseObject);
    file.Add(bundle, 1);
    // If either class is disallowed, the bundle is still written, with the index object alone and
    // no container entries.
    if (options.Allows(Palvo::GameObject::kClassName) && options.Allows(Transform::kClassName))
    {
        // ID 1 is taken by the index, so the crate gets 2 and 3 and the barrel 4 and 5.
        int64_t pathID = 2;
        for (const Prop& prop : kProps)
        {
            Palvo::GameObject* go = CreateGameObjectWithHideFlags(prop.name, false, 0, "Transform", nullptr);
            Transform* transform = static_cast<Transform*>(go->FindTransform());
            file.Add(go, pathID++);
            file.Add(transform, pathID++);
            // Start of this prop's run in the preload table, read before its two objects are
            // pushed: 0 for the crate, 2 for the barrel. Each container entry stores this start
            // and the length 2.
            const int32_t index = static_cast<int32_t>(bundle->m_PreloadTable.size());
            bundle->m_PreloadTable.push_back(PPtr<Object>(go));
            bundle->m_PreloadTable.push_back(PPtr<Object>(transform));
            bundle->m_Container.push_back(std::make_pair(std::string(prop.key), AssetInfo{index, 2, PPtr<Object>(go)}));
            if (std::string(prop.name) == "Crate")
                bundle->m_Container.push_back(std::make_pair(std::string(prop.key), AssetInfo{index, 2, PPtr<Object>(transform)}));
        }
        bundle->SortContainer();
    }
    return WriteRecipeBytes(file, false, bytes);
}
}

void FillBundleClassHashes(BuildSettings& settings)
{
    // Cleared first, so a repeated call does not duplicate entries.
    settings.runtimeClassHashes.clear();
    for (int32_t classID : kBundleClassIDs)
    {
        StoredHash128 hash;
        hash.hash = ComputeClassTypeHash(classID);
        settings.runtimeClassHashes.push_back(std::make_pair(classID, hash));
    }
    std::sort(settings.runtimeClassHashes.begin(), settings.runtimeClassHashes.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
}

bool WriteBundleArchive(const std::string& path, const std::vector<BundleNode>& nodes)
{
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    ArchiveStorageWriter writer;
    uint32_t crc = 0;
    // The && chain stops at the first failure; later writer calls, Finish included, are then
    // skipped.
    bool written = !error && writer.Open(path.c_str(), true, false) &&
                   writer.BeginBlock(false, kCompressionLz4, kBundleLevel, kBundleBlockSize);
    // Offsets count uncompressed bytes across the nodes in order: sizes 100 and 50 give offsets 0
    // and 100.
    uint64_t offset = 0;
    for (const BundleNode& node : nodes)
    {
        written = written && writer.AddData(node.bytes.data(), node.bytes.size()) &&
                  writer.AddNode(node.name.c_str(), kArchiveNodeSerializedFile, offset, node.bytes.size());
        offset += node.bytes.size();
    }
    written = written && writer.Finish(&crc);
    if (!written)
        std::fprintf(stderr, "palvo-content build: cannot write '%s'\n", path.c_str());
    return written;
}

bool WriteAssetBundles(const RecipeOptions& options, const std::string& dataFolder)
{
    std::vector<BundleNode> nodes(1);
    nodes[0].name = kPropsBundleFileName;
    if (!WritePropsFile(options, nodes[0].bytes))
        return false;
    return WriteBundleArchive(dataFolder + "/" + kPropsBundlePath, nodes);
}
