/*
 * Builds, repairs and applies the quality levels. After a load, the player's stored choice may
 * replace the serialized index, and ApplySettings then pushes the chosen level's texture and LOD
 * values to their modules. Other fields are not pushed: readers fetch them through the current
 * level, so m_CurrentQuality decides what they see. CheckConsistency brings the list and that
 * index into the ranges the rest relies on.
 */
#include "Runtime/Camera/QualitySettings.h"

#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Camera/ScreenManager.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Utilities/PlayerPreferences.h"

PALVO_IMPLEMENT_CLASS(QualitySettings)
PALVO_IMPLEMENT_TRANSFERS(QualitySettings)

namespace
{
// Key of the stored level index; changing it makes choices saved earlier unreachable.
constexpr const char* kQualityPreference = "PalvoGraphicsQuality";

int32_t Clamp(int32_t value, int32_t low, int32_t high)
{
    return value < low ? low : (value > high ? high : value);
}
}

// Fields that the table lacks keep the defaults of QualitySetting, for example shadowProjection 1
// and maximumLODLevel 0, in all six levels.
std::vector<QualitySetting> QualitySettings::CreateDefaultLevels()
{
    std::vector<QualitySetting> levels(kBuiltinLevelCount);
    struct Row
    {
        // The rows are filled by position, so reordering or inserting a member here silently
        // shifts values unless each row changes too.
        const char* name;
        int32_t pixelLights, shadows, shadowResolution, cascades;
        float shadowDistance;
        int32_t blendWeights, textureQuality, anisotropic, antiAliasing, vSync;
        bool fancy, soft;  // fancy: soft vegetation, realtime probes, billboards; soft: soft particles
        float lodBias;
        int32_t raycastBudget;
    };
    // Row order is the level index: kGoodLevel (3) must stay on "Good", and the names must match
    // those that Transfer gives to levels from old data.
    static const Row kRows[kBuiltinLevelCount] = {
        {"Fastest", 0, 0, 0, 1, 15.0f, 1, 1, 0, 0, 0, false, false, 0.3f, 4},
        {"Fast", 0, 0, 0, 1, 20.0f, 2, 0, 0, 0, 0, false, false, 0.4f, 16},
        {"Simple", 1, 1, 0, 1, 20.0f, 2, 0, 1, 0, 0, false, false, 0.7f, 64},
        {"Good", 2, 2, 1, 2, 40.0f, 2, 0, 1, 0, 1, true, false, 1.0f, 256},
        {"Beautiful", 3, 2, 2, 2, 70.0f, 4, 0, 2, 2, 1, true, true, 1.5f, 1024},
        {"Fantastic", 4, 2, 2, 4, 150.0f, 4, 0, 2, 2, 1, true, true, 2.0f, 4096},
    };
    for (int i = 0; i < kBuiltinLevelCount; ++i)
    {
        const Row& row = kRows[i];
        QualitySetting& level = levels[static_cast<size_t>(i)];
        level.name = row.name;
        level.pixelLightCount = row.pixelLights;
        level.shadows = row.shadows;
        level.shadowResolution = row.shadowResolution;
        level.shadowCascades = row.cascades;
        level.shadowDistance = row.shadowDistance;
        level.blendWeights = row.blendWeights;
        level.textureQuality = row.textureQuality;
        level.anisotropicTextures = row.anisotropic;
        level.antiAliasing = row.antiAliasing;
        level.vSyncCount = row.vSync;
        level.softParticles = row.soft;
        // One table flag drives three settings, so "Good" and the levels above it turn all three
        // on together.
        level.softVegetation = row.fancy;
        level.realtimeReflectionProbes = row.fancy;
        level.billboardsFaceCameraPosition = row.fancy;
        level.lodBias = row.lodBias;
        level.particleRaycastBudget = row.raycastBudget;
    }
    return levels;
}

void QualitySettings::ResetToDefaults()
{
    m_QualitySettings = CreateDefaultLevels();
    // The highest level, index 5 ("Fantastic"), is current after a reset.
    m_CurrentQuality = kBuiltinLevelCount - 1;
}

void QualitySettings::CheckConsistency()
{
    // The list must not stay empty: the index clamp at the end needs at least one level, as its
    // upper bound would otherwise be -1.
    if (m_QualitySettings.empty())
        m_QualitySettings.push_back(CreateDefaultLevels()[kGoodLevel]);
    for (QualitySetting& q : m_QualitySettings)
    {
        q.pixelLightCount = q.pixelLightCount < 0 ? 0 : q.pixelLightCount;
        q.shadows = Clamp(q.shadows, 0, 2);
        q.shadowResolution = Clamp(q.shadowResolution, 0, 3);
        q.shadowProjection = Clamp(q.shadowProjection, 0, 1);
        q.shadowCascades = Clamp(q.shadowCascades, 1, 4);
        // Three cascades are not kept; 3 drops to 2 while 4 stays.
        if (q.shadowCascades == 3)
            q.shadowCascades = 2;
        // Sample counts round down to 0, 2, 4 or 8: 1 becomes 0, 3 becomes 2, 6 becomes 4 and 16
        // becomes 8.
        if (q.antiAliasing <= 1)
            q.antiAliasing = 0;
        else if (q.antiAliasing <= 3)
            q.antiAliasing = 2;
        else if (q.antiAliasing <= 7)
            q.antiAliasing = 4;
        else
            q.antiAliasing = 8;
        if (q.shadowDistance < 0.0f)
            q.shadowDistance = 0.0f;
        if (q.shadowNearPlaneOffset < 0.0f)
            q.shadowNearPlaneOffset = 0.0f;
        q.blendWeights = Clamp(q.blendWeights, 1, 4);
        // As with cascades, 3 is lowered to 2, leaving 1, 2 or 4 weights.
        if (q.blendWeights == 3)
            q.blendWeights = 2;
        q.textureQuality = Clamp(q.textureQuality, 0, 10);
        q.anisotropicTextures = Clamp(q.anisotropicTextures, 0, 2);
        q.vSyncCount = Clamp(q.vSyncCount, 0, 2);
        // The negated test also catches NaN, which a plain "less than 0" test would let through.
        if (!(q.lodBias > 0.0f))
            q.lodBias = 0.0f;
        q.maximumLODLevel = Clamp(q.maximumLODLevel, 0, 7);
    }
    // Done last, since the list may have just gained its first level.
    m_CurrentQuality = Clamp(m_CurrentQuality, 0, GetLevelCount() - 1);
}

void QualitySettings::OnAfterLoad(int)
{
    // Without levels there is no index to choose; only the consistency check adds one.
    if (m_QualitySettings.empty())
        return;
    // The preference may come from a longer list, so it is clamped before use: 9 with six levels
    // selects 5, and -2 selects 0.
    const int chosen = GetPlayerPreferenceInt(kQualityPreference, m_CurrentQuality);
    m_CurrentQuality = chosen < 0 ? 0 : (chosen > GetLevelCount() - 1 ? GetLevelCount() - 1 : chosen);
    // Nothing was applied before to compare with, so a load does not request a display reset from
    // here.
    ApplySettings(-1, false);
}

int QualitySettings::GetEffectiveMaximumLODLevel() const
{
    const int level = GetCurrentPtr() != nullptr ? GetCurrentPtr()->maximumLODLevel : 0;
    // The larger value wins in play mode: level 1 with a stripped floor of 2 gives 2, level 3
    // gives 3. Outside play mode the level's own value is returned.
    return IsPlayMode() && m_StrippedMaximumLODLevel > level ? m_StrippedMaximumLODLevel : level;
}

// Call this after m_CurrentQuality has changed; previousLevel is the index that was in use before.
void QualitySettings::ApplySettings(int previousLevel, bool compare)
{
    const QualitySetting* level = GetCurrentPtr();
    if (level == nullptr)
        return;
    Texture::SetAnisotropicFilteringMode(level->anisotropicTextures, false);
    Texture::SetTextureQualityMipSkip(level->textureQuality, true);
    if (LODGroupManager* lod = GetLODGroupManager())
    {
        lod->SetLODBias(level->lodBias);
        lod->SetMaximumLODLevel(GetEffectiveMaximumLODLevel());
    }
    // The range check lets callers pass -1 for "no previous level" and keeps a stale index from
    // reading past the list.
    if (compare && previousLevel >= 0 && previousLevel < GetLevelCount())
    {
        const QualitySetting& previous = m_QualitySettings[static_cast<size_t>(previousLevel)];
        if (previous.antiAliasing != level->antiAliasing || previous.vSyncCount != level->vSyncCount)
            RequestDisplayReset();
    }
}

void QualitySettings::RequestDisplayReset()
{
    ScreenManager* screen = GetScreenManagerPtr();
    if (screen == nullptr)
        return;
    // A pending request keeps its values; the display is set up again at the next frame.
    const int width = screen->GetRequestedWidth() != -1 ? screen->GetRequestedWidth() : screen->GetWidth();
    // Each value falls back on its own: with a pending width of 1280 and no pending height in a
    // window 600 high, the request is 1280 by 600.
    const int height = screen->GetRequestedHeight() != -1 ? screen->GetRequestedHeight() : screen->GetHeight();
    // Full screen has three states here: -1 means nothing is pending, so the current mode is
    // turned into 1 or 0.
    const int fullScreen = screen->GetRequestedFullScreen() != -1 ? screen->GetRequestedFullScreen() : (screen->IsFullscreen() ? 1 : 0);
    const int refreshRate = screen->GetRequestedRefreshRate() != -1 ? screen->GetRequestedRefreshRate() : screen->GetCurrentResolution().refreshRate;
    screen->RequestResolution(width, height, fullScreen == 1 ? 1 : 0, refreshRate);
    // No virtual-reality device exists in this system, so there is nothing more to refresh.
    (void)GetVRInterface();
}

void QualitySettings::SetShadowDistance(float distance)
{
    if (m_QualitySettings.empty())
        return;
    // This edits the level itself, so the new distance stays with that level when another becomes
    // current.
    m_QualitySettings[static_cast<size_t>(m_CurrentQuality)].shadowDistance = distance < 0.0f ? 0.0f : distance;
}

QualitySettings& GetQualitySettings()
{
    // The manager must already be loaded; code that can run earlier uses the pointer form and
    // tests it.
    return *GetQualitySettingsPtr();
}

QualitySettings* GetQualitySettingsPtr()
{
    // The cast is unchecked, so the kQualitySettings slot must hold this class or nothing.
    return static_cast<QualitySettings*>(GetManagerPtrFromContext(kQualitySettings));
}

float GetCurrentShadowDistance()
{
    // Without quality settings (tools, bare tests) nothing casts shadows.
    const QualitySettings* settings = GetQualitySettingsPtr();
    return settings != nullptr ? settings->GetShadowDistance() : 0.0f;
}
