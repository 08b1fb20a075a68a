#pragma once

class LowerResBlitTexture;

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
    virtual ~ScreenManager();
    ScreenManager(const ScreenManager&) = delete;
    ScreenManager& operator=(const ScreenManager&) = delete;

    // Stores a request for the next frame. -1 in a field means "keep the current value"; full
    // screen 1 asks for full screen, any other value but -1 for a window.
    virtual void RequestResolution(int width, int height, int fullScreen, int refreshRate);
    // Applies a pending request (current values where a field is -1) through
    // SetResolutionImmediate and clears it; false, calling nothing, when none is pending.
    virtual bool ApplyRequestedResolution();
    virtual bool SetResolutionImmediate(int width, int height, bool fullScreen, int refreshRate);
    // The frame loop selects each display before rendering it and display 0 afterwards.
    virtual void SelectDisplayForRendering(int display) { (void)display; }
    virtual Resolution GetResolution() const { return GetCurrentResolution(); }
    virtual Resolution GetCurrentResolution() const { return Resolution{GetWidth(), GetHeight(), 0}; }
    virtual bool GetShowCursor() const { return true; }
    virtual void SetShowCursor(bool show) { (void)show; }
    // 1 is locked.
    virtual int GetCursorLockMode() const { return 0; }
    virtual void SetCursorLockMode(int mode) { (void)mode; }
    // Seconds of no input before the screen dims; -1 never.
    virtual int GetSleepTimeout() const { return m_SleepTimeout; }
    virtual void SetSleepTimeout(int seconds) { m_SleepTimeout = seconds; }
    virtual bool GetCursorInsideWindow() const { return m_CursorInsideWindow; }
    // The input code reports the cursor; it shows when shown and not locked.
    virtual void SetCursorInsideWindow(bool inside);
    virtual int GetWidth() const { return m_Width; }
    virtual int GetHeight() const { return m_Height; }
    virtual float GetDPI() const { return 0.0f; }
    virtual bool IsFullscreen() const { return m_FullScreen; }
    virtual bool IsStereoscopic() const { return false; }

    // Orientations 1 to 4 (5 requests auto-rotation). The allowed mask uses bit
    // 1 << (orientation - 1); changing it asks the platform to re-evaluate the orientation.
    void SetAllowedOrientation(int orientationBit, bool enabled);
    bool IsOrientationAllowed(int orientationBit) const { return (m_AllowedOrientations & orientationBit) != 0; }
    int GetAllowedOrientations() const { return m_AllowedOrientations; }
    // Stores the requested code (5: follow the device); a requested resolution is turned at once
    // to the shape of that orientation (for 5, the current one).
    virtual void SetRequestedOrientation(int orientation);
    void RequestOrientation(int orientation) { SetRequestedOrientation(orientation); }
    int GetRequestedOrientation() const { return m_RequestedOrientation; }
    virtual int GetScreenOrientation() const { return m_ScreenOrientation; }
    virtual void SetScreenOrientation(int orientation) { m_ScreenOrientation = orientation; }

    // The four permissions of the player settings: portrait, upside down, landscape right (bit
    // 8), landscape left (bit 4).
    void SetAllowedOrientationsFromPlayerSettings(bool portrait, bool portraitUpsideDown, bool landscapeRight, bool landscapeLeft);
    // The default orientation setting 0-3 requests 1, 2, 4, 3; any other value nothing.
    void RequestOrientationFromPlayerSettings(int defaultOrientation);

    bool GetAllowCursorLock() const { return m_AllowCursorLock; }
    // Disallowing also unlocks the cursor.
    void SetAllowCursorLock(bool allow);

    // Made on first request; the platform layer sizes it and binds its native texture.
    LowerResBlitTexture* GetLowerResBlitTexture();
    // Null before the first request and once shutdown destroyed every object.
    LowerResBlitTexture* GetLowerResBlitTexturePtr() const;

    // The pending request; -1 where nothing is requested.
    int GetRequestedWidth() const { return m_RequestedWidth; }
    int GetRequestedHeight() const { return m_RequestedHeight; }
    int GetRequestedFullScreen() const { return m_RequestedFullScreen; }
    int GetRequestedRefreshRate() const { return m_RequestedRefreshRate; }

protected:
    int m_RequestedWidth = -1;
    int m_RequestedHeight = -1;
    int m_RequestedFullScreen = -1;
    int m_RequestedRefreshRate = -1;
    bool m_AllowCursorLock = true;
    bool m_CursorInsideWindow = false;
    bool m_FullScreen = false;
    int m_AllowedOrientations = 0;
    int m_ScreenOrientation = 1;
    int m_RequestedOrientation = 0;
    // Held by instance id: the object model may destroy every object before the screen goes.
    int m_LowerResBlitTextureID = 0;
    // The size of the fixed-size screen used without a platform manager.
    int m_Width;
    int m_Height;
    int m_SleepTimeout = -1;
};

typedef ScreenManager* (*ScreenManagerFactory)();
// The application layer installs the factory of its screen manager before start-up.
void SetScreenManagerFactory(ScreenManagerFactory factory);
void CreateScreenManager();
void DestroyScreenManager();
ScreenManager* GetScreenManagerPtr();
ScreenManager& GetScreenManager();
