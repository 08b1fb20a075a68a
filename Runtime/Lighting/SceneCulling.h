#pragma once

// Per-node culling tests over the renderer scene's arrays and the jobs that run them over
// blocks of a renderer list.

#include <cstdint>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Math/Vector4.h"

bool IsNodeVisible(const SceneNode& node, const CullingParameters& parameters);
bool IsWithinLayerCullDistance(const SceneNode& node, const AABB& bounds, const CullingParameters& parameters);
bool IsNodeVisibleInLayerRange(const SceneNode& node, const AABB& bounds, const CullingParameters& parameters);

// Filters compact the list in place, keeping the order, and answer the new count.
uint32_t CollectVisibleNodes(const SceneNode* nodes, uint32_t first, uint32_t end, const CullingParameters& parameters, int32_t* out);
uint32_t CollectNodesInFrustum(const AABB* bounds, uint32_t first, uint32_t end, const CullingParameters& parameters, int32_t* out);
uint32_t FilterNodesByFrustum(int32_t* indices, uint32_t count, const AABB* bounds, const CullingParameters& parameters);
uint32_t FilterNodesByLayerCullDistance(int32_t* indices, uint32_t count, const SceneNode* nodes, const AABB* bounds, const CullingParameters& parameters);
uint32_t FilterNodesVisibleInLayerRange(int32_t* indices, uint32_t count, const SceneNode* nodes, const AABB* bounds, const CullingParameters& parameters);
// Sets the bit of each sphere (centre, radius) inside the culling planes; clears it outside when
// asked.
void UpdateSphereVisibilityBits(const Vector4f* spheres, uint32_t first, uint32_t end, uint8_t* visibility, const CullingParameters& parameters, uint8_t bit,
                                bool clearOutside);

class Camera;
class Shader;

// What the lights' shadow culling knows of the camera, made once per cull that needs lighting.
// Planes are left, right, bottom, top, near, far.
struct ShadowCullData
{
    Camera* camera = nullptr;
    Matrix4x4f clipToWorld;  // inverse of shadowWorldToClip
    // The camera's own, or rebuilt from its projection for near and far when its frustum does
    // not converge at its position.
    Matrix4x4f shadowWorldToClip;
    Matrix4x4f cameraWorldToClip;
    Vector3f cameraPosition{0.0f, 0.0f, 0.0f};
    Vector3f viewDirection{0.0f, 0.0f, 0.0f};  // zero when degenerate
    float viewportWidth = 0.0f;
    float viewportHeight = 0.0f;
    float shadowCullDistances[32] = {};  // the camera's layer distances; 0: no limit for the layer
    bool layerSpherical = false;
    float distanceOffset = 0.0f;  // the distance term of a far plane through the camera position
    Plane cameraPlanes[6] = {};  // far at the camera's far clip plane
    Plane shadowPlanes[6] = {};  // far at the shadow distance
    Plane shadowRangePlane = {};  // the shadow planes' far plane
    // The fade sphere (stable fit): centre, radius and its square, selected by useSphere.
    Vector3f sphereCenter{0.0f, 0.0f, 0.0f};
    float sphereRadius = 0.0f;
    float sphereInnerRadiusSqr = 0.0f;
    bool useSphere = false;
    float shadowDistance = 0.0f;
    float nearClip = 0.0f;  // effective, following a custom projection
    float farClip = 0.0f;
    float distanceRatio = 0.0f;  // shadow distance / far
    const CullingParameters* cullingParameters = nullptr;
    Shader* replacementShader = nullptr;
    int32_t replacementTag = -1;
};

// One light's shadow-caster test: for point lights its sphere; for spot lights the two matrices
// whose product B x A is its clip transform from world space, and its six world planes.
struct ShadowCasterCullInput
{
    const ShadowCullData* data = nullptr;
    bool excludeLightmapped = false;
    uint32_t casterLayerMask = 0xFFFFFFFFu;
    Vector3f lightCenter{0.0f, 0.0f, 0.0f};
    float lightRadius = 0.0f;
    Matrix4x4f spotA;
    Matrix4x4f spotB;
    Plane spotPlanes[6] = {};
};

bool IsShadowCasterCandidate(const ShadowCasterCullInput& input, const SceneNode& node, const AABB& bounds);
bool IsInShadowRange(const ShadowCullData& data, const AABB& bounds);
uint32_t FilterDirectionalShadowCasters(int32_t* indices, uint32_t count, const SceneNode* nodes, const AABB* bounds, const ShadowCasterCullInput& input);
uint32_t FilterPointShadowCasters(int32_t* indices, uint32_t count, const SceneNode* nodes, const AABB* bounds, const ShadowCasterCullInput& input);
uint32_t FilterSpotShadowCasters(int32_t* indices, uint32_t count, const SceneNode* nodes, const AABB* bounds, const ShadowCasterCullInput& input);

// The minimum number of renderers a culling job takes; a light's shadow-caster jobs take more.
constexpr uint32_t kMinimumCullingBlockSize = 256;
constexpr uint32_t kMinimumShadowCasterBlockSize = 4096;

struct JobBlockRange;
// The combine step of the culling jobs: moves each block's indices (written from the block's own
// start) behind those of the blocks before it and answers the total.
uint32_t CompactCulledBlocks(int32_t* output, const JobBlockRange* blocks, const uint32_t* blockCounts, uint32_t blockCount);

uint32_t CountNonEmptyRendererLists(const CullingParameters& parameters);
// Culls every non-empty list of the parameters into results.visibleIndices and visibleCounts,
// in blocks run by the job system; the returned fence is done when every list is packed.
JobFence ScheduleSceneCullingJobs(const CullingParameters& parameters, CullResults& results);
