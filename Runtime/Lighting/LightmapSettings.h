/*
 * Keeps a scene's lighting data and moves it through the serialisation streams.
 * LightmapSettings::Transfer passes the stored members in a fixed order and then patches values
 * that older data lacks or holds differently. The mapping's plain records go through temporary
 * wrappers, which are filled, transferred and copied back. Texture ids and scene ranges are not
 * transferred and exist at run time only. The free functions after the class find a manager or its
 * data, or adjust renderers to its lightmap list.
 */
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/EnlightenSceneMapping.h"
#include "Runtime/Graphics/GfxDeviceTypes.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Math/Vector4.h"

class Texture2D;
class RuntimeScene;
class AwakeFromLoadQueue;
class BaseRenderer;

// The stored form of the realtime-GI scene mapping: its five arrays, records named as stored.
// The mapping itself keeps plain records; these carry them through the streams.
struct StoredEnlightenSceneMapping
{
    static constexpr const char* kTransferTypeName = "EnlightenSceneMapping";

    struct Renderer
    {
        static constexpr const char* kTransferTypeName = "EnlightenRendererInformation";
        EnlightenRendererInformation v;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };
    struct System
    {
        static constexpr const char* kTransferTypeName = "EnlightenSystemInformation";
        EnlightenSystemInformation v;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };
    struct Atlas
    {
        static constexpr const char* kTransferTypeName = "EnlightenSystemAtlasInformation";
        EnlightenSystemAtlasInformation v;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };
    struct TerrainChunks
    {
        static constexpr const char* kTransferTypeName = "EnlightenTerrainChunksInformation";
        EnlightenTerrainChunksInformation v;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(v.firstSystemId, "firstSystemId");
            transfer.Transfer(v.numChunksInX, "numChunksInX");
            transfer.Transfer(v.numChunksInY, "numChunksInY");
        }
    };

    // Borrowed and must not be null: Transfer dereferences it at once, and arrays read from the
    // stream end up in the object it points to.
    EnlightenSceneMapping* mapping;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct LightmapData
{
    static constexpr const char* kTransferTypeName = "LightmapData";
    PPtr<Texture2D> m_Lightmap;
    PPtr<Texture2D> m_IndirectLightmap;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Lightmap, "m_Lightmap");
        transfer.Transfer(m_IndirectLightmap, "m_IndirectLightmap");
    }
};

struct GISettings
{
    static constexpr const char* kTransferTypeName = "GISettings";
    float m_BounceScale = 1.0f;
    float m_IndirectOutputScale = 1.0f;
    float m_AlbedoBoost = 1.0f;
    float m_TemporalCoherenceThreshold = 1.0f;
    // Data of version 1 holds an m_DynamicEnv flag instead, from which Transfer derives 0 or 1.
    uint32_t m_EnvironmentLightingMode = 0;
    bool m_EnableBakedLightmaps = true;
    bool m_EnableRealtimeLightmaps = true;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Ties a run of entries in the lightmap list to a scene, so that an unload can tell which ones to
// cut out.
struct LightmapSceneRange
{
    int32_t sceneHandle;
    int32_t firstLightmap;
    int32_t lightmapCount;
};

struct DynamicLightmapTextureIDs
{
    TextureID ids[3];
};

// The scene's lightmaps, light probes, GI settings and realtime-GI mapping (level-manager slot
// 25). Additive loads append their lightmaps and systems and renumber their renderers; unloads
// cut them out again and renumber the renderers after them.
class LightmapSettings : public LevelGameManager
{
    PALVO_DECLARE_CLASS(LightmapSettings, LevelGameManager, 157)
    PALVO_DECLARE_TRANSFERS()

public:
    // Renderers' index halves at or above this mean no lightmap of that kind and are never moved.
    static constexpr uint32_t kMaxRenumberedIndex = 0xFFFD;
    // 65533 equals 0xFFFD, so the last index of a full list is 65532 and stays below the values
    // that mean no lightmap.
    static constexpr int kMaxLightmaps = 65533;

    LightmapSettings(int32_t memoryLabel, ObjectCreationMode mode) : LevelGameManager(memoryLabel, mode) {}
    ~LightmapSettings() override = default;

    void OnAfterLoad(int mode) override;
    void CheckConsistency() override {}
    void ResetToDefaults() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    static void InitializeCallbacks();
    static void CleanupCallbacks();
    static void OnSceneLoaded(RuntimeScene* scene, AwakeFromLoadQueue* loadedObjects, int loadMode);
    static void OnSceneUnloading(int32_t sceneHandle);

    // Transfer rebuilds the renderer index after it replaces the renderers. A caller that edits
    // them through this reference gets no such rebuild from here.
    EnlightenSceneMapping& GetEnlightenSceneMapping() { return m_EnlightenSceneMapping; }
    const GISettings& GetGISettings() const { return m_GISettings; }
    GISettings& GetGISettingsForWriting() { return m_GISettings; }

    LightProbes* GetLightProbes() const { return m_LightProbes; }
    void SetLightProbes(LightProbes* probes) { m_LightProbes = probes; }
    // By instance ID: a reference the content tool writes into another file.
    void SetLightProbesInstanceID(int32_t instanceID) { m_LightProbes.SetInstanceID(instanceID); }
    bool HasLightProbes() const;
    bool HasLightProbeTetrahedra() const;
    void GetInterpolatedProbe(const Vector3f& position, int32_t& cellIndex, SphericalHarmonicsL2& out) const;
    bool GetProbeCoefficients(int32_t probeIndex, SphericalHarmonicsL2& out) const;

    const std::vector<LightmapData>& GetLightmaps() const { return m_Lightmaps; }
    void SetLightmaps(const std::vector<LightmapData>& lightmaps);
    int32_t GetLightmapsMode() const { return m_LightmapsMode; }
    void SetLightmapsMode(int32_t mode) { m_LightmapsMode = mode; }
    int32_t GetRuntimeCPUUsage() const { return m_RuntimeCPUUsage; }

    // The texture ids of a lightmap entry (ids 0 past the end).
    std::pair<TextureID, TextureID> GetLightmapTextureIDs(uint32_t index) const;
    DynamicLightmapTextureIDs GetDynamicLightmapTextureIDs(uint32_t index) const;
    // Counts the derived id pairs, not m_Lightmaps; the two need not agree until the pairs have
    // been rebuilt for the current list.
    size_t GetLightmapTextureIDCount() const { return m_LightmapTextureIDs.size(); }
    void SetDynamicLightmapTextureIDs(const DynamicLightmapTextureIDs* ids, size_t count);

    Vector4f GetLightmapDecodeValues() const;
    Vector4f GetDynamicLightmapDecodeValues() const;

    void RebuildLightmapTextureIDs();
    void AppendLightmaps(int32_t sceneHandle, const std::vector<LightmapData>& lightmaps);
    void MergeAdditiveScene(int32_t sceneHandle, AwakeFromLoadQueue& loadedObjects);
    std::pair<int, int> RemoveLightmapsOfScene(int32_t sceneHandle);
    void ResetSceneRanges(int32_t sceneHandle);
    const std::vector<LightmapSceneRange>& GetLightmapSceneRanges() const { return m_LightmapSceneRanges; }

private:
    EnlightenSceneMapping m_EnlightenSceneMapping;
    PPtr<LightProbes> m_LightProbes;
    std::vector<LightmapData> m_Lightmaps;
    int32_t m_LightmapsMode = 1;
    GISettings m_GISettings;
    int32_t m_RuntimeCPUUsage = 25;

    // Neither this nor the two lists below pass through Transfer, and replacing m_Lightmaps does
    // not by itself change them.
    std::vector<std::pair<TextureID, TextureID>> m_LightmapTextureIDs;
    std::vector<DynamicLightmapTextureIDs> m_DynamicLightmapTextureIDs;
    std::vector<LightmapSceneRange> m_LightmapSceneRanges;
};

// The manager in level-manager slot 25, or null.
LightmapSettings* GetLightmapSettings();
// Its GI settings; the defaults without a manager.
const GISettings& GetGISettings();
// The light probes the manager in effect references, or null.
LightProbes* GetLightProbes();
// The first loaded object of the managers' group that derives from LightmapSettings.
LightmapSettings* FindLightmapSettingsInLoadedObjects(AwakeFromLoadQueue& loadedObjects);
// Adds the offsets to both halves of the renderer's lightmap index word where they are at most
// 0xFFFD and not below their thresholds.
void RenumberRendererLightmaps(BaseRenderer& renderer, int staticFrom, int staticDelta, int dynamicFrom, int dynamicDelta);

// The order of these calls is the field order in the stream, so moving one changes the stored
// layout.
template<class TransferFunction>
void StoredEnlightenSceneMapping::Renderer::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(v.renderer, "renderer");
    transfer.Transfer(v.dynamicLightmapSTInSystem, "dynamicLightmapSTInSystem", 0x200000);
    transfer.Transfer(v.systemId, "systemId");
    // The hash travels in a local wrapper. It is filled first so that writing emits the current
    // value, and copied back afterwards so that a value read reaches the record.
    StoredHash128 hash{v.instanceHash};
    transfer.Transfer(hash, "instanceHash");
    v.instanceHash = hash.hash;
}

template<class TransferFunction>
void StoredEnlightenSceneMapping::System::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(v.rendererIndex, "rendererIndex");
    transfer.Transfer(v.rendererSize, "rendererSize");
    transfer.Transfer(v.atlasIndex, "atlasIndex");
    transfer.Transfer(v.atlasOffsetX, "atlasOffsetX");
    transfer.Transfer(v.atlasOffsetY, "atlasOffsetY");
    StoredHash128 input{v.inputSystemHash}, radiosity{v.radiositySystemHash};
    transfer.Transfer(input, "inputSystemHash");
    transfer.Transfer(radiosity, "radiositySystemHash");
    v.inputSystemHash = input.hash;
    v.radiositySystemHash = radiosity.hash;
}

template<class TransferFunction>
void StoredEnlightenSceneMapping::Atlas::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(v.atlasSize, "atlasSize");
    // The hash sits between atlasSize and firstSystemId in the stream, so this step cannot move to
    // the end as in Renderer.
    StoredHash128 hash{v.atlasHash};
    transfer.Transfer(hash, "atlasHash");
    v.atlasHash = hash.hash;
    transfer.Transfer(v.firstSystemId, "firstSystemId");
}

namespace LightmapSettingsDetail
{
// Stored comes first because it cannot be deduced and callers must name it, while Record follows
// from the argument. The result is a copy in the same order, and an empty array gives an empty
// one.
template<class Stored, class Record>
std::vector<Stored> Wrap(const std::vector<Record>& records)
{
    std::vector<Stored> out(records.size());
    for (size_t i = 0; i < records.size(); ++i)
        out[i].v = records[i];
    return out;
}
// Takes on the stored length first, so surplus records are dropped: five records and a stored
// array of three leave three.
template<class Stored, class Record>
void Unwrap(const std::vector<Stored>& stored, std::vector<Record>& records)
{
    records.resize(stored.size());
    for (size_t i = 0; i < stored.size(); ++i)
        records[i] = stored[i].v;
}
}

// Each array makes a round trip through wrappers. They are filled even before a read, because when
// a field is absent the copy back then returns the records it started with instead of clearing
// them.
template<class TransferFunction>
void StoredEnlightenSceneMapping::Transfer(TransferFunction& transfer)
{
    using namespace LightmapSettingsDetail;
    EnlightenSceneMapping& m = *mapping;
    // A stored array missing from an older tree leaves the mapping's array as it was.
    std::vector<Renderer> renderers = Wrap<Renderer>(m.GetRenderers());
    std::vector<System> systems = Wrap<System>(m.GetSystems());
    // Probesets are bare hashes with no record around them, so they use StoredHash128 directly,
    // with loops in place of Wrap and Unwrap, which expect a member named v.
    std::vector<StoredHash128> probesets(m.GetProbesets().size());
    for (size_t i = 0; i < probesets.size(); ++i)
        probesets[i].hash = m.GetProbesets()[i];
    std::vector<Atlas> atlases = Wrap<Atlas>(m.GetSystemAtlases());
    std::vector<TerrainChunks> terrain = Wrap<TerrainChunks>(m.GetTerrainChunks());
    transfer.Transfer(renderers, "m_Renderers");
    transfer.Transfer(systems, "m_Systems");
    transfer.Transfer(probesets, "m_Probesets");
    transfer.Transfer(atlases, "m_SystemAtlases");
    transfer.Transfer(terrain, "m_TerrainChunks");
    // Writing only needs the wrappers as input, so the mapping is left untouched.
    if (transfer.IsWriting())
        return;
    Unwrap(renderers, m.GetRenderers());
    Unwrap(systems, m.GetSystems());
    m.GetProbesets().resize(probesets.size());
    for (size_t i = 0; i < probesets.size(); ++i)
        m.GetProbesets()[i] = probesets[i].hash;
    Unwrap(atlases, m.GetSystemAtlases());
    Unwrap(terrain, m.GetTerrainChunks());
    // Has to follow the copy back, since an index built earlier would describe the old renderers.
    // A transfer that neither writes nor reads still has its records copied back but skips the
    // rebuild.
    if (transfer.IsReading())
        m.RebuildRendererIndex();
}

template<class TransferFunction>
void GISettings::Transfer(TransferFunction& transfer)
{
    // This number counts for GISettings alone; LightmapSettings sets its own, 6.
    transfer.SetVersion(2);
    transfer.Transfer(m_BounceScale, "m_BounceScale");
    transfer.Transfer(m_IndirectOutputScale, "m_IndirectOutputScale");
    transfer.Transfer(m_AlbedoBoost, "m_AlbedoBoost");
    transfer.Transfer(m_TemporalCoherenceThreshold, "m_TemporalCoherenceThreshold");
    transfer.Transfer(m_EnvironmentLightingMode, "m_EnvironmentLightingMode");
    transfer.Transfer(m_EnableBakedLightmaps, "m_EnableBakedLightmaps");
    transfer.Transfer(m_EnableRealtimeLightmaps, "m_EnableRealtimeLightmaps");
    // The two flags before this are single bytes, so the stream position has to be brought back to
    // a boundary before the next field.
    transfer.Align();
    // Compiled only for transfer classes that offer DidReadLastField; the others skip the upgrade
    // and need not have that member.
    if constexpr (requires { transfer.DidReadLastField(); })
    {
        if (transfer.IsVersionSmallerOrEqual(1))
        {
            // The flag counts only if it was really read. A stored false gives mode 1, while a
            // stored true or an absent field gives 0, and either replaces whatever the mode held
            // before.
            bool dynamicEnv = true;
            transfer.Transfer(dynamicEnv, "m_DynamicEnv");
            m_EnvironmentLightingMode = transfer.DidReadLastField() && !dynamicEnv ? 1 : 0;
        }
    }
}

template<class TransferFunction>
void LightmapSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(6);
    StoredEnlightenSceneMapping mapping{&m_EnlightenSceneMapping};
    transfer.Transfer(mapping, "m_EnlightenSceneMapping");
    transfer.Transfer(m_LightProbes, "m_LightProbes");
    transfer.Transfer(m_Lightmaps, "m_Lightmaps");
    transfer.Transfer(m_LightmapsMode, "m_LightmapsMode");
    transfer.Align();
    transfer.Transfer(m_GISettings, "m_GISettings");
    transfer.Transfer(m_RuntimeCPUUsage, "m_RuntimeCPUUsage");
    // The overrides stand after the transfers because they replace what was just read or left at
    // its default. The tests are cumulative: version 3 data only has its mode set to 1, while
    // version 1 data also gets baked lightmaps on and realtime ones off, although both default to
    // on.
    if (transfer.IsVersionSmallerOrEqual(3))
        m_LightmapsMode = 1;
    if (transfer.IsVersionSmallerOrEqual(1))
    {
        m_GISettings.m_EnableBakedLightmaps = true;
        m_GISettings.m_EnableRealtimeLightmaps = false;
    }
}
