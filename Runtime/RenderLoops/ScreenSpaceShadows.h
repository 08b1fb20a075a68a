#pragma once

#include <cstdint>

// Screen-space shadow collection: a directional light's cascaded shadow map turned into a
// screen-sized mask (red: the light's shadowing of each visible pixel) by one full-screen quad of
// "Hidden/Internal-PrePassCollectShadows", which the lighting passes then sample.

class Camera;
class RenderTexture;
class Shader;
class SharedLightData;
struct GlobalShaderState;

// The shadow map's property name in this start's name table.
int32_t ShadowMapTextureName();

// Subshader 0, or the first tagged "ShadowmapFilter" = "PCF_5x5" for soft shadows where the
// device and the quality level allow them (when that index is above 0).
int ChooseShadowCollectorSubShader(const Shader* shader, int shadowType);

// The mask, a temporary render texture of the camera's size (the caller gives it back); the
// shadow map goes back to the pool unless the camera renders stereo. Main thread.
RenderTexture* CollectScreenSpaceShadows(Camera& camera, const SharedLightData& light, RenderTexture* shadowMap, int shadowType,
                                         GlobalShaderState& state);
inline RenderTexture* CollectScreenSpaceShadowTexture(Camera& camera, const SharedLightData& light, RenderTexture* shadowMap, int shadowType,
                                                      GlobalShaderState& state)
{
    return CollectScreenSpaceShadows(camera, light, shadowMap, shadowType, state);
}

// Frees the collector material (at shutdown).
void ReleaseShadowResources();
