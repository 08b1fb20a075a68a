/*
 * Decides from the device capabilities and the current quality level whether shadows and soft
 * shadows may be used, and turns a light's shadow choice into shader keywords. Settings are looked
 * up again at each decision, so a changed quality level takes effect on the next call. Missing
 * quality settings count as no shadows.
 */
#include "Runtime/Lighting/ShadowSupport.h"

#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/QualitySettings.h"
#include "Runtime/Graphics/GraphicsCaps.h"

namespace
{
bool UseScreenSpaceShadowsSetting()
{
    const GraphicsSettings* settings = GetGraphicsSettingsPtr();
    return settings != nullptr && settings->m_ShaderSettings.useScreenSpaceShadows;
}
}

const QualitySetting* GetCurrentShadowQualityLevel()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr ? quality->GetCurrentPtr() : nullptr;
}

bool DeviceSupportsShadows()
{
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    return caps.hasRenderToTexture && caps.hasShadows && caps.hasRenderToCubemap && caps.npotRenderTextureSupport != 0;
}

bool GetShadowsEnabled(bool checkDistance)
{
    if (!DeviceSupportsShadows())
        return false;
    const QualitySetting* level = GetCurrentShadowQualityLevel();
    if (level == nullptr || level->shadows == 0)
        return false;
    // Without checkDistance, a level whose shadow distance is 0 still counts as enabled.
    return !checkDistance || level->shadowDistance > 0.0f;
}

bool GetSoftShadowsEnabled()
{
    if (GetGraphicsCaps().isES20)
        return false;
    const QualitySetting* level = GetCurrentShadowQualityLevel();
    // A level with shadows at 1 passes GetShadowsEnabled but fails here. The device's shadow
    // support is not checked.
    return level != nullptr && level->shadows >= 2 && level->shadowDistance > 0.0f;
}

void SetShadowKeywords(ShaderKeywordSet& keywords, int lightType, int shadowType, bool screenSpace, bool soft)
{
    keywords.Disable(kKeywordShadowsOff);
    keywords.Disable(kKeywordShadowsSoft);
    keywords.Disable(kKeywordShadowsNative);
    if (shadowType == 2 && soft)
        keywords.Enable(kKeywordShadowsSoft);

    const QualitySetting* level = GetCurrentShadowQualityLevel();
    if (lightType == 1 && shadowType != 0 && level != nullptr && level->shadowProjection == 1)
        keywords.Enable(kKeywordShadowsSplitSpheres);
    else
    {
        keywords.Disable(kKeywordShadowsSplitSpheres);
        keywords.Disable(kKeywordShadowsNative);
        keywords.Disable(kKeywordShadowsOff);
    }

    // The set may still hold another light's mode, so these go off before one of screen, cube or
    // depth is chosen. Screen space wins over the light type: a point light with screenSpace true
    // gets the screen keyword, not the cube one.
    for (int k : {kKeywordShadowsOff, kKeywordShadowsDepth, kKeywordShadowsScreen, kKeywordShadowsCube, kKeywordShadowsNative})
        keywords.Disable(k);
    const bool native = GetGraphicsCaps().hasNativeShadowMaps;
    if (screenSpace)
    {
        keywords.Enable(kKeywordShadowsScreen);
        if (native && !UseScreenSpaceShadowsSetting())
            keywords.Enable(kKeywordShadowsNative);
    }
    else if (lightType == 2)
        keywords.Enable(kKeywordShadowsCube);
    else
    {
        keywords.Enable(kKeywordShadowsDepth);
        if (native)
            keywords.Enable(kKeywordShadowsNative);
    }
}

void SetNoShadowKeywords(ShaderKeywordSet& keywords)
{
    // Relies on the shadow keywords having consecutive values. Off is inside the range, so it is
    // enabled only after the loop.
    for (int k = kKeywordShadowsOff; k <= kKeywordShadowsSingleCascade; ++k)
        keywords.Disable(k);
    keywords.Enable(kKeywordShadowsOff);
}
