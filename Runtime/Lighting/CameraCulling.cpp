// The camera's culling: its parameters, its guards and notifications, and the scene's culling
// jobs that find the visible renderers.
#include <cmath>
#include <memory>
#include <vector>

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectModelHooks.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Camera/QualitySettings.h"
#include "Runtime/Hooks/GlobalCallbacks.h"
#include "Runtime/Lighting/CullingGroup.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/ObjectLightLists.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Lighting/SceneCulling.h"
#include "Runtime/Lighting/ShadowCasterCulling.h"
#include "Runtime/Lighting/ShadowSupport.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/VozoreVarShader.h"
#include "Runtime/Time/TimeManager.h"

namespace
{
// The visible renderers lie scattered in memory: their heads (table pointer, kind, dirty bytes,
// where their transform data sits) are fetched a few renderers ahead of the one being read. The
// transform data itself lies in the scene's array, read in order.
constexpr uint32_t kCullRenderersAhead = 16;

// The LOD group managers' masks and fades for this camera, kept in the results.
void CalculateCameraLODResults(Camera& camera, CullResults& results)
{
    const CullingParameters& p = results.parameters;
    LODParameters parameters;
    parameters.isOrthographic = p.orthographic;
    parameters.cameraPosition = p.lodPosition;
    parameters.fieldOfView = p.fieldOfView;
    parameters.orthoSize = p.orthographicSize;
    // Without a time manager the LOD calculation gets a time step of 0.
    const TimeManager* time = GetTimeManagerPtr();
    std::vector<LODResults> lods;
    CalculateLODResults(parameters, &camera, time != nullptr ? time->GetDeltaTime() : 0.0f, lods);
    results.lodMasks.resize(lods.size());
    results.lodFades.resize(lods.size());
    for (size_t i = 0; i < lods.size(); ++i)
    {
        const LODResults& lod = lods[i];
        // The arrays are copied into the results, because CustomCull hands out pointers to the
        // masks after this function's locals are gone. A null array becomes an empty vector.
        results.lodMasks[i].assign(lod.masks, lod.masks + (lod.masks != nullptr ? lod.count : 0));
        results.lodFades[i].assign(lod.fades, lod.fades + (lod.fades != nullptr ? lod.count : 0));
    }
}

// Replaceable through SetCalculateLODResultsFunction. CustomCull skips a null function, and the
// camera then has no LOD masks and a manager count of 0.
CalculateLODResultsFunction s_CalculateLODResults = &CalculateCameraLODResults;

// NaN fails the first comparison, so the negated form turns it into 0 as well. The conversion
// drops the fraction: 1080.7 gives 1080.
int32_t PixelHeight(float height)
{
    // Only a finite height in the int range is converted.
    if (!(height >= 0.0f) || height >= 2147483520.0f)
        return 0;
    return static_cast<int32_t>(height);
}

// What the light culling needs of the camera, from the planes its cull has just built.
LightCullParameters MakeLightCullParameters(const Camera& camera, const CullingParameters& p)
{
    LightCullParameters l;
    l.planeCount = p.planeCount < 6 ? p.planeCount : 6;
    for (int i = 0; i < l.planeCount; ++i)
        l.cullingPlanes[i] = Vector4f(p.planes[i].normal.x, p.planes[i].normal.y, p.planes[i].normal.z, p.planes[i].distance);
    l.cullingMask = p.cullingMask;
    l.worldToClip = p.worldToClip;
    l.cameraPosition = p.position;
    // The camera looks down its space's -z.
    const Vector3f back = camera.GetCameraToWorldMatrix().GetAxisZ();
    const float length = Magnitude(back);
    // An axis too short to normalise gives a fixed direction instead of a division by nearly zero.
    l.viewDirection = length <= 0.00001f ? Vector3f(0.0f, 0.0f, 1.0f) : -back / length;
    l.nearClip = camera.GetNear();
    l.farClip = camera.GetFar();
    // Without quality settings (a bare scene) no shadow reaches past 0.
    l.shadowDistance = GetQualitySettingsPtr() != nullptr ? camera.GetShadowDistance() : 0.0f;
    return l;
}
}

void SetCalculateLODResultsFunction(CalculateLODResultsFunction function)
{
    s_CalculateLODResults = function;
}

// Fills the six planes from the matrix, with the near plane at index 4 and the far plane at 5. A
// point p is inside a plane when dot(normal, p) + distance is not negative. farBase is the far
// plane's distance with farDistance taken out, so that farBase + d describes a far plane d units
// from the camera; CalculateCullingParameters builds the layer distances from it.
void Camera::CalculateCullingPlanes(const Matrix4x4f& worldToClip, Plane planes[6], float& farBase, bool force, float farDistance) const
{
    ExtractFrustumPlanes(worldToClip, planes);
    // With a view matrix that is not implicit, the extracted near and far planes stay as they are,
    // unless the caller forces them to be rebuilt from the camera's axis and clip distances.
    if (!m_WorldToCameraImplicit && !force)
    {
        farBase = planes[5].distance - farDistance;
        return;
    }
    const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
    Vector3f back = cameraToWorld.GetAxisZ();
    const float length = Magnitude(back);
    back = length <= 0.00001f ? Vector3f(0.0f, 0.0f, 0.0f) : back / length;
    // For a camera at z = 10 with back (0, 0, 1), near 1 and far 100, along is 10. The near plane
    // gets distance 9, the far plane 90 and farBase -10, so the far plane passes through z = -90.
    const float along = Dot(cameraToWorld.GetPosition(), back);
    planes[4] = Plane{-back, along - m_NearClip};
    planes[5] = Plane{back, -along + farDistance};
    farBase = -along;
}

void Camera::CalculateCullingParameters(CullingParameters& p) const
{
    p.worldToClip = GetWorldToClipMatrix();
    p.position = GetPosition();
    p.lodPosition = p.position;
    float farBase = 0.0f;
    CalculateCullingPlanes(p.worldToClip, p.planes, farBase, false, m_FarClip);

    p.orthographic = m_Orthographic;
    p.fieldOfView = GetFov();
    p.orthographicSize = m_OrthographicSize;
    p.viewportHeight = PixelHeight(GetScreenViewportRect().height);
    p.planeCount = 6;
    p.paddedPlaneCount = PackPlanesForSimd(p.planes, 6, p.packedPlanes);
    p.farPlaneNormal = p.planes[5].normal;
    p.layerCullMode = kLayerCullNone;
    p.cullingMask = m_CullingMask.m_Bits;

    // Spherical distances are stored as set, a 0 included, while planar ones are turned into plane
    // distances along farPlaneNormal. The mode tells the reader which of the two layerFarDistances
    // holds.
    if (m_LayerCullSpherical)
    {
        for (int i = 0; i < 32; ++i)
            p.layerFarDistances[i] = m_LayerCullDistances[i];
        p.layerCullMode = kLayerCullSpherical;
    }
    else
    {
        // A layer distance of 0 falls back to the far clip, which gives the far plane's own
        // distance again. With farBase -10, a layer distance of 50 gives 40 and a 0 with far clip
        // 100 gives 90.
        for (int i = 0; i < 32; ++i)
            p.layerFarDistances[i] = farBase + (m_LayerCullDistances[i] != 0.0f ? m_LayerCullDistances[i] : m_FarClip);
        p.layerCullMode = kLayerCullPlanar;
    }
}

void Camera::Cull(CullResults& results)
{
    CullRequest request;
    request.camera = this;
    request.flags = kCullNeedsLighting | (m_OcclusionCulling ? kCullUseOcclusion : 0u);
    CustomCull(request, results);
}

// The explicit flag lets CustomCull go on for a camera that is disabled or whose object is
// inactive. A replacement shader ID of 0 leaves the request without one, and the camera's own
// replacement shader is then used.
void Camera::CullForStandaloneRender(int32_t replacementShaderID, const std::string& replacementTag, CullResults& results)
{
    CullRequest request;
    request.camera = this;
    request.flags = kCullExplicitRender | kCullNeedsLighting | (m_OcclusionCulling ? kCullUseOcclusion : 0u);
    if (replacementShaderID != 0)
    {
        request.replacementShaderID = replacementShaderID;
        request.replacementTag = replacementTag.empty() ? -1 : VozoreVar::GetShaderTagID(replacementTag);
    }
    CustomCull(request, results);
}

// Runs one whole cull on the calling thread, helped by jobs: notifications, parameters and
// renderer lists, LOD masks, lights and shadow casters, the visibility test, and last the data of
// the visible renderers. The order matters, since each stage reads what earlier ones left in
// results. The early returns come before results is cleared, so a refused cull leaves it as the
// caller passed it.
void Camera::CustomCull(const CullRequest& request, CullResults& results)
{
    if (m_IsCulling)
    {
        ErrorStringObject("Recursive culling with the same camera is not possible.", GetInstanceID());
        return;
    }
    if (!IsValidToRender())
        return;

    // Culling starts with the notifications: a script that culls this camera from them is
    // refused instead of notified again without end.
    m_IsCulling = true;
    if (Palvo::GameObject* go = GetGameObjectPtr())
    {
        MessageData data;
        go->SendEngineMessage(kOnPreCull, data);
    }
    const ScriptingHooks* scripting = GetScriptingHooks();
    if (scripting != nullptr && scripting->fireCameraEvent != nullptr)
        scripting->fireCameraEvent(this, 0);

    // Fetched again, because the scripts notified above may have changed or removed the object.
    Palvo::GameObject* go = GetGameObjectPtr();
    const bool live = go != nullptr && go->IsActiveInHierarchy() && GetEnabled();
    // Scripts may have made the camera unusable.
    if ((!live && (request.flags & kCullExplicitRender) == 0) || !IsValidToRender())
    {
        // This exit must drop the guard too, or the camera would refuse every later cull as
        // recursive.
        m_IsCulling = false;
        return;
    }

    results.Clear();
    // The last cull's caster jobs read the scene, which is brought up to date below.
    results.shadowCasters.clear();
    results.shadowCullData.reset();
    results.valid = false;
    CullingParameters& p = results.parameters;
    // A callback the caller stored in the results (a cube face's) survives the new parameters.
    const CullingCallback callback = p.cullingCallback;
    void* const callbackData = p.cullingCallbackUserData;
    // p refers to the parameters inside results, so this resets them in place and no value of the
    // previous cull carries over.
    p = CullingParameters();
    CalculateCullingParameters(p);
    p.cullingCallback = callback;
    p.cullingCallbackUserData = callbackData;
    p.renderPath = CalculateRenderingPath();
    p.isForward = p.renderPath == 1;
    p.needsLighting = (request.flags & kCullNeedsLighting) != 0;
    p.stereoMode = m_StereoDeviceMode;

    // Comes before the lists are taken: they hold raw pointers and counts read at that moment and
    // would not follow a later change to the scene's arrays.
    UpdateDirtyRenderersForCulling();
    RendererScene& scene = GetRendererScene();
    p.lists[kRendererListStatic] = RendererCullList{scene.GetNodes(), scene.GetBounds(), scene.GetStaticCount()};
    p.lists[kRendererListDynamic] = RendererCullList{scene.GetDynamicNodes(), scene.GetDynamicBounds(), scene.GetDynamicCount()};
    p.lists[kRendererListIntermediateScene] = RendererCullList{scene.GetIntermediateNodes(), scene.GetIntermediateBounds(), scene.GetIntermediateCount()};
    // The scene has a single camera list, refilled here with this camera's renderers. Its pointer
    // and count are read after the last addition, so that they cover all of them.
    scene.ClearCameraIntermediateList();
    for (IntermediateRenderer* renderer : m_IntermediateRenderers)
    {
        if (renderer != nullptr)
            scene.AddCameraIntermediateRenderer(renderer);
    }
    p.lists[kRendererListIntermediateCamera] =
        RendererCullList{scene.GetCameraIntermediateNodes(), scene.GetCameraIntermediateBounds(), scene.GetCameraIntermediateCount()};

    results.lodMasks.clear();
    results.lodFades.clear();
    if (s_CalculateLODResults != nullptr)
        s_CalculateLODResults(*this, results);
    // Two levels of pointers lead into results: p.lodMasks points at lodMaskPointers, whose
    // entries point at the lodMasks vectors. It is set after the loop because push_back may move
    // the array, and neither vector may be resized while p is in use.
    results.lodMaskPointers.clear();
    for (const std::vector<uint8_t>& masks : results.lodMasks)
        results.lodMaskPointers.push_back(masks.data());
    p.lodMasks = results.lodMaskPointers.data();
    p.lodManagerCount = static_cast<uint32_t>(results.lodMaskPointers.size());

    if (request.replacementShaderID != 0)
    {
        results.replacementShaderID = request.replacementShaderID;
        results.replacementTag = request.replacementTag;
    }
    else
    {
        results.replacementShaderID = m_ReplacementShader.GetInstanceID();
        results.replacementTag = -1;
    }
    // The script-owned spheres are tested by every camera, before its lights.
    if (CullingGroupList* groups = GetCullingGroupList())
        ProcessCullingGroups(*groups, p, GetInstanceID());
    results.activeLights.reset();
    if (p.needsLighting)
    {
        auto shadows = std::make_shared<ShadowCullData>();
        PPtr<Shader> replacement;
        replacement.SetInstanceID(results.replacementShaderID);
        PrepareShadowCullData(*this, GetPosition(), p, replacement, results.replacementTag, *shadows);
        // Results shares ownership of the shadow data, while lightParameters below only borrows a
        // raw pointer to it.
        results.shadowCullData = shadows;
        LightCullParameters lightParameters = MakeLightCullParameters(*this, p);
        lightParameters.shadowCullData = shadows.get();
        lightParameters.shadowFadeType = shadows->useSphere ? 1 : 0;
        lightParameters.shadowFadeSphere = Vector4f(shadows->sphereCenter.x, shadows->sphereCenter.y, shadows->sphereCenter.z, shadows->sphereRadius);
        auto lights = std::make_shared<ActiveLights>();
        CullLights(lightParameters, *lights);
        // Must be stored before the casters are collected, as CollectShadowCastingLights is handed
        // only results and index bounds.
        results.activeLights = lights;
        // Without shadows on this device and level no light needs its casters.
        if (GetShadowsEnabled(false))
        {
            // Directional lights come first in the array, followed by the on-screen spot and point
            // lights. With 2 directional, 3 spot and 4 point lights the two calls get the bounds
            // 0, 2 and 2, 9; lights after those are not passed on.
            const int directional = lights->directionalCount;
            CollectShadowCastingLights(results, 0, directional);
            CollectShadowCastingLights(results, directional, directional + lights->onScreenSpotCount + lights->onScreenPointCount);
            CullShadowCasters(static_cast<int>(lights->lights.size()), p, results);
        }
    }

    // The visible indices of every list.
    results.fence = ScheduleSceneCullingJobs(p, results);
    // The visible indices and counts are read right below, so the jobs must be done here. The
    // waiting thread runs jobs itself meanwhile.
    SyncJobFence(results.fence);

    // The scene marks what this camera sees and tells the renderers that became visible. Their
    // scripts may destroy renderers: those entries wait as pending removals and are left out below.
    const SceneCullingResult seen{results.visibleIndices[kRendererListStatic].data(), results.visibleCounts[kRendererListStatic],
                                  results.visibleIndices[kRendererListDynamic].data(), results.visibleCounts[kRendererListDynamic]};
    // Comparing the count before and after the callbacks means that removalPending is looked at
    // only when they added or settled a removal.
    const uint32_t pendingBefore = scene.GetPendingRemovalCount();
    GetGlobalCallbacks().cullingFinished.Invoke(seen);
    const bool removedWhileNotified = scene.GetPendingRemovalCount() != pendingBefore;

    results.visibleNodes.clear();
    results.willRender.clear();
    for (std::vector<int32_t>& kind : results.visibleByKind)
        kind.clear();
    size_t total = 0;
    for (uint32_t count : results.visibleCounts)
        total += count;
    // An upper bound, since entries with a pending removal are skipped.
    results.visibleNodes.reserve(total);
    for (int k = 0; k < kRendererListCount; ++k)
    {
        const RendererCullList& list = p.lists[k];
        const uint32_t visibleCount = results.visibleCounts[k];
        for (uint32_t i = 0; i < visibleCount; ++i)
        {
            // The bound keeps the look-ahead inside this list's visible indices.
            if (i + kCullRenderersAhead < visibleCount)
                __builtin_prefetch(list.nodes[results.visibleIndices[k][i + kCullRenderersAhead]].renderer);
            const SceneNode& node = list.nodes[results.visibleIndices[k][i]];
            if (removedWhileNotified && node.removalPending != 0)
                continue;
            VisibleNode visible{};
            visible.renderer = node.renderer;
            visible.lodFade = results.GetRendererLODFade(node.lodTableIndex, node.lodGroupIndex, node.lodMask);
            // The position this renderer is about to take in visibleNodes. It is read after the
            // skip above and before the push_back below, so the index lists stay right when
            // entries are left out: if the second of three is skipped, the third gets index 1.
            const int32_t index = static_cast<int32_t>(results.visibleNodes.size());
            const uint8_t kind = node.renderer->GetRendererKind();
            // A renderer of a kind outside the table still goes into visibleNodes, but into no
            // list by kind.
            if (kind < kRendererKindCount)
                results.visibleByKind[kind].push_back(index);
            if (node.messageFlag != 0)
                results.willRender.push_back(index);
            results.visibleNodes.push_back(visible);
        }
    }

    // Scripts may move or change renderers here; removals wait while the scene is locked.
    if (!results.willRender.empty())
    {
        // The caster jobs may still be reading the renderers that the scripts are about to change,
        // so they have to finish first.
        for (const std::shared_ptr<ShadowCasterCullData>& casters : results.shadowCasters)
            casters->Wait();
        scene.LockForCulling(true);
        for (int32_t index : results.willRender)
            results.visibleNodes[static_cast<size_t>(index)].renderer->SendWillRenderObject();
        scene.LockForCulling(false);
    }

    // Bounds and matrices are read after the will-render callbacks, so a renderer moved there is
    // drawn at its new place. Visibility is not tested again; it rests on the bounds from before.
    for (size_t i = 0; i < results.visibleNodes.size(); ++i)
    {
        if (i + kCullRenderersAhead < results.visibleNodes.size())
            __builtin_prefetch(results.visibleNodes[i + kCullRenderersAhead].renderer);
        VisibleNode& visible = results.visibleNodes[i];
        BaseRenderer* renderer = visible.renderer;
        renderer->GetWorldAABB(visible.worldAABB);
        visible.worldMatrix = renderer->GetWorldMatrix();
        visible.localAABB = renderer->GetLocalAABB();
        visible.transformType = renderer->GetTransformType();
    }

    // Each visible renderer's lights, by importance, for the forward loop.
    results.objectLightList.clear();
    results.objectLightOffsets.clear();
    results.lightNodes.clear();
    // Without lights or visible renderers the three arrays stay empty and nothing is scheduled.
    if (results.activeLights != nullptr && !results.activeLights->lights.empty() && !results.visibleNodes.empty())
    {
        results.lightNodes.resize_uninitialized(results.visibleNodes.size());
        for (size_t i = 0; i < results.visibleNodes.size(); ++i)
        {
            const VisibleNode& visible = results.visibleNodes[i];
            ObjectLightNode& node = results.lightNodes[i];
            // The array was resized without initialising it, so the node is reset before its
            // fields are filled.
            node = ObjectLightNode{};
            node.localToWorld = visible.worldMatrix;
            node.worldAABB = visible.worldAABB;
            node.localAABB = visible.localAABB;
            node.transformType = visible.transformType;
            node.renderer = visible.renderer;
            node.layer = visible.renderer->GetLayer();
            node.lightmapIndex = visible.renderer->GetLightmapIndex();
        }
        // This fence is not waited for here. Anyone reading objectLightList or objectLightOffsets
        // must sync lightListFence first, and lightNodes and the active lights must stay in place
        // until then. Node i belongs to visibleNodes[i].
        ScheduleObjectLightLists(results.lightListFence, p.renderPath, results.lightNodes.data(), static_cast<uint32_t>(results.lightNodes.size()),
                                 *results.activeLights, results.objectLightList, results.objectLightOffsets);
    }

    // Set last, so results counts as valid only after a cull that ran to the end; the light lists
    // may still be in work behind their fence.
    results.valid = true;
    m_IsCulling = false;
}
