#pragma once

// Whether shadows can render at all, whether soft shadows are allowed, and which shadow keywords a
// light's passes use: small decisions the shadow code and the render loops share.

#include <cstdint>

#include "Runtime/Graphics/ShaderKeywords.h"

struct QualitySetting;

// The current quality level, or null before the quality settings exist.
const QualitySetting* GetCurrentShadowQualityLevel();

// Render textures, depth-comparison sampling, rendering to cube maps and some non-power-of-two
// render-texture support.
bool DeviceSupportsShadows();
// With checkDistance, also a shadow distance above 0.
bool GetShadowsEnabled(bool checkDistance);
bool GetSoftShadowsEnabled();
inline bool AreSoftShadowsEnabled() { return GetSoftShadowsEnabled(); }

// Light type 0 spot, 1 directional, 2 point; shadow type 0 none, 1 hard, 2 soft.
void SetShadowKeywords(ShaderKeywordSet& keywords, int lightType, int shadowType, bool screenSpace, bool soft);
// Clears every shadow keyword and sets SHADOWS_OFF.
void SetNoShadowKeywords(ShaderKeywordSet& keywords);
