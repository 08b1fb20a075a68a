/*
 * Keeps a realtime global illumination solver in step with the scenes and settings in force. A
 * scene sync works out the wanted systems and probe sets, loads their data and adds or removes the
 * difference in the solver. The player loop hook then renders queued materials, sends environment
 * and lights whose hashes changed, starts a solver update and uploads finished textures. Data are
 * keyed by content hash and solver objects by guid, with m_GuidMap leading from guid to hash.
 * Solver work may still be using the data, so objects leave the solver and a flush follows before
 * their data are unloaded.
 */
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Runtime/Hooks/DeviceInfo.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Transform/RuntimeScene.h"
#include "Runtime/Camera/EnlightenSceneMapping.h"
#include "Runtime/Core/InitCleanup.h"
#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GI/Enlighten/FastAlbedoUpdates.h"
#include "Runtime/GI/Enlighten/GIDebugView.h"
#include "Runtime/GI/Enlighten/GIEnvironment.h"
#include "Runtime/Hooks/GlobalCallbacks.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
// The player loop's slot of the GI update.
constexpr int kGIUpdateHookSlot = 33;
// A synchronous frame gives up after this many updates even if the solver still has work.
constexpr int kMaxSynchronousUpdates = 10000;

EnlightenRuntimeManager* s_Manager = nullptr;
Radiosity::AnsiAllocator* s_KitAllocator = nullptr;

std::string Hex(const Hash128& hash)
{
    return Hash128ToString(hash);
}

// Keys of `wanted` not in `current`, and records of `current` whose key is not wanted.
void Difference(const std::vector<GIHashRecord>& current, const std::vector<Hash128>& wanted, std::vector<Hash128>& added,
    std::vector<GIHashRecord>& removed)
{
    // A merge walk, so both inputs must be sorted by GIKeyLess. With current A, C and wanted B, C,
    // A goes to removed, B to added and C to neither.
    size_t i = 0, j = 0;
    while (i < current.size() || j < wanted.size())
    {
        if (j == wanted.size() || (i < current.size() && GIKeyLess(current[i].hash, wanted[j])))
            removed.push_back(current[i++]);
        else if (i == current.size() || GIKeyLess(wanted[j], current[i].hash))
            added.push_back(wanted[j++]);
        else
        {
            // Records can share a hash and differ in guid. All of them are passed over together;
            // stepping past one alone would report the next as removed.
            const Hash128 key = wanted[j];
            while (i < current.size() && current[i].hash == key)
                ++i;
            ++j;
        }
    }
}

// The set's iteration order is kept and has to be the GIKeyLess order that Difference walks by.
std::vector<Hash128> SortedKeys(const Hash128Set& set)
{
    return std::vector<Hash128>(set.begin(), set.end());
}

// The running value passes through every step, so two lists can be compared this way only if both
// hold their keys in the same order. An empty list gives the default hash.
Hash128 SetHash(const std::vector<Hash128>& keys)
{
    Hash128 h;
    for (const Hash128& k : keys)
        SpookyHashInto(h, k.bytes, 16);
    return h;
}

// A hash held by two records is counted twice and makes the result differ from that of the wanted
// keys. Difference then runs and reports nothing, so the cost is one extra walk.
Hash128 RecordKeysHash(const std::vector<GIHashRecord>& records)
{
    std::vector<Hash128> keys;
    for (const GIHashRecord& r : records)
        keys.push_back(r.hash);
    return SetHash(keys);
}

void GIUpdateHook(int)
{
    if (s_Manager != nullptr)
        s_Manager->Update();
}

// At player shutdown, before the objects go: the solver lets go of every system and texture.
void GIPlayerCleanup()
{
    if (s_Manager != nullptr)
        s_Manager->RemoveAllSystems();
}

// The debug view after each camera, over the pixels the camera drew.
void GIPerCamera(Camera& camera)
{
    if (GIDebugView* view = GetGIDebugView())
    {
        const RectInt rect = camera.GetScreenViewportRectInt();
        view->Draw(rect.width, rect.height);
    }
}

void InitializeGI(void*)
{
    // The solver's allocator has to be in place before the manager exists and, in CleanupGI, to
    // outlive it, because the manager's destructor still releases solver objects.
    s_KitAllocator = new Radiosity::AnsiAllocator();
    Radiosity::SetAllocator(s_KitAllocator);
    s_Manager = PALVO_NEW(EnlightenRuntimeManager, kMemGI);
    SetIEnlighten(s_Manager);
    GetGlobalCallbacks().playerCleanup.Register(&GIPlayerCleanup);
    GetPlayerLoopHooks().hooks[kGIUpdateHookSlot] = &GIUpdateHook;
    CreateGIDebugView();
    SetGIPerCameraHook(&GIPerCamera);
}

void CleanupGI(void*)
{
    SetGIPerCameraHook(nullptr);
    DestroyGIDebugView();
    // The slot is emptied only if it still holds this hook; another function put there since stays
    // installed.
    if (GetPlayerLoopHooks().hooks[kGIUpdateHookSlot] == &GIUpdateHook)
        GetPlayerLoopHooks().hooks[kGIUpdateHookSlot] = nullptr;
    GetGlobalCallbacks().playerCleanup.Unregister(&GIPlayerCleanup);
    SetIEnlighten(nullptr);
    PALVO_DELETE(s_Manager, kMemGI);
    s_Manager = nullptr;
    Radiosity::SetAllocator(nullptr);
    delete s_KitAllocator;
    s_KitAllocator = nullptr;
}

InitCleanupRegistrar s_GIRegistrar(&InitializeGI, &CleanupGI);
}  // namespace

bool HasEnlightenRuntimeManager()
{
    return s_Manager != nullptr;
}

EnlightenRuntimeManager* GetEnlightenRuntimeManager()
{
    return s_Manager;
}

// Percentage of the processors the solver may use; 25 without lightmap settings.
static int RuntimeCPUUsage()
{
    const LightmapSettings* settings = GetLightmapSettings();
    return settings != nullptr ? settings->GetRuntimeCPUUsage() : 25;
}

// Usage is clamped to 0 to 100 percent and the product is cut off, not rounded: 8 processors at 25
// give 2 threads, 6 at 25 give 1.5 and so 1. The result is at least 1, even for a usage of 0.
int ComputeGIWorkerThreadCount(int processorCount, int usage)
{
    const float u = std::min(1.0f, std::max(0.0f, static_cast<float>(usage) / 100.0f));
    int n = static_cast<int>(static_cast<float>(processorCount) * u);
    n = std::min(n, processorCount);
    return n < 2 ? 1 : n;
}

EnlightenRuntimeManager::EnlightenRuntimeManager()
{
    m_WorkerProperties = Radiosity::WorkerProperties();
    // A fixed guid for the environment. UpdateEnvironment fills it, and each system or probe set
    // added to the solver is pointed at it.
    m_EnvironmentGuid.SetHalves(0, 8);
    m_ProcessorCount = GetProcessorCount();
}

EnlightenRuntimeManager::~EnlightenRuntimeManager()
{
    // The probes hold a pointer to m_ProbeOutput, a member that ends with this object, so they are
    // detached first. RemoveAll still needs the solver, and the solver goes before the texture
    // allocator and atlases it was given.
    if (LightmapSettings* settings = GetLightmapSettings())
        if (LightProbes* probes = settings->GetLightProbes())
            probes->SetRealtimeProbeData(nullptr);
    RemoveAll();
    if (m_UpdateManager != nullptr)
        m_UpdateManager->Release();
    m_UpdateManager = nullptr;
    PALVO_FREE(kMemGI, m_EnvironmentBuffer);
    PALVO_DELETE(m_FalloffTable, kMemGI);
    m_Data.UnloadAll();
}

bool EnlightenRuntimeManager::IsRealtimeOn() const
{
    const LightmapSettings* settings = GetLightmapSettings();
    return m_ForcedRealtime || (settings != nullptr && settings->GetGISettings().m_EnableRealtimeLightmaps);
}

void EnlightenRuntimeManager::Flush()
{
    if (m_UpdateManager != nullptr)
        m_UpdateManager->Flush();
}

// Paints one colour into the renderer's part of the system's emissive image without a meta pass.
// It returns false before anything is written if the object is no renderer, has no system in the
// mapping, or its system has no loaded data.
bool EnlightenRuntimeManager::UpdateRendererEmission(Object* object, const ColorRGBAf& emission)
{
    LightmapSettings* settings = GetLightmapSettings();
    const BaseRenderer* renderer = dynamic_cast<const BaseRenderer*>(object);
    if (settings == nullptr || renderer == nullptr)
        return false;
    const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    const EnlightenRendererInformation* record = nullptr;
    // The loop does not stop at a match, so with several records for one renderer the last one
    // counts.
    for (const EnlightenRendererInformation& r : mapping.GetRenderers())
        if (r.renderer.GetInstanceID() == object->GetInstanceID())
            record = &r;
    if (record == nullptr || record->systemId < 0 || static_cast<size_t>(record->systemId) >= mapping.GetSystems().size())
        return false;
    const EnlightenSystemInformation& system = mapping.GetSystems()[static_cast<size_t>(record->systemId)];
    RadiosityData* data = m_Data.GetSystem(system.radiositySystemHash);
    uint8_t* texels = data != nullptr ? data->GetEmissiveTextureData() : nullptr;
    const uint8_t* albedo = data != nullptr ? data->albedoTextureData : nullptr;
    if (texels == nullptr || data->systemCore == nullptr)
        return false;
    // The renderer's texels: its area of the system, those the albedo covers when it covers any.
    const int w = static_cast<int>(data->systemCore->albedoWidth), h = static_cast<int>(data->systemCore->albedoHeight);
    const Vector4f st = GetDynamicLightmapST(*renderer, record);
    // The rectangle is widened to whole texels and clamped to the image. With w = 64, scale 0.25
    // and offset 0.1 the range 6.4 to 22.4 becomes x0 = 6 and x1 = 23, x1 being exclusive.
    const int x0 = std::max(0, static_cast<int>(std::floor(st.z * static_cast<float>(w)))),
              x1 = std::min(w, static_cast<int>(std::ceil((st.z + st.x) * static_cast<float>(w))));
    const int y0 = std::max(0, static_cast<int>(std::floor(st.w * static_cast<float>(h)))),
              y1 = std::min(h, static_cast<int>(std::ceil((st.w + st.y) * static_cast<float>(h))));
    // Stays false without an albedo image or when no texel has alpha. The fill below then takes
    // the whole rectangle and, through the short-circuit, does not read albedo.
    bool anyCovered = false;
    for (int y = y0; y < y1 && albedo != nullptr; ++y)
        for (int x = x0; x < x1; ++x)
            anyCovered = anyCovered || albedo[(static_cast<size_t>(y) * w + x) * 4 + 3] != 0;
    // Stored as the meta pass writes it; the hand-over makes it linear (GammaToLinearSpace).
    const auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::min(1.0f, std::max(0.0f, std::isfinite(v) ? v : 0.0f)) * 255.0f)); };
    // A channel that is not finite becomes 0, one above 1 becomes 255, and 0.5 gives 127.5,
    // rounded to 128.
    const uint8_t colour[4] = {byte(emission.r), byte(emission.g), byte(emission.b), byte(emission.a)};
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
        {
            const size_t t = static_cast<size_t>(y) * w + x;
            if (!anyCovered || albedo[t * 4 + 3] != 0)
                std::memcpy(texels + t * 4, colour, 4);
        }
    // The input system hash is used as the system's guid in this list. The system goes on the
    // upload list and not on the render list, since a meta pass would replace the texels just
    // written.
    m_UploadList.Insert(system.inputSystemHash);
    return true;
}

// Only queues the renderer's system; the meta pass runs in the next Update that finds the solver
// idle or runs synchronously. Several changed renderers of one system share one entry's worth of
// work, as the pass covers the whole system.
bool EnlightenRuntimeManager::UpdateRendererMaterials(int32_t rendererInstanceID)
{
    LightmapSettings* settings = GetLightmapSettings();
    if (settings == nullptr)
        return false;
    const Hash128 system = settings->GetEnlightenSceneMapping().GetInputSystemHash(rendererInstanceID);
    if (!system.IsValid())
        return false;
    m_RenderList.Insert(system);
    return true;
}

void EnlightenRuntimeManager::UpdateAllMaterials()
{
    for (const auto& entry : m_Systems)
        m_RenderList.Insert(entry.first);
}

std::string EnlightenRuntimeManager::GetSceneGIFolder(const std::string& scenePath)
{
    return JoinPath(JoinPath(GetParentPath(scenePath), "GI"), RemoveFileExtension(GetLastPathComponent(scenePath)));
}

void EnlightenRuntimeManager::LoadSceneGI(int32_t sceneHandle)
{
    RuntimeSceneManager* scenes = GetRuntimeSceneManager();
    RuntimeScene* scene = scenes != nullptr ? scenes->GetSceneByHandle(sceneHandle) : nullptr;
    if (scene == nullptr)
        return;
    // For a scene with a valid build index the path listed in the build settings replaces its own;
    // with a negative or out of range index its own path stands.
    std::string path = scene->GetPath();
    if (scene->GetBuildIndex() >= 0)
        if (BuildSettings* build = GetBuildSettingsPtr())
            if (static_cast<size_t>(scene->GetBuildIndex()) < build->scenes.size())
                path = build->scenes[static_cast<size_t>(scene->GetBuildIndex())];
    SyncSceneGI(GetSceneGIFolder(path));
}

// Brings data and solver in line with the current settings. The order matters: load data, size the
// probe output, make sure there is a solver, add and remove, and last hand the output textures to
// the renderers. Without settings the wanted sets are empty, which removes everything.
void EnlightenRuntimeManager::SyncSceneGI(const std::string& folder)
{
    LightmapSettings* settings = GetLightmapSettings();
    LightProbes* probes = settings != nullptr ? settings->GetLightProbes() : nullptr;
    const EnlightenSceneMapping* mapping = settings != nullptr ? &settings->GetEnlightenSceneMapping() : nullptr;
    m_Atlases.SetSources(mapping, &m_Data);

    Hash128Set wantedSystems, wantedProbeSets;
    if (mapping != nullptr)
        for (const EnlightenSystemInformation& s : mapping->GetSystems())
            wantedSystems.insert(s.radiositySystemHash);
    if (probes != nullptr)
    {
        for (const ProbeSetIndex& set : probes->GetData().m_ProbeSets)
            wantedProbeSets.insert(set.m_Hash.hash);
        probes->RebuildProbeSetLookup();
    }

    // A system that fails to load stays wanted and unloaded, so the next sync tries it again.
    for (const Hash128& hash : wantedSystems)
        if (m_Data.GetSystem(hash) == nullptr || m_Data.GetSystem(hash)->systemCore == nullptr)
            if (!m_Data.LoadSystem(folder, hash))
            {
                const std::string message = "Failed loading system data for hash: 0x" + Hex(hash);
                ErrorString(message.c_str());
            }
    for (const Hash128& hash : wantedProbeSets)
        if (m_Data.GetProbeSet(hash) == nullptr)
            m_Data.LoadProbeSet(folder, hash);

    const size_t probeCount = probes != nullptr ? static_cast<size_t>(probes->GetProbeCount()) : 0;
    // Workers write into m_ProbeOutput through pointers handed out in AddRemoveProbeSets, so
    // running work has to end before assign clears or moves the array.
    if (probeCount != m_ProbeOutput.size() || SetHash(SortedKeys(wantedProbeSets)) != SetHash(SortedKeys(m_Data.GetLoadedProbeSets())))
    {
        Flush();
        m_ProbeOutput.assign(probeCount, RealtimeProbeSH());
    }

    // A scene without GI data starts no solver (and no worker threads) until one has some.
    const bool anything = !wantedSystems.empty() || !wantedProbeSets.empty() || !m_Data.GetLoadedSystems().empty() ||
        !m_Data.GetLoadedProbeSets().empty();
    if (m_UpdateManager == nullptr && (anything || m_ForcedRealtime))
        RecreateUpdateManager();

    // The first pair of calls takes unwanted objects out of the solver, which must come before
    // UnloadUnused frees data they might use. The second pair compares the solver with what is
    // really loaded after that, so that no object stays without its data.
    AddRemoveSystems(SortedKeys(wantedSystems), true);
    AddRemoveProbeSets(SortedKeys(wantedProbeSets), true);
    m_Data.UnloadUnused(wantedSystems, wantedProbeSets);
    AddRemoveSystems(SortedKeys(m_Data.GetLoadedSystems()), true);
    AddRemoveProbeSets(SortedKeys(m_Data.GetLoadedProbeSets()), true);

    if (probes != nullptr)
        probes->SetRealtimeProbeData(&m_ProbeOutput);
    if (IsRealtimeOn())
    {
        UpdateAllMaterials();
        // A value no computed hash is expected to have, and not the default one either. The next
        // UpdateEnvironment therefore sends or clears the environment even if its inputs are the
        // same as before.
        std::memset(m_EnvironmentHash.bytes, 0xFF, 16);
    }
    AssignRendererLightmaps();
}

// Builds a new solver over the data already loaded, either the first one or one with another
// number of worker threads. The bookkeeping of solver objects is emptied with the old solver,
// because its guids and pointers refer to objects of that solver.
void EnlightenRuntimeManager::RecreateUpdateManager()
{
    // Out of the solver, keeping the data.
    for (const GIHashRecord& r : m_CurrentSystems.Values())
        if (m_UpdateManager != nullptr)
            m_UpdateManager->RemoveSystem(ToGuid(r.guid));
    for (const GIHashRecord& r : m_CurrentProbeSets.Values())
        if (m_UpdateManager != nullptr)
            m_UpdateManager->RemoveProbeSet(ToGuid(r.guid));
    m_CurrentSystems.Clear();
    m_CurrentProbeSets.Clear();
    m_Systems.clear();
    m_ProbeSets.clear();
    m_GuidMap.clear();
    if (m_UpdateManager != nullptr)
    {
        m_UpdateManager->Flush();
        m_UpdateManager->Release();
        m_UpdateManager = nullptr;
    }
    // The new solver knows no lights or environment, so these records are reset to have both sent
    // again. m_LightSetFromCache must be cleared as well, or an unchanged light cache would end
    // UpdateLights early.
    m_LightSet.Clear();
    m_LightSetFromCache = false;
    m_EnvironmentHash = Hash128();

    // Kept for Update, which recreates the solver when the same calculation gives another number.
    m_WorkerThreadCount = ComputeGIWorkerThreadCount(m_ProcessorCount, RuntimeCPUUsage());
    HLRTThreadGroup* group = PALVO_NEW(HLRTThreadGroup, kMemGI, m_WorkerThreadCount);
    Radiosity::UpdateManagerProperties properties;
    properties.textureAllocator = &m_TextureAllocator;
    properties.threadGroup = group;
    m_UpdateManager = Radiosity::New<HLRTManager>("HLRTManager (properties)", properties, &m_Atlases);
    // Forced, because m_WorkerProperties may already match the settings while the new solver has
    // not received them.
    ApplySettings(true);
    // The current sets are empty at this point, so whatever is loaded counts as added. Adding a
    // system also queues its materials for the next Update.
    AddRemoveSystems(SortedKeys(m_Data.GetLoadedSystems()), false);
    AddRemoveProbeSets(SortedKeys(m_Data.GetLoadedProbeSets()), false);
}

// Sends the worker properties if one of them differs from what was last sent, or in any case with
// force. Without lightmap settings the three scales and thresholds are 1.
void EnlightenRuntimeManager::ApplySettings(bool force)
{
    const LightmapSettings* settings = GetLightmapSettings();
    const float bounce = settings != nullptr ? settings->GetGISettings().m_BounceScale : 1.0f;
    const float indirect = settings != nullptr ? settings->GetGISettings().m_IndirectOutputScale : 1.0f;
    const float temporal = settings != nullptr ? settings->GetGISettings().m_TemporalCoherenceThreshold : 1.0f;
    Radiosity::WorkerProperties& w = m_WorkerProperties;
    const bool changed = force || w.settingsChanged != 0 || w.mode != 2 || w.bounceScale != bounce || w.indirectOutputScale != indirect ||
        w.temporalCoherenceThreshold != temporal;
    // Without a solver the function leaves before touching the stored properties, so the
    // difference is still found once there is one.
    if (!changed || m_UpdateManager == nullptr)
        return;
    w.factor = 0.2f;
    w.settingsChanged = 0;
    w.bounceScale = bounce;
    w.indirectOutputScale = indirect;
    w.temporalCoherenceThreshold = temporal;
    w.mode = 2;
    m_UpdateManager->SetWorkerProperties(w);
    m_UpdateManager->EnqueueIntegerCommand(-1);
}

// Makes the solver hold exactly the wanted systems, as far as their data are loaded. The keys must
// be sorted for Difference. With freeData the data of removed systems are unloaded too;
// RecreateUpdateManager passes false to keep them.
void EnlightenRuntimeManager::AddRemoveSystems(const std::vector<Hash128>& wanted, bool freeData)
{
    std::vector<Hash128> added;
    std::vector<GIHashRecord> removed;
    // Equal hashes mean nothing to do: both lists stay empty and the loops below have no effect.
    if (RecordKeysHash(m_CurrentSystems.Values()) != SetHash(wanted))
        Difference(m_CurrentSystems.Values(), wanted, added, removed);
    if (m_UpdateManager == nullptr)
        return;
    for (const GIHashRecord& r : removed)
    {
        m_UpdateManager->RemoveSystem(ToGuid(r.guid));
        m_GuidMap.erase(r.guid);
        m_Systems.erase(r.guid);
        // The record comes from the removed list, which holds copies, so erasing it does not
        // disturb the loop.
        m_CurrentSystems.Erase(r);
    }
    bool changed = !removed.empty();
    for (const Hash128& hash : added)
    {
        RadiosityData* data = m_Data.GetSystem(hash);
        if (data == nullptr || data->systemCore == nullptr)
        {
            // One system that cannot be added does not stop the others. It gets no record in
            // m_CurrentSystems, so the next call finds it still to be added and tries again.
            ErrorString("Error adding system: Data not available.");
            continue;
        }
        Radiosity::CpuSystem* system = m_UpdateManager->AllocateSystem(data->systemCore, data->inputWorkspace, data->visibility,
            data->materials, 1);
        if (system == nullptr)
        {
            ErrorString("Error adding system: Failed to allocate system.");
            continue;
        }
        const Hash128 guid = ToHash128(system->GetGuid());
        // A system that was allocated but not accepted has to be given back here, as nothing has
        // been recorded through which it could be released later.
        if (!m_UpdateManager->AddSystem(system))
        {
            m_UpdateManager->RemoveSystem(system->GetGuid());
            m_UpdateManager->ReleaseSystem(system);
            ErrorString("Error adding system: Failed to add system to manager.");
            continue;
        }
        m_UpdateManager->SetEnvironmentParameter(system->GetGuid(), ToGuid(m_EnvironmentGuid));
        m_CurrentSystems.Insert(GIHashRecord{hash, guid});
        // The cast relies on HLRTManager allocating its systems as AtlasedSystem.
        m_Systems[guid] = static_cast<AtlasedSystem*>(system);
        m_GuidMap[guid] = hash;
        // A new system has no material images in the solver yet. The next Update renders them and
        // hands them over.
        m_RenderList.Insert(guid);
        changed = true;
    }
    if (changed)
        m_UpdateManager->EnqueueIntegerCommand(-1);
    if (freeData)
        for (const GIHashRecord& r : removed)
        {
            // Workers may still be reading the removed system's data, so they have to finish
            // before the memory goes.
            Flush();
            m_Data.UnloadSystem(r.hash);
        }
}

// Works like AddRemoveSystems, with the same sorted keys and the same unloading after a flush.
// Probe sets need no meta pass; what they need is a place in m_ProbeOutput, so SyncSceneGI sizes
// that array first.
void EnlightenRuntimeManager::AddRemoveProbeSets(const std::vector<Hash128>& wanted, bool freeData)
{
    std::vector<Hash128> added;
    std::vector<GIHashRecord> removed;
    if (RecordKeysHash(m_CurrentProbeSets.Values()) != SetHash(wanted))
        Difference(m_CurrentProbeSets.Values(), wanted, added, removed);
    if (m_UpdateManager == nullptr)
        return;
    for (const GIHashRecord& r : removed)
    {
        m_UpdateManager->RemoveProbeSet(ToGuid(r.guid));
        m_GuidMap.erase(r.guid);
        m_ProbeSets.erase(r.guid);
        m_CurrentProbeSets.Erase(r);
    }
    bool changed = !removed.empty();
    LightmapSettings* settings = GetLightmapSettings();
    LightProbes* probes = settings != nullptr ? settings->GetLightProbes() : nullptr;
    for (const Hash128& hash : added)
    {
        ProbeSetData* data = m_Data.GetProbeSet(hash);
        if (data == nullptr || data->core == nullptr)
        {
            ErrorString("Error adding probe set: Data not available.");
            continue;
        }
        // Index of the set's first probe among all probes. A set without a place in the array is
        // passed over without an error and stays unrecorded.
        const int32_t first = probes != nullptr ? probes->GetProbeSetOffset(hash) : -1;
        if (first < 0 || static_cast<size_t>(first) >= m_ProbeOutput.size())
            continue;
        // The solver writes its results straight into the array from here on. The count passed is
        // the room left, not the size of the set: with 100 probes and first = 40 it is 60.
        float* output = &m_ProbeOutput[static_cast<size_t>(first)].channels[0].x;
        Radiosity::ProbeSet* set = m_UpdateManager->AllocateProbeSet(data->core, output,
            static_cast<uint32_t>(m_ProbeOutput.size() - static_cast<size_t>(first)));
        if (set == nullptr)
        {
            ErrorString("Error adding probe set: Failed to allocate probe set.");
            continue;
        }
        const Hash128 guid = ToHash128(set->GetGuid());
        if (!m_UpdateManager->AddProbeSet(set))
        {
            m_UpdateManager->ReleaseProbeSet(set);
            ErrorString("Error adding probe set: Failed to add probe set to manager.");
            continue;
        }
        m_UpdateManager->SetEnvironmentParameter(set->GetGuid(), ToGuid(m_EnvironmentGuid));
        m_ProbeSets[guid] = set;
        m_GuidMap[guid] = hash;
        m_CurrentProbeSets.Insert(GIHashRecord{hash, guid});
        changed = true;
    }
    if (changed)
        m_UpdateManager->EnqueueIntegerCommand(-1);
    if (freeData)
        for (const GIHashRecord& r : removed)
        {
            Flush();
            m_Data.UnloadProbeSet(r.hash);
        }
}

// One tick of the player loop. Materials, environment, lights and settings are handed over before
// the solver update that uses them, and textures are uploaded after it.
void EnlightenRuntimeManager::Update()
{
    if (!IsRealtimeOn() || m_UpdateManager == nullptr)
        return;
    if (ComputeGIWorkerThreadCount(m_ProcessorCount, RuntimeCPUUsage()) != m_WorkerThreadCount)
        RecreateUpdateManager();
    // A busy solver makes this tick a no-op. The render and upload lists keep their entries, and
    // changed lights or settings are noticed on a later tick, since they are compared with what
    // was last sent.
    if (m_UpdateManager->IsBusy() && !m_Synchronous)
        return;

    // Albedo and emission through the meta pass, into the systems' texture data.
    for (const Hash128& guid : m_RenderList.Values())
        if (UpdateSystemAlbedoAndEmission(guid, IsRealtimeOn(), false))
            m_UploadList.Insert(guid);
    // Both lists are keyed by guid and have separate uses: this one asks for a meta pass, the
    // upload list for a hand-over. UpdateRendererEmission fills the second directly.
    m_RenderList.Clear();
    UpdateEnvironment();
    UpdateLights();
    ApplySettings(false);
    if (m_UploadList.Size() > 0)
    {
        for (const Hash128& guid : m_UploadList.Values())
            if (!IssueAlbedoUpdate(guid))
                ErrorString("Failed to issue albedo update.");
        ++m_AlbedoUpdateCounter;
        m_UploadList.Clear();
    }

    if (m_Synchronous)
    {
        // Running work is finished before the counters are set, so that it cannot count them down.
        // Setting each to 1 asks for at least one more solve of every system.
        m_UpdateManager->Flush();
        for (int i = 0; i < m_UpdateManager->GetSystemCount(); ++i)
            m_UpdateManager->GetSystem(i)->pendingUpdates.store(1);
        // Repeats update and flush until no system has updates pending, so the frame ends with a
        // settled result. Without systems it stops after the first round.
        for (int n = 0; n < kMaxSynchronousUpdates; ++n)
        {
            m_UpdateManager->Update();
            m_UpdateManager->Flush();
            ++m_UpdateCount;
            bool pending = false;
            for (int i = 0; i < m_UpdateManager->GetSystemCount(); ++i)
                pending = pending || m_UpdateManager->GetSystem(i)->pendingUpdates.load() > 0;
            if (m_UpdateManager->GetSystemCount() == 0 || !pending)
                break;
        }
    }
    else
    {
        m_UpdateManager->Update();
        ++m_UpdateCount;
    }

    if (m_TextureUpload)
    {
        const bool uploaded = m_Atlases.UploadDirty();
        // The exchange only clears the flags. The output counter below rises for atlas uploads,
        // not for new probe values.
        for (auto& entry : m_ProbeSets)
            entry.second->newOutput.exchange(false);
        if (uploaded)
            ++m_OutputUpdateCounter;
    }
    m_Atlases.ReleaseUnused();
}

// Gives the renderers the textures the solver writes to, one triple per system atlas. It has to
// run after the systems are added, because they provide the outputs and atlas sets.
void EnlightenRuntimeManager::AssignRendererLightmaps()
{
    LightmapSettings* settings = GetLightmapSettings();
    if (settings == nullptr)
        return;
    const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    // The mapping names systems by data hash while FindSystem needs a guid, so the current records
    // are turned into a lookup from hash to guid.
    std::map<Hash128, Hash128, GIHashLess> guidOfHash;
    for (const GIHashRecord& r : m_CurrentSystems.Values())
        guidOfHash[r.hash] = r.guid;
    auto systemOf = [&](const EnlightenSystemInformation& info) -> AtlasedSystem* {
        auto g = guidOfHash.find(info.radiositySystemHash);
        return g != guidOfHash.end() ? FindSystem(g->second) : nullptr;
    };
    auto textureID = [](int32_t instanceID) -> TextureID {
        Texture2D* texture = instanceID != 0 ? dynamic_cast<Texture2D*>(Object::IDToPointer(instanceID)) : nullptr;
        return texture != nullptr ? texture->GetTextureID() : TextureID();
    };
    for (const EnlightenRendererInformation& renderer : mapping.GetRenderers())
    {
        if (renderer.systemId < 0 || static_cast<size_t>(renderer.systemId) >= mapping.GetSystems().size())
            continue;
        const EnlightenSystemInformation* info = &mapping.GetSystems()[static_cast<size_t>(renderer.systemId)];
        AtlasedSystem* system = systemOf(*info);
        // A system without output only causes a warning; the renderer is not changed, and its
        // atlas can still get textures from another system.
        if (system == nullptr || system->GetOutputTexture(0) == nullptr || system->GetAtlasSet() == nullptr)
        {
            char message[256];
            std::snprintf(message, sizeof(message), "GI output for inputsystem: %s (%s) is missing.", Hex(info->inputSystemHash).c_str(),
                Hex(info->radiositySystemHash).c_str());
            WarningString(message);
        }
    }
    // One triple per atlas, from a system of that atlas with outputs.
    std::vector<DynamicLightmapTextureIDs> ids(mapping.GetSystemAtlases().size(), DynamicLightmapTextureIDs{{TextureID(), TextureID(), TextureID()}});
    for (const EnlightenSystemInformation& info : mapping.GetSystems())
    {
        if (info.atlasIndex < 0 || static_cast<size_t>(info.atlasIndex) >= ids.size())
            continue;
        AtlasedSystem* system = systemOf(info);
        AtlasTextureSet* set = system != nullptr ? system->GetAtlasSet() : nullptr;
        if (set == nullptr)
            continue;
        DynamicLightmapTextureIDs& triple = ids[static_cast<size_t>(info.atlasIndex)];
        // The third texture is also taken when the system has output 1 but no output 2, so a set
        // with two outputs still fills the whole triple.
        for (int k = 0; k < 3; ++k)
            if (system->GetOutputTexture(k) != nullptr || (k == 2 && system->GetOutputTexture(1) != nullptr))
                triple.ids[k] = textureID(set->textures[k]);
    }
    // The position in the list is the atlas index, so an atlas no system could fill keeps its
    // place with empty IDs.
    settings->SetDynamicLightmapTextureIDs(ids.data(), ids.size());
}

// Empties solver, data, atlases and bookkeeping but keeps the solver itself, which the destructor
// releases afterwards. Without a solver only the solver calls are left out.
void EnlightenRuntimeManager::RemoveAll()
{
    if (m_UpdateManager != nullptr)
    {
        for (const GIHashRecord& r : m_CurrentSystems.Values())
            m_UpdateManager->RemoveSystem(ToGuid(r.guid));
        for (const GIHashRecord& r : m_CurrentProbeSets.Values())
            m_UpdateManager->RemoveProbeSet(ToGuid(r.guid));
        // An update and a flush after the removals let the solver finish with the systems and
        // probe sets before their data are unloaded below.
        m_UpdateManager->Update();
        m_UpdateManager->Flush();
    }
    for (const GIHashRecord& r : m_CurrentSystems.Values())
        m_Data.UnloadSystem(r.hash);
    for (const GIHashRecord& r : m_CurrentProbeSets.Values())
        m_Data.UnloadProbeSet(r.hash);
    m_CurrentSystems.Clear();
    m_CurrentProbeSets.Clear();
    m_Systems.clear();
    m_ProbeSets.clear();
    m_GuidMap.clear();
    m_RenderList.Clear();
    m_UploadList.Clear();
    m_Atlases.ReleaseAll();
    if (m_UpdateManager != nullptr)
    {
        // Lights go by their hash, which doubles as their guid in the solver. They must be removed
        // before m_LightSet is cleared, as it is the record of which ones were added.
        for (const GILightRecord& r : m_LightSet.Values())
            m_UpdateManager->RemoveLight(ToGuid(r.hash));
        m_UpdateManager->ClearEnvironment(ToGuid(m_EnvironmentGuid));
        m_UpdateManager->Flush();
    }
    m_LightSet.Clear();
    m_LightSetFromCache = false;
    m_EnvironmentHash = Hash128();
}

AtlasedSystem* EnlightenRuntimeManager::FindSystem(const Hash128& guid)
{
    auto it = m_Systems.find(guid);
    return it != m_Systems.end() ? it->second : nullptr;
}

// Takes one system out of the solver and leaves its data loaded, so a later sync finds it wanted
// but not current and adds it again. An unknown guid does nothing.
void EnlightenRuntimeManager::RemoveSystemForTesting(const Hash128& guid)
{
    for (const GIHashRecord& r : m_CurrentSystems.Values())
        if (r.guid == guid)
        {
            // A copy, because r refers into the very container that Erase changes.
            const GIHashRecord record = r;
            m_UpdateManager->RemoveSystem(ToGuid(guid));
            m_UpdateManager->Flush();
            m_Systems.erase(guid);
            m_GuidMap.erase(guid);
            m_CurrentSystems.Erase(record);
            return;
        }
}

// Built on first use and kept until the destructor, so the reference stays valid as long as the
// manager does.
const Radiosity::FalloffTable& EnlightenRuntimeManager::GetGIFalloffTable()
{
    if (m_FalloffTable == nullptr)
    {
        m_FalloffTable = PALVO_NEW(Radiosity::FalloffTable, kMemGI);
        InitGIFalloffTable(*m_FalloffTable);
    }
    return *m_FalloffTable;
}

// Compares on two levels. The cache, in collection order, avoids hashing lights whose inputs are
// the same; the sorted set of hashes then shows which lights the solver has to gain or lose. A
// mere change of order passes the first level and stops at the second.
void EnlightenRuntimeManager::UpdateLights()
{
    // Runs every frame: a light whose hashed inputs did not change keeps its hash, and when every
    // light is as it was, in the same order, nothing more is done.
    CollectGILights(4, m_LightScratch);
    // Must be taken before the resize. If the last light disappears, all remaining entries match
    // and only the size tells of the change.
    bool unchanged = m_LightCache.size() == m_LightScratch.size();
    m_LightCache.resize(m_LightScratch.size());
    for (size_t i = 0; i < m_LightScratch.size(); ++i)
    {
        Light* light = m_LightScratch[i];
        GILightCacheEntry& entry = m_LightCache[i];
        GILightHashInputs inputs;
        GetGILightHashInputs(*light, inputs);
        const int32_t id = light->GetInstanceID();
        // The comparison is bytewise and includes any padding. A difference there would cost a
        // needless hash, not a wrong result. The pointer and the instance ID are both checked, as
        // a new light may reuse the address of an old one.
        if (entry.light == light && entry.instanceID == id && std::memcmp(&entry.inputs, &inputs, sizeof(inputs)) == 0)
            continue;
        unchanged = false;
        entry.light = light;
        entry.instanceID = id;
        entry.inputs = inputs;
        entry.hash = ComputeGILightHash(inputs);
    }
    // The flag is false after RemoveAll or a new solver. The set then has to be filled again
    // although no light changed.
    if (unchanged && m_LightSetFromCache)
        return;
    std::vector<GILightRecord>& next = m_LightRecordScratch;
    next.clear();
    for (const GILightCacheEntry& entry : m_LightCache)
        next.push_back(GILightRecord{entry.hash, entry.instanceID});
    std::sort(next.begin(), next.end(), [](const GILightRecord& a, const GILightRecord& b) { return GIKeyLess(a, b); });
    // Lights with equal hashes collapse into one record, since the hash is their guid in the
    // solver. Sorting has put them side by side, as std::unique requires.
    next.erase(std::unique(next.begin(), next.end(), [](const GILightRecord& a, const GILightRecord& b) { return a.hash == b.hash; }),
        next.end());
    m_LightSetFromCache = true;
    const std::vector<GILightRecord>& current = m_LightSet.Values();
    if (current.size() == next.size() &&
        std::equal(current.begin(), current.end(), next.begin(), [](const GILightRecord& a, const GILightRecord& b) { return a.hash == b.hash; }))
        return;
    // The differences are collected first because current refers to the values of m_LightSet,
    // which the loops below change.
    std::vector<GILightRecord> added, removed;
    size_t i = 0, j = 0;
    while (i < current.size() || j < next.size())
    {
        if (j == next.size() || (i < current.size() && GIKeyLess(current[i], next[j])))
            removed.push_back(current[i++]);
        else if (i == current.size() || GIKeyLess(next[j], current[i]))
            added.push_back(next[j++]);
        else
            ++i, ++j;
    }
    // A light has no update of its own: if its hash goes from A to B, A is removed and B is added,
    // and the other lights are not touched.
    for (const GILightRecord& r : removed)
    {
        if (m_UpdateManager != nullptr)
            m_UpdateManager->RemoveLight(ToGuid(r.hash));
        m_LightSet.Erase(r);
    }
    for (const GILightRecord& r : added)
    {
        m_LightSet.Insert(r);
        Light* light = dynamic_cast<Light*>(Object::IDToPointer(r.instanceID));
        // A light with bounce intensity 0 stays in the set without reaching the solver.
        if (light != nullptr)
            EnqueueGILight(r.hash, *light, m_UpdateManager, GetGIFalloffTable());
    }
}

// The hash stays at its default when there are no settings, realtime lightmaps are off or the
// lighting mode is not 0. That default stands for no environment and leads to ClearEnvironment.
void EnlightenRuntimeManager::UpdateEnvironment()
{
    const LightmapSettings* lightmaps = GetLightmapSettings();
    const RenderSettings* render = GetRenderSettings();
    const bool linear = GetActiveColorSpace() == 1;
    Hash128 h;
    if (render != nullptr && lightmaps != nullptr && lightmaps->GetGISettings().m_EnvironmentLightingMode == 0 &&
        lightmaps->GetGISettings().m_EnableRealtimeLightmaps)
        h = ComputeAmbientHash(*render, linear);
    if (h == m_EnvironmentHash || m_UpdateManager == nullptr)
        return;
    const Radiosity::Guid guid = ToGuid(m_EnvironmentGuid);
    if (h.IsValid())
    {
        const int32_t size = GIEnvironmentBufferSize(m_EnvironmentResolution);
        // The buffer is kept between calls and allocated anew only when the resolution asks for
        // another size.
        if (size != m_EnvironmentBufferSize || m_EnvironmentBuffer == nullptr)
        {
            PALVO_FREE(kMemGI, m_EnvironmentBuffer);
            m_EnvironmentBuffer = PALVO_MALLOC_ALIGNED(kMemGI, static_cast<size_t>(size), 16);
            m_EnvironmentBufferSize = size;
        }
        float* buffer = static_cast<float*>(m_EnvironmentBuffer);
        if (RenderGIEnvironment(*render, linear, m_EnvironmentResolution, buffer))
            m_UpdateManager->UpdateEnvironment(guid, m_EnvironmentResolution, buffer);
        else
            m_UpdateManager->ClearEnvironment(guid);
    }
    else
        m_UpdateManager->ClearEnvironment(guid);
    m_UpdateManager->EnvironmentChanged();
    // Stored even if rendering the environment failed, so it is not attempted every frame but only
    // when the inputs change. The early return without a solver stores nothing, which leaves the
    // change to be sent later.
    m_EnvironmentHash = h;
}

// Goes from guid to data hash to data. The result is null when the guid is not in the solver or
// its data are not loaded.
RadiosityData* EnlightenRuntimeManager::FindSystemData(const Hash128& systemGuid)
{
    auto it = m_GuidMap.find(systemGuid);
    return it != m_GuidMap.end() ? m_Data.GetSystem(it->second) : nullptr;
}

// Renders the system's albedo and, if asked, its emission into the stored images that
// IssueAlbedoUpdate later passes on. On false the caller must not queue an upload; the system may
// have no data or buffers, or a meta pass may have failed.
bool EnlightenRuntimeManager::UpdateSystemAlbedoAndEmission(const Hash128& systemGuid, bool emission, bool bakedEmission)
{
    RadiosityData* data = FindSystemData(systemGuid);
    if (data == nullptr || data->systemCore == nullptr || data->GetAlbedoTextureData() == nullptr || data->GetEmissiveTextureData() == nullptr ||
        data->GetAlbedoBuffer() == nullptr || data->GetEmissiveBuffer() == nullptr || data->GetDynamicMaterialWorkspace() == nullptr)
        return false;
    const int w = static_cast<int>(data->systemCore->albedoWidth), h = static_cast<int>(data->systemCore->albedoHeight);
    if (w <= 0 || h <= 0)
        return false;
    // Four bytes per texel at the albedo size. Both passes draw into this buffer, so a failed pass
    // does not leave a half-drawn image in the stored data.
    std::vector<uint8_t> work(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);

    std::vector<GIRendererEntry> entries;
    if (LightmapSettings* settings = GetLightmapSettings())
    {
        const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
        for (const EnlightenSystemInformation& system : mapping.GetSystems())
        {
            if (system.inputSystemHash != systemGuid)
                continue;
            const std::vector<EnlightenRendererInformation>& renderers = mapping.GetRenderers();
            for (uint32_t r = system.rendererIndex; r < system.rendererIndex + system.rendererSize && r < renderers.size(); ++r)
            {
                GIRendererEntry entry;
                entry.instanceID = renderers[r].renderer.GetInstanceID();
                const BaseRenderer* renderer = dynamic_cast<const BaseRenderer*>(static_cast<Object*>(renderers[r].renderer));
                // A renderer that cannot be resolved to an object still gets an entry, with the
                // scale and offset stored in the mapping.
                const Vector4f st = renderer != nullptr ? GetDynamicLightmapST(*renderer, &renderers[r]) : renderers[r].dynamicLightmapSTInSystem;
                entry.scaleOffset[0] = st.x;
                entry.scaleOffset[1] = st.y;
                entry.scaleOffset[2] = st.z;
                entry.scaleOffset[3] = st.w;
                entries.push_back(entry);
            }
        }
    }
    // A chart map of another size than the image is not used.
    const ChartIndexMap* charts = data->chartIndexMap;
    const int32_t* chartMap = charts != nullptr && charts->values != nullptr && charts->width == 2 * w && charts->height == 2 * h
        ? reinterpret_cast<const int32_t*>(charts->values)
        : nullptr;
    // The pass is given twice the width and height while the result has the albedo size: for 64 by
    // 32 texels it gets 128 by 64 and a buffer of 8192 bytes. The chart map has to match the
    // doubled size.
    if (!RenderMetaPassAlbedo(2 * w, 2 * h, entries, work.data(), 1, 1, kGIMetaAlbedo, true, chartMap))
        return false;
    // Albedo is stored before emission is drawn. If the emission pass then fails, the new albedo
    // stays beside the old emission, and the false result keeps the pair from being queued.
    std::memcpy(data->albedoTextureData, work.data(), work.size());
    if (!emission)
        std::memset(data->emissiveTextureData, 0, work.size());
    else
    {
        // Realtime emission is always drawn here; baked emission joins it only on request, and
        // Update does not ask for it.
        const int flags = bakedEmission ? kGIMetaEmissionRealtime | kGIMetaEmissionBaked : kGIMetaEmissionRealtime;
        if (!RenderMetaPassEmission(2 * w, 2 * h, entries, work.data(), 1, 1, flags, true, chartMap))
            return false;
        std::memcpy(data->emissiveTextureData, work.data(), work.size());
    }
    return true;
}

// Hands the stored images to the solver. Both lookups can fail for a guid queued before its system
// was removed; the result is then false, and Update reports it and goes on with the next one.
bool EnlightenRuntimeManager::IssueAlbedoUpdate(const Hash128& systemGuid)
{
    RadiosityData* data = FindSystemData(systemGuid);
    AtlasedSystem* system = FindSystem(systemGuid);
    if (data == nullptr || system == nullptr || m_UpdateManager == nullptr || data->systemCore == nullptr ||
        data->albedoTextureData == nullptr || data->emissiveTextureData == nullptr)
        return false;
    return m_UpdateManager->SetMaterialImages(*system, data->albedoTextureData, data->emissiveTextureData,
        static_cast<int>(data->systemCore->albedoWidth), static_cast<int>(data->systemCore->albedoHeight));
}
