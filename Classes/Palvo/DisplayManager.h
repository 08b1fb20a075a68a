#pragma once

// One DisplayConnection per screen: the screen's window, view and display-surface record, and
// when that record is built and rebuilt. The DisplayManager drives frame start, frame end and
// present on every connection that has a record. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "Classes/Palvo/DisplaySurface.h"
#include "Platform/Application/PlatformGeometry.h"

class PlatformScreen;
class PlatformView;
class PlatformWindow;

// The screen's pixels per point.
float PalvoScreenScaleFactor(const PlatformScreen* screen);

class DisplayConnection
{
public:
    explicit DisplayConnection(PlatformScreen* screen);
    ~DisplayConnection();
    DisplayConnection(const DisplayConnection&) = delete;
    DisplayConnection& operator=(const DisplayConnection&) = delete;

    // Adopts the window and view the application made (the main screen's; not owned).
    void CreateWithWindow(PlatformWindow* window, PlatformView* view);
    // A window and view of its own on the screen (any screen but the main one).
    void CreateView(bool useForRendering, bool showRightAway = true);
    void ShouldShowWindow(bool show);
    // Makes the record for the selected rendering API when there is none.
    void InitRendering();
    void RecreateSurface(const RenderingSurfaceParams& params);
    void Present();
    void RequestRenderingResolution(PlatformSize size);
    // Tears the record down (its API's destroy) and drops it; the engine's device still exists.
    void DestroySurface();

    PlatformScreen* Screen() const { return m_Screen; }
    PlatformWindow* Window() const { return m_Window; }
    PlatformView* View() const { return m_View; }
    PlatformSize ScreenSize() const { return m_ScreenSize; }
    PalvoDisplaySurfaceBase* Surface() const { return m_Surface.get(); }
    PlatformSize RequestedRenderingSize() const { return m_RequestedRenderingSize; }

private:
    bool m_NeedRecreateSurface = false;
    PlatformSize m_RequestedRenderingSize{-1.0, -1.0};
    PlatformScreen* m_Screen;
    PlatformWindow* m_Window = nullptr;
    PlatformView* m_View = nullptr;
    PlatformSize m_ScreenSize;
    std::unique_ptr<PalvoDisplaySurfaceBase> m_Surface;
    std::unique_ptr<PlatformWindow> m_OwnWindow;
    std::unique_ptr<PlatformView> m_OwnView;
};

class DisplayManager
{
public:
    // Creates the instance; a second call is a programming error.
    static void Initialize();
    // The instance, created on first use.
    static DisplayManager& Instance();
    // Drops the instance (tests and shutdown).
    static void Destroy();

    DisplayConnection* MainDisplay() const { return m_MainDisplay; }
    int DisplayCount() const { return static_cast<int>(m_Displays.size()); }
    DisplayConnection* Display(const PlatformScreen* screen) const;
    bool DisplayAvailable(const PlatformScreen* screen) const { return Display(screen) != nullptr; }
    // Every connection that has a record, in the order the screens were registered.
    void EnumerateDisplays(const std::function<void(DisplayConnection&)>& block);

    void StartFrameRendering();
    void EndFrameRendering();
    void Present();
    void UpdateDisplayListInPalvo();
    // Every display's record, before the engine and its device shut down.
    void DestroySurfaces();

    void ScreenDidConnect(PlatformScreen* screen);
    void ScreenDidDisconnect(PlatformScreen* screen);

private:
    DisplayManager();
    ~DisplayManager();
    void RegisterScreen(PlatformScreen* screen);

    std::vector<std::pair<PlatformScreen*, std::unique_ptr<DisplayConnection>>> m_Displays;
    DisplayConnection* m_MainDisplay = nullptr;
};

// The C interface of the displays (main thread).
bool PalvoIsDisplayAvailable(const PlatformScreen* screen);
// The available screens of the system's list, in its order, as native display handles.
int PalvoAvailableDisplayHandles(intptr_t* handles, int capacity);
void PalvoGetDisplaySystemSize(const PlatformScreen* screen, int* width, int* height);
void PalvoGetDisplayRenderingSize(const PlatformScreen* screen, int* width, int* height);
void* PalvoGetMainDisplayEAGLContext();
void* PalvoGetRenderingEAGLContext();
void PalvoStartFrameRendering();
// The size of display `index` of the screen list; false when there is none (engine hook).
bool PalvoDisplayRenderingSizeForIndex(int index, int* width, int* height);
