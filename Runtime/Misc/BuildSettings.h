#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"

// Describes the build the player runs: its scenes, plug-ins, switches and data version.
// Read-only at run time.
class BuildSettings : public GlobalGameManager
{
    PALVO_DECLARE_CLASS(BuildSettings, GlobalGameManager, 141)
    PALVO_DECLARE_TRANSFERS()

public:
    BuildSettings(int32_t memoryLabel, ObjectCreationMode mode);
    ~BuildSettings() override = default;

    void OnAfterLoad(int mode) override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.SetVersion(2);
        transfer.Transfer(scenes, "scenes");
        transfer.Transfer(preloadedPlugins, "preloadedPlugins");
        transfer.Transfer(enableDynamicBatching, "enableDynamicBatching");
        transfer.Transfer(isDebugBuild, "isDebugBuild");
        transfer.Transfer(usesOnMouseEvents, "usesOnMouseEvents");
        transfer.Transfer(hasClusterRendering, "hasClusterRendering");
        transfer.Align();
        transfer.Transfer(m_Version, "m_Version");
        transfer.Transfer(m_AuthToken, "m_AuthToken");
        transfer.Transfer(m_GraphicsAPIs, "m_GraphicsAPIs");
    }

    const std::string& GetVersion() const { return m_Version; }
    uint32_t GetNumericVersion() const { return m_NumericVersion; }
    const std::vector<std::string>& GetLevelNames() const { return levelNames; }

    std::vector<std::string> scenes;
    std::vector<std::string> levelNames;
    std::vector<std::string> preloadedPlugins;
    bool enableDynamicBatching = true;
    bool isDebugBuild = true;
    bool usesOnMouseEvents = true;
    bool hasClusterRendering = false;
    std::string m_AuthToken;
    std::string m_Version = "1.6.0";
    std::vector<int32_t> m_GraphicsAPIs;

private:
    uint32_t m_NumericVersion;
};

BuildSettings& GetBuildSettings();
BuildSettings* GetBuildSettingsPtr();
