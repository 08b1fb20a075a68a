#pragma once

// The screen manager base: the screen's size and refresh rate, the cursor states, display
// selection, a requested resolution applied once per frame, the allowed and requested
// orientations and the sleep timeout. The application layer installs the platform's manager;
// without one it is a fixed-size screen.
class ScreenManager
{
public:
    struct Resolution
    {
        int width;
        int height;
        int refreshRate;
    };

    ScreenManager(int width, int height) : m_Width(width), m_Height(height) {}
    virtual ~ScreenManager() {}

    // Applies a pending resolution request (SetResolutionImmediate with the requested values,
    // the current ones where a value was not requested) and clears it; true when one was pending.
    bool ApplyRequestedResolution();
    bool ApplyPendingResolution() { return ApplyRequestedResolution(); }
    virtual void RequestResolution(int width, int height, bool fullScreen, int refreshRate);
    virtual bool SetResolutionImmediate(int width, int height, bool fullScreen, int refreshRate);
    virtual Resolution GetCurrentResolution() const { return Resolution{GetWidth(), GetHeight(), GetRefreshRate()}; }

    virtual void SetActiveDisplay(int display) { m_ActiveDisplay = display; }
    virtual int GetActiveDisplay() const { return m_ActiveDisplay; }
    virtual int GetRefreshRate() const { return 60; }
    virtual int GetWidth() const { return m_Width; }
    virtual int GetHeight() const { return m_Height; }
    virtual float GetDPI() const { return 0.0f; }
    virtual void SetCursorInside(bool inside) { m_CursorInside = inside; }
    virtual bool GetCursorInside() const { return m_CursorInside; }
    virtual void SetCursorLocked(bool locked) { m_CursorLocked = locked; }
    virtual bool GetCursorLocked() const { return m_CursorLocked; }
    virtual void SetShowCursor(bool show) { m_ShowCursor = show; }
    virtual bool GetShowCursor() const { return m_ShowCursor; }
    virtual bool IsStereoscopic() const { return false; }
    virtual bool GetFullscreen() const { return m_FullScreen; }

    // Orientations 1 to 4 (5 requests auto-rotation). The allowed mask uses bit
    // 1 << (orientation - 1); changing it asks the platform to re-evaluate the orientation.
    void SetAllowedOrientation(int orientationBit, bool enabled);
    bool IsOrientationAllowed(int orientationBit) const { return (m_AllowedOrientations & orientationBit) != 0; }
    int GetAllowedOrientations() const { return m_AllowedOrientations; }
    // Stores the requested code (5: follow the device); a requested resolution is turned at once
    // to the shape of that orientation (for 5, the current one).
    virtual void SetRequestedOrientation(int orientation);
    void RequestOrientation(int orientation) { SetRequestedOrientation(orientation); }
    int GetRequestedOrientationSetting() const { return m_RequestedOrientation; }
    virtual int GetScreenOrientation() const { return m_ScreenOrientation; }
    virtual void SetScreenOrientation(int orientation) { m_ScreenOrientation = orientation; }

    // Seconds of no input before the screen dims; -1 never.
    virtual int GetSleepTimeout() const { return m_SleepTimeout; }
    virtual void SetSleepTimeout(int seconds) { m_SleepTimeout = seconds; }

protected:
    int m_Width;
    int m_Height;
    int m_ActiveDisplay = 0;
    bool m_CursorInside = false;
    bool m_CursorLocked = false;
    bool m_ShowCursor = true;
    bool m_FullScreen = true;
    // A resolution request; -1 where nothing was requested.
    int m_RequestedWidth = -1;
    int m_RequestedHeight = -1;
    int m_RequestedFullScreen = -1;
    int m_RequestedRefreshRate = -1;
    bool m_ResolutionRequested = false;
    int m_AllowedOrientations = 0;
    int m_RequestedOrientation = 0;
    int m_ScreenOrientation = 0;
    int m_SleepTimeout = -1;
};

typedef ScreenManager* (*ScreenManagerFactory)();
// The application layer installs the factory of its screen manager before start-up.
void SetScreenManagerFactory(ScreenManagerFactory factory);
void CreateScreenManager();
void DestroyScreenManager();
ScreenManager* GetScreenManagerPtr();
ScreenManager& GetScreenManager();
