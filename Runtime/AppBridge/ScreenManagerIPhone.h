#pragma once

// The screen manager of the phone platform and the entry points through which the views and
// the engine exchange the screen's size and orientation. The screen state is process-wide: the
// view's last surface size in pixels, the screen size the engine sees, a rendering resolution
// requested by scripts, and the current and requested orientations.

#include "Runtime/Camera/ScreenManager.h"

class ScreenManagerIPhone : public ScreenManager
{
public:
    // The screen's sizes and orientations are the manager's: each manager (a later engine start in
    // the process) begins from none, as the first did, and takes them with it.
    ScreenManagerIPhone();
    ~ScreenManagerIPhone() override;

    void RequestResolution(int width, int height, int fullScreen, int refreshRate) override;
    bool SetResolutionImmediate(int width, int height, bool fullScreen, int refreshRate) override;
    Resolution GetCurrentResolution() const override;
    int GetSleepTimeout() const override;
    void SetSleepTimeout(int seconds) override;
    int GetWidth() const override;
    int GetHeight() const override;
    float GetDPI() const override;
    void SetRequestedOrientation(int orientation) override;
    int GetScreenOrientation() const override;
    void SetScreenOrientation(int orientation) override;
};

ScreenManager* CreateScreenManagerIPhone();

// The view's surface took a size (pixels) in an orientation: answers the screen orientation,
// corrected by the surface's shape (0 leaves everything as it was).
int PalvoOnSurfaceSizeChanged(unsigned width, unsigned height, int orientation);
void PalvoSetScreenSize(int width, int height);
// The requested rendering resolution, or the screen size where none was requested.
void PalvoGetRequestedRenderingResolution(int* width, int* height);
bool PalvoIsOrientationEnabled(int orientation);
// The requested orientation; the screen's when auto-rotation is requested.
int PalvoGetRequestedOrientation();
bool PalvoIsAutorotationEnabled();
bool PalvoIsScreenSleepAllowed();
void PalvoSetScreenSleepAllowed(bool allowed);
// Back to the initial screen state (tests).
void ResetScreenStateIPhone();
