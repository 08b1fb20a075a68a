#pragma once

#include <string>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/PreloadAssetList.h"

// The assets a scene or the global managers need first, and the bundles they depend on.
class PreloadData : public NamedObject, public IPreloadAssetList
{
    PALVO_DECLARE_CLASS(PreloadData, NamedObject, 150)
    PALVO_DECLARE_TRANSFERS()

public:
    PreloadData(int32_t memoryLabel, ObjectCreationMode mode) : NamedObject(memoryLabel, mode) {}
    ~PreloadData() override = default;

    // What it lists is loaded by whoever reads it; it keeps nothing alive.
    bool HasNoObjectReferences() const override { return true; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_Assets, "m_Assets");
        transfer.Transfer(m_Dependencies, "m_Dependencies");
    }

    void GetPreloadAssets(std::vector<int32_t>& instanceIDs) override
    {
        instanceIDs.clear();
        for (const PPtr<Object>& asset : m_Assets)
            instanceIDs.push_back(asset.GetInstanceID());
    }

    std::vector<PPtr<Object>> m_Assets;
    std::vector<std::string> m_Dependencies;
};
