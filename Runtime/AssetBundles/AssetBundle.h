#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/TransferTraits.h"

class ArchiveStorageReader;

// One asset of a bundle: its object and its slice of the bundle's preload table.
struct AssetInfo
{
    static constexpr const char* kTransferTypeName = "AssetInfo";

    int32_t preloadIndex = 0;
    int32_t preloadSize = 0;
    PPtr<Object> asset;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(preloadIndex, "preloadIndex");
        transfer.Transfer(preloadSize, "preloadSize");
        transfer.Transfer(asset, "asset");
    }
};

// What a load by name accepts: a native class and, for a script's type, a test of the object's
// managed class.
struct AssetTypeFilter
{
    int32_t classID = 0;  // Object: anything
    bool (*accepts)(const Object& object, const void* context) = nullptr;
    const void* context = nullptr;
    bool Matches(const Object& object) const
    {
        return object.IsDerivedFromClassID(classID) && (accepts == nullptr || accepts(object, context));
    }
};

// The index object of an asset bundle: asset paths to objects, the bundle's name and the bundles
// it depends on, and a compatibility stamp.
class AssetBundle : public NamedObject
{
    PALVO_DECLARE_CLASS(AssetBundle, NamedObject, 142)
    PALVO_DECLARE_TRANSFERS()

public:
    static constexpr int kTransferVersion = 3;
    static constexpr int32_t kMonoScriptClassID = 115;

    // Sorted by key byte-wise; entries sharing a key keep their stored order.
    typedef vector_map<std::string, AssetInfo> AssetMap;
    typedef std::pair<AssetMap::const_iterator, AssetMap::const_iterator> Range;

    AssetBundle(int32_t memoryLabel, ObjectCreationMode mode);
    ~AssetBundle() override;

    bool HasNoObjectReferences() const override { return true; }

    // The writer, the type tree and remapping.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.SetVersion(kTransferVersion);
        transfer.Transfer(m_PreloadTable, "m_PreloadTable");
        transfer.Transfer(m_Container, "m_Container");
        transfer.Transfer(m_MainAsset, "m_MainAsset");
        transfer.Transfer(m_RuntimeCompatibility, "m_RuntimeCompatibility");
        transfer.Transfer(m_AssetBundleName, "m_AssetBundleName");
        transfer.Transfer(m_Dependencies, "m_Dependencies");
        transfer.Transfer(m_IsStreamedSceneAssetBundle, "m_IsStreamedSceneAssetBundle");
        transfer.Align();
    }

    // The three readers of stored data: the stamp stays 0 unless the data supplies one.
    template<class TransferFunction>
    void TransferRead(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.SetVersion(kTransferVersion);
        m_RuntimeCompatibility = 0;
        if (transfer.IsVersionSmallerOrEqual(1))
        {
            vector_map<std::string, PPtr<Object>> container;
            transfer.Transfer(container, "m_Container");
            PPtr<Object> mainAsset;
            transfer.Transfer(mainAsset, "m_MainAsset");
            m_Container.clear();
            for (auto& entry : container)
                m_Container.push_back(std::make_pair(entry.first, AssetInfo{0, 0, entry.second}));
            SortContainer();
            m_MainAsset = AssetInfo{0, 0, mainAsset};
            return;
        }
        transfer.Transfer(m_PreloadTable, "m_PreloadTable");
        transfer.Transfer(m_Container, "m_Container");
        SortContainer();
        transfer.Transfer(m_MainAsset, "m_MainAsset");
        if (!transfer.IsVersionSmallerOrEqual(2))
            transfer.Transfer(m_RuntimeCompatibility, "m_RuntimeCompatibility");
        transfer.Transfer(m_AssetBundleName, "m_AssetBundleName");
        transfer.Transfer(m_Dependencies, "m_Dependencies");
        transfer.Transfer(m_IsStreamedSceneAssetBundle, "m_IsStreamedSceneAssetBundle");
        transfer.Align();
    }

    // Queries.
    Range GetPathRange(const std::string& name) const;
    Range GetAllRange() const { return Range(m_Container.begin(), m_Container.end()); }
    Object* LoadAsset(const std::string& name, const AssetTypeFilter& type);
    void LoadAssetWithSubAssets(const std::string& name, const AssetTypeFilter& type, std::vector<Object*>& out);
    bool GetPreloadData(int32_t instanceID, std::vector<int32_t>& out) const;
    void CollectSceneNames(std::vector<std::string>& out) const;
    void LoadPreloadSet(const AssetInfo& info, bool scriptsOnly);
    void CollectAssetsInRange(Range range, const AssetTypeFilter& type, std::vector<Object*>& out, bool stopAtFirst);

    // Puts the container in key order after it was filled; equal keys keep their order.
    void SortContainer();
    // The preload slice of an entry, cut to the table (stored data may claim more).
    void AppendPreloadSlice(const AssetInfo& info, std::vector<int32_t>& out) const;

    uint32_t m_RuntimeCompatibility = 1;
    AssetInfo m_MainAsset;
    std::vector<PPtr<Object>> m_PreloadTable;
    AssetMap m_Container;
    ArchiveStorageReader* m_ArchiveReader = nullptr;
    std::string m_OwnedFolderPath;
    SharedString m_AssetBundleName;
    std::vector<std::string> m_Dependencies;
    bool m_IsStreamedSceneAssetBundle = false;
};
