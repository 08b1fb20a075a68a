/*
 * Holds the lightmaps, the realtime GI mapping and the light probes of all loaded scenes in one
 * manager, where each scene's lightmaps fill one contiguous range of a shared array. An additive
 * load appends the new scene's lightmaps and raises the indices of its renderers by the counts
 * already held. An unload cuts the scene's range out and lowers the indices that pointed behind
 * it. Texture IDs are cached in parallel with the lightmap array, so whatever changes that array
 * must rebuild them.
 */
#include "Runtime/Lighting/LightmapSettings.h"

#include <algorithm>

#include "Runtime/BaseClasses/AwakeFromLoadQueue.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Transform/RuntimeScene.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Core/InitCleanup.h"
#include "Runtime/Hooks/GlobalCallbacks.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/SceneManager/LoadSceneOperation.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Graphics/TextureDecodeValues.h"
#include "Runtime/Utilities/Word.h"

PALVO_IMPLEMENT_CLASS(LightmapSettings)
PALVO_IMPLEMENT_TRANSFERS(LightmapSettings)

namespace
{
InitCleanupRegistrar s_LightmapSettingsCallbacks(
    [](void*) { LightmapSettings::InitializeCallbacks(); }, [](void*) { LightmapSettings::CleanupCallbacks(); }, 1);

void OnSceneUnloaded(int32_t sceneHandle) { LightmapSettings::OnSceneUnloading(sceneHandle); }

// A lightmap slot without a texture gets the built-in black one, so a valid index still yields a
// texture to bind.
TextureID LightmapTextureID(const PPtr<Texture2D>& reference)
{
    Texture2D* texture = reference;
    return texture != nullptr ? texture->GetTextureID() : GetBuiltinBlackTextureID();
}

// Shifts an index only when it is at least `from` and no greater than kMaxRenumberedIndex; others
// come back unchanged. With from 5 and delta -3, index 6 becomes 3 and index 4 stays. A delta of 0
// changes nothing, whatever `from` is.
uint16_t Renumbered(uint16_t index, int from, int delta)
{
    if (index > LightmapSettings::kMaxRenumberedIndex || index < from)
        return index;
    return static_cast<uint16_t>(index + delta);
}
}

LightmapSettings* GetLightmapSettings() { return static_cast<LightmapSettings*>(GetManagerPointerByIndex(kLightmapSettings)); }

const GISettings& GetGISettings()
{
    // Static, so the returned reference stays valid when there is no manager to take the settings
    // from.
    static const GISettings defaults;
    LightmapSettings* settings = GetLightmapSettings();
    return settings != nullptr ? settings->GetGISettings() : defaults;
}

LightProbes* GetLightProbes()
{
    LightmapSettings* settings = GetLightmapSettings();
    return settings != nullptr ? settings->GetLightProbes() : nullptr;
}

// Static and dynamic indices point into different arrays, the lightmaps and the GI atlases, so
// each has its own start and shift.
void RenumberRendererLightmaps(BaseRenderer& renderer, int staticFrom, int staticDelta, int dynamicFrom, int dynamicDelta)
{
    renderer.SetLightmapIndices(Renumbered(renderer.GetLightmapIndex(), staticFrom, staticDelta),
                                Renumbered(renderer.GetLightmapIndexDynamic(), dynamicFrom, dynamicDelta));
}

void LightmapSettings::InitializeCallbacks()
{
    GetGlobalCallbacks().afterSceneAwake.Register(&LightmapSettings::OnSceneLoaded);
    if (RuntimeSceneManager* scenes = GetRuntimeSceneManager())
        RuntimeSceneManager::RegisterCallback<SceneUnloadedCallback>(scenes->GetSceneUnloadedCallbacks(), &OnSceneUnloaded);
}

void LightmapSettings::CleanupCallbacks()
{
    GetGlobalCallbacks().afterSceneAwake.Unregister(&LightmapSettings::OnSceneLoaded);
    RuntimeSceneManager* scenes = GetRuntimeSceneManager();
    // The scene manager may be gone by now, and its callback list with it.
    if (scenes == nullptr)
        return;
    SceneCallbackList<SceneUnloadedCallback>& list = scenes->GetSceneUnloadedCallbacks();
    for (int i = 0; i < list.count; ++i)
    {
        if (list.functions[i] != &OnSceneUnloaded)
            continue;
        // Later callbacks move down one slot, which keeps their order and leaves no gap, and the
        // freed last slot is cleared.
        for (int j = i + 1; j < list.count; ++j)
            list.functions[j - 1] = list.functions[j];
        list.functions[--list.count] = nullptr;
        break;
    }
}

void LightmapSettings::ResetToDefaults()
{
    m_EnlightenSceneMapping = EnlightenSceneMapping();
    m_LightmapsMode = 1;
    m_GISettings = GISettings();
    m_RuntimeCPUUsage = 25;
}

// The texture IDs are derived from the lightmap references, so they are built once the object has
// loaded.
void LightmapSettings::OnAfterLoad(int) { RebuildLightmapTextureIDs(); }

bool LightmapSettings::HasLightProbes() const
{
    LightProbes* probes = m_LightProbes;
    return probes != nullptr && probes->GetProbeCount() > 0;
}

bool LightmapSettings::HasLightProbeTetrahedra() const
{
    LightProbes* probes = m_LightProbes;
    return probes != nullptr && probes->GetTetrahedraCount() > 0;
}

void LightmapSettings::GetInterpolatedProbe(const Vector3f& position, int32_t& cellIndex, SphericalHarmonicsL2& out) const
{
    LightProbes* probes = m_LightProbes;
    if (probes == nullptr)
    {
        // Without probes the caller gets black and a cell index of -1, the same result that
        // unusable probe data gives.
        out.SetZero();
        cellIndex = -1;
        return;
    }
    float weights[4];
    float extrusion = 0.0f;
    probes->GetInterpolatedProbe(position, cellIndex, weights, extrusion, out, m_GISettings.m_IndirectOutputScale);
}

bool LightmapSettings::GetProbeCoefficients(int32_t probeIndex, SphericalHarmonicsL2& out) const
{
    LightProbes* probes = m_LightProbes;
    if (probes == nullptr)
        return false;
    return probes->GetProbeCoefficients(probeIndex, out, m_GISettings.m_IndirectOutputScale);
}

void LightmapSettings::SetLightmaps(const std::vector<LightmapData>& lightmaps)
{
    m_Lightmaps = lightmaps;
    RebuildLightmapTextureIDs();
}

// An index past the end gives zero IDs, unlike an existing entry without textures, which gives the
// black texture.
std::pair<TextureID, TextureID> LightmapSettings::GetLightmapTextureIDs(uint32_t index) const
{
    if (index < m_LightmapTextureIDs.size())
        return m_LightmapTextureIDs[index];
    return {0, 0};
}

DynamicLightmapTextureIDs LightmapSettings::GetDynamicLightmapTextureIDs(uint32_t index) const
{
    if (index < m_DynamicLightmapTextureIDs.size())
        return m_DynamicLightmapTextureIDs[index];
    return DynamicLightmapTextureIDs{{0, 0, 0}};
}

void LightmapSettings::SetDynamicLightmapTextureIDs(const DynamicLightmapTextureIDs* ids, size_t count)
{
    // A null pointer counts as an empty array whatever the count says, so it clears the list.
    m_DynamicLightmapTextureIDs.assign(ids, ids + (ids != nullptr ? count : 0));
}

Vector4f LightmapSettings::GetLightmapDecodeValues() const
{
    // The first lightmap's format stands for the whole array, so lightmaps of mixed formats would
    // be decoded with the wrong values. Without a first texture the values are those of format 0.
    if (!m_Lightmaps.empty())
    {
        if (Texture2D* lightmap = m_Lightmaps[0].m_Lightmap)
        {
            const bool linear = GetActiveColorSpace() == 1 && lightmap->GetStoredColorSpace() != 0;
            return GetTextureDecodeValues(lightmap->GetLightmapFormat(), linear);
        }
    }
    return GetTextureDecodeValues(0, false);
}

Vector4f LightmapSettings::GetDynamicLightmapDecodeValues() const
{
    return GetActiveColorSpace() == 0 ? Vector4f(5.0f, 0.45454547f, 0.0f, 0.0f) : Vector4f(5.0f, 1.0f, 0.0f, 0.0f);
}

// Entry i holds the IDs of m_Lightmaps[i], colour map first and indirect map second. The list is
// rebuilt whole, because a removal moves the entries behind it.
void LightmapSettings::RebuildLightmapTextureIDs()
{
    m_LightmapTextureIDs.clear();
    m_LightmapTextureIDs.reserve(m_Lightmaps.size());
    for (const LightmapData& data : m_Lightmaps)
        m_LightmapTextureIDs.emplace_back(LightmapTextureID(data.m_Lightmap), LightmapTextureID(data.m_IndirectLightmap));
}

void LightmapSettings::AppendLightmaps(int32_t sceneHandle, const std::vector<LightmapData>& lightmaps)
{
    const int count = static_cast<int>(lightmaps.size());
    // A scene without lightmaps gets no range, and RemoveLightmapsOfScene later finds nothing to
    // remove for it.
    if (count <= 0)
        return;
    const int held = static_cast<int>(m_Lightmaps.size());
    // The total may reach kMaxLightmaps but not pass it. Beyond that nothing is appended, not even
    // the part that would fit.
    if (count + held >= kMaxLightmaps + 1)
    {
        ErrorString(FormatString("Can't append %i lightmaps, since that would exceed the %i lightmaps limit. ", count, kMaxLightmaps).c_str());
        return;
    }
    m_Lightmaps.insert(m_Lightmaps.end(), lightmaps.begin(), lightmaps.end());
    // New ranges go to the back just as their lightmaps do, so the ranges stay in array order,
    // which RemoveLightmapsOfScene relies on. With 3 lightmaps held and 2 added, the range starts
    // at 3 and covers 3 and 4.
    m_LightmapSceneRanges.push_back({sceneHandle, held, count});
    RebuildLightmapTextureIDs();
}

LightmapSettings* FindLightmapSettingsInLoadedObjects(AwakeFromLoadQueue& loadedObjects)
{
    for (const AwakeFromLoadQueue::Item& item : loadedObjects.GetBucket(0))
    {
        if (item.object != nullptr && Object::IsDerivedFrom(item.classID, LightmapSettings::kClassID))
            return static_cast<LightmapSettings*>(item.object);
    }
    return nullptr;
}

void LightmapSettings::MergeAdditiveScene(int32_t sceneHandle, AwakeFromLoadQueue& loadedObjects)
{
    LightmapSettings* loaded = FindLightmapSettingsInLoadedObjects(loadedObjects);
    // There is nothing to merge when the scene brought no settings, or when the object found is
    // this manager itself.
    if (loaded == nullptr || loaded == this)
        return;
    EnlightenSceneMapping& loadedMapping = loaded->GetEnlightenSceneMapping();
    if (!loaded->m_Lightmaps.empty() || !loadedMapping.GetSystems().empty())
    {
        // A differing mode only causes a warning; the current mode stays in force for both scenes.
        if (loaded->m_LightmapsMode != m_LightmapsMode)
            WarningString(FormatString("The loaded level has a different lightmaps mode than the current one. Current: %d. Loaded: %d. Will use: %d.",
                                       m_LightmapsMode, loaded->m_LightmapsMode, m_LightmapsMode)
                              .c_str());
        // The counts are read before anything is appended, because they are the offsets at which
        // the new scene's lightmaps and atlases will start. With 3 lightmaps held, a loaded
        // renderer's index 1 becomes 4. Only the newly loaded renderers are shifted; those already
        // in the scene keep their indices.
        const int lightmaps = static_cast<int>(m_Lightmaps.size());
        const int atlases = static_cast<int>(m_EnlightenSceneMapping.GetSystemAtlases().size());
        if (lightmaps != 0 || atlases != 0)
        {
            for (const AwakeFromLoadQueue::Item& item : loadedObjects.GetBucket(7))
            {
                if (item.object == nullptr || !Object::IsDerivedFrom(item.classID, Renderer::kClassID))
                    continue;
                RenumberRendererLightmaps(*static_cast<Renderer*>(item.object), 0, lightmaps, 0, atlases);
            }
        }
        AppendLightmaps(sceneHandle, loaded->m_Lightmaps);
        if (!loadedMapping.GetSystems().empty())
            m_EnlightenSceneMapping.AppendScene(sceneHandle, loadedMapping);
    }
    // Probes are replaced and not merged: the latest scene that brings probes supplies them for
    // all, and a scene without any leaves the current ones.
    if (LightProbes* probes = loaded->m_LightProbes)
        m_LightProbes = probes;
}

// Returns the first index to renumber and the shift for it, or -1 and 0 when no renderer has to
// change. With ranges 0 to 1, 2 to 4 and 5, removing the middle one returns 5 and -3, so index 5
// becomes 2.
std::pair<int, int> LightmapSettings::RemoveLightmapsOfScene(int32_t sceneHandle)
{
    auto it = std::find_if(m_LightmapSceneRanges.begin(), m_LightmapSceneRanges.end(),
                           [&](const LightmapSceneRange& r) { return r.sceneHandle == sceneHandle; });
    if (it == m_LightmapSceneRanges.end())
        return {-1, 0};
    const LightmapSceneRange removed = *it;
    // SetLightmaps can shorten the array without touching the ranges, so both ends are clamped to
    // what is really there before erasing.
    const size_t first = std::min<size_t>(static_cast<size_t>(removed.firstLightmap), m_Lightmaps.size());
    const size_t last = std::min<size_t>(first + static_cast<size_t>(removed.lightmapCount), m_Lightmaps.size());
    m_Lightmaps.erase(m_Lightmaps.begin() + first, m_Lightmaps.begin() + last);
    it = m_LightmapSceneRanges.erase(it);
    const bool rangesFollow = it != m_LightmapSceneRanges.end();
    for (; it != m_LightmapSceneRanges.end(); ++it)
        it->firstLightmap -= removed.lightmapCount;
    RebuildLightmapTextureIDs();
    // When the removed range was the last one, no index points behind it and the renderers can be
    // left alone.
    if (!rangesFollow)
        return {-1, 0};
    return {removed.firstLightmap + removed.lightmapCount, -removed.lightmapCount};
}

// After a load that is not additive, everything held belongs to the one scene, so a single range
// starting at 0 replaces the earlier ones. RemoveLightmapsOfScene and the GI mapping can then find
// the scene by its handle when it unloads.
void LightmapSettings::ResetSceneRanges(int32_t sceneHandle)
{
    m_EnlightenSceneMapping.ResetScenes();
    const int systems = static_cast<int>(m_EnlightenSceneMapping.GetSystems().size());
    if (systems > 0)
        m_EnlightenSceneMapping.AddSceneRange({sceneHandle, 0, systems});
    if (!m_Lightmaps.empty())
    {
        m_LightmapSceneRanges.clear();
        m_LightmapSceneRanges.push_back({sceneHandle, 0, static_cast<int32_t>(m_Lightmaps.size())});
    }
}

void LightmapSettings::OnSceneLoaded(RuntimeScene* scene, AwakeFromLoadQueue* loadedObjects, int loadMode)
{
    LightmapSettings* settings = GetLightmapSettings();
    if (settings == nullptr || scene == nullptr)
        return;
    const int32_t handle = scene->GetHandle();
    if (loadMode == LoadSceneOperation::kLoadAdditive || loadMode == LoadSceneOperation::kLoadAdditiveNoPlayerStep)
    {
        if (loadedObjects != nullptr)
            settings->MergeAdditiveScene(handle, *loadedObjects);
    }
    else
        settings->ResetSceneRanges(handle);
    // GI loads last, after the merge or the reset has recorded the scene in the mapping.
    if (IEnlighten* gi = GetIEnlighten())
        gi->LoadSceneGI(handle);
}

void LightmapSettings::OnSceneUnloading(int32_t sceneHandle)
{
    LightmapSettings* settings = GetLightmapSettings();
    if (settings == nullptr)
        return;
    EnlightenSceneMapping& mapping = settings->m_EnlightenSceneMapping;
    std::pair<int, int> atlasShift(-1, 0);
    const int range = mapping.FindSceneIndex(sceneHandle);
    if (range >= 0)
    {
        atlasShift = mapping.RemoveScene(range);
        // The systems are rebuilt only after the scene has left the mapping, and not at all if it
        // had no systems there.
        if (IEnlighten* gi = GetIEnlighten())
            gi->RebuildSystems("");
    }
    const std::pair<int, int> lightmapShift = settings->RemoveLightmapsOfScene(sceneHandle);
    // Two zero shifts mean that nothing behind the scene moved, which saves a pass over all
    // renderers.
    if (atlasShift.second == 0 && lightmapShift.second == 0)
        return;
    RendererScene& scene = GetRendererScene();
    SceneNode* nodes = scene.GetNodes();
    for (uint32_t i = 0; i < scene.GetCount(); ++i)
    {
        // Scene nodes can have no renderer. If only one of the two arrays moved, the other pair is
        // -1 and 0 and leaves its index as it was.
        if (nodes[i].renderer != nullptr)
            RenumberRendererLightmaps(*nodes[i].renderer, lightmapShift.first, lightmapShift.second, atlasShift.first,
                                      atlasShift.second);
    }
}
