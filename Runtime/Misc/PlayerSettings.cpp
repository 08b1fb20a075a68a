/*
 * Holds the behaviour behind the player settings manager: lookup through the global manager slot,
 * resetting, clamping values and applying the default cursor. The cursor is applied either from
 * PostInitializeClass or, when a graphics device is present, after a load. Device facts come
 * through a table of function pointers, and an unset entry counts as a no.
 */
#include "Runtime/Misc/PlayerSettings.h"

#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Logging/LogAssert.h"

PALVO_IMPLEMENT_CLASS(PlayerSettings)
PALVO_IMPLEMENT_TRANSFERS(PlayerSettings)

namespace
{
// Load modes of OnAfterLoad that apply the default cursor.
constexpr int kCursorLoadModeA = 1;
constexpr int kCursorLoadModeB = 2;

bool DeviceExists()
{
    const PlayerSettingsDeviceQueries& device = GetPlayerSettingsDeviceQueries();
    return device.isGfxDevice != nullptr && device.isGfxDevice();
}

bool DeviceSupportsSRGB()
{
    const PlayerSettingsDeviceQueries& device = GetPlayerSettingsDeviceQueries();
    return device.hasSRGBReadWrite != nullptr && device.hasSRGBReadWrite();
}

int32_t Clamp(int32_t value, int32_t low, int32_t high)
{
    return value < low ? low : (value > high ? high : value);
}
}

void PlayerSettings::InitializeClass()
{
    // Older name first, then the name Transfer uses.
    RegisterRenamedField("PlayerSettings", "defaultWebScreenWidth", "defaultScreenWidthWeb");
    RegisterRenamedField("PlayerSettings", "defaultWebScreenHeight", "defaultScreenHeightWeb");
    RegisterRenamedField("PlayerSettings", "iPhoneBundleIdentifier", "bundleIdentifier");
    RegisterRenamedField("PlayerSettings", "iPhoneBundleVersion", "bundleVersion");
    RegisterRenamedField("PlayerSettings", "enableHWStatistics", "submitAnalytics");
}

void PlayerSettings::PostInitializeClass()
{
    if (PlayerSettings* settings = GetPlayerSettingsPtr())
        settings->ApplyDefaultCursor();
}

void PlayerSettings::OnAfterLoad(int mode)
{
    if ((mode == kCursorLoadModeA || mode == kCursorLoadModeB) && DeviceExists())
        ApplyDefaultCursor();
}

void PlayerSettings::ApplyDefaultCursor() const
{
    Object* texture = ResolveInstanceID(defaultCursor.GetInstanceID());
    // A missing texture or an object of another class leaves the current cursor as it is.
    if (texture == nullptr || !texture->IsDerivedFromClassID(Texture2DReference::kClassID))
        return;
    SetDefaultCursor(texture->GetInstanceID(), cursorHotspot.x, cursorHotspot.y);
}

void PlayerSettings::CheckConsistency()
{
    // Out-of-range values move to the nearest bound: a rendering path of 7 becomes 3, and -1
    // becomes 0.
    m_RenderingPath = Clamp(m_RenderingPath, 0, 3);
    m_ActiveColorSpace = Clamp(m_ActiveColorSpace, 0, 1);
}

void PlayerSettings::ResetToDefaults()
{
    // Assigns the base part alone, so the fields declared in PlayerSettings itself, such as
    // companyName, survive.
    static_cast<PlayerSettingsResettable&>(*this) = PlayerSettingsResettable();
}

bool PlayerSettings::GetAutoRotationAllowed(uint32_t orientation) const
{
    switch (orientation)
    {
        case 0: return allowedAutorotateToPortrait;
        case 1: return allowedAutorotateToPortraitUpsideDown;
        case 2: return allowedAutorotateToLandscapeRight;
        case 3: return allowedAutorotateToLandscapeLeft;
        default:
            LogDebugMessage("orientation out of range", 0, __FILE__, __LINE__, kLogError, 0, 0);
            return false;
    }
}

int PlayerSettings::GetDesiredColorSpace() const
{
    // The device test runs first and skips the sRGB query when it fails; unless both succeed, the
    // answer is 0 whatever the setting says.
    return DeviceExists() && DeviceSupportsSRGB() ? m_ActiveColorSpace : 0;
}

PlayerSettings& GetPlayerSettings()
{
    return *GetPlayerSettingsPtr();
}

PlayerSettings* GetPlayerSettingsPtr()
{
    return static_cast<PlayerSettings*>(GetManagerPtrFromContext(kPlayerSettings));
}

PlayerSettingsDeviceQueries& GetPlayerSettingsDeviceQueries()
{
    static PlayerSettingsDeviceQueries s_Queries;
    return s_Queries;
}
