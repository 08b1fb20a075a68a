/*
 * Keeps the screen's sizes and orientations in file-level variables that the manager's methods and
 * the free functions below share, so every call sees the same state. A resolution request is
 * stored and turned to fit the orientation. The engine's screen size changes later, when
 * PalvoOnSurfaceSizeChanged or PalvoSetScreenSize runs. There is no locking here.
 */
#include "Runtime/AppBridge/ScreenManagerIPhone.h"

#include "Platform/Application/PlatformServices.h"
#include "Platform/System/PlatformDevice.h"
#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/Core/Logging/LogAssert.h"

namespace
{
int32_t s_ReportedWidth;
int32_t s_ReportedHeight;
int32_t s_ScreenWidth;
int32_t s_ScreenHeight;
// Zero or less in either dimension means that no resolution is requested for it.
int32_t s_RequestedWidth = -1;
int32_t s_RequestedHeight = -1;
int32_t s_ScreenOrientation;
int32_t s_RequestedOrientation;

// Makes the requested resolution's shape follow the orientation.
void SwapRequestForOrientation(int orientation)
{
    if (s_RequestedWidth <= 0 || s_RequestedHeight <= 0)
        return;
    const bool portrait = orientation == 1 || orientation == 2;
    const bool landscape = orientation == 3 || orientation == 4;
    // A request of 1280x720 becomes 720x1280 for orientation 1 and stays as it is for 3. Square
    // requests and other orientations change nothing.
    if ((portrait && s_RequestedHeight < s_RequestedWidth) || (landscape && s_RequestedWidth < s_RequestedHeight))
    {
        const int32_t w = s_RequestedWidth;
        s_RequestedWidth = s_RequestedHeight;
        s_RequestedHeight = w;
    }
}

int EffectiveRequestedOrientation()
{
    return s_RequestedOrientation == 5 ? s_ScreenOrientation : s_RequestedOrientation;
}
}

ScreenManagerIPhone::ScreenManagerIPhone() : ScreenManager(0, 0)
{
    ResetScreenStateIPhone();
}

ScreenManagerIPhone::~ScreenManagerIPhone()
{
    ResetScreenStateIPhone();
}

void ScreenManagerIPhone::RequestResolution(int width, int height, int fullScreen, int refreshRate)
{
    ScreenManager::RequestResolution(width, height, fullScreen, refreshRate);
    s_RequestedWidth = width;
    s_RequestedHeight = height;
    // Runs after the store because it swaps the stored pair. The screen size itself is left alone
    // until the next surface report.
    SwapRequestForOrientation(EffectiveRequestedOrientation());
}

bool ScreenManagerIPhone::SetResolutionImmediate(int, int, bool, int)
{
    // The surface follows the requested size at the next surface check instead.
    return true;
}

ScreenManager::Resolution ScreenManagerIPhone::GetCurrentResolution() const
{
    return Resolution{s_ScreenWidth, s_ScreenHeight, 60};
}

int ScreenManagerIPhone::GetSleepTimeout() const
{
    return PalvoIsScreenSleepAllowed() ? 15 : -1;
}

void ScreenManagerIPhone::SetSleepTimeout(int seconds)
{
    // The number of seconds is not kept: 60 and 15 have the same effect here.
    PalvoSetScreenSleepAllowed(seconds != -1);
}

int ScreenManagerIPhone::GetWidth() const
{
    return s_ScreenWidth;
}

int ScreenManagerIPhone::GetHeight() const
{
    return s_ScreenHeight;
}

float ScreenManagerIPhone::GetDPI() const
{
    return PalvoGetScreenDPI();
}

void ScreenManagerIPhone::SetRequestedOrientation(int orientation)
{
    ScreenManager::SetRequestedOrientation(orientation);
    s_RequestedOrientation = orientation;
    // While 5 is requested, the request is shaped by the orientation the screen has now.
    SwapRequestForOrientation(orientation == 5 ? s_ScreenOrientation : orientation);
}

int ScreenManagerIPhone::GetScreenOrientation() const
{
    return s_ScreenOrientation;
}

void ScreenManagerIPhone::SetScreenOrientation(int)
{
    ConsolePrintf("DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n");
}

ScreenManager* CreateScreenManagerIPhone()
{
    return new ScreenManagerIPhone();
}

int PalvoOnSurfaceSizeChanged(unsigned width, unsigned height, int orientation)
{
    s_ReportedWidth = static_cast<int32_t>(width);
    s_ReportedHeight = static_cast<int32_t>(height);
    s_ScreenOrientation = orientation;
    // Orientation 0 stops here, so the requested resolution and the engine's screen size keep
    // their values.
    if (orientation == 0)
        return 0;
    // The surface's shape wins over the orientation passed in: 1334x750 with 1 gives 3, and
    // 750x1334 with 4 gives 1. A square surface keeps the orientation as given.
    if (height < width && (orientation == 1 || orientation == 2))
        s_ScreenOrientation = orientation == 1 ? 3 : 4;
    else if (width < height && (orientation == 3 || orientation == 4))
        s_ScreenOrientation = orientation == 3 ? 2 : 1;
    // Must precede the screen size below, which is taken from the request: 1280x720 on a portrait
    // surface has to arrive there as 720x1280.
    SwapRequestForOrientation(s_ScreenOrientation);
    // A fixed request follows the orientation the screen took, while 5 stays so that auto-rotation
    // remains on.
    if (s_RequestedOrientation != 5)
        s_RequestedOrientation = s_ScreenOrientation;
    // Width and height fall back to the surface separately.
    s_ScreenWidth = s_RequestedWidth > 0 ? s_RequestedWidth : static_cast<int32_t>(width);
    s_ScreenHeight = s_RequestedHeight > 0 ? s_RequestedHeight : static_cast<int32_t>(height);
    return s_ScreenOrientation;
}

void PalvoSetScreenSize(int width, int height)
{
    s_ScreenWidth = width;
    s_ScreenHeight = height;
    // Sent after both stores, so a size read during the notification is the new one.
    GetCameraRegistry().NotifyScreenSizeChanged();
}

void PalvoGetRequestedRenderingResolution(int* width, int* height)
{
    *width = s_RequestedWidth > 0 ? s_RequestedWidth : s_ScreenWidth;
    *height = s_RequestedHeight > 0 ? s_RequestedHeight : s_ScreenHeight;
}

bool PalvoIsOrientationEnabled(int orientation)
{
    const ScreenManager* screen = GetScreenManagerPtr();
    if (screen == nullptr || orientation < 1 || orientation > 4)
        return false;
    // Orientations 1 to 4 become the bits 1, 2, 4 and 8. The range check above also keeps the
    // shift count from going negative.
    return screen->IsOrientationAllowed(1 << (orientation - 1));
}

int PalvoGetRequestedOrientation()
{
    return EffectiveRequestedOrientation();
}

bool PalvoIsAutorotationEnabled()
{
    return s_RequestedOrientation == 5;
}

bool PalvoIsScreenSleepAllowed()
{
    return PlatformIsIdleTimerEnabled();
}

void PalvoSetScreenSleepAllowed(bool allowed)
{
    PlatformSetIdleTimerEnabled(allowed);
}

void ResetScreenStateIPhone()
{
    s_ReportedWidth = s_ReportedHeight = s_ScreenWidth = s_ScreenHeight = 0;
    s_RequestedWidth = s_RequestedHeight = -1;
    s_ScreenOrientation = s_RequestedOrientation = 0;
}
