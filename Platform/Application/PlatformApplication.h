#pragma once

// Our stand-in for the phone's application object: the life-cycle calls it makes on its
// delegate, the main run loop with its delayed calls and display links, the notification
// centre and the screens. Two backends drive it: "headless" (a virtual clock, 60 Hz or a fixed
// frame rate, and a script of events) and "sdl" (an SDL2 window and its events at real time).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Application/PlatformServices.h"
#include "Platform/Application/PlatformViews.h"
#include "Platform/Application/ScriptedEvents.h"

class PlatformApplication;

// What the application object tells its delegate. All calls come on the main thread.
class PlatformApplicationDelegate
{
public:
    virtual ~PlatformApplicationDelegate() {}
    virtual bool WillFinishLaunching() { return true; }
    virtual bool DidFinishLaunching() { return true; }
    virtual void DidBecomeActive() {}
    virtual void WillResignActive() {}
    virtual void DidEnterBackground() {}
    virtual void WillEnterForeground() {}
    virtual void DidReceiveMemoryWarning() {}
    virtual void WillTerminate() {}
    virtual unsigned SupportedInterfaceOrientationsForWindow(PlatformWindow*) { return kPlatformAllOrientationsMask; }
    // Another program asked to open a URL; the answer says whether it was handled.
    virtual bool OpenURL(const std::string&, const std::string&, const std::string&) { return false; }
    // The event script sends a native message to the scripts (the program's own producer of
    // them). Nothing happens in the base.
    virtual void ReceiveScriptedMessage(const ScriptedEvent&) {}
    // The audio output's device list changed (the headless script's "audio-device-change").
    virtual void AudioDeviceListChanged() {}
    // The event script's net-server, net-connect and net-disconnect lines.
    virtual void ReceiveNetworkEvent(const ScriptedEvent&) {}
    // The event script's ad lines: the system reports an ad event.
    virtual void ReceiveAdEvent(const ScriptedEvent&) {}
    // The event script's dismiss and game-center-signout lines: the person closes the game
    // service's screen, the service reports a sign-out.
    virtual void ReceiveGameServiceEvent(const ScriptedEvent&) {}
    // The event script's local-notification, remote-notification, device-token and
    // register-failed lines: what the system tells the application of notifications.
    virtual void ReceiveNotificationEvent(const ScriptedEvent&) {}
    // The person (window closed) or the event script asked the program to quit. The default
    // terminates at once.
    virtual void HandleQuitRequest();
};

// Delegate classes by name; main hands the application the name of the one to create.
typedef PlatformApplicationDelegate* (*PlatformDelegateFactory)();
void PlatformRegisterDelegateClass(const char* name, PlatformDelegateFactory factory);

// Notifications: a name, the sending object and string values.
struct PlatformNotification
{
    std::string name;
    const void* object = nullptr;
    std::map<std::string, std::string> userInfo;
    // An object posted in the user-information slot itself: the notification delegate posts a
    // PlatformLocalNotification, a PlatformSystemValue payload, the token's bytes as std::string
    // or the error's description as std::string (null for none).
    const void* argument = nullptr;
};

class PlatformNotificationCenter
{
public:
    typedef std::function<void(const PlatformNotification&)> Handler;
    static PlatformNotificationCenter& Default();
    void AddObserver(const void* observer, const std::string& name, Handler handler);
    void RemoveObserver(const void* observer, const std::string& name);
    void RemoveObserver(const void* observer);  // every name
    void Post(const std::string& name, const void* object, const std::map<std::string, std::string>& userInfo = {});
    void PostArgument(const std::string& name, const void* object, const void* argument);

private:
    void Deliver(const PlatformNotification& note);
    struct Entry
    {
        const void* observer;
        std::string name;
        Handler handler;
    };
    std::vector<Entry> m_Entries;
};

// Names the application object posts.
extern const char kPlatformDidFinishLaunchingNotification[];
extern const char kPlatformDidBecomeActiveNotification[];
extern const char kPlatformWillResignActiveNotification[];
extern const char kPlatformDidEnterBackgroundNotification[];
extern const char kPlatformWillEnterForegroundNotification[];
extern const char kPlatformWillTerminateNotification[];
extern const char kPlatformScreenDidConnectNotification[];
extern const char kPlatformScreenDidDisconnectNotification[];

// Calls its action on the main run loop once every `frameInterval` ticks of the screen's
// 60 Hz refresh (every tick of a fixed frame rate), while added and not paused.
class PlatformDisplayLink
{
public:
    explicit PlatformDisplayLink(std::function<void()> action) : m_Action(std::move(action)) {}
    void SetFrameInterval(int interval) { m_FrameInterval = interval < 1 ? 1 : interval; }
    int FrameInterval() const { return m_FrameInterval; }
    void SetPaused(bool paused) { m_Paused = paused; }
    bool IsPaused() const { return m_Paused; }
    void AddToRunLoop();
    void Invalidate();

private:
    friend class PlatformApplication;
    std::function<void()> m_Action;
    int m_FrameInterval = 1;
    bool m_Paused = false;
    bool m_Added = false;
    int64_t m_Ticks = 0;
};

// How a program asks to be run.
struct PlatformLaunchConfig
{
    std::string backend = "headless";        // "headless" or "sdl"
    PlatformSize screenSize{320.0, 568.0};    // main screen in points, held upright
    double scale = 2.0;
    long frames = -1;                         // display-link frames before terminating; -1 no limit
    std::vector<ScriptedEvent> events;        // headless only
    std::string windowTitle = "palvo";
    // Headless only: above 0, the clock ticks N times a second and every tick is a frame of
    // every display link (their frame intervals aside), so each frame is exactly 1/N s; 0, the
    // 60 Hz clock.
    int fixedFramesPerSecond = 0;
};

class PlatformBackend;

// The status bar at the top of the screen: the root view controller's answers drive it.
struct PlatformStatusBar
{
    bool hidden = true;
    int style = 0;  // 0 dark content, 1 light content
    // Its height in points: 20 while shown.
    double Height() const { return hidden ? 0.0 : 20.0; }
};

class PlatformApplication
{
public:
    enum State
    {
        kNotRunning,
        kActive,
        kInactive,
        kBackground,
    };

    static PlatformApplication* Shared();  // null outside PlatformApplicationMain

    PlatformApplicationDelegate* Delegate() const { return m_Delegate; }
    State GetState() const { return m_State; }
    const PlatformLaunchConfig& Config() const { return m_Config; }
    const char* BackendName() const;

    // Screens: the main one first.
    const std::vector<PlatformScreen*>& Screens() const { return m_ScreenList; }
    PlatformScreen* MainScreen() const { return m_ScreenList.empty() ? nullptr : m_ScreenList[0]; }

    PlatformWindow* KeyWindow() const { return m_KeyWindow; }
    int StatusBarOrientation() const { return m_StatusBarOrientation; }
    PlatformStatusBar& GetStatusBar() { return m_StatusBar; }
    void SetStatusBarOrientation(int orientation) { m_StatusBarOrientation = orientation; }
    int DeviceOrientation() const { return m_DeviceOrientation; }
    bool IsIdleTimerDisabled() const { return !PlatformIsIdleTimerEnabled(); }
    void SetIdleTimerDisabled(bool disabled) { PlatformSetIdleTimerEnabled(!disabled); }

    // Runs the call on a later turn of the main run loop.
    void PerformAfterDelay(std::function<void()> call, double seconds);
    // Seconds of the run loop's clock: virtual in the headless backend.
    double Now() const;
    int64_t Ticks() const { return m_Ticks; }
    // Ticks of the clock in one second: the fixed frame rate, else 60.
    int TicksPerSecond() const { return m_Config.fixedFramesPerSecond > 0 ? m_Config.fixedFramesPerSecond : 60; }
    // Display-link frames delivered so far (frames of the first display link added).
    int64_t Frames() const { return m_Frames; }

    // The platform's own events, delivered by the backends.
    void ResignActive();
    void BecomeActive();
    void EnterBackground();
    void EnterForeground();
    void ReceiveMemoryWarning();
    void RotateDevice(int orientation);
    void ConnectScreen(PlatformSize pixels);
    // The screen at `index` of the screen list goes away (never the main screen at 0): it
    // leaves the list, observers hear of it while it still exists, then it is destroyed.
    // False when there is no such screen.
    bool DisconnectScreen(int index);
    void RequestQuit();
    // The engine has loaded the level of that build index (the backend's script may wait for it).
    void LevelLoaded(int32_t level);
    // Ends the run loop; the delegate hears WillTerminate.
    void Terminate();
    // Asks the root view controller to follow the device orientation again.
    void AttemptRotationToDeviceOrientation();

    // Used by windows and display links.
    void SetKeyWindow(PlatformWindow* window);
    void AddDisplayLink(PlatformDisplayLink* link);
    void RemoveDisplayLink(PlatformDisplayLink* link);
    void WindowResized(PlatformWindow* window);

private:
    friend int PlatformApplicationMain(const char*, const PlatformLaunchConfig&, std::string&);
    PlatformApplication(PlatformApplicationDelegate* delegate, const PlatformLaunchConfig& config, std::unique_ptr<PlatformBackend> backend);
    ~PlatformApplication();
    int Run();
    void RunDueCalls();
    void FireDisplayLinks();

    PlatformApplicationDelegate* m_Delegate;
    PlatformLaunchConfig m_Config;
    std::unique_ptr<PlatformBackend> m_Backend;
    State m_State = kNotRunning;
    std::vector<std::unique_ptr<PlatformScreen>> m_Screens;
    std::vector<PlatformScreen*> m_ScreenList;
    PlatformWindow* m_KeyWindow = nullptr;
    int m_StatusBarOrientation = 1;
    PlatformStatusBar m_StatusBar;
    int m_DeviceOrientation = 1;
    bool m_Terminating = false;
    struct DelayedCall
    {
        int64_t dueTick;
        std::function<void()> call;
    };
    std::vector<DelayedCall> m_Calls;
    std::vector<PlatformDisplayLink*> m_Links;
    PlatformDisplayLink* m_FrameLink = nullptr;
    int64_t m_Ticks = 0;
    int64_t m_Frames = 0;
};

// The backend in use, by name.
class PlatformBackend
{
public:
    virtual ~PlatformBackend() {}
    virtual const char* Name() const = 0;
    // Creates what the backend needs; false with a message when it cannot run here.
    virtual bool Start(PlatformApplication& app, std::string& error) = 0;
    // Delivers the platform events due before the next display-link frame.
    virtual void PumpEvents(PlatformApplication& app) = 0;
    // Waits for the next 60 Hz tick.
    virtual void WaitForTick(PlatformApplication& app) = 0;
    virtual double Now(const PlatformApplication& app) const = 0;
    // Whether anything can still happen without the display link (more events, a window).
    virtual bool HasPendingWork(const PlatformApplication& app) const = 0;
    // Draws what the windows show once the launch has built them, before any waiting call runs.
    virtual void DrawWindows(PlatformApplication&) {}
    virtual void WindowShown(PlatformWindow&) {}
    virtual void WindowResized(PlatformWindow&) {}
    virtual void Stop() {}
    virtual void LevelLoaded(PlatformApplication&, int32_t) {}
};

typedef std::unique_ptr<PlatformBackend> (*PlatformBackendFactory)();
// Backend names in the order they are tried: "headless" first.
std::vector<std::string> PlatformBackendNames();

// Creates the application with a new delegate of the named class and runs the main run loop
// until it terminates. Answers the exit code: 0 after a normal termination, 1 when the backend
// or the delegate class is not there (with a message in `error`).
int PlatformApplicationMain(const char* delegateClassName, const PlatformLaunchConfig& config, std::string& error);
