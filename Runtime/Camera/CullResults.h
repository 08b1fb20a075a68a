#pragma once

// What a camera's cull asks for and what it finds: the request, the culling parameters the
// camera computes, and the results the render loops read.

#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/Camera/CullingUtility.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Camera/ObjectLightRecords.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

class BaseRenderer;
class Camera;
struct SceneNode;

enum CullRequestFlags : uint32_t
{
    kCullExplicitRender = 1 << 0,  // cull even a disabled camera or game object
    kCullUseOcclusion = 1 << 1,
    kCullNeedsLighting = 1 << 2,
};

struct CullRequest
{
    Camera* camera = nullptr;
    int32_t replacementShaderID = 0;
    int32_t replacementTag = -1;
    uint32_t flags = 0;
};

enum LayerCullMode
{
    kLayerCullNone = 0,
    kLayerCullPlanar = 1,
    kLayerCullSpherical = 2,
};

// One of the renderer lists a cull tests: nodes with their world bounds.
struct RendererCullList
{
    const SceneNode* nodes = nullptr;
    const AABB* bounds = nullptr;
    uint32_t count = 0;
};

enum
{
    kRendererListStatic = 0,
    kRendererListDynamic = 1,
    kRendererListIntermediateScene = 2,
    kRendererListIntermediateCamera = 3,
    kRendererListOther = 4,
    kRendererListCount = 5,
};

// Narrows a list of visible node indices in place; answers the new count.
typedef uint32_t (*CullingCallback)(void* userData, const RendererCullList& list, int32_t* indices, uint32_t count);

// A light's shadow-caster planes fill up to ten; the camera's own cull uses six.
constexpr int kMaxCullingPlanes = 10;

struct CullingParameters
{
    bool orthographic = false;
    Vector3f position{0.0f, 0.0f, 0.0f};
    Vector3f lodPosition{0.0f, 0.0f, 0.0f};
    float fieldOfView = 0.0f;
    float orthographicSize = 0.0f;
    int32_t viewportHeight = 0;
    Plane planes[kMaxCullingPlanes] = {};
    PackedPlanes4 packedPlanes[PackedPlaneGroupCount(kMaxCullingPlanes)] = {};
    int planeCount = 0;
    int paddedPlaneCount = 0;
    // The camera's far plane normal, for the planar layer distances (the planes may be a light's).
    Vector3f farPlaneNormal{0.0f, 0.0f, 0.0f};
    uint32_t cullingMask = 0;
    float layerFarDistances[32] = {};
    int layerCullMode = kLayerCullNone;
    Matrix4x4f worldToClip;
    int renderPath = 1;
    bool isForward = true;
    bool needsLighting = false;
    int stereoMode = 1;
    RendererCullList lists[kRendererListCount];
    // Per LOD group manager, one byte per group: the group's current LOD mask for this camera.
    const uint8_t* const* lodMasks = nullptr;
    uint32_t lodManagerCount = 0;
    CullingCallback cullingCallback = nullptr;
    void* cullingCallbackUserData = nullptr;
};

// One visible renderer with a copy of its transform information.
struct VisibleNode
{
    Matrix4x4f worldMatrix;
    AABB worldAABB;
    AABB localAABB;
    uint32_t transformType;
    BaseRenderer* renderer;
    float lodFade;
    uint8_t lightListFlag;
};

// The lights that affect the view, as the light culling lists them; made by a cull that needs
// lighting.
struct ActiveLights;
// The shadow code's view of the camera and one light's culled shadow casters.
struct ShadowCullData;
struct ShadowCasterCullData;

enum
{
    kRendererKindCount = 11
};

struct CullResults
{
    CullingParameters parameters;
    dynamic_array<VisibleNode> visibleNodes;
    std::vector<int32_t> visibleByKind[kRendererKindCount];
    std::vector<int32_t> willRender;  // indices into visibleNodes
    std::shared_ptr<ActiveLights> activeLights;
    // Made by a cull that needs lighting; one caster record per shadow-casting active light, its
    // jobs waited for when the record goes.
    std::shared_ptr<ShadowCullData> shadowCullData;
    std::vector<std::shared_ptr<ShadowCasterCullData>> shadowCasters;
    // Per LOD group manager: masks and fades for this camera.
    std::vector<std::vector<uint8_t>> lodMasks;
    std::vector<std::vector<float>> lodFades;
    std::vector<const uint8_t*> lodMaskPointers;
    int32_t replacementShaderID = 0;
    int32_t replacementTag = -1;
    // Visible indices per renderer list.
    dynamic_array<int32_t> visibleIndices[kRendererListCount];
    uint32_t visibleCounts[kRendererListCount] = {};
    JobFence fence;
    // Per visible node, the lights that reach it by importance: node i's entries are
    // objectLightList[objectLightOffsets[i] .. objectLightOffsets[i + 1]); empty without lights.
    dynamic_array<ObjectLightNode> lightNodes;
    dynamic_array<ObjectLightEntry> objectLightList;
    dynamic_array<int32_t> objectLightOffsets;
    JobFence lightListFence;
    bool valid = false;

    CullResults() = default;
    ~CullResults() { Clear(); }
    CullResults(const CullResults&) = delete;
    CullResults& operator=(const CullResults&) = delete;
    // The fade a renderer of an LOD group passes its shaders: its own side of the group's
    // cross-fade (0 without a group or a result for it).
    float GetRendererLODFade(uint32_t table, uint32_t group, uint32_t rendererMask) const;
    // Waits for the culling and light-list jobs.
    void Clear()
    {
        SyncJobFence(fence);
        SyncJobFence(lightListFence);
    }
};

// The LOD group managers' masks and fades for a camera, installed by the LOD module; without it
// no node belongs to a group.
typedef void (*CalculateLODResultsFunction)(Camera& camera, CullResults& results);
void SetCalculateLODResultsFunction(CalculateLODResultsFunction function);
