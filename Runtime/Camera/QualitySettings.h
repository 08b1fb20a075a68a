#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"
#include "Runtime/Math/Vector3.h"

// One quality level: a named bundle of rendering limits. The default is the "Fastest" level.
struct QualitySetting
{
    static constexpr const char* kTransferTypeName = "QualitySetting";

    std::string name;
    int32_t pixelLightCount = 0;
    int32_t shadows = 0;
    int32_t shadowResolution = 0;
    int32_t shadowProjection = 1;
    int32_t shadowCascades = 1;
    float shadowDistance = 15.0f;
    float shadowNearPlaneOffset = 2.0f;
    float shadowCascade2Split = 1.0f / 3.0f;
    Vector3f shadowCascade4Split = Vector3f(1.0f / 15.0f, 0.2f, 7.0f / 15.0f);
    int32_t blendWeights = 1;
    int32_t textureQuality = 1;
    int32_t anisotropicTextures = 0;
    int32_t antiAliasing = 0;
    int32_t vSyncCount = 0;
    bool softParticles = false;
    bool softVegetation = false;
    bool realtimeReflectionProbes = false;
    bool billboardsFaceCameraPosition = false;
    float lodBias = 0.3f;
    int32_t maximumLODLevel = 0;
    int32_t particleRaycastBudget = 4;
    int32_t asyncUploadTimeSlice = 2;
    int32_t asyncUploadBufferSize = 4;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(name, "name");
        transfer.Align();
        transfer.Transfer(pixelLightCount, "pixelLightCount", 0x800);
        transfer.Transfer(shadows, "shadows", 0x800);
        transfer.Transfer(shadowResolution, "shadowResolution", 0x800);
        transfer.Transfer(shadowProjection, "shadowProjection", 0x800);
        transfer.Transfer(shadowCascades, "shadowCascades", 0x800);
        transfer.Transfer(shadowDistance, "shadowDistance", 0x800);
        transfer.Transfer(shadowNearPlaneOffset, "shadowNearPlaneOffset", 0x800);
        transfer.Transfer(shadowCascade2Split, "shadowCascade2Split", 0x800);
        transfer.Transfer(shadowCascade4Split, "shadowCascade4Split", 0x800 | 0x200000);
        transfer.Transfer(blendWeights, "blendWeights", 0x800);
        transfer.Transfer(textureQuality, "textureQuality", 0x800);
        transfer.Transfer(anisotropicTextures, "anisotropicTextures", 0x800);
        transfer.Transfer(antiAliasing, "antiAliasing", 0x800);
        transfer.Transfer(softParticles, "softParticles", 0x800);
        transfer.Transfer(softVegetation, "softVegetation", 0x801);
        transfer.Transfer(realtimeReflectionProbes, "realtimeReflectionProbes", 0x800);
        transfer.Transfer(billboardsFaceCameraPosition, "billboardsFaceCameraPosition", 0x800);
        transfer.Align();
        if (transfer.IsReading() && transfer.IsVersionSmallerOrEqual(1))
        {
            // Older levels stored a vertical-sync switch; without it the level keeps its count.
            bool syncToVBL = vSyncCount != 0;
            transfer.Transfer(syncToVBL, "syncToVBL");
            vSyncCount = syncToVBL ? 1 : 0;
        }
        else
            transfer.Transfer(vSyncCount, "vSyncCount", 0x800);
        transfer.Transfer(lodBias, "lodBias", 0x800);
        transfer.Transfer(maximumLODLevel, "maximumLODLevel", 0x800);
        transfer.Transfer(particleRaycastBudget, "particleRaycastBudget", 0x800);
        transfer.Transfer(asyncUploadTimeSlice, "asyncUploadTimeSlice", 0x800);
        transfer.Transfer(asyncUploadBufferSize, "asyncUploadBufferSize", 0x800);
        transfer.Align();
    }
};

// The quality levels and the one in use. Readers take the current level's fields on demand.
class QualitySettings : public GlobalGameManager
{
    PALVO_DECLARE_CLASS(QualitySettings, GlobalGameManager, 47)
    PALVO_DECLARE_TRANSFERS()

public:
    static constexpr int kBuiltinLevelCount = 6;
    static constexpr int kGoodLevel = 3;

    QualitySettings(int32_t memoryLabel, ObjectCreationMode mode) : GlobalGameManager(memoryLabel, mode) {}
    ~QualitySettings() override = default;

    // The level globals are pushed to their modules from ApplySettings; the class itself has
    // nothing to set up or take down.
    static void InitializeClass() {}
    static void CleanupClass() {}

    void ResetToDefaults() override;
    void CheckConsistency() override;
    void OnAfterLoad(int mode) override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // The six built-in levels, "Fastest" to "Fantastic".
    static std::vector<QualitySetting> CreateDefaultLevels();

    // Pushes the current level's texture, anisotropy and LOD globals to their modules; with
    // compare, a change of anti-aliasing or vertical sync from the previous level resets the display.
    void ApplySettings(int previousLevel, bool compare);
    void ApplyCurrentLevel() { ApplySettings(-1, false); }
    // Requests the current (or pending) resolution again so the display is set up anew.
    static void RequestDisplayReset();

    const QualitySetting& GetCurrent() const { return m_QualitySettings[static_cast<size_t>(m_CurrentQuality)]; }
    // Null when the index names no level (a list loaded without its consistency check).
    const QualitySetting* GetCurrentPtr() const
    {
        return m_CurrentQuality >= 0 && m_CurrentQuality < GetLevelCount() ? &m_QualitySettings[static_cast<size_t>(m_CurrentQuality)] : nullptr;
    }
    int GetCurrentIndex() const { return m_CurrentQuality; }
    int GetLevelCount() const { return static_cast<int>(m_QualitySettings.size()); }
    float GetShadowDistance() const { return GetCurrentPtr() != nullptr ? GetCurrentPtr()->shadowDistance : 0.0f; }
    // Negative distances are stored as 0.
    void SetShadowDistance(float distance);
    // The maximum LOD level pushed: the level's, raised to the stripped floor in play mode.
    int GetEffectiveMaximumLODLevel() const;

    std::vector<QualitySetting> m_QualitySettings;
    int32_t m_StrippedMaximumLODLevel = 0;
    int32_t m_CurrentQuality = 0;
};

QualitySettings& GetQualitySettings();
// Null before the global managers are loaded.
QualitySettings* GetQualitySettingsPtr();
float GetCurrentShadowDistance();

template<class TransferFunction>
void QualitySettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(5);
    static const char* const kLevelNames[kBuiltinLevelCount] = {"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"};
    if (transfer.IsReading() && transfer.IsVersionSmallerOrEqual(4))
    {
        int32_t standalone = 3, webPlayer = 3, mobile = 2, editor = m_CurrentQuality;
        transfer.Transfer(standalone, "m_DefaultStandaloneQuality");
        transfer.Transfer(webPlayer, "m_DefaultWebPlayerQuality");
        transfer.Transfer(mobile, "m_DefaultMobileQuality");
        transfer.Transfer(editor, "m_EditorQuality");
        m_CurrentQuality = mobile;
        if (transfer.IsVersionSmallerOrEqual(3))
        {
            // The levels were six fields of their own, each read over its built-in level.
            std::vector<QualitySetting> levels = CreateDefaultLevels();
            for (int i = 0; i < kBuiltinLevelCount; ++i)
            {
                transfer.Transfer(levels[static_cast<size_t>(i)], kLevelNames[i]);
                if (transfer.IsVersionSmallerOrEqual(2))
                    levels[static_cast<size_t>(i)].shadowProjection = 0;
            }
            m_QualitySettings = levels;
        }
        else
            transfer.Transfer(m_QualitySettings, "m_QualitySettings", 0x800);
        if (m_QualitySettings.size() == static_cast<size_t>(kBuiltinLevelCount))
        {
            for (int i = 0; i < kBuiltinLevelCount; ++i)
                m_QualitySettings[static_cast<size_t>(i)].name = kLevelNames[i];
        }
    }
    else
    {
        transfer.Transfer(m_CurrentQuality, "m_CurrentQuality", 0x800);
        transfer.Transfer(m_QualitySettings, "m_QualitySettings", 0x800);
    }
    transfer.Transfer(m_StrippedMaximumLODLevel, "m_StrippedMaximumLODLevel");
}
