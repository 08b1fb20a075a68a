#pragma once

// The engine side of realtime GI: loads the scene's GI data, keeps the solver's systems and probe
// sets in line with the scene mapping, runs one solver update a frame and uploads its output
// textures. The engine reaches it through IEnlighten and the player loop's GI hook.

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "Platform/Radiosity/RadiositySolver.h"
#include "Runtime/GI/Enlighten/GILights.h"
#include "Runtime/GI/Enlighten/HLRTManager.h"
#include "Runtime/GI/Enlighten/PalvoGPUTexture.h"
#include "Runtime/GI/Enlighten/RadiosityData.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"

class LightmapSettings;

// A system or probe set the solver holds: the hash its data is named by, and its GUID.
struct GIHashRecord
{
    Hash128 hash;
    Hash128 guid;
};

inline bool GIKeyLess(const Hash128& a, const Hash128& b)
{
    return GIHashLess()(a, b);
}
inline bool GIKeyLess(const GIHashRecord& a, const GIHashRecord& b)
{
    return a.hash != b.hash ? GIKeyLess(a.hash, b.hash) : GIKeyLess(a.guid, b.guid);
}
inline bool GIKeyLess(const GILightRecord& a, const GILightRecord& b)
{
    return GIKeyLess(a.hash, b.hash);
}

// A sorted array without duplicates, sorted on access when dirty, with a content hash (SpookyHash
// chained over the keys in order) recomputed only when it changed.
template<class T>
class SortedHashSet
{
public:
    void Insert(const T& value)
    {
        m_Values.push_back(value);
        m_Dirty = m_HashDirty = true;
    }
    void Erase(const T& value)
    {
        Sort();
        auto it = std::lower_bound(m_Values.begin(), m_Values.end(), value, Less);
        if (it != m_Values.end() && !Less(value, *it))
        {
            m_Values.erase(it);
            m_HashDirty = true;
        }
    }
    void Clear()
    {
        m_Values.clear();
        m_Dirty = false;
        m_HashDirty = true;
    }
    const std::vector<T>& Values()
    {
        Sort();
        return m_Values;
    }
    size_t Size()
    {
        Sort();
        return m_Values.size();
    }
    const Hash128& ContentHash()
    {
        Sort();
        if (m_HashDirty)
        {
            m_Hash = Hash128();
            for (const T& v : m_Values)
                SpookyHashInto(m_Hash, &v, sizeof(T));
            m_HashDirty = false;
        }
        return m_Hash;
    }

    static bool Less(const T& a, const T& b) { return GIKeyLess(a, b); }

private:
    void Sort()
    {
        if (!m_Dirty)
            return;
        std::sort(m_Values.begin(), m_Values.end(), Less);
        m_Values.erase(std::unique(m_Values.begin(), m_Values.end(), [](const T& a, const T& b) { return !Less(a, b) && !Less(b, a); }),
            m_Values.end());
        m_Dirty = false;
    }

    std::vector<T> m_Values;
    bool m_Dirty = false;
    bool m_HashDirty = true;
    Hash128 m_Hash;
};

// usage: the settings' runtime CPU usage in percent (25 without settings).
int ComputeGIWorkerThreadCount(int processorCount, int usage);

class EnlightenRuntimeManager : public IEnlighten
{
public:
    EnlightenRuntimeManager();
    ~EnlightenRuntimeManager() override;

    bool UpdateRendererEmission(Object* renderer, const ColorRGBAf& emission) override;
    bool UpdateRendererMaterials(int32_t rendererInstanceID) override;
    void LoadSceneGI(int32_t sceneHandle) override;
    void RebuildSystems(const char* dataFolder) override { SyncSceneGI(dataFolder != nullptr ? dataFolder : ""); }
    void UpdateAllMaterials() override;

    void SyncSceneGI(const std::string& folder);
    void Update();
    // The realtime lights into the solver: removed and changed ones leave under their old hash,
    // new and changed ones enter under their new one.
    void UpdateLights();
    // The ambient lighting into the solver, rebuilt only when its hash changed.
    void UpdateEnvironment();
    const Radiosity::FalloffTable& GetGIFalloffTable();
    // The system's albedo (and emission, or zeros) rendered through its renderers' meta passes
    // into its albedo and emissive texture data; false when its data or the render is missing.
    bool UpdateSystemAlbedoAndEmission(const Hash128& systemGuid, bool emission, bool bakedEmission);
    // Hands the system's albedo and emissive texture data to the solver's cluster materials.
    bool IssueAlbedoUpdate(const Hash128& systemGuid);
    // The loaded data of a system the solver holds, by its GUID; null when none.
    RadiosityData* FindSystemData(const Hash128& systemGuid);
    const std::vector<GILightRecord>& GetLightSet() { return m_LightSet.Values(); }
    const Hash128& GetEnvironmentHash() const { return m_EnvironmentHash; }
    // The environment last built (resolution² x 6 texels of four floats), null before.
    const float* GetEnvironmentBuffer() const { return static_cast<const float*>(m_EnvironmentBuffer); }
    int32_t GetEnvironmentBufferSize() const { return m_EnvironmentBufferSize; }
    int32_t GetEnvironmentResolution() const { return m_EnvironmentResolution; }
    const Hash128& GetEnvironmentGuid() const { return m_EnvironmentGuid; }
    int32_t GetAlbedoUpdateCounter() const { return m_AlbedoUpdateCounter; }
    int32_t GetOutputUpdateCounter() const { return m_OutputUpdateCounter; }
    // The folder a scene's GI data lies in.
    static std::string GetSceneGIFolder(const std::string& scenePath);

    void SetSynchronousUpdate(bool on) { m_Synchronous = on; }
    void SetProcessorCountForTesting(int count) { m_ProcessorCount = count; }
    int GetWorkerThreadCount() const { return m_WorkerThreadCount; }
    size_t GetSystemCount() const { return m_Systems.size(); }
    size_t GetAtlasCount() const { return m_Atlases.GetSetCount(); }
    int64_t GetUpdateCount() const { return m_UpdateCount; }
    RadiosityDataManager& GetDataManager() { return m_Data; }
    GIAtlasTextures& GetAtlases() { return m_Atlases; }
    AtlasedSystem* FindSystem(const Hash128& guid);
    HLRTManager* GetUpdateManager() { return m_UpdateManager; }
    const std::vector<RealtimeProbeSH>& GetProbeOutput() const { return m_ProbeOutput; }
    // Every system and probe set out of the solver, their data freed and the atlas textures gone.
    void RemoveAllSystems() { RemoveAll(); }
    // Removes one system from the solver (its data stays loaded).
    void RemoveSystemForTesting(const Hash128& guid);

private:
    bool IsRealtimeOn() const;
    void RecreateUpdateManager();
    void ApplySettings(bool force);
    void AddRemoveSystems(const std::vector<Hash128>& wanted, bool freeData);
    void AddRemoveProbeSets(const std::vector<Hash128>& wanted, bool freeData);
    void AssignRendererLightmaps();
    void RemoveAll();
    void Flush();

    bool m_Synchronous = false;
    SortedHashSet<Hash128> m_RenderList;
    SortedHashSet<Hash128> m_UploadList;
    int32_t m_AlbedoUpdateCounter = 0;
    int32_t m_OutputUpdateCounter = 0;
    RadiosityDataManager m_Data;
    int32_t m_WorkerThreadCount = 1;
    HLRTManager* m_UpdateManager = nullptr;
    Radiosity::WorkerProperties m_WorkerProperties;
    PalvoGPUTextureAllocator m_TextureAllocator;
    std::map<Hash128, Hash128, GIHashLess> m_GuidMap;
    std::map<Hash128, AtlasedSystem*, GIHashLess> m_Systems;
    GIAtlasTextures m_Atlases;
    std::map<Hash128, Radiosity::ProbeSet*, GIHashLess> m_ProbeSets;
    std::vector<RealtimeProbeSH> m_ProbeOutput;
    SortedHashSet<GIHashRecord> m_CurrentSystems;
    SortedHashSet<GIHashRecord> m_CurrentProbeSets;
    SortedHashSet<GILightRecord> m_LightSet;
    struct GILightCacheEntry
    {
        Light* light = nullptr;
        int32_t instanceID = 0;
        GILightHashInputs inputs{};
        Hash128 hash;
    };
    std::vector<Light*> m_LightScratch;
    std::vector<GILightCacheEntry> m_LightCache;
    // The light set was built from the cache as it stands (false once the set was emptied).
    bool m_LightSetFromCache = false;
    std::vector<GILightRecord> m_LightRecordScratch;
    Radiosity::FalloffTable* m_FalloffTable = nullptr;
    Hash128 m_EnvironmentHash;
    int32_t m_EnvironmentResolution = 8;
    void* m_EnvironmentBuffer = nullptr;
    int32_t m_EnvironmentBufferSize = 0;
    Hash128 m_EnvironmentGuid;
    bool m_ForcedRealtime = false;
    bool m_TextureUpload = true;
    int64_t m_UpdateCount = 0;
    int32_t m_ProcessorCount = 1;
};

bool HasEnlightenRuntimeManager();
EnlightenRuntimeManager* GetEnlightenRuntimeManager();
