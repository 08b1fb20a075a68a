#pragma once

// The application delegate: the platform drives it and it drives the engine. It starts the
// engine in two stages (without graphics while launching, with graphics on the first
// activation), builds the window, views and view controllers, runs one engine frame per
// display-link tick, forwards the life-cycle events, and ends the process when scripts quit.
// Everything here runs on the main thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Classes/UI/PalvoView.h"
#include "Platform/Application/PlatformApplication.h"

class DisplayConnection;
struct PlatformLocalNotification;
struct PlatformSystemValue;
class RenderPluginDelegateProtocol;

// Process-wide state of the application layer.
extern bool g_PalvoRenderingInited;  // graphics start-up has called back
extern bool g_PalvoAppReady;         // the game UI is shown and frames run
extern bool g_PalvoSkipPresent;      // the frame being rendered is not presented
extern bool g_PalvoDidResignActive;  // inactive or quitting: no repaint, no present
// The delegate class main asks the platform to create; a subclass may put its own name here.
extern const char* g_PalvoAppControllerClassName;

class PalvoAppController : public PlatformApplicationDelegate
{
public:
    PalvoAppController();
    ~PalvoAppController() override;

    // The running application's delegate when it is one of ours.
    static PalvoAppController* Shared();

    // Life cycle.
    bool WillFinishLaunching() override;
    bool DidFinishLaunching() override;
    void DidBecomeActive() override;
    void WillResignActive() override;
    void WillEnterForeground() override;
    void DidEnterBackground() override;
    void DidReceiveMemoryWarning() override;
    void WillTerminate() override;
    unsigned SupportedInterfaceOrientationsForWindow(PlatformWindow*) override { return 30; }
    bool OpenURL(const std::string& url, const std::string& sourceApplication, const std::string& annotation) override;
    // The event script's native message: queued for the scripts' next frame.
    void ReceiveScriptedMessage(const ScriptedEvent& event) override;
    void AudioDeviceListChanged() override;
    void ReceiveNetworkEvent(const ScriptedEvent& event) override;
    void ReceiveAdEvent(const ScriptedEvent& event) override;
    void ReceiveGameServiceEvent(const ScriptedEvent& event) override;
    void ReceiveNotificationEvent(const ScriptedEvent& event) override;
    // Notifications: each is posted under its "kPalvo..." name, the argument in the
    // user-information slot, then handed to the notification services. A fetch completion
    // handler is called with 1 (no new data).
    void DidReceiveLocalNotification(const PlatformLocalNotification& notification);
    void DidReceiveRemoteNotification(const PlatformSystemValue& payload, const std::function<void(int)>& completion = nullptr);
    void DidRegisterForRemoteNotifications(const std::string& token);
    // Null: the error has no description.
    void DidFailToRegisterForRemoteNotifications(const char* description);
    void HandleQuitRequest() override;
    // Graphics start, once, on a run-loop turn after the first activation.
    void StartPalvo();

    // Hooks for subclasses.
    virtual void ShouldAttachRenderDelegate() {}
    virtual void PreStartPalvo() {}

    PlatformWindow* Window() const { return m_Window.get(); }
    void SetWindow(PlatformWindow*) {}  // the window is the delegate's own
    PalvoView* GetPalvoView() const { return m_PalvoView.get(); }
    PlatformView* RootView() const { return m_RootView; }
    PlatformViewController* RootViewController() const { return m_RootController; }
    DisplayConnection* MainDisplay() const { return m_MainDisplay; }
    int64_t InterfaceOrientation() const { return m_CurOrientation; }
    bool Paused() const;
    void SetPaused(bool paused);
    std::function<void()> quitHandler;
    // Told of the main display's surface and its frames; may be empty.
    std::shared_ptr<RenderPluginDelegateProtocol> renderDelegate;

    // Rendering.
    void SelectRenderingAPI();
    int RenderingAPI() const;
    // The rendering state belongs to one application: its end releases the context made for it
    // (once the engine is down) and forgets the choice and the frame count, so that a later
    // application of the process chooses afresh and counts from 0.
    static void EndApplicationRendering();
    void CreateDisplayLink();
    void RepaintDisplayLink();
    void Repaint();
    // One engine frame on the main display.
    static void RenderFrame();
    // Frames this application rendered.
    static int64_t RenderedFrameCount();
    void CallbackGfxInited();
    void CallbackPresent(const void* frameStats);
    void CallbackFramerateChange(int framesPerSecond);
    PlatformDisplayLink* DisplayLink() const { return m_DisplayLink.get(); }

    // Views and orientation.
    virtual PalvoView* CreatePalvoView();
    virtual PlatformViewController* CreateAutorotatingPalvoViewController();
    virtual PlatformViewController* CreatePalvoViewControllerForOrientation(int orientation);
    PlatformViewController* CreateRootViewControllerForOrientation(int orientation);
    PlatformViewController* CreateRootViewController();
    void WillStartWithViewController(PlatformViewController* controller);
    void WillTransitionToViewController(PlatformViewController* to, PlatformViewController* from);
    void TransitionToViewController(PlatformViewController* controller);
    void InterfaceWillChangeOrientationTo(int orientation);
    void InterfaceDidChangeOrientationFrom(int orientation);
    void UpdateAppOrientation(int orientation);
    std::unique_ptr<PlatformView> CreateSnapshotView();
    void CreateUI();
    void ShowGameUI();
    void OrientInterface(int orientation);
    void OrientPalvo(int orientation) { OrientInterface(orientation); }
    void CheckOrientationRequest();

private:
    std::unique_ptr<PalvoView> m_PalvoView;
    std::unique_ptr<PlatformDisplayLink> m_DisplayLink;
    std::unique_ptr<PlatformWindow> m_Window;
    PlatformView* m_RootView = nullptr;
    PlatformViewController* m_RootController = nullptr;
    std::unique_ptr<PlatformView> m_SnapshotView;
    DisplayConnection* m_MainDisplay = nullptr;
    std::unique_ptr<PlatformViewController> m_ViewControllerForOrientation[5];
    int64_t m_CurOrientation = 0;
};

// The rendering API chosen at launch (0 while none could be, or before the choice).
int PalvoSelectedRenderingAPI();
// Tests of the API-dependent helpers (texture caches) choose the API without a context.
void PalvoSetSelectedRenderingAPIForTests(int api);
// The context made when the API was chosen: the GLES one, or the Metal device (null otherwise).
void* PalvoGetEAGLContext();
void* PalvoGetMetalDevice();
// The Metal framework bundle once Metal was tried (loaded only while a device was made), or null.
void* PalvoGetMetalBundle();
// Tries the APIs in order through their rendering-context creators and selects the first whose
// context is made (a GLES one is made current: the engine's GLES device takes it); 0 when none is.
int PalvoSelectFirstRenderingAPI(const int* apis, int count);
// An API the player's options force (0: none): selected as it is, in place of the build
// settings' list; headless, no API is selected without one.
void PalvoSetForcedRenderingAPI(int api);
void PalvoNotifyGfxInited();
void PalvoNotifyPresent(const void* frameStats);
// The device's present: true when the application's display surfaces present the frame.
bool PalvoPresentFrameHook();
// Player options: a rendering size asked for once graphics start (0: the screen's), and a
// screenshot of the frame presented at display-link frame `frame` (0: none).
void PalvoSetRequestedRenderingSize(int width, int height);
void PalvoSetScreenshotRequest(long frame, const std::string& path, int superSize = 1);
// What the window shows when the game UI replaces the splash screen, written as PNG to `path`
// (empty: nothing); whether it was.
void PalvoSetSplashScreenshotPath(const std::string& path);
bool PalvoSplashScreenshotWritten();

// The data folder the player runs on; empty for "<bundle>/Data".
void PalvoSetPlayerDataFolder(const std::string& folder);

// Ends the application after scripts asked to quit: the quit handler, else exit code 0.
void PalvoQuitApplication();
PlatformViewController* PalvoGetRootViewController();
PalvoView* PalvoGetMainView();
// The main view's content orientation (1 to 4), 0 without one.
int PalvoCurrentOrientation();
// Stops the process at a script exception nothing caught on the main thread: a trap for an attached
// debugger, then a line and an abort.
[[noreturn]] void PalvoBreakOnUnhandledException();

// Listeners of the life cycle and of the view controllers; each member may be empty.
struct LifeCycleListener
{
    std::function<void(const PlatformNotification&)> didFinishLaunching, didBecomeActive, willResignActive, didEnterBackground,
        willEnterForeground, willTerminate;
};
struct PalvoViewControllerListener
{
    std::function<void(const PlatformNotification&)> viewDidDisappear, viewWillDisappear, viewDidAppear, viewWillAppear,
        interfaceWillChangeOrientation, interfaceDidChangeOrientation;
};
void PalvoRegisterLifeCycleListener(const LifeCycleListener* listener);
void PalvoRegisterViewControllerListener(const PalvoViewControllerListener* listener);
void PalvoUnregisterViewControllerListener(const PalvoViewControllerListener* listener);

// The delegate's printed life-cycle lines go to standard output at once.
void PalvoPrintLine(const char* line);
