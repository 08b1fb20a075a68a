#pragma once

// What a render loop asks for each renderer it draws: whether light probes light it and with
// which harmonics, which reflection probes it samples, and which lightmaps, keywords and decode
// values its passes read.

#include <cstdint>

#include "Runtime/Graphics/GfxDeviceTypes.h"
#include "Runtime/Lighting/ReflectionProbes.h"
#include "Runtime/Math/SphericalHarmonicsL2.h"
#include "Runtime/Math/Vector4.h"

class BaseRenderer;
class LightmapSettings;
class ShaderPropertySheet;
struct AABB;
struct ShaderKeywordSet;

// Mode 1 interpolates at the anchor, mode 2 uses one probe; never for a lightmapped renderer.
bool RendererUsesLightProbes(const BaseRenderer& renderer, bool allowInterpolated, bool allowSingleProbe);
// Mode 1: the probes interpolated at the anchor (or the bounds' centre), the renderer's cell
// hint read and updated; mode 2: its chosen probe. False, out untouched, for other modes.
bool GetRendererLightProbe(BaseRenderer& renderer, const AABB& worldBounds, SphericalHarmonicsL2& out);
void GetRendererSH(BaseRenderer& renderer, const AABB& worldBounds, const SphericalHarmonicsL2& defaultSH, bool useProbes,
                   SphericalHarmonicsL2& out);
void GetRendererReflectionProbes(const BaseRenderer& renderer, const AABB& worldBounds, const ReflectionProbeBlendData& defaults,
                                 ReflectionProbeBlendData& out);

// The lightmap textures a renderer's passes read, as SetupLightmaps chose them.
struct LightmapTextureBindings
{
    enum Slot { kLightmap, kLightmapInd, kDynamicLightmap, kDynamicDirectionality, kDynamicNormal, kSlotCount };
    TextureID textures[kSlotCount] = {};
    bool set[kSlotCount] = {};
};

// Exactly one keyword of each group (lightmap, directional, realtime) on; the textures the
// renderer's indices select (beyond a cache: its fallback of texture 0). Settings may be null.
void SetupLightmaps(const LightmapSettings* settings, uint16_t lightmapIndex, uint16_t dynamicIndex, ShaderKeywordSet& keywords,
                    LightmapTextureBindings& textures);
// "palvo_Lightmap_HDR" and "palvo_DynamicLightmap_HDR" into the pass's sheet.
void SetLightmapDecodeValues(const LightmapSettings* settings, ShaderPropertySheet& properties);
// The built-in texture slot of each binding ("palvo_Lightmap" .. "palvo_DynamicNormal").
int GetLightmapBuiltinTexEnv(int slot);
