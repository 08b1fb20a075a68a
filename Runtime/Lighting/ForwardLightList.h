#pragma once

#include <cstdint>

#include "Runtime/Math/SphericalHarmonicsL2.h"
#include "Runtime/Utilities/dynamic_array.h"

struct ActiveLight;
struct ActiveLights;
struct ObjectLightEntry;
struct ObjectLightNode;
class SharedLightData;

// How the lights reach one renderer in the forward loop; the light pointers follow the
// header in the same buffer: per-pixel lights first, then per-vertex lights.
struct ForwardLightList
{
    SphericalHarmonicsL2 sh;
    const ActiveLight* mainLight;
    int32_t perPixelCount;
    int32_t perVertexCount;
    float lastPixelLightFade;
    float lastVertexLightFade;

    const ActiveLight* const* GetLights() const { return reinterpret_cast<const ActiveLight* const*>(this + 1); }
    const ActiveLight* const* GetVertexLights() const { return GetLights() + perPixelCount; }
    int32_t GetTotalLightCount() const { return perPixelCount + perVertexCount; }
};
static_assert(sizeof(ForwardLightList) % alignof(const ActiveLight*) == 0);

enum : uint32_t
{
    kForwardLightsLightmapped = 1u << 0,
    kForwardLightsVertexLitPass = 1u << 1,
    kForwardLightsNoAdditivePasses = 1u << 2,
    kForwardLightsProbesHaveTetrahedra = 1u << 3,
    kForwardLightsProbesHavePositions = 1u << 4,
};

struct ForwardLightSettings
{
    uint32_t flags = 0;
    int32_t maxPixelLights = 4;
    SphericalHarmonicsL2 base{};
};

// Appends one record at the buffer's end for the renderer's light list (sorted by falling
// importance); returns the offset where it starts. Records point into `lights`.
size_t BuildForwardLightList(dynamic_array<uint8_t>& buffer, const ObjectLightEntry* list, uint32_t listCount,
                             const ActiveLights& lights, const ObjectLightNode& node, const ForwardLightSettings& settings);

inline const ForwardLightList& GetForwardLightList(const dynamic_array<uint8_t>& buffer, size_t offset)
{
    return *reinterpret_cast<const ForwardLightList*>(buffer.data() + offset);
}

// Adds the light, as the renderer sees it, to the coefficients.
void AddLightToSphericalHarmonics(const ObjectLightNode& node, const SharedLightData& light, SphericalHarmonicsL2& sh,
                                  float weight);
