// The render probe's internal calls: the lights, the render settings, the renderer scene and
// what each screen camera sees (with each visible renderer's forward lights and each shadowed
// light's casters), described.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "KovraSet/Layouts.h"
#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/Camera/ScreenManager.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Camera/QualitySettings.h"
#include "Runtime/Lighting/ForwardLightList.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Lighting/ObjectLightLists.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Lighting/ShadowCasterCulling.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Transform/Transform.h"

namespace
{

// Set by the renderers' print: the next draw describes each camera it draws with.
bool s_DescribeCameras = false;

// The scene's renderers that are components, with their game object's name.
std::vector<std::pair<std::string, Renderer*>> SceneRenderers()
{
    std::vector<std::pair<std::string, Renderer*>> renderers;
    RendererScene& scene = GetRendererScene();
    // The node array is borrowed from the scene, so it is read through at once and only the
    // Renderer pointers are kept.
    const SceneNode* nodes = scene.GetNodes();
    // The cast drops null entries and scene nodes that are not Renderer components. The game
    // object is checked before its name is read in the body.
    for (uint32_t i = 0; i < scene.GetCount(); ++i)
        if (auto* renderer = dynamic_cast<Renderer*>(nodes[i].renderer); renderer != nullptr && renderer->GetGameObjectPtr() != nullptr)
            renderers.emplace_back(renderer->GetGameObject().GetName(), renderer);
    // Renderers that share a name keep their scene order, so equal names do not swap places
    // between runs over the same scene.
    std::stable_sort(renderers.begin(), renderers.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return renderers;
}

// Prints one line for each renderer, sorted by name, and then asks the next
// RenderProbe_DrawRenderers to describe what the cameras see. The two calls share nothing but that
// flag.
void RenderProbe_PrintRenderers()
{
    for (const auto& [name, renderer] : SceneRenderers())
    {
        const Mesh* mesh = nullptr;
        // Only a MeshRenderer is asked for its mesh; other kinds of renderer print "none", as does
        // a MeshRenderer without a cached mesh.
        if (auto* meshRenderer = dynamic_cast<MeshRenderer*>(renderer))
            mesh = meshRenderer->GetCachedMesh();
        AABB bounds;
        renderer->GetWorldAABB(bounds);
        const Vector3f& c = bounds.m_Center;
        const Vector3f& e = bounds.m_Extent;
        char line[512];
        // The size limit cuts a line with a very long name at 511 characters instead of writing
        // past the buffer.
        std::snprintf(line, sizeof(line), "RenderProbe renderer %s: %s, mesh %s, materials %d, bounds (%g,%g,%g) (%g,%g,%g), lightmap %u",
                      name.c_str(), Object::GetClassNameByID(renderer->GetClassID()), mesh != nullptr ? mesh->GetName() : "none",
                      renderer->GetMaterialCount(), static_cast<double>(c.x), static_cast<double>(c.y), static_cast<double>(c.z),
                      static_cast<double>(e.x), static_cast<double>(e.y), static_cast<double>(e.z),
                      static_cast<unsigned>(renderer->GetLightmapIndex()));
        EmitProbeLine(line);
    }
    // Set even when the scene has no renderers, so the cameras are still described.
    s_DescribeCameras = true;
}

// The name of the game object a light record belongs to.
std::string LightName(const SharedLightData& light)
{
    // The record keeps an instance ID, not a pointer, so the light is looked up through a PPtr. An
    // ID that finds no light, or a light without a game object, gives "none".
    PPtr<Light> reference;
    reference.SetInstanceID(light.m_OwnerInstanceID);
    const Light* owner = reference;
    return owner != nullptr && owner->GetGameObjectPtr() != nullptr ? owner->GetGameObject().GetName() : "none";
}

// Builds the line for one culled camera. RenderProbe_DrawRenderers also compares this text with
// the last one printed, so a value that changes every frame would make the camera print every
// frame.
std::string DescribeCamera(const Camera& camera, const RectInt& rect, const CullResults& results)
{
    char line[768];
    int n = std::snprintf(line, sizeof(line), "RenderProbe camera %s: depth %g, path %d, rect %d %d %d %d, visible %u",
                          camera.GetGameObjectPtr() != nullptr ? camera.GetGameObject().GetName() : "", static_cast<double>(camera.GetDepth()),
                          camera.CalculateRenderingPath(), rect.x, rect.y, rect.width, rect.height,
                          static_cast<unsigned>(results.visibleNodes.size()));
    // snprintf returns the length the whole text needs, not the length it wrote. At 768 or more
    // the buffer is already full and line + n would lie outside it, so the light part is left out;
    // it is also left out when the cull has no active lights.
    if (const ActiveLights* lights = results.activeLights.get(); lights != nullptr && n > 0 && static_cast<size_t>(n) < sizeof(line))
    {
        // The main light, when the flag says there is one, is entry 0 of the list. The empty check
        // guards that index.
        const std::string main = lights->hasMainLight != 0 && !lights->lights.empty() ? LightName(*lights->lights[0].light) : "none";
        std::snprintf(line + n, sizeof(line) - static_cast<size_t>(n), ", lights %u, main %s, point %d, spot %d, off screen %d",
                      static_cast<unsigned>(lights->lights.size()), main.c_str(), lights->onScreenPointCount, lights->onScreenSpotCount,
                      lights->offScreenPointCount + lights->offScreenSpotCount);
    }
    return line;
}

// The last description printed of each camera: a camera is described again when it changes (a
// turned screen gives it a new viewport).
std::map<int32_t, std::string>& DescribedCameras()
{
    // Made on first use and kept until the program ends. The key is the camera's instance ID, and
    // nothing here removes an entry.
    static std::map<int32_t, std::string> described;
    return described;
}

// The forward lights of each visible renderer of one cull: the per-object light lists, then one
// selection per renderer within the current quality level's pixel light budget.
struct ProbeLightSets
{
    // One entry for each visible node, in the same order, so one index serves visibleNodes, nodes
    // and listAt.
    std::vector<ObjectLightNode> nodes;
    // The entries of all nodes, end to end; offsets tells where each node's share begins.
    dynamic_array<ObjectLightEntry> entries;
    // One more element than there are nodes. Offsets 0, 2, 2, 5 give node 0 entries 0 and 1, node
    // 1 none, and node 2 entries 2 to 4.
    dynamic_array<int32_t> offsets;
    // The built lists packed as bytes. Positions are kept in listAt instead of pointers, because
    // the array grows with each list added and its storage may move.
    dynamic_array<uint8_t> lists;
    std::vector<size_t> listAt;  // per visible node; SIZE_MAX without active lights

    // The result points into lists, so use it only while lists stays unchanged. The node index
    // must be below listAt's size.
    const ForwardLightList* Get(size_t node) const { return listAt[node] == SIZE_MAX ? nullptr : &GetForwardLightList(lists, listAt[node]); }
};

// Fills sets for one cull in three steps: copy the visible nodes, let a job find each node's
// lights, then pick each node's forward lights. Pass a fresh ProbeLightSets: nodes is appended to,
// so leftovers from an earlier cull would shift every index.
void BuildProbeLightSets(const Camera& camera, const CullResults& results, ProbeLightSets& sets)
{
    // Done before the early return, so that Get answers null for every node when the cull has no
    // active lights.
    sets.listAt.assign(results.visibleNodes.size(), SIZE_MAX);
    const ActiveLights* lights = results.activeLights.get();
    if (lights == nullptr)
        return;
    for (const VisibleNode& v : results.visibleNodes)
    {
        // The braces give the fields not set below a defined value.
        ObjectLightNode n{};
        n.localToWorld = v.worldMatrix;
        n.worldAABB = v.worldAABB;
        n.localAABB = v.localAABB;
        n.transformType = v.transformType;
        n.renderer = v.renderer;
        // A node without a renderer counts as layer 0 and gets 0xFFFF as its lightmap index, so
        // the node still takes its place and the indices stay aligned.
        n.layer = v.renderer != nullptr ? v.renderer->GetLayer() : 0;
        n.lightmapIndex = v.renderer != nullptr ? v.renderer->GetLightmapIndex() : 0xFFFF;
        sets.nodes.push_back(n);
    }
    JobFence fence;
    // The job is handed the nodes' storage and both output arrays, so none of them may be touched
    // until the fence is synced.
    ScheduleObjectLightLists(fence, camera.CalculateRenderingPath(), sets.nodes.data(), static_cast<uint32_t>(sets.nodes.size()), *lights,
                             sets.entries, sets.offsets);
    SyncJobFence(fence);
    ForwardLightSettings settings;
    const QualitySettings* quality = GetQualitySettingsPtr();
    // Without quality settings or a current level the pixel light budget is 0.
    settings.maxPixelLights = quality != nullptr && quality->GetCurrentPtr() != nullptr ? quality->GetCurrentPtr()->pixelLightCount : 0;
    const RenderSettings* renderSettings = GetRenderSettings();
    if (renderSettings != nullptr)
        settings.base = renderSettings->GetAmbientProbeInUse();
    else
        settings.base.SetZero();
    for (size_t i = 0; i < sets.nodes.size(); ++i)
    {
        // The offsets can only be used when there is one more of them than nodes, since node i
        // ends where node i + 1 begins. With any other size each node gets a list built from no
        // entries. With offsets 0, 2, 2, 5, node 2 begins at 2 and has 5 - 2 = 3 entries.
        const bool listed = sets.offsets.size() == sets.nodes.size() + 1;
        const int32_t begin = listed ? sets.offsets[i] : 0;
        const uint32_t count = listed ? static_cast<uint32_t>(sets.offsets[i + 1] - begin) : 0;
        sets.listAt[i] = BuildForwardLightList(sets.lists, sets.entries.data() + begin, count, *lights, sets.nodes[i], settings);
    }
}

// "light set" lines of one cull's visible renderers, by name.
void EmitLightSets(const CullResults& results, const ProbeLightSets& sets)
{
    // The lines are gathered first and printed after sorting, so their order does not follow the
    // cull's order of visible nodes.
    std::vector<std::string> lines;
    for (size_t i = 0; i < results.visibleNodes.size(); ++i)
    {
        const auto* renderer = dynamic_cast<const Renderer*>(results.visibleNodes[i].renderer);
        const ForwardLightList* list = sets.Get(i);
        // Skips nodes that are not Renderer components, have no game object to name, or got no
        // list because the cull had no active lights.
        if (renderer == nullptr || renderer->GetGameObjectPtr() == nullptr || list == nullptr)
            continue;
        char line[512];
        // The string LightName returns is a temporary that lives until this whole statement ends,
        // so its c_str() is still valid while snprintf reads it.
        std::snprintf(line, sizeof(line), "RenderProbe light set %s: main %s, additional %d, vertex %d", renderer->GetGameObject().GetName(),
                      list->mainLight != nullptr ? LightName(*list->mainLight->light).c_str() : "none", list->perPixelCount, list->perVertexCount);
        lines.push_back(line);
    }
    std::stable_sort(lines.begin(), lines.end());
    for (const std::string& line : lines)
        EmitProbeLine(line);
}

// "shadow casters" lines of one cull: each shadowed light's culled casters, by name.
void EmitShadowCasters(const Camera& camera, const CullResults& results)
{
    const ActiveLights* lights = results.activeLights.get();
    if (lights == nullptr)
        return;
    for (const ActiveLight& light : lights->lights)
    {
        // A light without an entry gets no line at all, while a light whose entry holds no casters
        // gets a line ending in "none".
        auto* record = static_cast<ShadowCasterCullData*>(light.shadowCasterEntry);
        if (record == nullptr)
            continue;
        // The outputs are complete only after this wait, so it must come before the loops that
        // read them.
        record->Wait();
        std::vector<std::string> names;
        for (int k = 0; k < kRendererListCount; ++k)
            for (uint32_t i = 0; i < record->outputs[k].count; ++i)
            {
                // An output index points into the list of the same number in this cull's
                // parameters: the value 7 in outputs[1] means lists[1].nodes[7]. The results
                // passed in must therefore come from the cull that made the record.
                const auto* renderer = dynamic_cast<const Renderer*>(results.parameters.lists[k].nodes[record->outputs[k].indices[i]].renderer);
                if (renderer != nullptr && renderer->GetGameObjectPtr() != nullptr)
                    names.emplace_back(renderer->GetGameObject().GetName());
            }
        // A stable sort would gain nothing here, as equal names are the same text.
        std::sort(names.begin(), names.end());
        std::string line = "RenderProbe shadow casters of " + LightName(*light.light) + " for " +
                           (camera.GetGameObjectPtr() != nullptr ? camera.GetGameObject().GetName() : "") + ":";
        // A space goes before the first name and a comma before the others, so A and B give ": A,
        // B".
        for (size_t i = 0; i < names.size(); ++i)
            line += (i == 0 ? " " : ", ") + names[i];
        if (names.empty())
            line += " none";
        EmitProbeLine(line);
    }
}

// Each screen camera in the registry's order culls the scene and is described; the cameras
// draw the frame themselves.
void RenderProbe_DrawRenderers()
{
    // Taken and cleared before the early return, so one print leads to at most one describing
    // draw. A request made while there is no device or screen manager is dropped, not kept for a
    // later frame.
    const bool describe = s_DescribeCameras;
    s_DescribeCameras = false;
    if (!IsGfxDevice() || GetScreenManagerPtr() == nullptr)
        return;
    // A copy: a camera's scripts may change the registry while it culls.
    const std::vector<int32_t> cameras = GetCameraRegistry().GetOnscreenCameras();
    // No file holds a custom projection, and a stored position that is not a finite number is
    // made 0 on load: the bad cameras' "NaN Projection Camera" and "NaN Position Camera" get their
    // NaN values here, when the scene is first described.
    if (describe)
    {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        for (int32_t id : cameras)
        {
            PPtr<Camera> reference;
            reference.SetInstanceID(id);
            Camera* camera = reference;
            if (camera == nullptr || camera->GetGameObjectPtr() == nullptr)
                continue;
            const std::string name = camera->GetGameObject().GetName();
            if (name == "NaN Projection Camera")
            {
                Matrix4x4f nanProjection;
                // All 16 elements are set, so no part of the camera's projection stays finite.
                for (int i = 0; i < 16; ++i)
                    nanProjection.m_Data[i] = nan;
                camera->SetProjectionMatrix(nanProjection);
            }
            else if (name == "NaN Position Camera")
            {
                if (auto* transform = static_cast<Transform*>(camera->GetGameObject().FindTransform()))
                {
                    // Only x becomes NaN; y and z keep their stored values.
                    Vector3f position = transform->GetLocalPosition();
                    position.x = nan;
                    transform->SetLocalPosition(position);
                }
            }
        }
    }
    for (int32_t id : cameras)
    {
        // The ID is looked up again at each turn, because scripts run by an earlier camera's cull
        // may have removed this camera. One that is gone is skipped.
        PPtr<Camera> reference;
        reference.SetInstanceID(id);
        Camera* camera = reference;
        if (camera == nullptr)
            continue;
        // New for each camera, and alive until the end of the turn, since the light sets and
        // shadow casters below read from it.
        CullResults results;
        camera->Cull(results);
        // A failed cull prints nothing and leaves the camera's remembered line as it was.
        if (!results.valid)
            continue;
        const RectInt rect = camera->GetScreenViewportRectInt();
        auto described = DescribedCameras().find(id);
        // On ordinary frames only cameras already in the map are described again. A camera that
        // first appears later stays silent until the renderers are printed once more.
        if (describe || described != DescribedCameras().end())
        {
            std::string line = DescribeCamera(*camera, rect, results);
            // Prints only when the text differs: a width going from 800 to 600 gives one new line,
            // and the next frame with 600 gives none.
            if (described == DescribedCameras().end() || described->second != line)
            {
                EmitProbeLine(line);
                DescribedCameras()[id] = std::move(line);
            }
        }
        // The longer lists are printed only on the describing draw, not when a changed viewport
        // prints the camera's line again.
        if (describe)
        {
            ProbeLightSets lightSets;
            BuildProbeLightSets(*camera, results, lightSets);
            EmitLightSets(results, lightSets);
            EmitShadowCasters(*camera, results);
        }
    }
}

// Every light of the loaded scenes, active or not, by name.
void RenderProbe_PrintLights()
{
    std::vector<Object*> objects;
    Object::CollectObjectsOfClass(Light::kClassID, objects, true);
    std::vector<std::pair<std::string, const Light*>> lights;
    for (Object* object : objects)
    {
        // The cast needs no check because the objects were collected by Light's own class ID.
        const auto* light = static_cast<const Light*>(object);
        // A light without a game object gets an empty name, which sorts it to the front.
        lights.emplace_back(light->GetGameObjectPtr() != nullptr ? light->GetGameObject().GetName() : "", light);
    }
    // Compares names only, so lights that share a name keep the order they were collected in.
    std::stable_sort(lights.begin(), lights.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [name, light] : lights)
    {
        char line[512];
        std::snprintf(line, sizeof(line), "RenderProbe light %s: type %d, intensity %g, range %g, registered %d", name.c_str(), light->GetType(),
                      static_cast<double>(light->GetIntensity()), static_cast<double>(light->GetRange()), light->IsInLightManager() ? 1 : 0);
        EmitProbeLine(line);
    }
    // Without render settings the line is left out; a missing sun or skybox inside them prints as
    // "none".
    if (const RenderSettings* settings = GetRenderSettings())
    {
        const Light* sun = settings->GetSun();
        const Material* sky = settings->GetSkyboxMaterial();
        char line[512];
        std::snprintf(line, sizeof(line), "RenderProbe render settings: fog %d, ambient mode %d, sun %s, skybox %s", settings->m_Fog ? 1 : 0,
                      settings->m_AmbientMode, sun != nullptr && sun->GetGameObjectPtr() != nullptr ? sun->GetGameObject().GetName() : "none",
                      sky != nullptr ? sky->GetName() : "none");
        EmitProbeLine(line);
    }
    if (const LightmapSettings* lightmaps = GetLightmapSettings())
    {
        // Missing light probes count as 0 in the line.
        const LightProbes* probes = lightmaps->GetLightProbes();
        char line[256];
        std::snprintf(line, sizeof(line), "RenderProbe lightmap settings: lightmaps %zu, mode %d, probes %d", lightmaps->GetLightmaps().size(),
                      lightmaps->GetLightmapsMode(), probes != nullptr ? probes->GetProbeCount() : 0);
        EmitProbeLine(line);
    }
}

// Ties each managed name to its declared entry point and to the native function above. The
// functions have internal linkage, so other files reach them only through these pointers.
void RegisterRenderProbeCalls()
{
    ScriptingAddInternalCall("ScriptTests.RenderProbe::PrintRenderers", ScriptTests_RenderProbe_PrintRenderers, &RenderProbe_PrintRenderers);
    ScriptingAddInternalCall("ScriptTests.RenderProbe::PrintLights", ScriptTests_RenderProbe_PrintLights, &RenderProbe_PrintLights);
    ScriptingAddInternalCall("ScriptTests.RenderProbe::DrawRenderers", ScriptTests_RenderProbe_DrawRenderers, &RenderProbe_DrawRenderers);
}

// Built while static objects are set up, and handed the function then; nothing else in this file
// calls RegisterRenderProbeCalls.
EngineCallRegistrar s_RenderProbeCalls(&RegisterRenderProbeCalls);
}
