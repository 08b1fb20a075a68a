/*
 * Chooses the lighting inputs for one renderer at a time: probe harmonics, reflection probes,
 * lightmap textures and the keywords that go with them. A caller first asks whether probes apply
 * and hands that answer to GetRendererSH, which falls back to default harmonics when no probe
 * result is available. Lightmap setup is separate: it turns two indices and the directional mode
 * into one keyword per group and a set of texture bindings. Null settings are accepted throughout
 * and lead to neutral values.
 */
#include "Runtime/Lighting/RendererLightingInputs.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Graphics/FastPropertyName.h"
#include "Runtime/Graphics/ShaderKeywords.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/Graphics/TextureDecodeValues.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Both top values, 0xFFFE and 0xFFFF, count as having no lightmap.
bool NoLightmap(uint16_t index) { return index >= 0xFFFE; }

struct LightmapKeywords
{
    int lightmapOff, lightmapOn, dirOff, dirCombined, dirSeparate, dynamicOff, dynamicOn;
    LightmapKeywords()
        : lightmapOff(GetShaderKeywordIndex("LIGHTMAP_OFF")), lightmapOn(GetShaderKeywordIndex("LIGHTMAP_ON")),
          dirOff(GetShaderKeywordIndex("DIRLIGHTMAP_OFF")), dirCombined(GetShaderKeywordIndex("DIRLIGHTMAP_COMBINED")),
          dirSeparate(GetShaderKeywordIndex("DIRLIGHTMAP_SEPARATE")), dynamicOff(GetShaderKeywordIndex("DYNAMICLIGHTMAP_OFF")),
          dynamicOn(GetShaderKeywordIndex("DYNAMICLIGHTMAP_ON"))
    {
    }
};

// Clears the whole group before enabling the choice. The order matters because the chosen keyword
// is itself in the group and would otherwise be switched off again.
void EnableOne(ShaderKeywordSet& keywords, int on, std::initializer_list<int> group)
{
    for (int k : group)
        keywords.Disable(k);
    keywords.Enable(on);
}
}

bool RendererUsesLightProbes(const BaseRenderer& renderer, bool allowInterpolated, bool allowSingleProbe)
{
    const int32_t mode = renderer.GetLightProbeUsage();
    if (!((mode == 1 && allowInterpolated) || (mode == 2 && allowSingleProbe)))
        return false;
    // Both indices must be free of a lightmap: a renderer in mode 1 with static index 0xFFFF but
    // dynamic index 3 gets no probes.
    return NoLightmap(renderer.GetLightmapIndex()) && NoLightmap(renderer.GetLightmapIndexDynamic());
}

bool GetRendererLightProbe(BaseRenderer& renderer, const AABB& worldBounds, SphericalHarmonicsL2& out)
{
    // Missing settings act differently by mode. Mode 2 returns false, so GetRendererSH uses its
    // default; mode 1 writes zero harmonics and returns true, so the default is not used.
    const LightmapSettings* settings = GetLightmapSettings();
    const int32_t mode = renderer.GetLightProbeUsage();
    if (mode == 2)
        return settings != nullptr && settings->GetProbeCoefficients(renderer.GetLightProbeCellHint(), out);
    if (mode != 1)
        return false;
    Vector3f position = worldBounds.m_Center;
    if (renderer.GetProbeAnchorID() != 0)
    {
        PPtr<Transform> anchor;
        anchor.SetInstanceID(renderer.GetProbeAnchorID());
        // An anchor ID that does not resolve to a Transform leaves the centre of the bounds as the
        // sample position.
        if (Transform* t = anchor)
            position = t->GetWorldPosition();
    }
    if (settings != nullptr)
        settings->GetInterpolatedProbe(position, renderer.GetLightProbeCellHint(), out);
    else
        out.SetZero();
    return true;
}

void GetRendererSH(BaseRenderer& renderer, const AABB& worldBounds, const SphericalHarmonicsL2& defaultSH, bool useProbes,
                   SphericalHarmonicsL2& out)
{
    // useProbes has to carry the lightmap check of RendererUsesLightProbes, since
    // GetRendererLightProbe looks only at the probe mode.
    if (useProbes && GetRendererLightProbe(renderer, worldBounds, out))
        return;
    out = defaultSH;
}

void GetRendererReflectionProbes(const BaseRenderer& renderer, const AABB& worldBounds, const ReflectionProbeBlendData& defaults,
                                 ReflectionProbeBlendData& out)
{
    const ReflectionProbes* probes = GetReflectionProbes();
    if (renderer.GetReflectionProbeUsage() >= 1 && probes != nullptr)
        probes->BlendForRenderer(worldBounds, renderer.GetProbeAnchorID(), renderer.GetReflectionProbeUsage(), out);
    else
        out = defaults;
}

void SetupLightmaps(const LightmapSettings* settings, uint16_t a, uint16_t b, ShaderKeywordSet& keywords, LightmapTextureBindings& textures)
{
    // Looked up per call: the keyword and property tables are rebuilt when the engine restarts.
    const LightmapKeywords k;
    const int32_t mode = settings != nullptr ? settings->GetLightmapsMode() : 0;
    // Starts from empty bindings, so no slot keeps a texture from an earlier renderer.
    textures = LightmapTextureBindings();

    int dir = k.dirOff;
    // Either kind of lightmap can bring in the directional keyword: with a = 0xFFFF, b = 0 and
    // mode 1, the combined variant is chosen.
    if (!(a >= 0xFFFE && b == 0xFFFF))
        dir = mode == 2 ? k.dirSeparate : (mode == 1 ? k.dirCombined : k.dirOff);
    EnableOne(keywords, dir, {k.dirOff, k.dirCombined, k.dirSeparate});

    if (a > LightmapSettings::kMaxRenumberedIndex)
        EnableOne(keywords, k.lightmapOff, {k.lightmapOff, k.lightmapOn});
    else
    {
        EnableOne(keywords, k.lightmapOn, {k.lightmapOff, k.lightmapOn});
        const std::pair<TextureID, TextureID> ids = settings != nullptr ? settings->GetLightmapTextureIDs(a) : std::pair<TextureID, TextureID>(0, 0);
        textures.textures[LightmapTextureBindings::kLightmap] = ids.first;
        textures.textures[LightmapTextureBindings::kLightmapInd] = ids.second;
        // The flags are set even when the IDs are 0, which keeps "use texture 0" distinct from
        // "slot not used".
        textures.set[LightmapTextureBindings::kLightmap] = textures.set[LightmapTextureBindings::kLightmapInd] = true;
    }

    if (b == 0xFFFF)
        EnableOne(keywords, k.dynamicOff, {k.dynamicOff, k.dynamicOn});
    else
    {
        EnableOne(keywords, k.dynamicOn, {k.dynamicOff, k.dynamicOn});
        const DynamicLightmapTextureIDs ids = settings != nullptr ? settings->GetDynamicLightmapTextureIDs(b) : DynamicLightmapTextureIDs{{0, 0, 0}};
        textures.textures[LightmapTextureBindings::kDynamicLightmap] = ids.ids[0];
        textures.set[LightmapTextureBindings::kDynamicLightmap] = true;
        // The realtime textures grow with the mode: one in mode 0, two in mode 1 and all three in
        // mode 2.
        if (mode != 0)
        {
            textures.textures[LightmapTextureBindings::kDynamicDirectionality] = ids.ids[1];
            textures.set[LightmapTextureBindings::kDynamicDirectionality] = true;
        }
        if (mode == 2)
        {
            textures.textures[LightmapTextureBindings::kDynamicNormal] = ids.ids[2];
            textures.set[LightmapTextureBindings::kDynamicNormal] = true;
        }
    }
}

void SetLightmapDecodeValues(const LightmapSettings* settings, ShaderPropertySheet& properties)
{
    const int32_t lightmapHDR = FastPropertyName::FromString("palvo_Lightmap_HDR");
    const int32_t dynamicHDR = FastPropertyName::FromString("palvo_DynamicLightmap_HDR");
    // Both vectors are written on every call, with or without settings, so the pass's sheet holds
    // no leftover values. The realtime fallback has 1/2.2 as its second component in colour space
    // 0 and 1 otherwise.
    properties.SetVector(lightmapHDR, settings != nullptr ? settings->GetLightmapDecodeValues() : GetTextureDecodeValues(0, false));
    properties.SetVector(dynamicHDR, settings != nullptr ? settings->GetDynamicLightmapDecodeValues()
                                                 : Vector4f(5.0f, GetActiveColorSpace() == 0 ? 0.45454547f : 1.0f, 0.0f, 0.0f));
}

// Relies on the order of LightmapTextureBindings::Slot matching the built-in textures: kLightmap
// (0) gives 10 and kDynamicNormal (4) gives 14. The slot is not range-checked.
int GetLightmapBuiltinTexEnv(int slot)
{
    // "palvo_Lightmap" is built-in texture 10; the other four follow it.
    return 10 + slot;
}
