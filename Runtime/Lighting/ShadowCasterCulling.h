#pragma once

// Shadow-caster culling: for every shadow-casting active light of a camera, the renderers that
// may throw a shadow into the camera's view, culled in jobs against planes that bound the region
// from which a caster can shadow what the camera sees.

#include <cstdint>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Lighting/SceneCulling.h"
#include "Runtime/Utilities/dynamic_array.h"

class Camera;
class SharedLightData;
struct ActiveLight;
struct ActiveLights;

constexpr int kMaxShadowCasterPlanes = 10;
static_assert(kMaxShadowCasterPlanes <= kMaxCullingPlanes, "the caster planes live in culling parameters");

// A point p is inside when Dot(normal, p) + distance >= 0.
struct ShadowCasterPlanes
{
    Plane planes[kMaxShadowCasterPlanes] = {};
    int count = 0;
};

// One renderer list's culled casters.
struct ShadowCasterOutput
{
    int32_t* indices = nullptr;
    uint32_t count = 0;
};

// One shadow-casting active light's culled casters (its shadow-caster entry). The light's culling
// jobs run on after CullShadowCasters; Wait before reading the outputs.
struct ShadowCasterCullData
{
    int32_t lightIndex = -1;  // into the culling results' active lights
    ShadowCasterOutput outputs[kRendererListCount];
    JobFence jobGroup;
    // The camera's parameters with the light's caster planes.
    CullingParameters parameters;
    void* occlusionQuery = nullptr;  // no occlusion interface here: always null
    Vector3f negatedLightDirection{0.0f, 0.0f, 0.0f};  // directional lights
    dynamic_array<int32_t> storage[kRendererListCount];

    ShadowCasterCullData() = default;
    ShadowCasterCullData(const ShadowCasterCullData&) = delete;
    ShadowCasterCullData& operator=(const ShadowCasterCullData&) = delete;
    ~ShadowCasterCullData() { Wait(); }
    void Wait() { SyncJobFence(jobGroup); }
    uint32_t GetCasterCount() const;
};

// Fills the shadow culling data from the camera (its transform's world position passed in), its
// culling parameters and its replacement shader.
void PrepareShadowCullData(Camera& camera, const Vector3f& cameraPosition, const CullingParameters& parameters, Shader* replacementShader,
                           int32_t replacementTag, ShadowCullData& out);

// Planes appended: the input planes (left, right, bottom, top, near, far) that bound the casters,
// then the planes through the light and the silhouette edges, never more than ten. A selection
// byte of 1 keeps that input plane out. Answers the count.
int CalculateShadowCasterCullingPlanes(bool orthographic, const Plane planes[6], const Matrix4x4f& clipToWorld, const Vector3f& cameraPosition,
                                       int lightType, const Vector3f& lightVector, ShadowCasterPlanes& out, const uint8_t selection[6],
                                       float nearScale, float farScale);

// The record's parameters (a copy of the camera's) get the light's caster planes.
void SetupLightShadowCullingParameters(const ActiveLight& light, const ShadowCullData& data, ShadowCasterCullData& record);

// A baked light's lightmapped renderers cast no real-time shadows (forward path only).
bool IsBakedShadowLight(const SharedLightData& light, int renderingPath);

// The records of [first, end) that are on screen, cast visible shadows and have a shadow type get
// a caster record in the results, which their shadow-caster entry points to.
void CollectShadowCastingLights(CullResults& results, int first, int end);

// Schedules the caster culling of every one of the first lightCount active lights that has a
// caster record; the lights' job groups are left running.
void CullShadowCasters(int lightCount, const CullingParameters& camera, CullResults& results);
// The same for lights added for their shadows only, with their own volume tests (spot frustum,
// point range) and without the camera's culling callback.
void CullShadowCastersOfExtraLights(int first, int end, int renderingPath, CullResults& results);
