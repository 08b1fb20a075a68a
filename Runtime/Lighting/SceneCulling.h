#pragma once

// Per-node culling tests over the renderer scene's arrays and the jobs that run them over
// blocks of a renderer list.

#include <cstdint>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Lighting/RendererScene.h"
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

// What the lights' shadow culling knows of the view.
struct ShadowCullData
{
    Vector3f cameraPosition{0.0f, 0.0f, 0.0f};
    float shadowCullDistances[32] = {};  // 0: no limit for the layer
    bool layerSpherical = false;
    float distanceOffset = 0.0f;
    Plane shadowRangePlane = {};
    Vector3f sphereCenter{0.0f, 0.0f, 0.0f};
    float sphereRadius = 0.0f;
    float sphereInnerRadiusSqr = 0.0f;
    bool useSphere = false;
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

// The minimum number of renderers a culling job takes.
constexpr uint32_t kMinimumCullingBlockSize = 256;

uint32_t CountNonEmptyRendererLists(const CullingParameters& parameters);
// Culls every non-empty list of the parameters into results.visibleIndices and visibleCounts,
// in blocks run by the job system; the returned fence is done when every list is packed.
JobFence ScheduleSceneCullingJobs(const CullingParameters& parameters, CullResults& results);
