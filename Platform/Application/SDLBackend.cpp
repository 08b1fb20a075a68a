// The windowed backend: the key window is an SDL2 window; its focus, minimising, resizing and
// closing become the application's life-cycle events. Ticks follow real time at 60 Hz.

#include <SDL.h>

#include <cstring>
#include <vector>

#include "Platform/Application/PlatformBackends.h"
#include "Platform/Application/PlatformRendering.h"

namespace
{
class SDLBackend : public PlatformBackend
{
public:
    const char* Name() const override { return "sdl"; }

    bool Start(PlatformApplication& app, std::string& error) override
    {
        if (!(app.Config().screenSize.width > 0.0) || !(app.Config().screenSize.height > 0.0) || !(app.Config().scale > 0.0))
        {
            error = "the window needs a size and a scale above 0";
            return false;
        }
        // Frames reach the window as pixels of its plain surface: a GL-backed window surface would
        // make a second GL context current beside the engine's.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        {
            error = std::string("the windowed backend cannot start: ") + SDL_GetError();
            return false;
        }
        m_Started = true;
        m_Start = SDL_GetPerformanceCounter();
        m_NextTick = m_Start;
        return true;
    }

    void Stop() override
    {
        if (m_Window != nullptr)
            SDL_DestroyWindow(m_Window);
        m_Window = nullptr;
        if (m_Started)
            SDL_Quit();
        m_Started = false;
    }

    void WindowShown(PlatformWindow& window) override
    {
        const PlatformSize size = window.Bounds().Size();
        if (m_Window == nullptr)
        {
            m_Window = SDL_CreateWindow(m_Title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, static_cast<int>(size.width),
                                        static_cast<int>(size.height), SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
            if (m_Window == nullptr)
            {
                SDL_Log("cannot create the window: %s", SDL_GetError());
                return;
            }
        }
        m_Shown = &window;
        window.SetNativeHandle(m_Window);
    }

    void WindowResized(PlatformWindow& window) override
    {
        if (m_Window == nullptr || &window != m_Shown)
            return;
        const PlatformSize size = window.Bounds().Size();
        int w = 0, h = 0;
        SDL_GetWindowSize(m_Window, &w, &h);
        if (w != static_cast<int>(size.width) || h != static_cast<int>(size.height))
            SDL_SetWindowSize(m_Window, static_cast<int>(size.width), static_cast<int>(size.height));
    }

    void PumpEvents(PlatformApplication& app) override
    {
        SDL_Event e;
        while (SDL_PollEvent(&e))
        {
            if (e.type == SDL_QUIT)
            {
                app.RequestQuit();
                continue;
            }
            if (e.type != SDL_WINDOWEVENT || m_Window == nullptr || e.window.windowID != SDL_GetWindowID(m_Window))
                continue;
            switch (e.window.event)
            {
                case SDL_WINDOWEVENT_FOCUS_LOST: app.ResignActive(); break;
                case SDL_WINDOWEVENT_FOCUS_GAINED: app.BecomeActive(); break;
                case SDL_WINDOWEVENT_MINIMIZED: app.EnterBackground(); break;
                case SDL_WINDOWEVENT_RESTORED: app.EnterForeground(); break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    if (m_Shown != nullptr)
                    {
                        const PlatformSize now = m_Shown->Bounds().Size();
                        const PlatformSize size{double(e.window.data1), double(e.window.data2)};
                        if (size != now)
                            m_Shown->ResizeTo(size);
                    }
                    break;
                case SDL_WINDOWEVENT_CLOSE: app.RequestQuit(); break;
                default: break;
            }
        }
    }

    void WaitForTick(PlatformApplication&) override
    {
        const uint64_t frequency = SDL_GetPerformanceFrequency();
        m_NextTick += frequency / 60;
        const uint64_t now = SDL_GetPerformanceCounter();
        if (now < m_NextTick)
            SDL_Delay(static_cast<Uint32>((m_NextTick - now) * 1000 / frequency));
        else if (now - m_NextTick > frequency / 10)
            m_NextTick = now;  // far behind (a long frame): do not try to catch up
    }

    double Now(const PlatformApplication&) const override
    {
        return static_cast<double>(SDL_GetPerformanceCounter() - m_Start) / static_cast<double>(SDL_GetPerformanceFrequency());
    }

    bool HasPendingWork(const PlatformApplication&) const override { return m_Window != nullptr; }

private:
    std::string m_Title = "palvo";
    SDL_Window* m_Window = nullptr;
    PlatformWindow* m_Shown = nullptr;
    bool m_Started = false;
    uint64_t m_Start = 0;
    uint64_t m_NextTick = 0;
};
}

std::unique_ptr<PlatformBackend> CreateSDLBackend()
{
    return std::make_unique<SDLBackend>();
}

bool PlatformShowPixelsInWindow(void* nativeWindow, const uint8_t* rgba, int width, int height)
{
    SDL_Window* window = static_cast<SDL_Window*>(nativeWindow);
    if (window == nullptr || rgba == nullptr || width <= 0 || height <= 0)
        return false;
    SDL_Surface* target = SDL_GetWindowSurface(window);
    if (target == nullptr)
        return false;
    // The frame comes bottom row first; the window's rows start at the top. The window is in
    // points, the frame in pixels: it is scaled to the window.
    std::vector<uint8_t> rows(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y)
        std::memcpy(&rows[static_cast<size_t>(y) * rowBytes], rgba + static_cast<size_t>(height - 1 - y) * rowBytes, rowBytes);
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormatFrom(rows.data(), width, height, 32, width * 4, SDL_PIXELFORMAT_ABGR8888);
    if (frame == nullptr)
        return false;
    SDL_SetSurfaceBlendMode(frame, SDL_BLENDMODE_NONE);
    const bool shown = SDL_BlitScaled(frame, nullptr, target, nullptr) == 0 && SDL_UpdateWindowSurface(window) == 0;
    SDL_FreeSurface(frame);
    return shown;
}
