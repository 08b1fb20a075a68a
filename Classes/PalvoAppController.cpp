/*
 * Connects the platform's application callbacks to the engine for one controller at a time,
 * reached through a shared pointer. Launch is split in two: DidFinishLaunching starts the engine
 * without graphics and builds the window and view, and the first DidBecomeActive schedules
 * StartPalvo, which brings up graphics, loads the first scene and creates the display link. Later
 * activations and resignations move focus and pause state, steered by the global flags. Scripted
 * events for messages, network, ads and notifications are translated here into engine calls or
 * notification-centre posts. The destructor undoes the launch and resets the flags, so a second
 * controller can start in the same process.
 */
#include "Classes/PalvoAppController.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "Classes/NativePluginLibrary.h"
#include "Classes/PalvoAssert.h"
#include "Classes/Palvo/AppLayerServicesInstall.h"
#include "Classes/Palvo/DisplayManager.h"
#include "Classes/Palvo/GameServiceBridge.h"
#include "Classes/Palvo/HardwareStatistics.h"
#include "Classes/Palvo/Keyboard.h"
#include "Classes/Palvo/MotionSensors.h"
#include "Classes/Palvo/Notifications.h"
#include "Classes/UI/SplashScreen.h"
#include "Platform/Folders/PlatformFolders.h"
#include "Platform/Services/PlatformAds.h"
#include "Platform/Services/PlatformNotifications.h"
#include "Platform/System/PlatformSystem.h"
#include "Runtime/AppBridge/PlayerEntryPoints.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Networking/MasterServerInterface.h"
#include "Runtime/Networking/NetworkManager.h"
#include "Runtime/Utilities/PlayerPreferences.h"
#include "Runtime/Hooks/ApplicationHooks.h"
#include "Runtime/GameCode/NativeMessages.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Time/TimeManager.h"

bool g_PalvoRenderingInited;
// Divides the two halves of launch: until it is true, becoming active leads to StartPalvo, and
// resigning or entering the foreground skips the engine work.
bool g_PalvoAppReady;
bool g_PalvoSkipPresent;
// Set on resigning and on quitting, cleared on becoming active. HandleQuitRequest reads it to tell
// whether a next frame can be expected.
bool g_PalvoDidResignActive;
const char* g_PalvoAppControllerClassName = "PalvoAppController";

namespace
{
PalvoAppController* s_Controller;
std::string s_DataFolder;
// Keeps StartPalvo from being queued twice. If the application becomes active, resigns and becomes
// active again before the delayed call runs, the second activation finds this true and schedules
// nothing.
bool s_StartScheduled;

// Hands the platform a factory under the class's name, so the platform can create the delegate
// without this code constructing one itself. The factory returns a bare new object and keeps no
// reference to it.
PlatformDelegateFactory RegisterClass()
{
    PlatformDelegateFactory factory = []() -> PlatformApplicationDelegate* { return new PalvoAppController(); };
    PlatformRegisterDelegateClass("PalvoAppController", factory);
    return factory;
}
// Its initialiser performs the registration while this file's statics are being set up, so no
// explicit call is needed.
const PlatformDelegateFactory s_Registered = RegisterClass();

// The engine's clock follows the run loop's, virtual in the headless backend.
double RunLoopClock()
{
    // Looked up on each call instead of being cached, since the engine holds this function as a
    // plain pointer and may ask when there is no application; the time is then 0.
    PlatformApplication* app = PlatformApplication::Shared();
    return app != nullptr ? app->Now() : 0.0;
}

// The same clock in whole ticks, for a fixed frame rate.
int64_t RunLoopTicks()
{
    // Counts ticks, not seconds: at 50 frames per second, tick 150 stands for 3 seconds. Whole
    // numbers keep rounding errors from building up over a long run.
    PlatformApplication* app = PlatformApplication::Shared();
    return app != nullptr ? app->Ticks() : 0;
}

void InstallApplicationHooks()
{
    // The engine reaches the application layer through this table of function pointers. The
    // constructor fills it, before DidFinishLaunching starts the engine, and a second controller
    // writes the same values again.
    ApplicationHooks& hooks = GetApplicationHooks();
    hooks.synchronizeUserDefaults = &SyncPlayerPreferences;
    hooks.selectedRenderingAPI = &PalvoSelectedRenderingAPI;
    hooks.notifyGfxInited = &PalvoNotifyGfxInited;
    hooks.quitApplication = &PalvoQuitApplication;
    hooks.displayRenderingSize = &PalvoDisplayRenderingSizeForIndex;
    hooks.presentFrame = &PalvoPresentFrameHook;
    hooks.breakOnUnhandledException = &PalvoBreakOnUnhandledException;
    hooks.startHardwareReport = &PalvoStartHardwareReport;
    hooks.releaseHardwareReport = &PalvoReleaseHardwareReport;
    InstallAppLayerServices();
}

void AddObserverIfSet(const void* listener, const char* name, const std::function<void(const PlatformNotification&)>& handler)
{
    // An empty std::function throws when called, so a listener's unset handlers are left out here
    // and need no check when the notification is posted.
    if (handler)
        PlatformNotificationCenter::Default().AddObserver(listener, name, handler);
}
}

void PalvoPrintLine(const char* line)
{
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    // Flushing each line makes it visible at once to whoever reads the output through a pipe, and
    // keeps it if the process later aborts.
    std::fflush(stdout);
}

void PalvoSetPlayerDataFolder(const std::string& folder)
{
    // DidFinishLaunching reads this once when it starts the engine, so a folder set after that has
    // no effect on the running engine. It is kept when a controller is destroyed.
    s_DataFolder = folder;
}

PalvoAppController::PalvoAppController()
{
    (void)s_Registered;
    // The controller built last is the shared one. The destructor clears the pointer only if it
    // still names the object being destroyed.
    s_Controller = this;
    InstallApplicationHooks();
}

PalvoAppController::~PalvoAppController()
{
    // The keyboard's views may sit in the main view.
    KeyboardDelegate::Reset();
    // The link is stopped before anything it draws into is taken down.
    if (m_DisplayLink != nullptr)
        m_DisplayLink->Invalidate();
    // The display manager was given bare pointers to the window and the view at launch, so it has
    // to go before either of them is released below.
    DisplayManager::Destroy();
    PalvoHideActivityIndicator();
    PalvoHideSplashScreen();
    m_SnapshotView.reset();
    // Detaches the root controller from the window while both still exist; the controllers
    // themselves are released just below.
    if (m_Window != nullptr)
        m_Window->SetRootViewController(nullptr);
    m_RootController = nullptr;
    for (auto& controller : m_ViewControllerForOrientation)
        controller.reset();
    m_PalvoView.reset();
    m_Window.reset();
    // Takes back the clock functions given out at launch. All four are cleared without asking
    // whether a fixed frame rate was in use, so the two tick clocks may not have been set at all.
    TimeManager::SetRealtimeSource(nullptr);
    TimeManager::SetFixedRateClock(nullptr, 0);
    AudioManager::SetOutputClock(nullptr);
    AudioManager::SetOutputTicks(nullptr, 0);
    if (s_Controller == this)
        s_Controller = nullptr;
    EndApplicationRendering();
    // Without this reset the next controller's first activation would take the start as already
    // scheduled, and StartPalvo would not run.
    s_StartScheduled = false;
    // What the system told this application ends with it.
    PalvoForgetNotificationInputs();
    PlatformForgetReceivedNotifications();
    // StartPalvo asserts that the ready flag is false, so a second start in this process depends
    // on this line.
    g_PalvoRenderingInited = g_PalvoAppReady = g_PalvoSkipPresent = g_PalvoDidResignActive = false;
}

PalvoAppController* PalvoAppController::Shared()
{
    return s_Controller;
}

bool PalvoAppController::WillFinishLaunching()
{
    return true;
}

bool PalvoAppController::DidFinishLaunching()
{
    PalvoPrintLine("-> applicationDidFinishLaunching()");
    // Launch options: no notification is posted for these.
    const PalvoLaunchNotification& launch = PalvoGetLaunchNotification();
    if (launch.kind == PalvoLaunchNotification::kLocal)
    {
        PlatformLocalNotification notification;
        std::string error;
        if (PlatformLocalNotificationFromValue(launch.value, notification, error))
            PalvoReceiveLocalNotification(notification);
    }
    else if (launch.kind == PalvoLaunchNotification::kRemote)
        PalvoReceiveRemoteNotification(launch.value);
    // The clocks are installed before the engine starts below, so its first time readings already
    // come from the run loop.
    TimeManager::SetRealtimeSource(&RunLoopClock);
    // The headless audio output mixes up to the application's clock.
    AudioManager::SetOutputClock(&RunLoopClock);
    // At a fixed frame rate every frame is exactly one tick of game time, realtime and output
    // samples, counted in whole ticks.
    PlatformApplication* launched = PlatformApplication::Shared();
    if (launched != nullptr && launched->Config().fixedFramesPerSecond > 0)
    {
        TimeManager::SetFixedRateClock(&RunLoopTicks, launched->Config().fixedFramesPerSecond);
        AudioManager::SetOutputTicks(&RunLoopTicks, launched->Config().fixedFramesPerSecond);
    }
    const std::string bundle = PalvoGetBundlePath();
    // Graphics wait for StartPalvo. With no folder set, null is passed instead of an empty string.
    PalvoStartEngineWithoutGraphics(bundle.c_str(), s_DataFolder.empty() ? nullptr : s_DataFolder.c_str());

    // The order matters from here on: the API is chosen, the rendering view class is prepared for
    // it, and only then is a view created.
    SelectRenderingAPI();
    PalvoRenderingView::InitializeForAPI(RenderingAPI());

    PlatformApplication* app = PlatformApplication::Shared();
    m_Window = std::make_unique<PlatformWindow>(app != nullptr ? app->MainScreen() : nullptr);
    m_PalvoView.reset(CreatePalvoView());

    DisplayManager::Initialize();
    m_MainDisplay = DisplayManager::Instance().MainDisplay();
    // The display receives bare pointers; the window and the view stay owned by this controller.
    if (m_MainDisplay != nullptr)
        m_MainDisplay->CreateWithWindow(m_Window.get(), m_PalvoView.get());

    CreateUI();
    PreStartPalvo();
    KeyboardDelegate::Initialize();
    return true;
}

void PalvoAppController::DidBecomeActive()
{
    PalvoPrintLine("-> applicationDidBecomeActive()");
    // The snapshot covers the view from the moment of resigning. It is taken out of its superview
    // before being freed, because the root view was given a bare pointer to it.
    if (m_SnapshotView != nullptr)
    {
        m_SnapshotView->RemoveFromSuperview();
        m_SnapshotView.reset();
    }
    if (g_PalvoAppReady)
    {
        // Only a paused player is resumed and told that it became active. If the background
        // behaviour left it running, there is no pause to undo and it just regains focus.
        if (PalvoIsPaused())
        {
            PalvoPause(false);
            PalvoSetDidBecomeActive();
        }
        PalvoSetPlayerFocus(true);
    }
    else if (!s_StartScheduled)
    {
        s_StartScheduled = true;
        // Even with a delay of zero the start goes through the run loop, so this callback returns
        // before the long work of graphics and scene loading begins.
        if (PlatformApplication* app = PlatformApplication::Shared())
            app->PerformAfterDelay([this] { StartPalvo(); }, 0.0);
    }
    g_PalvoDidResignActive = false;
}

void PalvoAppController::WillResignActive()
{
    PalvoPrintLine("-> applicationWillResignActive()");
    if (g_PalvoAppReady)
    {
        PalvoFinishVideoOnResign();
        PalvoSetPlayerFocus(false);
        // Focus is lost whatever the behaviour is. For values 0 and 1 the player is also paused
        // and covered with a snapshot; with any other value it keeps running.
        const int behaviour = PalvoGetAppBackgroundBehavior();
        if (behaviour == 0 || behaviour == 1)
        {
            PalvoSetWillResignActive();
            // One more frame is drawn between announcing the resignation and pausing. Moved after
            // the pause, it would be drawn by a paused player, and the snapshot is taken after
            // both.
            Repaint();
            PalvoPause(true);
            m_SnapshotView = CreateSnapshotView();
            if (m_SnapshotView != nullptr && m_RootView != nullptr)
                m_RootView->AddSubview(m_SnapshotView.get());
        }
    }
    g_PalvoDidResignActive = true;
}

void PalvoAppController::WillEnterForeground()
{
    PalvoPrintLine("-> applicationWillEnterForeground()");
    if (g_PalvoAppReady && m_PalvoView != nullptr)
        m_PalvoView->RecreateGLESSurfaceIfNeeded();
}

void PalvoAppController::DidEnterBackground()
{
    PalvoPrintLine("-> applicationDidEnterBackground()");
}

void PalvoAppController::DidReceiveMemoryWarning()
{
    PalvoPrintLine("WARNING -> applicationDidReceiveMemoryWarning()");
}

void PalvoAppController::WillTerminate()
{
    PalvoPrintLine("-> applicationWillTerminate()");
    PalvoShutdownEngine();
    PalvoStopMotionSensors();
}

bool PalvoAppController::OpenURL(const std::string& url, const std::string& sourceApplication, const std::string& annotation)
{
    // Empty parts are left out of the map, not stored as empty text: a URL with no source and no
    // annotation gives a map with the single key "url". Observers have to test for a key before
    // using it.
    std::map<std::string, std::string> info;
    if (!url.empty())
        info["url"] = url;
    if (!sourceApplication.empty())
        info["sourceApplication"] = sourceApplication;
    if (!annotation.empty())
        info["annotation"] = annotation;
    PlatformNotificationCenter::Default().Post("kPalvoOnOpenURL", this, info);
    return true;
}

void PalvoAppController::ReceiveScriptedMessage(const ScriptedEvent& event)
{
    MessageValue argument;
    argument.type = event.argumentType;
    argument.intValue = event.intValue;
    argument.floatValue = event.floatValue;
    if (event.argumentType == ScriptedEvent::kStringArgument)
    {
        // The length leaves out the terminator while the buffer includes it: "abc" gives a length
        // of 3 in 4 bytes. The buffer is not freed here; it goes into the queue with the message.
        argument.stringLength = static_cast<int32_t>(event.stringValue.size());
        argument.string = new char[event.stringValue.size() + 1];
        std::copy(event.stringValue.c_str(), event.stringValue.c_str() + event.stringValue.size() + 1, argument.string);
    }
    EnqueueNativeMessage(GetNativeMessageQueue(), event.objectName.c_str(), event.methodName.c_str(), argument);
}

void PalvoAppController::AudioDeviceListChanged()
{
    // Does nothing when there is no audio manager or it has no FMOD system, so a device change may
    // arrive at any point of the launch.
    if (AudioManager* audio = GetAudioManagerPtr(); audio != nullptr && audio->GetFMODSystem() != nullptr)
        audio->GetFMODSystem()->signalDeviceListChanged();
}

void PalvoAppController::ReceiveNetworkEvent(const ScriptedEvent& event)
{
    NetworkManager* network = GetNetworkManagerPtr();
    if (network == nullptr)
    {
        std::fprintf(stderr, "line %d: there is no network manager\n", event.line);
        return;
    }
    MasterServerInterface* master = GetMasterServerInterfacePtr();
    // Just these three kinds use the master-server interface. The others, such as connecting or
    // testing, go ahead without one, which is why its absence is not an error by itself.
    const bool needsMaster = event.kind == ScriptedEvent::kNetRegister || event.kind == ScriptedEvent::kNetQuery ||
                             event.kind == ScriptedEvent::kNetUnregister;
    if (needsMaster && master == nullptr)
    {
        std::fprintf(stderr, "line %d: there is no master-server interface\n", event.line);
        return;
    }
    switch (event.kind)
    {
        case ScriptedEvent::kNetServer: network->InitializeServer(event.maxConnections, event.port, event.password); break;
        case ScriptedEvent::kNetConnect: network->Connect(event.host, event.port, event.password); break;
        case ScriptedEvent::kNetUseProxy:
            network->SetUseProxy(true);
            network->SetProxyAddress(event.host, event.port);
            network->SetProxyPassword(event.password);
            break;
        case ScriptedEvent::kNetNat: network->EnableNat(event.host, event.port); break;
        case ScriptedEvent::kNetRegister: master->RegisterHost(event.gameType, event.gameName, event.comment); break;
        case ScriptedEvent::kNetQuery: master->QueryHostList(event.gameType); break;
        case ScriptedEvent::kNetUnregister: master->UnregisterHost(); break;
        case ScriptedEvent::kNetTest: network->TestConnection(event.testMode); break;
        // Every kind without a case of its own ends up here, so a new network event needs its own
        // case or it will disconnect.
        default: network->Disconnect(200); break;
    }
}

void PalvoAppController::ReceiveAdEvent(const ScriptedEvent& event)
{
    // An event without text is reported with an empty string, so the receiver cannot tell missing
    // text from empty text.
    PlatformReportAdEvent(event.adKind, event.hasText ? event.stringValue : std::string(), event.leaves);
}

void PalvoAppController::ReceiveGameServiceEvent(const ScriptedEvent& event)
{
    // Anything other than a dismissal signs the user out, so the caller must pass game-service
    // events only.
    if (event.kind == ScriptedEvent::kDismiss)
        DismissGameServiceScreen();
    else
        SignOutOfGameService();
}

void PalvoAppController::DidReceiveLocalNotification(const PlatformLocalNotification& notification)
{
    // Observers are told before the engine receives the notification. They are handed the address
    // of the caller's object, not a copy made here.
    PlatformNotificationCenter::Default().PostArgument("kPalvoDidReceiveLocalNotification", this, &notification);
    PalvoReceiveLocalNotification(notification);
}

void PalvoAppController::DidReceiveRemoteNotification(const PlatformSystemValue& payload, const std::function<void(int)>& completion)
{
    PlatformNotificationCenter::Default().PostArgument("kPalvoDidReceiveRemoteNotification", this, &payload);
    PalvoReceiveRemoteNotification(payload);
    // The completion is optional: a scripted event that does not ask for a fetch passes an empty
    // function, and calling that would throw. It runs after both the observers and the engine have
    // been given the payload.
    if (completion)
        completion(1);
}

void PalvoAppController::DidRegisterForRemoteNotifications(const std::string& token)
{
    PlatformNotificationCenter::Default().PostArgument("kPalvoDidRegisterForRemoteNotificationsWithDeviceToken", this, &token);
    PalvoSetDeviceToken(token);
}

void PalvoAppController::DidFailToRegisterForRemoteNotifications(const char* description)
{
    // The text is a local copy, so the pointer posted below is valid only until this method
    // returns. A null description is posted as a null argument, which keeps "no description"
    // distinct from an empty one.
    const std::string text = description != nullptr ? description : "";
    PlatformNotificationCenter::Default().PostArgument("kPalvoDidFailToRegisterForRemoteNotificationsWithError", this,
                                                       description != nullptr ? &text : nullptr);
    PalvoSetRemoteNotificationError(description);
}

void PalvoAppController::ReceiveNotificationEvent(const ScriptedEvent& event)
{
    switch (event.kind)
    {
        case ScriptedEvent::kLocalNotification:
        case ScriptedEvent::kRemoteNotification:
        {
            // The options read every file the script names; a script given otherwise says so.
            const PlatformSystemValue* file = PalvoScriptedNotificationFile(event.line);
            if (file == nullptr)
            {
                std::fprintf(stderr, "line %d: the notification file was not read\n", event.line);
                return;
            }
            if (event.kind == ScriptedEvent::kRemoteNotification)
            {
                // Scripted notifications take the same entry points as real ones, so observers are
                // notified too. The completion supplied for a fetch does nothing with its result.
                DidReceiveRemoteNotification(*file, event.fetch ? std::function<void(int)>([](int) {}) : nullptr);
                return;
            }
            PlatformLocalNotification notification;
            std::string error;
            if (PlatformLocalNotificationFromValue(*file, notification, error))
                DidReceiveLocalNotification(notification);
            return;
        }
        case ScriptedEvent::kDeviceToken: DidRegisterForRemoteNotifications(event.bytes); return;
        default: DidFailToRegisterForRemoteNotifications(event.hasText ? event.stringValue.c_str() : nullptr); return;
    }
}

void PalvoAppController::HandleQuitRequest()
{
    // Frames run: the quit goes the way a script's does, through the next frame. Otherwise
    // the platform ends the application as the system would.
    if (g_PalvoAppReady && !g_PalvoDidResignActive && !PalvoIsPaused())
        PalvoRequestQuit();
    else if (PlatformApplication* app = PlatformApplication::Shared())
        app->Terminate();
}

namespace
{
// A level the engine loaded becomes the active scene: the platform's event script may wait for it.
void TellPlatformLevelLoaded(RuntimeScene*, RuntimeScene* next)
{
    // The callback may be given no next scene, in which case there is no level to report.
    if (next != nullptr)
        if (PlatformApplication* app = PlatformApplication::Shared())
            app->LevelLoaded(next->GetBuildIndex());
}
}

void PalvoAppController::StartPalvo()
{
    // A second start without a teardown in between is a programming error; the destructor is what
    // makes the flag false again.
    PalvoAssert(!g_PalvoAppReady, "[PalvoAppController startPalvo:] called after Palvo has been initialized");
    PalvoStartEngineGraphics();
    // The audio manager is loaded with the managers that wait for graphics.
    if (AudioManager* audio = GetAudioManagerPtr(); audio != nullptr && audio->IsAudioDisabled())
        std::fprintf(stderr, "palvo-player: audio is disabled\n");
    // After graphics start, so that a device, when there is one, exists.
    RegisterCommandLineNativePlugin();
    DisplayManager::Instance().UpdateDisplayListInPalvo();
    // Once per process: the scene manager outlives a stop and a second start.
    if (RuntimeSceneManager* scenes = GetRuntimeSceneManager())
    {
        auto& callbacks = scenes->GetActiveSceneChangedCallbacks();
        // Searches the filled part of the array, from its start up to count; reaching the end
        // means the function is not there yet. A second entry would report each level change to
        // the platform twice.
        if (std::find(callbacks.functions, callbacks.functions + callbacks.count, &TellPlatformLevelLoaded) == callbacks.functions + callbacks.count)
            RuntimeSceneManager::RegisterCallback(callbacks, &TellPlatformLevelLoaded);
    }
    // Comes after the registration above, so the callback is already in place when the first scene
    // becomes active.
    PalvoLoadFirstScene();
    if (PalvoFirstSceneFailed())
    {
        // The player was started to show that scene: it stops, the engine shut down first.
        std::fprintf(stderr, "palvo-player: the first scene could not be loaded\n");
        PalvoShutdownEngine();
        std::fflush(stdout);
        std::exit(1);
    }
    // Reached only with a first scene loaded, since a failure has ended the process above. The
    // display link is created after the game's UI is shown.
    ShowGameUI();
    CreateDisplayLink();
    PalvoSetPlayerFocus(true);
}

bool PalvoAppController::Paused() const
{
    return PalvoIsPaused();
}

void PalvoAppController::SetPaused(bool paused)
{
    PalvoPause(paused);
}

void PalvoQuitApplication()
{
    // Marks the application as inactive first, so a quit request arriving while the handler works
    // goes to the platform instead of waiting for another frame.
    g_PalvoDidResignActive = true;
    PalvoAppController* controller = PalvoAppController::Shared();
    // With a handler installed this function returns, so callers must not assume that the process
    // has ended. Without one it exits with status 0.
    if (controller != nullptr && controller->quitHandler)
    {
        controller->quitHandler();
        return;
    }
    std::fflush(stdout);
    std::exit(0);
}

PlatformViewController* PalvoGetRootViewController()
{
    return s_Controller != nullptr ? s_Controller->RootViewController() : nullptr;
}

PalvoView* PalvoGetMainView()
{
    return s_Controller != nullptr ? s_Controller->GetPalvoView() : nullptr;
}

int PalvoCurrentOrientation()
{
    // With no controller or no view yet, the orientation is reported as 0.
    const PalvoView* view = PalvoGetMainView();
    return view != nullptr ? view->ContentOrientation() : 0;
}

// The script must not go on past an exception nothing caught: an attached debugger stops at the
// trap, and the process ends either way.
void PalvoBreakOnUnhandledException()
{
    if (PalvoIsDebuggerAttached())
        std::raise(SIGTRAP);
    std::fputs("Unhandled managed exception on the main thread: the process stops.\n", stderr);
    // std::abort need not flush open streams, so the message is pushed out before it.
    std::fflush(stderr);
    std::abort();
}

void PalvoRegisterLifeCycleListener(const LifeCycleListener* l)
{
    // The listener's address identifies the observer, and the listener is read without a null
    // check, so it must not be null.
    AddObserverIfSet(l, kPlatformDidFinishLaunchingNotification, l->didFinishLaunching);
    AddObserverIfSet(l, kPlatformDidBecomeActiveNotification, l->didBecomeActive);
    AddObserverIfSet(l, kPlatformWillResignActiveNotification, l->willResignActive);
    AddObserverIfSet(l, kPlatformDidEnterBackgroundNotification, l->didEnterBackground);
    AddObserverIfSet(l, kPlatformWillEnterForegroundNotification, l->willEnterForeground);
    AddObserverIfSet(l, kPlatformWillTerminateNotification, l->willTerminate);
}

void PalvoRegisterViewControllerListener(const PalvoViewControllerListener* l)
{
    AddObserverIfSet(l, "kPalvoViewDidDisappear", l->viewDidDisappear);
    AddObserverIfSet(l, "kPalvoViewWillDisappear", l->viewWillDisappear);
    AddObserverIfSet(l, "kPalvoViewDidAppear", l->viewDidAppear);
    AddObserverIfSet(l, "kPalvoViewWillAppear", l->viewWillAppear);
    AddObserverIfSet(l, "kPalvoInterfaceWillChangeOrientation", l->interfaceWillChangeOrientation);
    AddObserverIfSet(l, "kPalvoInterfaceDidChangeOrientation", l->interfaceDidChangeOrientation);
}

void PalvoUnregisterViewControllerListener(const PalvoViewControllerListener* l)
{
    // Removal goes by the same address and the same six names used at registration, including
    // those whose handler was empty. A notification added to the registration has to be added to
    // this list as well, or its observer stays behind.
    for (const char* name : {"kPalvoViewDidDisappear", "kPalvoViewWillDisappear", "kPalvoViewDidAppear", "kPalvoViewWillAppear",
                             "kPalvoInterfaceWillChangeOrientation", "kPalvoInterfaceDidChangeOrientation"})
        PlatformNotificationCenter::Default().RemoveObserver(l, name);
}
