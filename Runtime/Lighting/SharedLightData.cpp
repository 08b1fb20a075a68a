/*
 * Holds a light's settings together with the values derived from them for rendering: final colour,
 * spot cotangent and secant, and a render record. CheckConsistency brings the settings into range,
 * UpdateTransform stores the matrices, and Precalc then rebuilds the derived values from both.
 * Setting a field does not refresh what depends on it, so Precalc has to follow a change. The free
 * functions at the end give distance falloff and a render mode's weight in ranking lights.
 */
#include "Runtime/Lighting/SharedLightData.h"

#include <cmath>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/QualitySettings.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Transform/Transform.h"

namespace
{
constexpr int32_t kCubemapClassID = 89;

// A cookie that cannot be loaded counts as none.
Texture* ResolveCookie(int32_t instanceID)
{
    PPtr<Texture> cookie;
    cookie.SetInstanceID(instanceID);
    return cookie;
}

// Clamps written as "not at least" so that a NaN takes the lower bound.
float ClampLow(float v, float low) { return v >= low ? v : low; }
float Clamp(float v, float low, float high) { return v >= low ? (v > high ? high : v) : low; }
}

SharedLightData::SharedLightData(int32_t label) : ThreadSharedObject(label)
{
    m_LocalToWorld.SetIdentity();
    m_WorldToLocal.SetIdentity();
}

// The base is constructed from the label alone and takes nothing from the source object. Members
// are copied by hand, so a new field must be added here or the copy keeps its default.
SharedLightData::SharedLightData(int32_t label, const SharedLightData& o) : ThreadSharedObject(label)
{
    m_OwnerInstanceID = o.m_OwnerInstanceID;
    m_Color = o.m_Color;
    m_CullingMask = o.m_CullingMask;
    m_Type = o.m_Type;
    m_Intensity = o.m_Intensity;
    m_Range = o.m_Range;
    m_SpotAngle = o.m_SpotAngle;
    m_CookieSize = o.m_CookieSize;
    m_SpotCotangent = o.m_SpotCotangent;
    m_SpotSecant = o.m_SpotSecant;
    m_RenderMode = o.m_RenderMode;
    m_Lightmapping = o.m_Lightmapping;
    m_HasCookie = o.m_HasCookie;
    m_DrawHalo = o.m_DrawHalo;
    m_ActuallyLightmapped = o.m_ActuallyLightmapped;
    m_Flare = o.m_Flare;
    m_Cookie = o.m_Cookie;
    m_Shadows = o.m_Shadows;
    m_RenderRecord = o.m_RenderRecord;
    m_FinalColor = o.m_FinalColor;
    m_LocalToWorld = o.m_LocalToWorld;
    m_WorldToLocal = o.m_WorldToLocal;
}

void SharedLightData::ResetToDefaults()
{
    m_Color = ColorRGBAf(1, 1, 1, 1);
    m_CullingMask = 0xFFFFFFFFu;
    m_Type = kLightPoint;
    m_Intensity = 1.0f;
    m_Range = 10.0f;
    m_SpotAngle = 30.0f;
    m_CookieSize = 10.0f;
    // Cotangent and secant of 15 degrees, half the default spot angle, matching what Precalc
    // computes for 30. The render record is not rebuilt here.
    m_SpotCotangent = 3.7320507f;
    m_SpotSecant = 1.0352762f;
    m_RenderMode = kLightRenderModeAuto;
    m_Lightmapping = 4;
    m_HasCookie = 0;
    m_DrawHalo = 0;
    m_Shadows = ShadowSettings();
    m_FinalColor = ColorRGBAf(1, 1, 1, 1);
}

void SharedLightData::CheckConsistency()
{
    if (Texture* cookie = ResolveCookie(m_Cookie))
    {
        const bool isCube = cookie->GetClassID() == kCubemapClassID;
        // Point lights need a cube map and other types must not have one. A cube cookie on a spot
        // light compares false with true and is dropped.
        if ((m_Type == kLightPoint) != isCube)
            m_Cookie = 0;
        else if (m_Type == kLightSpot && cookie->GetGLWidth() != cookie->GetGLHeight())
        {
            ErrorStringObject("Spotlight cookies must be square (width and height must be equal)", m_OwnerInstanceID);
            m_Cookie = 0;
        }
    }
    if (m_Type < 0)
        m_Type = 0;
    else if (m_Type > 3)
        m_Type = 3;
    const uint32_t lightmapping = static_cast<uint32_t>(m_Lightmapping);
    // Only 1, 2 and 4 survive: 3 has two bits set and 8 has none of the low three, so both become
    // 4.
    if ((lightmapping & 7u) == 0 || (lightmapping & (lightmapping - 1)) != 0)
        m_Lightmapping = 4;
    m_Range = ClampLow(m_Range, 0.0f);
    // The upper test is false for NaN, which then falls to 1. Staying within 1 to 179 keeps the
    // half angle off 0 and 90 degrees, where Precalc's divisions break down.
    m_SpotAngle = m_SpotAngle > 179.0f ? 179.0f : ClampLow(m_SpotAngle, 1.0f);
    m_CookieSize = ClampLow(m_CookieSize, 0.0f);
    m_Shadows.m_Bias = Clamp(m_Shadows.m_Bias, 0.0f, 10.0f);
    m_Shadows.m_NormalBias = Clamp(m_Shadows.m_NormalBias, 0.0f, 3.0f);
    m_Shadows.m_NearPlane = Clamp(m_Shadows.m_NearPlane, 0.1f, 10.0f);
}

// Only the matrices change here. The render record keeps its old position and direction until
// UpdateRenderRecord or Precalc runs.
void SharedLightData::UpdateTransform(const Transform& transform)
{
    m_LocalToWorld = transform.GetUnscaledLocalToWorld();
    m_WorldToLocal = transform.GetUnscaledWorldToLocal();
}

void SharedLightData::Precalc()
{
    m_HasCookie = ResolveCookie(m_Cookie) != nullptr ? 1 : 0;
    // Intensity is multiplied in before the conversion, so doubling it does not simply double the
    // linear colour. Alpha is scaled but not converted.
    m_FinalColor = ColorRGBAf(GammaToLinearSpace(m_Color.r * m_Intensity), GammaToLinearSpace(m_Color.g * m_Intensity),
                              GammaToLinearSpace(m_Color.b * m_Intensity), m_Color.a * m_Intensity);
    // Half the spot angle in radians: 30 degrees gives about 0.262, a cotangent near 3.732 and a
    // secant near 1.035.
    const float h = m_SpotAngle * 0.5f / 360.0f * 2.0f * 3.1415927f;
    m_SpotCotangent = std::cos(h) / std::sin(h);
    m_SpotSecant = 1.0f / std::cos(h);
    UpdateRenderRecord();
}

void SharedLightData::UpdateRenderRecord()
{
    LightRenderRecord& r = m_RenderRecord;
    r.type = m_Type;
    const Vector3f position = m_LocalToWorld.GetPosition();
    const Vector3f forward = m_LocalToWorld.GetAxisZ();
    switch (m_Type)
    {
        case kLightSpot:
            r.position = Vector4f(position.x, position.y, position.z, 1.0f);
            r.direction = Vector4f(forward.x, forward.y, forward.z, 0.0f);
            r.spotAngle = m_SpotAngle;
            r.attenuation = 25.0f / (m_Range * m_Range);
            break;
        case kLightDirectional:
            // A directional light stores its forward axis in position, with w 0 to tell it from
            // the w 1 of a real position. A spot angle of -1 marks a light without a cone.
            r.position = Vector4f(forward.x, forward.y, forward.z, 0.0f);
            r.attenuation = 0.0f;
            r.spotAngle = -1.0f;
            r.direction = Vector4f(1, 0, 0, 0);
            break;
        case kLightPoint:
            r.position = Vector4f(position.x, position.y, position.z, 1.0f);
            r.spotAngle = -1.0f;
            r.attenuation = 25.0f / (m_Range * m_Range);
            r.direction = Vector4f(1, 0, 0, 0);
            break;
        // Position, direction, angle and attenuation keep their previous values for an area light;
        // type, colour and range are still written.
        case kLightArea:
            break;
        default:
            ErrorStringObject("Unsupported light type", m_OwnerInstanceID);
            break;
    }
    ColorRGBAf c(m_Color.r * m_Intensity, m_Color.g * m_Intensity, m_Color.b * m_Intensity, m_Color.a * m_Intensity);
    // The record's colour is converted only when the active colour space is 1, whereas Precalc
    // converts m_FinalColor in either case.
    if (GetActiveColorSpace() == 1)
    {
        c.r = GammaToLinearSpace(c.r);
        c.g = GammaToLinearSpace(c.g);
        c.b = GammaToLinearSpace(c.b);
    }
    r.color = c;
    r.range = m_Range;
}

int32_t SharedLightData::GetShadowResolution() const
{
    // -1 means the light follows the quality level; without a current level the result is 0.
    if (m_Shadows.m_Resolution != -1)
        return m_Shadows.m_Resolution;
    const QualitySettings* quality = GetQualitySettingsPtr();
    const QualitySetting* current = quality != nullptr ? quality->GetCurrentPtr() : nullptr;
    return current != nullptr ? current->shadowResolution : 0;
}

float LightAttenuationForDistanceSquared(float distanceSquared, float range)
{
    // With range 10, the result is 1 at the light, about 0.14 at distance 5 and 1/26 at distance
    // 10, so it does not reach zero at the range.
    return 1.0f / (1.0f + 25.0f * distanceSquared / (range * range));
}

float GetRenderModeImportanceBias(int32_t renderMode)
{
    if (renderMode == kLightRenderModeImportant)
        return 1000.0f;
    if (renderMode == kLightRenderModeNotImportant)
        return -1000.0f;
    return 0.0f;
}
