#pragma once

#include <cstdint>

#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Threads/ThreadSharedObject.h"

class Transform;

enum LightType : int32_t
{
    kLightSpot = 0,
    kLightDirectional = 1,
    kLightPoint = 2,
    kLightArea = 3,  // stored, never lit at run time
};

enum LightRenderMode : int32_t
{
    kLightRenderModeAuto = 0,
    kLightRenderModeImportant = 1,
    kLightRenderModeNotImportant = 2,
};

struct ShadowSettings
{
    int32_t m_Type = 0;
    int32_t m_Resolution = -1;
    float m_Strength = 1.0f;
    float m_Bias = 0.05f;
    float m_NormalBias = 0.4f;
    float m_NearPlane = 0.2f;

    static constexpr const char* kTransferTypeName = "ShadowSettings";

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Type, "m_Type", 0x800);
        transfer.Transfer(m_Resolution, "m_Resolution");
        transfer.Transfer(m_Strength, "m_Strength");
        transfer.Transfer(m_Bias, "m_Bias");
        transfer.Transfer(m_NormalBias, "m_NormalBias");
        transfer.Transfer(m_NearPlane, "m_NearPlane");
    }
};

// What the forward light code uploads for a light without further work.
struct LightRenderRecord
{
    Vector4f position{0, 0, 0, 1};
    Vector4f direction{0, 0, 1, 1};
    ColorRGBAf color{0, 0, 0, 1};
    float range = 0.0f;
    float attenuation = 0.0f;
    float spotAngle = 0.0f;
    int32_t type = kLightDirectional;
};

// A light's settings, derived values and transform. Render code holds references and reads it
// without locks, so it is written only while its owner holds the sole reference.
class SharedLightData : public ThreadSharedObject
{
public:
    explicit SharedLightData(int32_t label);
    // The owner's private copy of a shared record (count 1).
    SharedLightData(int32_t label, const SharedLightData& other);

    void ResetToDefaults();
    void CheckConsistency();
    void UpdateTransform(const Transform& transform);
    void Precalc();
    void UpdateRenderRecord();
    // The stored resolution, or the current quality level's for -1.
    int32_t GetShadowResolution() const;

    int32_t m_OwnerInstanceID = 0;
    ColorRGBAf m_Color{1, 1, 1, 1};
    uint32_t m_CullingMask = 0xFFFFFFFFu;
    int32_t m_Type = kLightPoint;
    float m_Intensity = 1.0f;
    float m_Range = 10.0f;
    float m_SpotAngle = 30.0f;
    float m_CookieSize = 10.0f;
    float m_SpotCotangent = 3.7320507f;
    float m_SpotSecant = 1.0352762f;
    int32_t m_RenderMode = kLightRenderModeAuto;
    int32_t m_Lightmapping = 4;
    uint8_t m_HasCookie = 0;
    uint8_t m_DrawHalo = 0;
    uint8_t m_ActuallyLightmapped = 0;
    int32_t m_Flare = 0;
    int32_t m_Cookie = 0;
    ShadowSettings m_Shadows;
    LightRenderRecord m_RenderRecord;
    ColorRGBAf m_FinalColor{1, 1, 1, 1};
    Matrix4x4f m_LocalToWorld;
    Matrix4x4f m_WorldToLocal;
};

// 1 / (1 + 25 d² / r²).
float LightAttenuationForDistanceSquared(float distanceSquared, float range);
float GetRenderModeImportanceBias(int32_t renderMode);
