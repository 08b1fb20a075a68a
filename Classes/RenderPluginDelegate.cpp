/*
 * Hooks a render plug-in delegate up to life-cycle notices and passes messages on to a list of
 * delegates. The main display message starts it all: it stores the surface and fills one listener
 * with handlers, which call the delegate's own virtual methods. In the array delegate those
 * methods loop over the elements, so a single subscription serves the whole list.
 */
#include "Classes/RenderPluginDelegate.h"

RenderPluginDelegate::~RenderPluginDelegate()
{
    // The subscriptions outlive no delegate: the notification centre keeps no dangling handler.
    PlatformNotificationCenter::Default().RemoveObserver(&m_Listener);
}

void RenderPluginDelegate::MainDisplayInited(PalvoDisplaySurfaceBase* surface)
{
    m_MainDisplaySurface = surface;
    using Handler = std::function<void(const PlatformNotification&)>;
    // RespondsTo is asked once, at this point; a message it declines gets an empty handler. A
    // later change of answer has no effect on the listener until this method runs again.
    auto subscribe = [this](RenderPluginMessage message, Handler handler) { return RespondsTo(message) ? handler : Handler(); };
    m_Listener.didFinishLaunching = subscribe(kRenderPluginDidFinishLaunching, [this](const PlatformNotification& n) { DidFinishLaunching(n); });
    m_Listener.didBecomeActive = subscribe(kRenderPluginDidBecomeActive, [this](const PlatformNotification& n) { DidBecomeActive(n); });
    m_Listener.willResignActive = subscribe(kRenderPluginWillResignActive, [this](const PlatformNotification& n) { WillResignActive(n); });
    m_Listener.didEnterBackground = subscribe(kRenderPluginDidEnterBackground, [this](const PlatformNotification& n) { DidEnterBackground(n); });
    m_Listener.willEnterForeground = subscribe(kRenderPluginWillEnterForeground, [this](const PlatformNotification& n) { WillEnterForeground(n); });
    m_Listener.willTerminate = subscribe(kRenderPluginWillTerminate, [this](const PlatformNotification& n) { WillTerminate(n); });
    // A second call subscribes once, not twice.
    PlatformNotificationCenter::Default().RemoveObserver(&m_Listener);
    PalvoRegisterLifeCycleListener(&m_Listener);
}

template<class Send>
void RenderPluginArrayDelegate::Forward(RenderPluginMessage message, Send send)
{
    // Walks the live vector, so an element must not call SetDelegateArray on this array while it
    // handles a message. Null entries are skipped.
    for (const auto& element : m_DelegateArray)
        if (element != nullptr && element->RespondsTo(message))
            send(*element);
}

void RenderPluginArrayDelegate::MainDisplayInited(PalvoDisplaySurfaceBase* surface)
{
    // The base call comes first, so the array has its surface and subscription before the elements
    // hear of the display.
    RenderPluginDelegate::MainDisplayInited(surface);
    Forward(kRenderPluginMainDisplayInited, [surface](RenderPluginDelegateProtocol& d) { d.MainDisplayInited(surface); });
}

bool RenderPluginArrayDelegate::RespondsTo(RenderPluginMessage message) const
{
    // True even for an empty array, because Forward asks each element again. The launch notice is
    // the exception: the array has no override that would forward it.
    return message != kRenderPluginDidFinishLaunching;
}

void RenderPluginArrayDelegate::OnBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params)
{
    // Elements share one params object, so a later element sees what an earlier one changed.
    Forward(kRenderPluginOnBeforeMainDisplaySurfaceRecreate, [params](RenderPluginDelegateProtocol& d) { d.OnBeforeMainDisplaySurfaceRecreate(params); });
}

void RenderPluginArrayDelegate::OnAfterMainDisplaySurfaceRecreate()
{
    Forward(kRenderPluginOnAfterMainDisplaySurfaceRecreate, [](RenderPluginDelegateProtocol& d) { d.OnAfterMainDisplaySurfaceRecreate(); });
}

void RenderPluginArrayDelegate::OnFrameResolved()
{
    Forward(kRenderPluginOnFrameResolved, [](RenderPluginDelegateProtocol& d) { d.OnFrameResolved(); });
}

// Each expansion overrides the virtual method that the base class's handler calls, which is how a
// notice reaches the elements.
#define PALVO_FORWARD_NOTIFICATION(Method, message) \
    void RenderPluginArrayDelegate::Method(const PlatformNotification& n) \
    { \
        Forward(message, [&n](RenderPluginDelegateProtocol& d) { d.Method(n); }); \
    }
PALVO_FORWARD_NOTIFICATION(DidBecomeActive, kRenderPluginDidBecomeActive)
PALVO_FORWARD_NOTIFICATION(WillResignActive, kRenderPluginWillResignActive)
PALVO_FORWARD_NOTIFICATION(DidEnterBackground, kRenderPluginDidEnterBackground)
PALVO_FORWARD_NOTIFICATION(WillEnterForeground, kRenderPluginWillEnterForeground)
PALVO_FORWARD_NOTIFICATION(WillTerminate, kRenderPluginWillTerminate)
#undef PALVO_FORWARD_NOTIFICATION
