// The headless backend: no window, a virtual clock (60 Hz, or the fixed frame rate) that
// advances one tick per run-loop turn without waiting, and the launch's script of events.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>

#include "Platform/Application/PlatformBackends.h"
#include "Platform/Application/PlatformInput.h"
#include "Platform/Application/PlatformViews.h"
#include "Platform/GameControllers/PlatformGameControllers.h"
#include "Platform/Motion/PlatformMotion.h"

namespace
{
// Plays the script through one cursor, strictly in order. PumpEvents takes the events that are
// due, an await-level holds back those behind it, and LevelLoaded lets them go again. Script
// positions are counted in frames, while the clock is counted in ticks.
class HeadlessBackend : public PlatformBackend
{
public:
    const char* Name() const override { return "headless"; }

    bool Start(PlatformApplication& app, std::string& error) override
    {
        const PlatformSize size = app.Config().screenSize;
        // Written as negated comparisons so that a NaN, which compares false with everything, is
        // refused along with zero and negative values.
        if (!(size.width > 0.0) || !(size.height > 0.0) || !(app.Config().scale > 0.0))
        {
            error = "the headless screen needs a size and a scale above 0";
            return false;
        }
        m_Events = app.Config().events;
        return true;
    }

    void PumpEvents(PlatformApplication& app) override
    {
        // An event is due once the frames since the segment's start reach its number: with a start
        // of 100, frame 5 comes at frame 105. Several can be due in one turn, and one with a lower
        // number than its predecessor still waits for that predecessor.
        while (m_AwaitedLevel < 0 && m_Next < m_Events.size() && m_Events[m_Next].frame <= app.Frames() - m_SegmentStart)
        {
            // The cursor moves on before the delivery, so a handler that leads back into this
            // backend finds the event already taken.
            const ScriptedEvent event = m_Events[m_Next++];
            if (event.kind == ScriptedEvent::kAwaitLevel)
                m_AwaitedLevel = event.level;
            else if (event.kind == ScriptedEvent::kTouch)
                DeliverTouch(app, event);
            else if (event.kind == ScriptedEvent::kKey)
                PlatformDeliverKey(event.key, event.down);
            else
                Deliver(app, event);
        }
        // Samples of this turn reach the application before its frame.
        PlatformWaitForMotionQueues();
    }

    // Time comes from the tick count alone, so returning at once changes nothing in what Now
    // reports.
    void WaitForTick(PlatformApplication&) override {}

    // Ticks over the rate, each time from the whole count: no error adds up.
    double Now(const PlatformApplication& app) const override { return static_cast<double>(app.Ticks()) / app.TicksPerSecond(); }

    // Events held behind an await-level still count as pending. The await-level itself does not
    // once it has been taken, even though its level may not have loaded yet.
    bool HasPendingWork(const PlatformApplication&) const override { return m_Next < m_Events.size(); }

    // The lines after an await-level count their frames from the awaited load.
    void LevelLoaded(PlatformApplication& app, int32_t level) override
    {
        // Loads are not remembered: one that ends before its await-level is taken does not satisfy
        // it, and a load of some other level leaves the script waiting.
        if (level != m_AwaitedLevel)
            return;
        m_AwaitedLevel = -1;
        // If the awaited load ends at frame 240, a following line for frame 10 is due at frame
        // 250.
        m_SegmentStart = app.Frames();
    }

private:
    // The script's position is in window points from the top left.
    void DeliverTouch(PlatformApplication& app, const ScriptedEvent& event)
    {
        // The tracker lives as long as the backend, so the phases of one finger can arrive as
        // separate events in different turns.
        m_Tracker.Deliver(app.KeyWindow(), event.finger, event.phase, event.x, event.y, Now(app), app.Config().screenSize);
    }

    // Handles the kinds that need nothing from the backend's own state, which is why it can be
    // static. Touches, keys and await-levels are taken in PumpEvents and have empty cases here.
    // With no default, compiler warnings can point out a newly added kind that has no case.
    static void Deliver(PlatformApplication& app, const ScriptedEvent& event)
    {
        switch (event.kind)
        {
            case ScriptedEvent::kResign: app.ResignActive(); break;
            case ScriptedEvent::kBecomeActive: app.BecomeActive(); break;
            case ScriptedEvent::kBackground: app.EnterBackground(); break;
            case ScriptedEvent::kForeground: app.EnterForeground(); break;
            case ScriptedEvent::kMemoryWarning: app.ReceiveMemoryWarning(); break;
            case ScriptedEvent::kOrient: app.RotateDevice(event.orientation); break;
            case ScriptedEvent::kDisplayConnect: app.ConnectScreen(PlatformSize{double(event.width), double(event.height)}); break;
            case ScriptedEvent::kQuit: app.RequestQuit(); break;
            case ScriptedEvent::kTouch:
            case ScriptedEvent::kKey: break;
            case ScriptedEvent::kDisplayDisconnect:
                // A display the script names wrongly is reported and the run goes on.
                if (!app.DisconnectScreen(event.displayIndex))
                    std::fprintf(stderr, "display-disconnect %d: there is no display %d\n", event.displayIndex, event.displayIndex);
                break;
            case ScriptedEvent::kMessage: app.Delegate()->ReceiveScriptedMessage(event); break;
            case ScriptedEvent::kText: PlatformTextInput::Shared().Type(event.stringValue); break;
            case ScriptedEvent::kTextDone: PlatformTextInput::Shared().PressDone(); break;
            case ScriptedEvent::kTextCancel: PlatformTextInput::Shared().PressCancel(); break;
            case ScriptedEvent::kAccel:
                // The sample is stamped with the application's time, not the host's, so it agrees
                // with the virtual clock.
                PlatformDeliverAcceleration(PlatformAccelerometerData{event.values[0], event.values[1], event.values[2], app.Now()});
                break;
            case ScriptedEvent::kLocation:
            case ScriptedEvent::kHeading:
            case ScriptedEvent::kLocationFailed: DeliverLocation(app, event); break;
            case ScriptedEvent::kControllerConnect:
            case ScriptedEvent::kControllerDisconnect:
            case ScriptedEvent::kControllerButton:
            case ScriptedEvent::kControllerAxis: DriveController(event); break;
            case ScriptedEvent::kAudioDeviceChange: app.Delegate()->AudioDeviceListChanged(); break;
            case ScriptedEvent::kNetServer:
            case ScriptedEvent::kNetConnect:
            case ScriptedEvent::kNetDisconnect:
            case ScriptedEvent::kNetUseProxy:
            case ScriptedEvent::kNetNat:
            case ScriptedEvent::kNetRegister:
            case ScriptedEvent::kNetQuery:
            case ScriptedEvent::kNetUnregister:
            // All the network kinds share one entry point; the event is passed whole so that the
            // receiver still has its kind and fields.
            case ScriptedEvent::kNetTest: app.Delegate()->ReceiveNetworkEvent(event); break;
            case ScriptedEvent::kAd: app.Delegate()->ReceiveAdEvent(event); break;
            case ScriptedEvent::kLocalNotification:
            case ScriptedEvent::kRemoteNotification:
            case ScriptedEvent::kDeviceToken:
            case ScriptedEvent::kRegisterFailed: app.Delegate()->ReceiveNotificationEvent(event); break;
            case ScriptedEvent::kAwaitLevel: break;
            case ScriptedEvent::kDismiss:
            case ScriptedEvent::kGameCenterSignOut: app.Delegate()->ReceiveGameServiceEvent(event); break;
        }
    }

    // The script's controllers are SDL virtual ones.
    static void DriveController(const ScriptedEvent& event)
    {
        // Stays false unless a call below succeeds, so the one report at the end serves every kind
        // of failure.
        bool ok = false;
        switch (event.kind)
        {
            case ScriptedEvent::kControllerConnect: ok = PlatformConnectVirtualController(event.controller, event.extended); break;
            case ScriptedEvent::kControllerDisconnect: ok = PlatformDisconnectVirtualController(event.controller); break;
            case ScriptedEvent::kControllerButton: ok = PlatformSetVirtualControllerElement(event.controller, event.control, event.down); break;
            case ScriptedEvent::kControllerAxis:
                // The script holds doubles, but an axis takes a float; only the first value is
                // used.
                ok = PlatformSetVirtualControllerAxis(event.controller, event.control, static_cast<float>(event.values[0]));
                break;
            default: break;
        }
        if (!ok)
            std::fprintf(stderr, "line %d: controller %d is not connected, or not as this line needs\n", event.line, event.controller);
    }

    // Location reports carry the virtual clock as their time.
    static void DeliverLocation(PlatformApplication& app, const ScriptedEvent& event)
    {
        // Looked up for each event, since the delegate may be set or cleared during the run. With
        // none set the report is dropped, not kept for later.
        PlatformLocationDelegate* delegate = PlatformGetLocationDelegate();
        if (delegate == nullptr)
            return;
        // The five values fill the structs by position, so the script's order must match the
        // members' order. The time goes first in a location but last in a heading.
        const double* v = event.values;
        if (event.kind == ScriptedEvent::kLocation)
            delegate->DidUpdateLocations({PlatformLocation{app.Now(), v[0], v[1], v[2], v[3], v[4]}});
        else if (event.kind == ScriptedEvent::kHeading)
            delegate->DidUpdateHeading(PlatformHeading{v[0], v[1], v[2], v[3], v[4], app.Now()});
        else
            delegate->DidFail();
    }

    // Copied whole from the configuration in Start and not changed by the deliveries; only the
    // cursor moves.
    std::vector<ScriptedEvent> m_Events;
    // The level the script is waiting for, or -1 for none. Any negative value reads as not
    // waiting, so an awaited level has to be 0 or above.
    int32_t m_AwaitedLevel = -1;
    // The frame from which event frames are counted: 0 until the first awaited load.
    int64_t m_SegmentStart = 0;
    PlatformTouchTracker m_Tracker;  // by the script's finger
    // Index of the next event to take. It only grows, and equals the list's size when the script
    // is used up.
    size_t m_Next = 0;
};
}

// The caller owns the backend. Until Start has run its script is empty, so pumping delivers no
// events and no work is pending.
std::unique_ptr<PlatformBackend> CreateHeadlessBackend()
{
    return std::make_unique<HeadlessBackend>();
}
