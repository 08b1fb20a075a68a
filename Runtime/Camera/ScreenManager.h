#pragma once

// The screen manager base: the screen's size and refresh rate, the cursor states and display
// selection. The application layer creates it; headless it is a fixed-size screen.
class ScreenManager
{
public:
    ScreenManager(int width, int height) : m_Width(width), m_Height(height) {}
    virtual ~ScreenManager() {}

    virtual bool ApplyPendingResolution() { return false; }           // true when a pending request was applied
    virtual void SetActiveDisplay(int display) { m_ActiveDisplay = display; }
    virtual int GetActiveDisplay() const { return m_ActiveDisplay; }
    virtual int GetRefreshRate() const { return 60; }
    virtual int GetWidth() const { return m_Width; }
    virtual int GetHeight() const { return m_Height; }
    virtual void SetCursorInside(bool inside) { m_CursorInside = inside; }
    virtual bool GetCursorInside() const { return m_CursorInside; }
    virtual void SetCursorLocked(bool locked) { m_CursorLocked = locked; }
    virtual bool GetCursorLocked() const { return m_CursorLocked; }
    virtual void SetShowCursor(bool show) { m_ShowCursor = show; }
    virtual bool GetShowCursor() const { return m_ShowCursor; }
    virtual bool IsStereoscopic() const { return false; }

protected:
    int m_Width;
    int m_Height;
    int m_ActiveDisplay = 0;
    bool m_CursorInside = false;
    bool m_CursorLocked = false;
    bool m_ShowCursor = true;
};

typedef ScreenManager* (*ScreenManagerFactory)();
// The application layer installs the factory of its screen manager before start-up.
void SetScreenManagerFactory(ScreenManagerFactory factory);
void CreateScreenManager();
void DestroyScreenManager();
ScreenManager* GetScreenManagerPtr();
ScreenManager& GetScreenManager();
