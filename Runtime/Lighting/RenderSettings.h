/*
 * Declares the scene's lighting state and defines the template that moves it between memory and
 * storage. Transfer visits the stored fields in a fixed order, then upgrades values read from
 * older versions in place, so that code running after a load meets only the current meaning of
 * each field. The upgrade steps run from oldest to newest and build on each other: version 1 data
 * passes through all three. The settings are public plain members, while the ambient probe in use
 * is kept apart, private, and exposed read-only.
 */
#pragma once

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/SphericalHarmonicsL2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Lighting/ReflectionProbes.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"

// Forward declarations are enough here, because the class refers to these types only through
// pointers and PPtr references.
class Material;
class Texture2D;
class Cubemap;
class Light;
class RuntimeScene;

// The scene's lighting environment: fog, ambient light, skybox, halo and flare strengths, the
// default reflection and the sun. Applying it pushes its values into the global shader state,
// the device's built-in values and the lights.
class RenderSettings : public LevelGameManager
{
    PALVO_DECLARE_CLASS(RenderSettings, LevelGameManager, 104)
    PALVO_DECLARE_TRANSFERS()

public:
    RenderSettings(int32_t memoryLabel, ObjectCreationMode mode);

    static void InitializeClass();
    static void PostInitializeClass();
    static void CleanupClass();

    void OnAfterLoad(int mode) override;
    void CheckConsistency() override;
    void ResetToDefaults() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void Apply();
    void SetFogEnabled(bool enabled);
    void UpdateFog();
    void UpdateAmbientProbe();
    void UpdateHaloFalloff();
    void RefreshLightHalosAndFlares();
    void SetupAmbientShaderGlobals();

    Vector4f GetLightModelAmbient() const;
    ColorRGBAf GetAmbientSkyColorWithIntensity() const;
    float GetFogAmount(float distance) const;
    Texture2D* GetSpotCookie() const;
    Light* GetSun() const;
    Material* GetSkyboxMaterial() const;
    // Returns a reference into this object: it must not outlive the manager, and it shows later
    // changes to the probe.
    const SphericalHarmonicsL2& GetAmbientProbeInUse() const { return m_AmbientProbeInUse; }

    // Applies the manager of the new active scene.
    static void OnActiveSceneChanged(RuntimeScene* previous, RuntimeScene* next);

    // Assigning one of these public fields changes only this object; nothing in the assignment
    // itself passes the value on to the shader state.
    bool m_Fog;
    int32_t m_FogMode;
    ColorRGBAf m_FogColor;
    float m_FogDensity;
    float m_LinearFogStart;
    float m_LinearFogEnd;
    ColorRGBAf m_AmbientSkyColor;
    ColorRGBAf m_AmbientEquatorColor;
    ColorRGBAf m_AmbientGroundColor;
    float m_AmbientIntensity;
    int32_t m_AmbientMode;
    SphericalHarmonicsL2 m_AmbientProbe;
    PPtr<Material> m_SkyboxMaterial;
    float m_HaloStrength;
    float m_FlareStrength;
    float m_FlareFadeSpeed;
    PPtr<Texture2D> m_HaloTexture;
    PPtr<Texture2D> m_SpotCookie;
    int32_t m_DefaultReflectionMode;
    int32_t m_DefaultReflectionResolution;
    int32_t m_ReflectionBounces;
    float m_ReflectionIntensity;
    PPtr<Cubemap> m_CustomReflection;
    PPtr<Cubemap> m_GeneratedSkyboxReflection;
    PPtr<Light> m_Sun;

private:
    // Every reset value but the spot cookie.
    void SetDefaultValues();

    // Transfer does not visit this member, so a load leaves it alone and it has to be filled again
    // afterwards; m_AmbientProbe is the stored one.
    SphericalHarmonicsL2 m_AmbientProbeInUse;
};

// The manager in effect (level-manager slot 24), or null.
RenderSettings* GetRenderSettings();

template<class TransferFunction>
void RenderSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The upgrade tests below compare the stored version with 1, 4 and 5. A change to the meaning
    // of a field needs a higher number here and a matching step at the end.
    transfer.SetVersion(6);
    transfer.Transfer(m_Fog, "m_Fog", 0x800);
    // The bool takes a single byte, so the stream is padded before the wider values that follow.
    transfer.Align();
    // The order of these calls, not that of the declarations, sets the stored order: the colour
    // goes before the mode although the mode is declared first.
    transfer.Transfer(m_FogColor, "m_FogColor", 0x800);
    transfer.Transfer(m_FogMode, "m_FogMode", 0x800);
    transfer.Transfer(m_FogDensity, "m_FogDensity", 0x800);
    transfer.Transfer(m_LinearFogStart, "m_LinearFogStart", 0x800);
    transfer.Transfer(m_LinearFogEnd, "m_LinearFogEnd", 0x800);
    transfer.Transfer(m_AmbientSkyColor, "m_AmbientSkyColor");
    transfer.Transfer(m_AmbientEquatorColor, "m_AmbientEquatorColor");
    transfer.Transfer(m_AmbientGroundColor, "m_AmbientGroundColor");
    transfer.Transfer(m_AmbientIntensity, "m_AmbientIntensity");
    transfer.Transfer(m_AmbientMode, "m_AmbientMode");
    transfer.Align();
    transfer.Transfer(m_SkyboxMaterial, "m_SkyboxMaterial", 0x800);
    transfer.Transfer(m_HaloStrength, "m_HaloStrength");
    transfer.Transfer(m_FlareStrength, "m_FlareStrength");
    transfer.Transfer(m_FlareFadeSpeed, "m_FlareFadeSpeed");
    transfer.Transfer(m_HaloTexture, "m_HaloTexture");
    transfer.Transfer(m_SpotCookie, "m_SpotCookie");
    transfer.Transfer(m_DefaultReflectionMode, "m_DefaultReflectionMode");
    transfer.Transfer(m_DefaultReflectionResolution, "m_DefaultReflectionResolution");
    transfer.Transfer(m_ReflectionBounces, "m_ReflectionBounces");
    transfer.Transfer(m_ReflectionIntensity, "m_ReflectionIntensity");
    transfer.Transfer(m_CustomReflection, "m_CustomReflection", 0x800);
    transfer.Transfer(m_AmbientProbe, "m_AmbientProbe");
    transfer.Transfer(m_GeneratedSkyboxReflection, "m_GeneratedSkyboxReflection", 0x800);
    transfer.Transfer(m_Sun, "m_Sun");

    // Older stored forms; only the type-tree-checked reader reports a stored version.
    if (transfer.IsVersionSmallerOrEqual(1))
    {
        // Starting from the sky colour gives the local a defined value before the read. Version 1
        // had one ambient colour, which is copied to all three fields.
        ColorRGBAf ambient = m_AmbientSkyColor;
        transfer.Transfer(ambient, "m_AmbientLight");
        m_AmbientSkyColor = ambient;
        m_AmbientEquatorColor = ambient;
        m_AmbientGroundColor = ambient;
        m_AmbientMode = 3;
    }
    // For version 1 data this changes nothing, as the step above has just made the two colours
    // equal; it matters for versions 2 to 4.
    if (transfer.IsVersionSmallerOrEqual(4) && m_AmbientMode == 3)
        m_AmbientSkyColor = m_AmbientEquatorColor;
    if (transfer.IsVersionSmallerOrEqual(5))
    {
        // Tests the mode after the first step may have set it to 3, so version 1 data in colour
        // space 1 is converted too. The reflection intensity below is converted whatever the mode
        // or colour space.
        if (m_AmbientMode != 1 && GetActiveColorSpace() == 1)
            m_AmbientIntensity = LinearToGammaSpace(m_AmbientIntensity);
        m_ReflectionIntensity = LinearToGammaSpace(m_ReflectionIntensity);
    }
}
