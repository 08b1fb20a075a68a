#pragma once

// Render plug-in delegates: native rendering plug-ins learn the main display's surface record,
// hear when that surface is rebuilt and when each frame is resolved, and follow the life cycle.
// The application delegate holds one (`renderDelegate`); the array delegate fans every message
// out to several. Main thread.

#include <memory>
#include <vector>

#include "Classes/PalvoAppController.h"
#include "Classes/Palvo/DisplaySurface.h"

// The messages a delegate may answer; all but mainDisplayInited are optional.
enum RenderPluginMessage
{
    kRenderPluginMainDisplayInited,
    kRenderPluginOnBeforeMainDisplaySurfaceRecreate,
    kRenderPluginOnAfterMainDisplaySurfaceRecreate,
    kRenderPluginOnFrameResolved,
    kRenderPluginDidFinishLaunching,
    kRenderPluginDidBecomeActive,
    kRenderPluginWillResignActive,
    kRenderPluginDidEnterBackground,
    kRenderPluginWillEnterForeground,
    kRenderPluginWillTerminate,
};

// What a render delegate answers. An optional message is sent only when RespondsTo says so.
class RenderPluginDelegateProtocol
{
public:
    virtual ~RenderPluginDelegateProtocol() = default;
    virtual void MainDisplayInited(PalvoDisplaySurfaceBase* surface) = 0;
    virtual bool RespondsTo(RenderPluginMessage message) const { return message == kRenderPluginMainDisplayInited; }
    virtual void OnBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams*) {}
    virtual void OnAfterMainDisplaySurfaceRecreate() {}
    virtual void OnFrameResolved() {}
    virtual void DidFinishLaunching(const PlatformNotification&) {}
    virtual void DidBecomeActive(const PlatformNotification&) {}
    virtual void WillResignActive(const PlatformNotification&) {}
    virtual void DidEnterBackground(const PlatformNotification&) {}
    virtual void WillEnterForeground(const PlatformNotification&) {}
    virtual void WillTerminate(const PlatformNotification&) {}
};

// Remembers the main display's record and, at mainDisplayInited, subscribes to the life-cycle
// notices it responds to. A subclass overriding MainDisplayInited calls this one first.
class RenderPluginDelegate : public RenderPluginDelegateProtocol
{
public:
    ~RenderPluginDelegate() override;
    void MainDisplayInited(PalvoDisplaySurfaceBase* surface) override;
    PalvoDisplaySurfaceBase* MainDisplaySurface() const { return m_MainDisplaySurface; }

protected:
    PalvoDisplaySurfaceBase* m_MainDisplaySurface = nullptr;  // not owned

private:
    LifeCycleListener m_Listener;
};

// Forwards every message, in array order, to the elements that respond to it.
class RenderPluginArrayDelegate : public RenderPluginDelegate
{
public:
    using DelegateArray = std::vector<std::shared_ptr<RenderPluginDelegateProtocol>>;

    void MainDisplayInited(PalvoDisplaySurfaceBase* surface) override;
    bool RespondsTo(RenderPluginMessage message) const override;
    void OnBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params) override;
    void OnAfterMainDisplaySurfaceRecreate() override;
    void OnFrameResolved() override;
    void DidBecomeActive(const PlatformNotification& n) override;
    void WillResignActive(const PlatformNotification& n) override;
    void DidEnterBackground(const PlatformNotification& n) override;
    void WillEnterForeground(const PlatformNotification& n) override;
    void WillTerminate(const PlatformNotification& n) override;

    const DelegateArray& GetDelegateArray() const { return m_DelegateArray; }
    void SetDelegateArray(DelegateArray array) { m_DelegateArray = std::move(array); }

private:
    template<class Send>
    void Forward(RenderPluginMessage message, Send send);
    DelegateArray m_DelegateArray;
};
