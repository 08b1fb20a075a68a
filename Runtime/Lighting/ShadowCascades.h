#pragma once

// Cascaded directional shadows: each cascade's light view fitted to its slice of the camera's
// frustum (close fit or stable, texel-aligned fit), which cascades each caster draws into, the
// cascades' place in the map's tiles, their shader values, and the shadow fade values.

#include <cstdint>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Graphics/ShaderKeywords.h"

class Camera;
class GfxDevice;
class ShadowMapJobHeader;

// 0.4 for an orthographic camera, else 0.4 x (1 - fov / 180) kept within 0..0.4.
float GetShadowSphereOffsetRatio(const Camera& camera);
// With stable fit: the fade sphere in front of the camera, answers 1; else 0, nothing changed.
int GetShadowFadeSphere(const Camera& camera, Vector3f& centre, float& distance);
// (centre, fade type) for palvo_ShadowFadeCenterAndType, and the two distances.
void GetShadowFadeCenterAndType(const Camera& camera, Vector4f& centreAndType, float& distance, float& fadeDistance);
inline void CalculateShadowFade(const Camera& camera, Vector4f& centreAndType, float& distance, float& fadeDistance)
{
    GetShadowFadeCenterAndType(camera, centreAndType, distance, fadeDistance);
}
// _LightShadowData: (1 - strength, far / distance, and the fade's scale and offset).
void CalculateLightShadowFade(const Camera& camera, Vector4f& out, float strength, float distance, float fadeDistance);
inline void CalculateLightmapFade(const Camera& camera, Vector4f& out, float strength, float distance, float fadeDistance)
{
    CalculateLightShadowFade(camera, out, strength, distance, fadeDistance);
}

// The job's part for a directional light: fits every cascade, sets each caster's cascade mask
// and places the cascades' matrices in their tiles.
void FitShadowCascades(ShadowMapJobHeader& header);
void CullShadowCastersPerCascade(ShadowMapJobHeader& header);
void PlaceShadowCascadesInTiles(ShadowMapJobHeader& header);

// The cascades' built-in values on the device, and SHADOWS_SINGLE_CASCADE below two cascades.
void SetCascadedShadowShaderParams(GfxDevice& device, const Matrix4x4f shadowMatrices[4], int cascadeCount, const float splitDistances[5],
                                   const Vector4f splitSpheres[4], ShaderKeywordSet& keywords);
inline void SetupShadowCascades(GfxDevice& device, const Matrix4x4f shadowMatrices[4], int cascadeCount, const float splitDistances[5],
                                const Vector4f splitSpheres[4], ShaderKeywordSet& keywords)
{
    SetCascadedShadowShaderParams(device, shadowMatrices, cascadeCount, splitDistances, splitSpheres, keywords);
}
