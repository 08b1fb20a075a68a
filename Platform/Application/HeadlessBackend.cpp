// The headless backend: no window, a virtual 60 Hz clock that advances one tick per run-loop
// turn without waiting, and the launch's script of events.

#include <cstddef>
#include <cstdio>

#include "Platform/Application/PlatformBackends.h"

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
            Deliver(app, event);
        }
    }

    void WaitForTick(PlatformApplication&) override {}

    double Now(const PlatformApplication& app) const override { return static_cast<double>(app.Ticks()) / 60.0; }

    bool HasPendingWork(const PlatformApplication&) const override { return m_Next < m_Events.size(); }

private:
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
            case ScriptedEvent::kDisplayDisconnect:
                if (!app.DisconnectScreen(event.displayIndex))
                    std::fprintf(stderr, "display-disconnect %d: there is no display %d\n", event.displayIndex, event.displayIndex);
                break;
            case ScriptedEvent::kMessage: app.Delegate()->ReceiveScriptedMessage(event); break;
        }
    }

    std::vector<ScriptedEvent> m_Events;
    size_t m_Next = 0;
};
}

std::unique_ptr<PlatformBackend> CreateHeadlessBackend()
{
    return std::make_unique<HeadlessBackend>();
}
