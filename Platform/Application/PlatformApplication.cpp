/*
 * Runs an application's life cycle and a tick-driven main loop on top of an exchangeable backend.
 * PlatformApplicationMain finds the delegate factory and the backend by name, publishes the
 * application through a shared pointer and calls Run. A turn of Run goes through the delayed calls
 * that are due, the backend's events, a wait for the next tick and then the display links.
 * Life-cycle changes reach the delegate first and the observers of the notification centre after
 * it. Delegate classes have to be registered before PlatformApplicationMain is called.
 */
#include "Platform/Application/PlatformApplication.h"

#include <algorithm>
#include <cstring>

#include "Platform/Application/PlatformBackends.h"

const char kPlatformDidFinishLaunchingNotification[] = "PlatformApplicationDidFinishLaunching";
const char kPlatformDidBecomeActiveNotification[] = "PlatformApplicationDidBecomeActive";
const char kPlatformWillResignActiveNotification[] = "PlatformApplicationWillResignActive";
const char kPlatformDidEnterBackgroundNotification[] = "PlatformApplicationDidEnterBackground";
const char kPlatformWillEnterForegroundNotification[] = "PlatformApplicationWillEnterForeground";
const char kPlatformWillTerminateNotification[] = "PlatformApplicationWillTerminate";
const char kPlatformScreenDidConnectNotification[] = "PlatformScreenDidConnect";
const char kPlatformScreenDidDisconnectNotification[] = "PlatformScreenDidDisconnect";

namespace
{
// Not an owner: it points at a local of PlatformApplicationMain and is null outside that call.
PlatformApplication* s_Shared;

struct DelegateClass
{
    std::string name;
    PlatformDelegateFactory factory;
};

// The function-local static is built on first use, so a registration made during static
// initialisation works whatever order the source files are initialised in.
std::vector<DelegateClass>& DelegateClasses()
{
    static std::vector<DelegateClass> classes;
    return classes;
}

struct BackendEntry
{
    const char* name;
    PlatformBackendFactory factory;
};

// Headless first: it is always there and the default.
const BackendEntry kBackends[] = {
    {"headless", &CreateHeadlessBackend},
    {"sdl", &CreateSDLBackend},
};
}

void PlatformApplicationDelegate::HandleQuitRequest()
{
    if (PlatformApplication* app = PlatformApplication::Shared())
        app->Terminate();
}

// Names stay unique: registering one again replaces its factory, so the last registration wins.
void PlatformRegisterDelegateClass(const char* name, PlatformDelegateFactory factory)
{
    for (DelegateClass& c : DelegateClasses())
    {
        if (c.name == name)
        {
            c.factory = factory;
            return;
        }
    }
    DelegateClasses().push_back(DelegateClass{name, factory});
}

PlatformNotificationCenter& PlatformNotificationCenter::Default()
{
    static PlatformNotificationCenter center;
    return center;
}

// Entries are kept in order of registration, which is also the order of delivery. Duplicates are
// not merged: adding the same observer and name twice means two calls per post.
void PlatformNotificationCenter::AddObserver(const void* observer, const std::string& name, Handler handler)
{
    m_Entries.push_back(Entry{observer, name, std::move(handler)});
}

void PlatformNotificationCenter::RemoveObserver(const void* observer, const std::string& name)
{
    m_Entries.erase(std::remove_if(m_Entries.begin(), m_Entries.end(),
                                   [&](const Entry& e) { return e.observer == observer && e.name == name; }),
                    m_Entries.end());
}

void PlatformNotificationCenter::RemoveObserver(const void* observer)
{
    m_Entries.erase(std::remove_if(m_Entries.begin(), m_Entries.end(), [&](const Entry& e) { return e.observer == observer; }),
                    m_Entries.end());
}

void PlatformNotificationCenter::Post(const std::string& name, const void* object, const std::map<std::string, std::string>& userInfo)
{
    PlatformNotification note;
    note.name = name;
    note.object = object;
    note.userInfo = userInfo;
    Deliver(note);
}

// Delivery is synchronous, so `argument` only has to live until this returns; a handler that needs
// it later must copy what it points to.
void PlatformNotificationCenter::PostArgument(const std::string& name, const void* object, const void* argument)
{
    PlatformNotification note;
    note.name = name;
    note.object = object;
    note.argument = argument;
    Deliver(note);
}

// Because of the copy, a handler removed by an earlier one in the same delivery is still called,
// so what it captures must outlive the delivery. One added meanwhile first hears the next post.
void PlatformNotificationCenter::Deliver(const PlatformNotification& note)
{
    const std::string& name = note.name;
    // Observers may come and go while the notification is delivered: deliver to a copy.
    std::vector<Handler> handlers;
    for (const Entry& e : m_Entries)
        if (e.name == name)
            handlers.push_back(e.handler);
    for (Handler& h : handlers)
        h(note);
}

void PlatformDisplayLink::AddToRunLoop()
{
    if (PlatformApplication* app = PlatformApplication::Shared())
        app->AddDisplayLink(this);
}

// The application holds plain pointers to its links, so an added link must be invalidated before
// it is destroyed.
void PlatformDisplayLink::Invalidate()
{
    if (PlatformApplication* app = PlatformApplication::Shared())
        app->RemoveDisplayLink(this);
}

PlatformApplication* PlatformApplication::Shared()
{
    return s_Shared;
}

PlatformApplication::PlatformApplication(PlatformApplicationDelegate* delegate, const PlatformLaunchConfig& config,
                                         std::unique_ptr<PlatformBackend> backend)
    : m_Delegate(delegate), m_Config(config), m_Backend(std::move(backend))
{
    // m_Screens owns the screens while m_ScreenList is the plain-pointer view given to callers.
    // The main screen goes in first and keeps index 0.
    m_Screens.push_back(std::make_unique<PlatformScreen>(config.screenSize, config.scale, true));
    m_ScreenList.push_back(m_Screens.back().get());
}

PlatformApplication::~PlatformApplication() = default;

const char* PlatformApplication::BackendName() const
{
    return m_Backend->Name();
}

// The delay becomes whole ticks, rounded down: at 60 ticks a second 0.5 s is 30 ticks, and 0.01 s
// is 0. Even a zero delay only queues the call, so it never runs inside this function.
void PlatformApplication::PerformAfterDelay(std::function<void()> call, double seconds)
{
    const int64_t ticks = seconds <= 0.0 ? 0 : static_cast<int64_t>(seconds * TicksPerSecond());
    m_Calls.push_back(DelayedCall{m_Ticks + ticks, std::move(call)});
}

double PlatformApplication::Now() const
{
    return m_Backend->Now(*this);
}

// The state changes last, so the delegate and the observers still see kActive while they are told.
void PlatformApplication::ResignActive()
{
    if (m_State != kActive)
        return;
    m_Delegate->WillResignActive();
    PlatformNotificationCenter::Default().Post(kPlatformWillResignActiveNotification, this);
    m_State = kInactive;
}

// kNotRunning is accepted for the launch. From kBackground the call is ignored; the way back leads
// through EnterForeground.
void PlatformApplication::BecomeActive()
{
    if (m_State != kInactive && m_State != kNotRunning)
        return;
    m_State = kActive;
    m_Delegate->DidBecomeActive();
    PlatformNotificationCenter::Default().Post(kPlatformDidBecomeActiveNotification, this);
}

void PlatformApplication::EnterBackground()
{
    ResignActive();
    // ResignActive has turned an active application into an inactive one by now. Any other state
    // here means it is not running or already in the background, and nothing is announced twice.
    if (m_State != kInactive)
        return;
    m_State = kBackground;
    m_Delegate->DidEnterBackground();
    PlatformNotificationCenter::Default().Post(kPlatformDidEnterBackgroundNotification, this);
}

void PlatformApplication::EnterForeground()
{
    if (m_State != kBackground)
        return;
    // kInactive has to be set before BecomeActive, which would ignore a background application.
    m_State = kInactive;
    m_Delegate->WillEnterForeground();
    PlatformNotificationCenter::Default().Post(kPlatformWillEnterForegroundNotification, this);
    BecomeActive();
}

void PlatformApplication::ReceiveMemoryWarning()
{
    m_Delegate->DidReceiveMemoryWarning();
}

void PlatformApplication::RotateDevice(int orientation)
{
    if (orientation < 1 || orientation > 4)
        return;
    // Stored even without a key window, so a later AttemptRotationToDeviceOrientation can apply
    // it. Values outside 1 to 4 leave the last orientation in place.
    m_DeviceOrientation = orientation;
    if (m_KeyWindow != nullptr)
        m_KeyWindow->RotateRoot(orientation, true);
}

void PlatformApplication::AttemptRotationToDeviceOrientation()
{
    if (m_KeyWindow != nullptr)
        m_KeyWindow->RotateRoot(m_DeviceOrientation, true);
}

void PlatformApplication::ConnectScreen(PlatformSize pixels)
{
    m_Screens.push_back(std::make_unique<PlatformScreen>(pixels, 1.0, false));
    // Listed before the post, so observers already find the new screen in Screens(). Appending
    // leaves the indexes of the others unchanged.
    m_ScreenList.push_back(m_Screens.back().get());
    PlatformNotificationCenter::Default().Post(kPlatformScreenDidConnectNotification, m_ScreenList.back());
}

// Later screens move down: with main, A and B listed, disconnecting index 1 removes A and puts B
// at 1.
bool PlatformApplication::DisconnectScreen(int index)
{
    if (index < 1 || index >= static_cast<int>(m_ScreenList.size()))
        return false;
    PlatformScreen* screen = m_ScreenList[static_cast<size_t>(index)];
    m_ScreenList.erase(m_ScreenList.begin() + index);
    PlatformNotificationCenter::Default().Post(kPlatformScreenDidDisconnectNotification, screen);
    // Observers may have connected or disconnected screens during the post, so the owning entry is
    // found by pointer and not by index.
    for (auto it = m_Screens.begin(); it != m_Screens.end(); ++it)
    {
        if (it->get() == screen)
        {
            m_Screens.erase(it);
            break;
        }
    }
    return true;
}

void PlatformApplication::RequestQuit()
{
    m_Delegate->HandleQuitRequest();
}

void PlatformApplication::LevelLoaded(int32_t level)
{
    m_Backend->LevelLoaded(*this, level);
}

// Only raises a flag. Run tests it after the delayed calls, after the events and at the top of
// each turn, so the caller's own work and the current batch still finish.
void PlatformApplication::Terminate()
{
    m_Terminating = true;
}

// Setting the same window again does not reach the backend, and neither does clearing it with
// null.
void PlatformApplication::SetKeyWindow(PlatformWindow* window)
{
    if (m_KeyWindow == window)
        return;
    m_KeyWindow = window;
    if (window != nullptr)
        m_Backend->WindowShown(*window);
}

void PlatformApplication::WindowResized(PlatformWindow* window)
{
    if (window != nullptr && window == m_KeyWindow)
        m_Backend->WindowResized(*window);
}

void PlatformApplication::AddDisplayLink(PlatformDisplayLink* link)
{
    if (link->m_Added)
        return;
    link->m_Added = true;
    link->m_Ticks = 0;
    m_Links.push_back(link);
    // The first link added becomes the one whose frames are counted. Once it is removed the role
    // stays open until another link is added.
    if (m_FrameLink == nullptr)
        m_FrameLink = link;
}

void PlatformApplication::RemoveDisplayLink(PlatformDisplayLink* link)
{
    link->m_Added = false;
    m_Links.erase(std::remove(m_Links.begin(), m_Links.end(), link), m_Links.end());
    if (m_FrameLink == link)
        m_FrameLink = nullptr;
}

// Due calls are moved out of m_Calls before any runs, because a call may queue more and so
// invalidate the iterators. Those due in the same turn run in the order they were queued.
void PlatformApplication::RunDueCalls()
{
    // Calls queued while these run wait for the next turn.
    std::vector<DelayedCall> due;
    for (auto it = m_Calls.begin(); it != m_Calls.end();)
    {
        if (it->dueTick <= m_Ticks)
        {
            due.push_back(std::move(*it));
            it = m_Calls.erase(it);
        }
        else
            ++it;
    }
    for (DelayedCall& c : due)
        c.call();
}

void PlatformApplication::FireDisplayLinks()
{
    // Actions may add or remove links, so the loop walks a copy and checks each link against the
    // live list. A removed link is skipped, and an added one waits for the next tick.
    const std::vector<PlatformDisplayLink*> links = m_Links;
    for (PlatformDisplayLink* link : links)
    {
        if (std::find(m_Links.begin(), m_Links.end(), link) == m_Links.end())
            continue;
        // A fixed frame rate is the frame rate: every tick is a frame.
        const int interval = m_Config.fixedFramesPerSecond > 0 ? 1 : link->m_FrameInterval;
        // The count starts at 0 when the link is added, so with an interval of 2 tick 1 is skipped
        // and tick 2 fires, which makes 30 frames a second at 60 ticks.
        if (++link->m_Ticks % interval != 0)
            continue;
        // Counted before the pause test: a paused frame link still advances m_Frames, so a frame
        // limit is reached all the same.
        if (link == m_FrameLink)
            ++m_Frames;
        if (!link->m_Paused)
            link->m_Action();
    }
}

int PlatformApplication::Run()
{
    m_Delegate->WillFinishLaunching();
    m_Delegate->DidFinishLaunching();
    PlatformNotificationCenter::Default().Post(kPlatformDidFinishLaunchingNotification, this);
    BecomeActive();
    // The launch's windows are seen before the calls it scheduled (the engine's start) run.
    m_Backend->DrawWindows(*this);
    while (!m_Terminating)
    {
        RunDueCalls();
        if (m_Terminating)
            break;
        m_Backend->PumpEvents(*this);
        if (m_Terminating)
            break;
        // With a limit of 3 the loop ends on the turn after the third frame, before another wait.
        // A negative limit never ends it, and no limit applies while there is no frame link.
        if (m_FrameLink != nullptr && m_Config.frames >= 0 && m_Frames >= m_Config.frames)
            break;
        // With no frame link, no queued call and nothing pending in the backend, the loop ends by
        // itself.
        if (m_FrameLink == nullptr && m_Calls.empty() && !m_Backend->HasPendingWork(*this))
            break;
        m_Backend->WaitForTick(*this);
        ++m_Ticks;
        FireDisplayLinks();
    }
    // Set before the farewell, so the delegate and the observers see kNotRunning in GetState().
    m_State = kNotRunning;
    m_Delegate->WillTerminate();
    PlatformNotificationCenter::Default().Post(kPlatformWillTerminateNotification, this);
    return 0;
}

std::vector<std::string> PlatformBackendNames()
{
    std::vector<std::string> names;
    for (const BackendEntry& b : kBackends)
        names.push_back(b.name);
    return names;
}

int PlatformApplicationMain(const char* delegateClassName, const PlatformLaunchConfig& config, std::string& error)
{
    PlatformDelegateFactory factory = nullptr;
    for (const DelegateClass& c : DelegateClasses())
        if (c.name == delegateClassName)
            factory = c.factory;
    if (factory == nullptr)
    {
        error = std::string("no application delegate class named '") + delegateClassName + "'";
        return 1;
    }
    PlatformBackendFactory backendFactory = nullptr;
    for (const BackendEntry& b : kBackends)
        if (config.backend == b.name)
            backendFactory = b.factory;
    if (backendFactory == nullptr)
    {
        error = "no platform backend named '" + config.backend + "'";
        return 1;
    }
    // Created only after both names were found, so an unknown name returns 1 without building
    // anything. Declared before `app`, it is also destroyed after it when an exception unwinds
    // this frame.
    std::unique_ptr<PlatformApplicationDelegate> delegate(factory());
    PlatformApplication app(delegate.get(), config, backendFactory());
    // However the run ends, an exception from a delegate included, the shared application must
    // not outlive this frame.
    struct SharedScope
    {
        explicit SharedScope(PlatformApplication* a) { s_Shared = a; }
        ~SharedScope() { s_Shared = nullptr; }
    } shared(&app);
    // A failed Start leaves its message in `error` and returns without Run or Stop being called.
    if (!app.m_Backend->Start(app, error))
        return 1;
    const int code = app.Run();
    app.m_Backend->Stop();
    // Destroyed by hand while `app` and the shared pointer still exist, so the delegate's
    // destructor can still reach the application, though its backend has stopped.
    delegate.reset();
    return code;
}

// Without a running application the answer is 1, the same as with the main screen alone.
int PalvoGetDisplayCount()
{
    return s_Shared != nullptr ? static_cast<int>(s_Shared->Screens().size()) : 1;
}

void PlatformAttemptRotationToDeviceOrientation()
{
    if (s_Shared != nullptr)
        s_Shared->AttemptRotationToDeviceOrientation();
}

namespace
{
// Kept outside the application object, so it can be set before a run and survives one. Its zero
// start value means the timer is enabled.
bool s_IdleTimerDisabled;
}

bool PlatformIsIdleTimerEnabled()
{
    return !s_IdleTimerDisabled;
}

void PlatformSetIdleTimerEnabled(bool enabled)
{
    s_IdleTimerDisabled = !enabled;
}
