#include "Runtime/AssetBundles/AssetBundle.h"

#include <algorithm>

#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Utilities/PathNameUtility.h"

PALVO_IMPLEMENT_CLASS(AssetBundle)

void AssetBundle::TransferStreamedWrite(StreamedWriteTransfer& stream) { Transfer(stream); }
void AssetBundle::TransferStreamedRead(StreamedReadTransfer& stream) { TransferRead(stream); }
void AssetBundle::TransferRemap(RemapTransfer& stream) { Transfer(stream); }
void AssetBundle::TransferTypeTree(TypeTreeTransfer& stream) { Transfer(stream); }
void AssetBundle::TransferStreamedReadSwapped(StreamedReadSwappedTransfer& stream) { TransferRead(stream); }
void AssetBundle::TransferChecked(CheckedReadTransfer& stream) { TransferRead(stream); }

AssetBundle::AssetBundle(int32_t memoryLabel, ObjectCreationMode mode) : NamedObject(memoryLabel, mode)
{
    SetHideFlags(kHideFlagsHideAndDontSave);
}

// The reader and the owned folder belong to unloading, which has dealt with both by now.
AssetBundle::~AssetBundle() = default;

void AssetBundle::SortContainer()
{
    std::stable_sort(m_Container.begin(), m_Container.end(),
                     [](const AssetMap::value_type& a, const AssetMap::value_type& b) { return a.first < b.first; });
}

namespace
{
struct KeyLess
{
    bool operator()(const AssetBundle::AssetMap::value_type& entry, const std::string& key) const { return entry.first < key; }
    bool operator()(const std::string& key, const AssetBundle::AssetMap::value_type& entry) const { return key < entry.first; }
};
}

AssetBundle::Range AssetBundle::GetPathRange(const std::string& name) const
{
    std::string key = name;
    for (char& c : key)
    {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        else if (c == '\\')
            c = '/';
    }
    if (key.find('/') == std::string::npos)
    {
        const bool withExtension = RemoveFileExtension(key) != key;
        for (const AssetMap::value_type& entry : m_Container)
        {
            const std::string candidate = GetLastPathComponent(withExtension ? entry.first : RemoveFileExtension(entry.first));
            if (candidate == key)
            {
                key = entry.first;
                break;
            }
        }
    }
    return std::equal_range(m_Container.begin(), m_Container.end(), key, KeyLess());
}

Object* AssetBundle::LoadAsset(const std::string& name, const AssetTypeFilter& type)
{
    std::vector<Object*> found;
    CollectAssetsInRange(GetPathRange(name), type, found, true);
    return found.empty() ? nullptr : found.front();
}

void AssetBundle::LoadAssetWithSubAssets(const std::string& name, const AssetTypeFilter& type, std::vector<Object*>& out)
{
    CollectAssetsInRange(name.empty() ? GetAllRange() : GetPathRange(name), type, out, false);
}

void AssetBundle::AppendPreloadSlice(const AssetInfo& info, std::vector<int32_t>& out) const
{
    const int64_t size = static_cast<int64_t>(m_PreloadTable.size());
    const int64_t begin = std::clamp<int64_t>(info.preloadIndex, 0, size);
    const int64_t end = std::clamp<int64_t>(static_cast<int64_t>(info.preloadIndex) + info.preloadSize, begin, size);
    for (int64_t i = begin; i < end; ++i)
        out.push_back(m_PreloadTable[static_cast<size_t>(i)].GetInstanceID());
}

bool AssetBundle::GetPreloadData(int32_t instanceID, std::vector<int32_t>& out) const
{
    bool found = false;
    for (const AssetMap::value_type& entry : m_Container)
    {
        if (entry.second.asset.GetInstanceID() != instanceID)
            continue;
        AppendPreloadSlice(entry.second, out);
        found = true;
    }
    return found;
}

void AssetBundle::CollectSceneNames(std::vector<std::string>& out) const
{
    if (!m_IsStreamedSceneAssetBundle)
        return;
    for (const AssetMap::value_type& entry : m_Container)
        out.push_back(RemoveFileExtension(GetLastPathComponent(entry.first)));
}

void AssetBundle::LoadPreloadSet(const AssetInfo& info, bool scriptsOnly)
{
    std::vector<int32_t> ids;
    AppendPreloadSlice(info, ids);
    if (AssetBundleManager* manager = GetAssetBundleManagerPtr())
        manager->CollectPreloadData(m_Dependencies, ids, scriptsOnly);
    for (int32_t id : ids)
    {
        PPtr<Object> reference;
        reference.SetInstanceID(id);
        (void)static_cast<Object*>(reference);
    }
}

void AssetBundle::CollectAssetsInRange(Range range, const AssetTypeFilter& type, std::vector<Object*>& out, bool stopAtFirst)
{
    // Copies: loading may run code that touches the container.
    const std::vector<AssetInfo> entries = [&] {
        std::vector<AssetInfo> copy;
        for (auto it = range.first; it != range.second; ++it)
            copy.push_back(it->second);
        return copy;
    }();
    for (const AssetInfo& info : entries)
    {
        LoadPreloadSet(info, true);
        Object* object = info.asset;
        if (object == nullptr || !type.Matches(*object))
            continue;
        LoadPreloadSet(info, false);
        out.push_back(object);
        if (stopAtFirst)
            return;
    }
}
