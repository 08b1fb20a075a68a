#pragma once

#include <cstdint>

#include "Runtime/Graphics/GfxDeviceTypes.h"
#include "Runtime/Math/Rect.h"

class GfxDevice;
class SharedLightData;
class ShaderPropertySheet;
class Texture;
struct ActiveLight;
struct ForwardLightList;
struct ShaderKeywordSet;

// Where light set-ups switch keywords and put "_LightTexture0".
struct LightShaderState
{
    ShaderKeywordSet& keywords;
    ShaderPropertySheet& properties;
};

// One light of the vertex-lit pass: its render record with the colour already faded.
struct VertexLightEntry
{
    const SharedLightData* light;
    float fade;
};

// Base pass: up to four per-vertex lights and the main directional light.
void SetupForwardBaseLights(const ForwardLightList& list, LightShaderState& state, GfxDevice& device);
// One additive per-pixel light.
void SetupForwardAddLight(const SharedLightData& light, LightShaderState& state, float fade, GfxDevice& device);
// Vertex-lit pass: up to eight lights in view space; n = 0 for passes that take no lights.
void SetupVertexLitLights(int n, const VertexLightEntry* entries, LightShaderState& state, GfxDevice& device);
void SetupVertexLitLightsFromList(int n, const ActiveLight* const* lights, LightShaderState& state, GfxDevice& device);

void SetLightColorAndTexture(const SharedLightData& light, LightShaderState& state, float fade, GfxDevice& device);
void SetLightKeywords(const SharedLightData& light, ShaderKeywordSet& keywords);
void ComputeLightMatrix(const SharedLightData& light, GfxDevice& device);

// Limits an additive pass to the light's screen rectangle (0-1 of the viewport); bit 0 of the
// flags: the rectangle is not offset by the viewport's origin.
void SetLightScissorRect(const Rectf& lightRect, const Rectf& viewport, uint32_t flags, GfxDevice& device);
void RestoreScissor(bool restore, const RectInt& saved, GfxDevice& device);

// The scene's default spot cookie: the render settings' one unless a source is installed.
void SetDefaultSpotCookieSource(Texture* (*source)());
Texture* GetDefaultSpotCookie();
