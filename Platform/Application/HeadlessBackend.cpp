// The headless backend: no window, a virtual 60 Hz clock that advances one tick per run-loop
// turn without waiting, and the launch's script of events.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>

#include "Platform/Application/PlatformBackends.h"
#include "Platform/Application/PlatformInput.h"

namespace
{
class HeadlessBackend : public PlatformBackend
{
public:
    const char* Name() const override { return "headless"; }

    bool Start(PlatformApplication& app, std::string& error) override
    {
        const PlatformSize size = app.Config().screenSize;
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
        while (m_Next < m_Events.size() && m_Events[m_Next].frame <= app.Frames())
        {
            const ScriptedEvent event = m_Events[m_Next++];
            if (event.kind == ScriptedEvent::kTouch)
                DeliverTouch(app, event);
            else if (event.kind == ScriptedEvent::kKey)
                PlatformDeliverKey(event.key, event.down);
            else
                Deliver(app, event);
        }
    }

    void WaitForTick(PlatformApplication&) override {}

    double Now(const PlatformApplication& app) const override { return static_cast<double>(app.Ticks()) / 60.0; }

    bool HasPendingWork(const PlatformApplication&) const override { return m_Next < m_Events.size(); }

private:
    // The script's position is in screen pixels from the bottom left; the system reports view
    // points from the top left, here of a view as large as the screen in pixels.
    void DeliverTouch(PlatformApplication& app, const ScriptedEvent& event)
    {
        const double width = app.Config().screenSize.width * app.Config().scale;
        const double height = app.Config().screenSize.height * app.Config().scale;
        PlatformTouch touch;
        auto known = m_Touches.find(event.finger);
        if (known != m_Touches.end() && event.phase != 0)
            touch = known->second;
        else
        {
            touch.previousX = event.x;
            touch.previousY = height - event.y;
        }
        // Tokens that stay the same for the whole contact; never dereferenced.
        touch.identity = reinterpret_cast<const void*>(static_cast<uintptr_t>(event.finger) + 1);
        touch.phase = event.phase;
        if (known != m_Touches.end() && event.phase != 0)
        {
            touch.previousX = touch.x;
            touch.previousY = touch.y;
        }
        touch.x = event.x;
        touch.y = height - event.y;
        touch.viewWidth = width;
        touch.viewHeight = height;
        touch.timestamp = Now(app);
        if (event.phase == 3 || event.phase == 4)
            m_Touches.erase(event.finger);
        else
            m_Touches[event.finger] = touch;
        std::vector<PlatformTouch> all;
        for (const auto& entry : m_Touches)
            all.push_back(entry.second);
        if (event.phase == 3 || event.phase == 4)
            all.push_back(touch);
        PlatformDeliverTouches({touch}, all);
    }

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
                if (!app.DisconnectScreen(event.displayIndex))
                    std::fprintf(stderr, "display-disconnect %d: there is no display %d\n", event.displayIndex, event.displayIndex);
                break;
            case ScriptedEvent::kMessage: app.Delegate()->ReceiveScriptedMessage(event); break;
            case ScriptedEvent::kAudioDeviceChange: app.Delegate()->AudioDeviceListChanged(); break;
        }
    }

    std::vector<ScriptedEvent> m_Events;
    std::map<int, PlatformTouch> m_Touches;  // by the script's finger: the contacts going on
    size_t m_Next = 0;
};
}

std::unique_ptr<PlatformBackend> CreateHeadlessBackend()
{
    return std::make_unique<HeadlessBackend>();
}
