#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

class Light;
class SharedLightData;
struct ShadowCullData;

// One light that reaches a camera, holding one reference on the light's record.
struct ActiveLight
{
    SharedLightData* light;
    void* shadowCasterEntry;
    uint8_t castsVisibleShadows;
    uint8_t onScreen;
    int32_t lightmapKind;
    uint32_t cullingMask;
    uint8_t intersectsNearPlane;
    uint8_t intersectsFarPlane;
    AABB bounds;
    Rectf screenRect;
    uint8_t hasCookie;
    int32_t renderMode;
    int32_t type;
    int32_t lightIndex;
    Vector4f positionAndRange;
    float luminance;
    uint8_t offScreen;
    float fade;
};

// A camera's active lights: directional lights first (the main light first of all), then
// on-screen spot, on-screen point, off-screen spot and off-screen point lights.
struct ActiveLights
{
    dynamic_array<ActiveLight> lights;
    uint8_t hasMainLight = 0;
    int32_t directionalCount = 0;
    int32_t onScreenSpotCount = 0;
    int32_t onScreenPointCount = 0;
    int32_t offScreenSpotCount = 0;
    int32_t offScreenPointCount = 0;
    uint8_t hasDirectionalShadows = 0;

    ActiveLights() = default;
    ActiveLights(const ActiveLights&) = delete;
    ActiveLights& operator=(const ActiveLights&) = delete;
    ~ActiveLights() { Release(); }
    // Gives every record's reference back and empties the list.
    void Release();
};

// What light culling needs of a camera. Planes are (normal, distance) with the inside where
// dot(normal, p) + distance >= 0.
struct LightCullParameters
{
    Vector4f cullingPlanes[6];
    int32_t planeCount = 6;
    uint32_t cullingMask = 0xFFFFFFFFu;
    Matrix4x4f worldToClip;
    Vector3f cameraPosition;
    Vector3f viewDirection{0, 0, 1};
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    float shadowDistance = 0.0f;
    // Fade type 1: shadows fade with this sphere (centre, radius).
    int32_t shadowFadeType = 0;
    Vector4f shadowFadeSphere;
    // Without a fade sphere, a light's bounds must reach the shadow range; null: not tested.
    const ShadowCullData* shadowCullData = nullptr;
};

struct LightScreenRect
{
    Rectf rect;
    uint8_t onScreen;
};

bool IsLightActiveForMask(const Light& light, uint32_t cullingMask);
// The index of the brightest light (16 times for a shadowed one; render mode 2 never), or -1.
int FindBrightestLightIndex(Light* const* lights, int count);
Light* FindBrightestDirectionalLight(bool onlyActiveLights);
bool CalculateLightScreenRect(const LightCullParameters& camera, const SharedLightData& light, Rectf& rect);
// The smallest distance by which a point lies outside the planes it is outside of; 0 inside.
float CalculateFrustumOutsideDistance(const Vector4f* planes, int planeCount, const Vector3f& point);

// One camera's light culling: the light manager's lights into `out`. Spot and point lights are
// tested in jobs; the call waits for them.
void CullLights(const LightCullParameters& camera, ActiveLights& out, const JobFence& dependency = JobFence());
