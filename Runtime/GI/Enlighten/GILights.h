#pragma once

// Realtime lights as the GI solver sees them: which lights take part, the hash that names each
// light to the solver (every parameter GI uses), and the kit's light record made from a light.

#include <vector>

#include "Platform/Radiosity/RadiosityLights.h"
#include "Runtime/Utilities/Hash128.h"

class Light;
class HLRTManager;
struct ColorRGBAf;

// A light the solver holds: its hash and its light's instance id. Ordered by the hash.
struct GILightRecord
{
    Hash128 hash;
    int32_t instanceID = 0;
};

// The lights of the light manager that take part under `mask` (4 with realtime GI on): enabled,
// active in the hierarchy, and v (2 for area lights, m_Lightmapping otherwise) inside the mask.
void CollectGILights(int mask, std::vector<Light*>& out);

// 128-bit hash of the 16 floats x 1000 + 0.5 turned into int32, clamped to the int32 range with
// NaN as 0 (a plain cast is undefined there).
Hash128 QuantisedMatrixHash(const float matrix[16]);
// Everything of a light its hash reads, as raw bytes (compared bitwise, NaN included).
struct GILightHashInputs
{
    float matrix[16];
    int32_t type;
    float range, spotAngle;
    float colour[4];
    float intensity, bounce;
    int32_t shadows;
};
void GetGILightHashInputs(const Light& light, GILightHashInputs& out);
Hash128 ComputeGILightHash(const GILightHashInputs& inputs);
Hash128 ComputeGILightHash(const Light& light);

// Intensity x channel x bounce intensity, rgb converted to linear.
ColorRGBAf GILightColor(const Light& light);
// The rotation of the light's transform applied to (0, 0, 1); zero for point lights.
void GILightDirection(const Light& light, float out[4]);

// The kit's default curve with entries 0 and 1 zero and 2 to 14 the engine's attenuation of d².
void InitGIFalloffTable(Radiosity::FalloffTable& table);

// False for an area light (or any unknown type) and for bounce intensity 0.
bool BuildGIInputLight(const Hash128& hash, const Light& light, const Radiosity::FalloffTable& falloff,
    Radiosity::InputLight& out);
// Builds the record and hands it to the update manager; false without one or when the record
// cannot be built.
bool EnqueueGILight(const Hash128& hash, const Light& light, HLRTManager* manager, const Radiosity::FalloffTable& falloff);
