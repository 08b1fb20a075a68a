#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"
#include "Runtime/Utilities/Hash128.h"

// Ordered as two unsigned 64-bit halves, bytes 0-7 first.
inline bool HashLess(const Hash128& a, const Hash128& b)
{
    return a.GetHalf(0) != b.GetHalf(0) ? a.GetHalf(0) < b.GetHalf(0) : a.GetHalf(1) < b.GetHalf(1);
}

// Describes the build the player runs: its scenes, plug-ins, switches, data version and the
// hashes downloaded content must match. Read-only at run time.
class BuildSettings : public GlobalGameManager
{
    PALVO_DECLARE_CLASS(BuildSettings, GlobalGameManager, 141)
    PALVO_DECLARE_TRANSFERS()

public:
    BuildSettings(int32_t memoryLabel, ObjectCreationMode mode);
    ~BuildSettings() override = default;

    void OnAfterLoad(int mode) override;

    // Both hash tables are stored in ascending key order and read back unsorted.
    typedef vector_map<int32_t, StoredHash128> ClassHashes;
    typedef vector_map<StoredHash128, StoredHash128> ScriptHashes;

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
        transfer.Transfer(runtimeClassHashes, "runtimeClassHashes");
        transfer.Transfer(scriptHashes, "scriptHashes");
        transfer.Transfer(m_GraphicsAPIs, "m_GraphicsAPIs");
    }

    // Index of the first scene whose file name, or path after its first folder, matches (ASCII
    // case ignored); -1 when none does.
    int GetSceneIndex(const std::string& name) const;
    // "level<index>" for a scene of the build; empty otherwise.
    std::string GetLevelName(int index) const;
    // The zero hash when the ClassID or script is not listed.
    Hash128 GetRuntimeClassHash(int32_t classID) const;
    Hash128 GetScriptHash(const Hash128& scriptHash) const;

    const std::string& GetVersion() const { return m_Version; }
    uint32_t GetNumericVersion() const { return m_NumericVersion; }
    const std::vector<std::string>& GetLevelNames() const { return levelNames; }

    std::vector<std::string> scenes;
    std::vector<std::string> levelNames;
    std::vector<std::string> preloadedPlugins;
    ClassHashes runtimeClassHashes;
    ScriptHashes scriptHashes;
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
