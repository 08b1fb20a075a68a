#pragma once

#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"

struct SortingLayerEntry
{
    static constexpr const char* kTransferTypeName = "SortingLayerEntry";

    std::string name;
    uint32_t uniqueID = 0;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Align();
        transfer.Transfer(uniqueID, "uniqueID");
    }
};

// The project's tags, the names of the 32 layers and the ordered sorting layers.
class TagManager : public GlobalGameManager
{
    PALVO_DECLARE_CLASS(TagManager, GlobalGameManager, 78)
    PALVO_DECLARE_TRANSFERS()

public:
    static constexpr int kLayerCount = 32;
    static constexpr int kBuiltinLayerCount = 8;
    static constexpr uint32_t kFirstUserTag = 20000;
    static constexpr uint32_t kLastWrittenUserTag = 30000;
    static constexpr int kTransferVersion = 2;

    TagManager(int32_t memoryLabel, ObjectCreationMode mode) : GlobalGameManager(memoryLabel, mode) {}
    ~TagManager() override = default;

    void ResetToDefaults() override;
    bool HasNoObjectReferences() const override { return true; }

    // What the writer and the type tree describe.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.SetVersion(kTransferVersion);
        std::vector<std::string> tags;
        CollectUserTags(tags);
        std::vector<std::string> layers(m_LayerNames, m_LayerNames + kLayerCount);
        transfer.Transfer(tags, "tags", 0x800);
        transfer.Transfer(layers, "layers", 0x800);
        transfer.Transfer(m_SortingLayers, "m_SortingLayers");
    }

    // What the three readers of stored data run: a reset, then the stored vocabulary on top.
    template<class TransferFunction>
    void TransferRead(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.SetVersion(kTransferVersion);
        ResetToDefaults();

        std::vector<std::string> tags;
        transfer.Transfer(tags, "tags", 0x800);
        RegisterUserTags(tags);

        if (transfer.IsVersionSmallerOrEqual(1))
        {
            for (int layer = 0; layer < kLayerCount; ++layer)
            {
                char field[32];
                std::snprintf(field, sizeof(field), layer < kBuiltinLayerCount ? "Builtin Layer %d" : "User Layer %d", layer);
                std::string name = m_LayerNames[layer];
                transfer.Transfer(name, field);
                if (layer >= kBuiltinLayerCount && name != m_LayerNames[layer])
                    RegisterDefaultLayer(layer, name);
            }
        }
        else
        {
            std::vector<std::string> layers(m_LayerNames, m_LayerNames + kLayerCount);
            transfer.Transfer(layers, "layers", 0x800);
            RegisterUserLayers(layers);
        }

        transfer.Transfer(m_SortingLayers, "m_SortingLayers");
        EnsureDefaultSortingLayer();
        m_DefaultSortingLayer = std::max(FindDefaultSortingLayer(), 0);
    }

    int StringToTag(const std::string& name) const;
    const std::string& TagToString(uint32_t tag) const;
    const std::string& LayerToString(uint32_t layer) const;
    // The layer of a name, or -1 when no layer has it.
    int StringToLayer(const std::string& name) const;
    int SortingLayerValueFromID(uint32_t uniqueID) const;
    bool IsSortingLayerIDValid(uint32_t uniqueID) const;

    void RegisterDefaultTag(uint32_t tag, const std::string& name);
    void RegisterDefaultLayer(int layer, const std::string& name);
    void EnsureDefaultSortingLayer();

    // User tags from a stored list (empty names use no number) and user layer names from a stored
    // layer list (names for the built-in layers are ignored).
    void RegisterUserTags(const std::vector<std::string>& tags);
    void RegisterUserLayers(const std::vector<std::string>& layers);
    // The names of the tags 20000 to 30000, in tag order: what the writer stores.
    void CollectUserTags(std::vector<std::string>& out) const;

    const std::vector<SortingLayerEntry>& GetSortingLayers() const { return m_SortingLayers; }
    std::vector<SortingLayerEntry>& GetSortingLayersForLoading() { return m_SortingLayers; }
    int GetDefaultSortingLayer() const { return m_DefaultSortingLayer; }
    int FindDefaultSortingLayer() const;

private:
    std::map<std::string, int32_t> m_TagsByName;
    std::map<uint32_t, std::string> m_NamesByTag;
    std::string m_LayerNames[kLayerCount];
    std::map<std::string, int32_t> m_LayersByName;
    std::vector<SortingLayerEntry> m_SortingLayers;
    int32_t m_DefaultSortingLayer = 0;
};

// The manager in context slot 2; null before the global managers are loaded.
TagManager* GetTagManagerInstance();
