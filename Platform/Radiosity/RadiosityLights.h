#pragma once

// The kit's light records and falloff table, and the direct light they put on a surface point.

#include "Platform/Radiosity/RadiosityCore.h"

namespace Radiosity
{
class RayScene;

constexpr int kFalloffTableSize = 16;
// The normalised distances the table's entries stand for, entry 0 the farthest; entry 15 is the
// light's own position.
extern const float kFalloffSampleDistances[kFalloffTableSize];

// Attenuation by normalised distance (distance / range), interpolated linearly between entries.
struct FalloffTable
{
    // The kit's default curve: 1 / (1 + 25 d²) at each entry, 0 at the range, 1.0 last.
    FalloffTable();
    float Evaluate(float normalisedDistance) const;

    float values[kFalloffTableSize];
};

enum LightType : int32_t
{
    Spotlight = 0,
    PointLight = 1,
    DirectionalLight = 2,
};

// One realtime light as the host hands it over (UpdateLightCommandGeneric).
struct InputLight
{
    int32_t type = PointLight;
    float position[4] = {0, 0, 0, 1};
    // Where the light shines to (directional and spot).
    float direction[4] = {0, 0, 1, 0};
    // Linear colour times intensity.
    float colour[4] = {0, 0, 0, 0};
    float range = 0.0f;
    // Full opening angles in radians (spot).
    float coneAngle = 0.0f;
    float innerAngle = 0.0f;
    // Unused by the solver; the host sets -1 for directional lights.
    float directionalField = 0.0f;
    FalloffTable falloff;
    Guid guid;
    uint8_t enabled = 1;
    int32_t count = 1;
};

// The light one record puts on a point with a unit normal (irradiance, linear rgb), shadowed by
// rays against `occluders` when given.
void AddDirectLight(const InputLight& light, const float point[3], const float normal[3], const RayScene* occluders,
    float rgb[3]);
}  // namespace Radiosity
