/*
 * Keeps a scene's fog, ambient, halo and reflection values and pushes them into the global shader
 * state, the device's built-in parameters, the lights and the reflection probe manager. Apply is
 * the hub: it runs after loading and when the active scene changes, and derives everything it
 * pushes from the stored fields, so it can be repeated. The ambient colour vectors go a separate
 * way, through SetupAmbientShaderGlobals. Class set-up also creates the light and reflection probe
 * managers, and class cleanup destroys them.
 */
#include "Runtime/Lighting/RenderSettings.h"

#include <cmath>

#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Graphics/BuiltinShaderParams.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Lighting/Skybox.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/BaseClasses/TransferStreams.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Graphics/ShaderKeywords.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Texture2D.h"

PALVO_IMPLEMENT_CLASS(RenderSettings)
PALVO_IMPLEMENT_TRANSFERS(RenderSettings)

namespace
{
const char* const kSpotCookieName = "Soft.psd";

// Does nothing without a device or when the name is not a known built-in vector. The name table is
// initialised before the lookup that depends on it.
void SetBuiltinVector(const char* name, const Vector4f& value)
{
    if (!IsGfxDevice())
        return;
    InitBuiltinParamNames();
    int index = -1;
    if (FindBuiltinVectorParam(name, &index))
        GetGfxDevice().GetBuiltinParamValues().GetVector(index) = value;
}

template<class T>
T* Resolve(int32_t instanceID)
{
    PPtr<T> reference;
    reference.SetInstanceID(instanceID);
    return reference;
}

Vector4f Splat(float v) { return Vector4f(v, v, v, v); }

ColorRGBAf Scaled(const ColorRGBAf& c, float s) { return ColorRGBAf(c.r * s, c.g * s, c.b * s, c.a * s); }

ColorRGBAf LinearRGB(const ColorRGBAf& c)
{
    return ColorRGBAf(GammaToLinearSpace(c.r), GammaToLinearSpace(c.g), GammaToLinearSpace(c.b), c.a);
}

// I x colour, r, g, b made linear when the player renders in linear space.
Vector4f AmbientVector(const ColorRGBAf& color, float intensity)
{
    // Intensity is applied before the conversion, and the order matters: 0.5 at intensity 2
    // becomes 1.0 and stays 1.0 in linear space, whereas converting first would give about 0.43.
    // Alpha is scaled but never converted.
    ColorRGBAf c = Scaled(color, intensity);
    if (GetActiveColorSpace() == 1)
        c = LinearRGB(c);
    return Vector4f(c.r, c.g, c.b, c.a);
}

// Keeps NaN out: a failed comparison falls to the lower bound.
float ClampKeepingNaNOut(float v, float lo, float hi)
{
    if (!(v >= lo))
        return lo;
    return v > hi ? hi : v;
}
}

RenderSettings::RenderSettings(int32_t memoryLabel, ObjectCreationMode mode) : LevelGameManager(memoryLabel, mode)
{
    m_AmbientProbe.SetZero();
    m_AmbientProbeInUse.SetZero();
    // The values of a reset, without asking the resource table for the cookie (it may not exist yet).
    SetDefaultValues();
    // SetDefaultValues leaves these four references alone, so they are cleared here. Apply fills
    // in the cookie once it finds that the ID doesn't resolve.
    m_SpotCookie.SetInstanceID(0);
    m_SkyboxMaterial.SetInstanceID(0);
    m_GeneratedSkyboxReflection.SetInstanceID(0);
    m_Sun.SetInstanceID(0);
}

void RenderSettings::InitializeClass()
{
    RegisterRenamedField("RenderSettings", "m_Ambient", "m_AmbientLight");
    RegisterRenamedField("RenderSettings", "m_AmbientSkyboxAmount", "m_AmbientIntensity");
    LightManager::Create();
    ReflectionProbes::Create();
    // The callback is registered only if the scene manager already exists at this point; scene
    // switches reapply the settings through it.
    if (RuntimeSceneManager* scenes = GetRuntimeSceneManager())
        RuntimeSceneManager::RegisterCallback(scenes->GetActiveSceneChangedCallbacks(), &RenderSettings::OnActiveSceneChanged);
}

void RenderSettings::PostInitializeClass()
{
    if (IsGfxDevice())
        InitializeBuiltinTextures();
}

void RenderSettings::CleanupClass()
{
    // Runs before the device goes at shutdown.
    ReleaseSkyboxBuffers();
    CleanupBuiltinTextures();
    LightManager::Destroy();
    ReflectionProbes::Destroy();
}

void RenderSettings::ResetToDefaults()
{
    SetDefaultValues();
    m_SpotCookie.SetInstanceID(GetBuiltinResources().GetInstanceID(Texture2D::kClassID, kSpotCookieName));
}

// Shared by the constructor and ResetToDefaults. It only sets fields: shaders see the values after
// the next Apply. The ambient probe, cookie, skybox material, generated reflection and sun are
// left as they are.
void RenderSettings::SetDefaultValues()
{
    m_Fog = false;
    m_FogMode = 3;
    m_FogColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    m_FogDensity = 0.01f;
    m_LinearFogStart = 0.0f;
    m_LinearFogEnd = 300.0f;
    m_AmbientSkyColor = ColorRGBAf(0.212f, 0.227f, 0.259f, 1.0f);
    m_AmbientEquatorColor = ColorRGBAf(0.114f, 0.125f, 0.133f, 1.0f);
    m_AmbientGroundColor = ColorRGBAf(0.047f, 0.043f, 0.035f, 1.0f);
    m_AmbientIntensity = 1.0f;
    m_AmbientMode = 0;
    m_HaloStrength = 0.5f;
    m_FlareStrength = 1.0f;
    m_FlareFadeSpeed = 3.0f;
    m_HaloTexture.SetInstanceID(0);
    m_DefaultReflectionMode = 0;
    m_DefaultReflectionResolution = 128;
    m_ReflectionBounces = 1;
    m_ReflectionIntensity = 1.0f;
    m_CustomReflection.SetInstanceID(0);
}

void RenderSettings::CheckConsistency()
{
    m_FogDensity = ClampKeepingNaNOut(m_FogDensity, 0.0f, 1.0f);
    m_HaloStrength = ClampKeepingNaNOut(m_HaloStrength, 0.0f, 1.0f);
    if (m_DefaultReflectionResolution < 2)
        m_DefaultReflectionResolution = 2;
    // The negated test also catches a NaN end. Start 50 with end 20 moves the end to 50.01, wide
    // enough to pass the range check in UpdateFog. Equal values are kept.
    if (!(m_LinearFogEnd >= m_LinearFogStart))
        m_LinearFogEnd = m_LinearFogStart + 0.01f;
    if (m_ReflectionBounces < 1)
        m_ReflectionBounces = 1;
    else if (m_ReflectionBounces > 5)
        m_ReflectionBounces = 5;
}

void RenderSettings::OnAfterLoad(int mode)
{
    Super::OnAfterLoad(mode);
    // Only the instance registered as the current manager may write global state; otherwise
    // loading another scene's settings would overwrite those in use.
    if (mode == 0 && GetManagerPointerByIndex(kRenderSettings) == this)
        Apply();
}

void RenderSettings::OnActiveSceneChanged(RuntimeScene*, RuntimeScene*)
{
    if (RenderSettings* settings = GetRenderSettings())
        settings->Apply();
}

void RenderSettings::Apply()
{
    if (Texture2D* attenuation = GetBuiltinAttenuationTexture())
        GetGlobalShaderState().properties.SetTexture(FastPropertyName::FromString("_LightTextureB0"), attenuation);
    // Tests whether the reference resolves, not whether the ID is non-zero, so a stale ID is
    // replaced as well. If the built-in resource is missing too, the ID becomes 0.
    if (Resolve<Texture2D>(m_SpotCookie.GetInstanceID()) == nullptr)
    {
        Object* cookie = GetBuiltinResources().GetResource(Texture2D::kClassID, kSpotCookieName);
        m_SpotCookie.SetInstanceID(cookie != nullptr ? cookie->GetInstanceID() : 0);
    }
    UpdateAmbientProbe();
    UpdateFog();
    UpdateHaloFalloff();
    RefreshLightHalosAndFlares();
    // Mode 0 picks the generated skybox reflection, every other mode the custom one.
    if (ReflectionProbes* probes = GetReflectionProbes())
        probes->SetDefaultReflection(m_DefaultReflectionMode == 0 ? m_GeneratedSkyboxReflection.GetInstanceID() : m_CustomReflection.GetInstanceID(),
                                     m_ReflectionIntensity);
}

void RenderSettings::SetFogEnabled(bool enabled)
{
    m_Fog = enabled;
    UpdateFog();
}

void RenderSettings::UpdateAmbientProbe()
{
    // The stored probe is used as it is, without applying m_AmbientIntensity. Mode 0 needs a
    // skybox material for this; without one it falls through to the flat sky colour below.
    if ((m_AmbientMode == 0 && GetSkyboxMaterial() != nullptr) || m_AmbientMode == 4)
    {
        m_AmbientProbeInUse = m_AmbientProbe;
        return;
    }
    // Converted to linear whatever the active colour space, unlike AmbientVector, which checks it
    // first.
    const ColorRGBAf sky = LinearRGB(Scaled(m_AmbientSkyColor, m_AmbientIntensity));
    ColorRGBAf equator = LinearRGB(Scaled(m_AmbientEquatorColor, m_AmbientIntensity));
    ColorRGBAf ground = LinearRGB(Scaled(m_AmbientGroundColor, m_AmbientIntensity));
    // With all three colours equal, the differences below are zero and only the uniform ambient
    // term remains.
    if (m_AmbientMode == 0 || m_AmbientMode == 3)
        equator = ground = sky;
    m_AmbientProbeInUse.SetZero();
    // The equator colour is the base from all directions, and the two lights add what sky and
    // ground differ by. Linear values of equator 0.2, sky 0.5 and ground 0.1 give a base of 0.2, a
    // light of 0.3 along +Y and one of -0.1 along -Y; negative light is expected here.
    m_AmbientProbeInUse.AddAmbient(equator);
    m_AmbientProbeInUse.AddDirectionalLight(Vector3f(0, 1, 0), ColorRGBAf(sky.r - equator.r, sky.g - equator.g, sky.b - equator.b, sky.a - equator.a));
    m_AmbientProbeInUse.AddDirectionalLight(Vector3f(0, -1, 0), ColorRGBAf(ground.r - equator.r, ground.g - equator.g, ground.b - equator.b, ground.a - equator.a));
}

void RenderSettings::UpdateFog()
{
    // Disabled fog is treated as mode 0: the far-off start and end, zero density and zero
    // parameters are still pushed, so values from earlier fog don't linger on the device.
    const int mode = m_Fog ? m_FogMode : 0;
    float start = 10000.0f, end = 20000.0f, density = 0.0f;
    Vector4f params(0, 0, 0, 0);
    if (mode != 0)
    {
        start = m_LinearFogStart;
        end = m_LinearFogEnd;
        density = m_FogDensity;
        params.x = density * 1.2011224f;
        params.y = density * 1.442695f;
        if (mode == 1)
        {
            const float range = end - start;
            // For linear fog, z * distance + w equals (end - distance) / (end - start). Start 0
            // and end 300 give z = -1/300 and w = 1, so distance 150 yields 0.5. A range near zero
            // would divide by almost nothing, so z and w then stay 0.
            if (std::fabs(range) > 0.0001f)
            {
                params.z = -1.0f / range;
                params.w = end / range;
            }
        }
    }
    SetBuiltinVector("palvo_FogStart", Splat(start));
    SetBuiltinVector("palvo_FogEnd", Splat(end));
    SetBuiltinVector("palvo_FogDensity", Splat(density));
    const ColorRGBAf color = GetActiveColorSpace() == 1 ? LinearRGB(m_FogColor) : m_FogColor;
    SetBuiltinVector("palvo_FogColor", Vector4f(color.r, color.g, color.b, color.a));
    SetBuiltinVector("palvo_FogParams", params);

    static const char* const kFogKeywords[3] = {"FOG_LINEAR", "FOG_EXP", "FOG_EXP2"};
    ShaderKeywordSet& keywords = GetGlobalShaderState().keywords;
    // All three are switched off first so that at most one fog keyword is on. Mode 3, the default,
    // then enables FOG_EXP2; a mode outside 1 to 3 enables none.
    for (const char* name : kFogKeywords)
        keywords.Disable(GetShaderKeywordIndex(name));
    if (mode >= 1 && mode <= 3)
        keywords.Enable(GetShaderKeywordIndex(kFogKeywords[mode - 1]));
}

void RenderSettings::UpdateHaloFalloff()
{
    Texture2D* halo = Resolve<Texture2D>(m_HaloTexture.GetInstanceID());
    if (halo == nullptr)
        halo = GetBuiltinHaloTexture();
    // If neither the chosen texture nor the built-in one exists, the global property keeps its
    // previous value.
    if (halo != nullptr)
        GetGlobalShaderState().properties.SetTexture(FastPropertyName::FromString("_HaloFalloff"), halo);
}

void RenderSettings::RefreshLightHalosAndFlares()
{
    LightManager* lights = GetLightManager();
    if (lights == nullptr)
        return;
    for (Light& light : *lights)
    {
        light.UpdateHalo();
        light.UpdateFlare();
    }
}

// Not called by Apply, so changed ambient colours or intensity reach these parameters only when
// this runs.
void RenderSettings::SetupAmbientShaderGlobals()
{
    const Vector4f sky = AmbientVector(m_AmbientSkyColor, m_AmbientIntensity);
    SetBuiltinVector("glstate_lightmodel_ambient", GetLightModelAmbient());
    SetBuiltinVector("palvo_AmbientSky", sky);
    SetBuiltinVector("palvo_AmbientEquator", AmbientVector(m_AmbientEquatorColor, m_AmbientIntensity));
    SetBuiltinVector("palvo_AmbientGround", AmbientVector(m_AmbientGroundColor, m_AmbientIntensity));
}

Vector4f RenderSettings::GetLightModelAmbient() const
{
    const Vector4f sky = AmbientVector(m_AmbientSkyColor, m_AmbientIntensity);
    // Halved after the intensity and colour space steps, alpha included: the default sky red of
    // 0.212 gives 0.106 in gamma space.
    return Vector4f(sky.x * 0.5f, sky.y * 0.5f, sky.z * 0.5f, sky.w * 0.5f);
}

ColorRGBAf RenderSettings::GetAmbientSkyColorWithIntensity() const { return Scaled(m_AmbientSkyColor, m_AmbientIntensity); }

float RenderSettings::GetFogAmount(float distance) const
{
    if (!m_Fog)
        return 0.0f;
    // Squared exponential falloff from 0 towards 1: density 0.01 at distance 100 makes the
    // exponent -1 and the result about 0.63. Squaring makes the sign of the distance irrelevant.
    return 1.0f - std::exp(-(m_FogDensity * m_FogDensity * distance * distance));
}

Texture2D* RenderSettings::GetSpotCookie() const { return Resolve<Texture2D>(m_SpotCookie.GetInstanceID()); }

Material* RenderSettings::GetSkyboxMaterial() const { return Resolve<Material>(m_SkyboxMaterial.GetInstanceID()); }

Light* RenderSettings::GetSun() const
{
    // An assigned sun that still resolves wins over any brighter light; the search is only the
    // fallback.
    if (Light* sun = Resolve<Light>(m_Sun.GetInstanceID()))
        return sun;
    return FindBrightestDirectionalLight(false);
}

// Null while no render settings are registered, so callers check before use.
RenderSettings* GetRenderSettings() { return static_cast<RenderSettings*>(GetManagerPointerByIndex(kRenderSettings)); }
