/*
 * Keeps tags, layers and sorting layers in tables that translate between names and numbers.
 * Loading resets the tables to the built-in entries and then registers the stored user names on
 * top; writing gathers the user tags back out of the same tables. Registration does not overwrite:
 * the entry that came first stays and the clash is logged. Name lookups answer -1 for an unknown
 * name.
 */
#include "Runtime/BaseClasses/TagManager.h"

#include <algorithm>

#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Core/Logging/LogAssert.h"

PALVO_IMPLEMENT_CLASS(TagManager)

// The readers run TransferRead (it rebuilds the tables), the writer and the type tree Transfer.
void TagManager::TransferStreamedWrite(StreamedWriteTransfer& stream) { Transfer(stream); }
void TagManager::TransferStreamedRead(StreamedReadTransfer& stream) { TransferRead(stream); }
void TagManager::TransferRemap(RemapTransfer& stream) { Transfer(stream); }
void TagManager::TransferTypeTree(TypeTreeTransfer& stream) { Transfer(stream); }
void TagManager::TransferStreamedReadSwapped(StreamedReadSwappedTransfer& stream) { TransferRead(stream); }
void TagManager::TransferChecked(CheckedReadTransfer& stream) { TransferRead(stream); }

namespace
{
const std::string& SharedEmptyString()
{
    // Static, so the reference handed out by the lookups stays valid after they return.
    static const std::string empty;
    return empty;
}

void LogAlreadyRegistered(const char* prefix, const std::string& name, int instanceID)
{
    const std::string message = prefix + name + " already registered";
    LogDebugMessage(message.c_str(), 0, __FILE__, __LINE__, kLogLog, instanceID, 0);
}
}

void TagManager::ResetToDefaults()
{
    m_TagsByName.clear();
    m_NamesByTag.clear();
    m_LayersByName.clear();
    for (std::string& name : m_LayerNames)
        name.clear();

    m_SortingLayers.clear();
    // Unique ID 0 is what marks the default sorting layer; the name plays no part in finding it.
    m_SortingLayers.push_back(SortingLayerEntry{"Default", 0});
    m_DefaultSortingLayer = 0;

    RegisterDefaultTag(0, "Untagged");
    RegisterDefaultTag(1, "Respawn");
    RegisterDefaultTag(2, "Finish");
    RegisterDefaultTag(3, "EditorOnly");
    RegisterDefaultTag(5, "MainCamera");
    RegisterDefaultTag(7, "GameController");
    RegisterDefaultTag(6, "Player");

    RegisterDefaultLayer(0, "Default");
    RegisterDefaultLayer(1, "TransparentFX");
    RegisterDefaultLayer(2, "Ignore Raycast");
    RegisterDefaultLayer(4, "Water");
    RegisterDefaultLayer(5, "UI");
}

void TagManager::RegisterDefaultTag(uint32_t tag, const std::string& name)
{
    // The two maps are filled independently. Registering "A" as 20000 and again as 20001 logs a
    // clash, leaves StringToTag("A") at 20000 and makes both numbers translate to "A".
    if (!m_TagsByName.emplace(name, static_cast<int32_t>(tag)).second && !name.empty())
        LogAlreadyRegistered("Default GameObject Tag: ", name, GetInstanceID());
    if (!m_NamesByTag.emplace(tag, name).second)
        LogAlreadyRegistered("Default GameObject Tag for name: ", name, GetInstanceID());
}

void TagManager::RegisterDefaultLayer(int layer, const std::string& name)
{
    // Unnamed layers share the empty key, so only the first of them enters the map; repeats are
    // expected and stay out of the log.
    if (!m_LayersByName.emplace(name, layer).second && !name.empty())
        LogAlreadyRegistered("Default GameObject BitMask: ", name, GetInstanceID());
    if (!m_LayerNames[layer].empty())
        LogAlreadyRegistered("Default GameObject BitMask for name: ", name, GetInstanceID());
    else
        m_LayerNames[layer] = name;
}

void TagManager::RegisterUserTags(const std::vector<std::string>& tags)
{
    // Numbers follow the position among the non-empty names: {"A", "", "B"} gives A 20000 and B
    // 20001.
    uint32_t next = kFirstUserTag;
    for (const std::string& name : tags)
    {
        if (name.empty())
            continue;
        RegisterDefaultTag(next, name);
        ++next;
    }
}

void TagManager::RegisterUserLayers(const std::vector<std::string>& layers)
{
    // Entries past layer 31 are dropped, and a shorter list leaves the remaining layers as the
    // reset left them.
    const int count = std::min(static_cast<int>(layers.size()), kLayerCount);
    for (int layer = kBuiltinLayerCount; layer < count; ++layer)
        RegisterDefaultLayer(layer, layers[static_cast<size_t>(layer)]);
}

void TagManager::CollectUserTags(std::vector<std::string>& out) const
{
    out.clear();
    // Only names are collected, not numbers, so a gap closes on the next load: tags 20000 and
    // 20002 come back as 20000 and 20001.
    for (auto it = m_NamesByTag.lower_bound(kFirstUserTag); it != m_NamesByTag.end() && it->first <= kLastWrittenUserTag; ++it)
        out.push_back(it->second);
}

void TagManager::EnsureDefaultSortingLayer()
{
    if (FindDefaultSortingLayer() >= 0)
        return;
    m_SortingLayers.insert(m_SortingLayers.begin(), SortingLayerEntry{"Default", 0});
    m_DefaultSortingLayer = 0;
}

int TagManager::FindDefaultSortingLayer() const
{
    for (size_t i = 0; i < m_SortingLayers.size(); ++i)
    {
        if (m_SortingLayers[i].uniqueID == 0)
            return static_cast<int>(i);
    }
    return -1;
}

int TagManager::StringToTag(const std::string& name) const
{
    auto it = m_TagsByName.find(name);
    return it != m_TagsByName.end() ? it->second : -1;
}

const std::string& TagManager::TagToString(uint32_t tag) const
{
    auto it = m_NamesByTag.find(tag);
    return it != m_NamesByTag.end() ? it->second : SharedEmptyString();
}

const std::string& TagManager::LayerToString(uint32_t layer) const
{
    // The unsigned index also catches negative layers, which turn into very large values when
    // converted.
    if (layer >= static_cast<uint32_t>(kLayerCount))
    {
        ErrorStringObject("Layer index out of bounds", GetInstanceID());
        return SharedEmptyString();
    }
    return m_LayerNames[layer];
}

int TagManager::StringToLayer(const std::string& name) const
{
    auto it = m_LayersByName.find(name);
    return it != m_LayersByName.end() ? it->second : -1;
}

int TagManager::SortingLayerValueFromID(uint32_t uniqueID) const
{
    // The default layer has value 0 by definition, so it needs no search.
    if (uniqueID == 0)
        return 0;
    for (size_t i = 0; i < m_SortingLayers.size(); ++i)
    {
        // The value is the distance from the default layer in list order: with the default at
        // index 2, the layer at index 0 gets -2 and the one at index 3 gets 1. An ID that is not
        // in the list falls through to 0, the same value as the default; IsSortingLayerIDValid
        // tells the two apart.
        if (m_SortingLayers[i].uniqueID == uniqueID)
            return static_cast<int>(i) - m_DefaultSortingLayer;
    }
    return 0;
}

bool TagManager::IsSortingLayerIDValid(uint32_t uniqueID) const
{
    if (uniqueID == 0)
        return true;
    return std::any_of(m_SortingLayers.begin(), m_SortingLayers.end(), [uniqueID](const SortingLayerEntry& e) { return e.uniqueID == uniqueID; });
}

TagManager* GetTagManagerInstance()
{
    return static_cast<TagManager*>(GetManagerPtrFromContext(kTagManager));
}
