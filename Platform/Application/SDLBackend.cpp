// The windowed backend: the key window is an SDL2 window; its focus, minimising, resizing and
// closing become the application's life-cycle events. Ticks follow real time at 60 Hz.

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "Platform/Application/PlatformBackends.h"
#include "Platform/Application/PlatformInput.h"
#include "Platform/Application/PlatformViews.h"
#include "Platform/Motion/PlatformMotion.h"
#include "Platform/Application/PlatformRendering.h"
#include "Platform/Library/PlatformLibrary.h"

namespace
{
// SDL2 (and the display, sound and input libraries under it) is opened when a window is asked
// for: the headless player never loads it.
#define PALVO_SDL_FUNCTIONS(X)                                                                                                          \
    X(Init) X(Quit) X(SetHint) X(GetError) X(Log) X(CreateWindow) X(DestroyWindow) X(GetWindowID) X(GetWindowSize) X(SetWindowSize)   \
    X(PollEvent) X(Delay) X(GetPerformanceCounter) X(GetPerformanceFrequency) X(GetWindowSurface) X(CreateRGBSurfaceWithFormatFrom) \
    X(SetSurfaceBlendMode) X(UpperBlit) X(UpperBlitScaled) X(UpdateWindowSurface) X(FreeSurface) X(GetCurrentVideoDriver)       \
    X(GetKeyName) X(StartTextInput)

struct SDLFunctions
{
#define PALVO_SDL_DECLARE(name) decltype(&::SDL_##name) name = nullptr;
    PALVO_SDL_FUNCTIONS(PALVO_SDL_DECLARE)
#undef PALVO_SDL_DECLARE
};

SDLFunctions s_SDL;

bool BindSDL(const PlatformLibrary& library, std::string& error)
{
    bool ok = true;
#define PALVO_SDL_BIND(name) ok = ok && library.Bind(s_SDL.name, "SDL_" #name, error);
    PALVO_SDL_FUNCTIONS(PALVO_SDL_BIND)
#undef PALVO_SDL_BIND
    return ok;
}

bool LoadSDL(std::string& error)
{
    static PlatformLibrary library("libSDL2-2.0.so.0");
    return library.Open(error, &BindSDL);
}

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
        if (app.Config().fixedFramesPerSecond > 0)
        {
            error = "a fixed frame rate is the headless clock's; a window runs at real time";
            return false;
        }
        // A desktop has no accelerometer.
        PlatformSetAccelerometerAvailable(false);
        // Frames reach the window as pixels of its plain surface: a GL-backed window surface would
        // make a second GL context current beside the engine's.
        std::string loadError;
        if (!LoadSDL(loadError))
        {
            error = "the windowed backend cannot start: " + loadError;
            return false;
        }
        s_SDL.SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        // The window stands for a touch screen, where every touch lands: the desktop habit of
        // swallowing the click that focuses a window would drop a touch (and, as the library
        // times it by when it reads its events, more often the busier the machine).
        s_SDL.SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
        if (s_SDL.Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        {
            error = std::string("the windowed backend cannot start: ") + s_SDL.GetError();
            return false;
        }
        m_Started = true;
        // Finding no display server SDL falls back to a driver that shows nothing; one asked for
        // by name (SDL_VIDEODRIVER) is the person's choice.
        const char* driver = s_SDL.GetCurrentVideoDriver();
        const char* asked = std::getenv("SDL_VIDEODRIVER");
        if (driver != nullptr && (asked == nullptr || *asked == '\0') && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0))
        {
            error = std::string("the windowed backend found no display (SDL fell back to its '") + driver + "' video driver)";
            return false;
        }
        m_Start = s_SDL.GetPerformanceCounter();
        m_NextTick = m_Start;
        return true;
    }

    void Stop() override
    {
        if (m_Window != nullptr)
            s_SDL.DestroyWindow(m_Window);
        m_Window = nullptr;
        if (m_Started)
            s_SDL.Quit();
        m_Started = false;
    }

    void WindowShown(PlatformWindow& window) override
    {
        const PlatformSize size = window.Bounds().Size();
        if (m_Window == nullptr)
        {
            m_Window = s_SDL.CreateWindow(m_Title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, static_cast<int>(size.width),
                                        static_cast<int>(size.height), SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
            if (m_Window == nullptr)
            {
                s_SDL.Log("cannot create the window: %s", s_SDL.GetError());
                return;
            }
            s_SDL.StartTextInput();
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
        s_SDL.GetWindowSize(m_Window, &w, &h);
        if (w != static_cast<int>(size.width) || h != static_cast<int>(size.height))
            s_SDL.SetWindowSize(m_Window, static_cast<int>(size.width), static_cast<int>(size.height));
    }

    void PumpEvents(PlatformApplication& app) override
    {
        SDL_Event e;
        while (s_SDL.PollEvent(&e))
        {
            if (e.type == SDL_QUIT)
            {
                app.RequestQuit();
                continue;
            }
            if (DeliverInput(app, e))
                continue;
            if (e.type != SDL_WINDOWEVENT || m_Window == nullptr || e.window.windowID != s_SDL.GetWindowID(m_Window))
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
        ShowWindowPicture();
    }

    void DrawWindows(PlatformApplication&) override { ShowWindowPicture(); }

    void WaitForTick(PlatformApplication&) override
    {
        const uint64_t frequency = s_SDL.GetPerformanceFrequency();
        m_NextTick += frequency / 60;
        const uint64_t now = s_SDL.GetPerformanceCounter();
        if (now < m_NextTick)
            s_SDL.Delay(static_cast<Uint32>((m_NextTick - now) * 1000 / frequency));
        else if (now - m_NextTick > frequency / 10)
            m_NextTick = now;  // far behind (a long frame): do not try to catch up
    }

    double Now(const PlatformApplication&) const override
    {
        if (s_SDL.GetPerformanceCounter == nullptr)
            return 0.0;  // asked before the backend started
        return static_cast<double>(s_SDL.GetPerformanceCounter() - m_Start) / static_cast<double>(s_SDL.GetPerformanceFrequency());
    }

    bool HasPendingWork(const PlatformApplication&) const override { return m_Window != nullptr; }

private:
    // The person's input: the left button (one finger) and finger contacts become touches in
    // window points; while the text input is shown typed text goes into it, Return is Done and
    // Escape Cancel; otherwise keys go to the application by name. True when the event was input.
    bool DeliverInput(PlatformApplication& app, const SDL_Event& e)
    {
        const double now = Now(app);
        PlatformWindow* window = app.KeyWindow();
        const PlatformSize fallback = window != nullptr ? window->Bounds().Size() : app.Config().screenSize;
        switch (e.type)
        {
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                // Fingers arrive as finger events too: their emulated clicks are left out.
                if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
                    m_Touches.Deliver(window, kMouseFinger, e.type == SDL_MOUSEBUTTONDOWN ? 0 : 3, e.button.x, e.button.y, now, fallback);
                return true;
            case SDL_MOUSEMOTION:
                if ((e.motion.state & SDL_BUTTON_LMASK) != 0 && e.motion.which != SDL_TOUCH_MOUSEID && m_Touches.IsTouching(kMouseFinger))
                    m_Touches.Deliver(window, kMouseFinger, 1, e.motion.x, e.motion.y, now, fallback);
                return true;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP:
            {
                const int finger = FingerNumber(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
                if (finger < 0)
                    return true;
                const int phase = e.type == SDL_FINGERDOWN ? 0 : e.type == SDL_FINGERMOTION ? 1 : 3;
                m_Touches.Deliver(window, finger, phase, e.tfinger.x * fallback.width, e.tfinger.y * fallback.height, now, fallback);
                if (phase == 3)
                    m_Fingers.erase(e.tfinger.fingerId);
                return true;
            }
            case SDL_TEXTINPUT:
                if (PlatformTextInput::Shared().IsShown())
                    PlatformTextInput::Shared().Type(e.text.text);
                return true;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
            {
                if (e.key.repeat != 0)
                    return true;
                // The shown keyboard takes the keys: its text comes as text input.
                PlatformTextInput& text = PlatformTextInput::Shared();
                if (text.IsShown())
                {
                    if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_RETURN)
                        text.PressDone();
                    else if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE)
                        text.PressCancel();
                }
                else
                {
                    const std::string name = EngineKeyName(e.key.keysym.sym);
                    if (!name.empty())
                        PlatformDeliverKey(name, e.type == SDL_KEYDOWN);
                }
                return true;
            }
            default: return false;
        }
    }

    // The contact number of an SDL finger: kept while it touches, from 1 (0 is the mouse).
    int FingerNumber(SDL_FingerID id, bool starts)
    {
        auto found = m_Fingers.find(id);
        if (found != m_Fingers.end())
            return found->second;
        if (!starts)
            return -1;
        int number = 1;
        while (std::any_of(m_Fingers.begin(), m_Fingers.end(), [number](const auto& entry) { return entry.second == number; }))
            ++number;
        m_Fingers[id] = number;
        return number;
    }

    // SDL's key names as the engine's key table spells them: lower case, keypad keys in brackets,
    // the command keys by their own names.
    static std::string EngineKeyName(SDL_Keycode key)
    {
        static const struct
        {
            SDL_Keycode key;
            const char* name;
        } kTable[] = {
            {SDLK_KP_0, "[0]"},       {SDLK_KP_1, "[1]"},        {SDLK_KP_2, "[2]"},      {SDLK_KP_3, "[3]"},
            {SDLK_KP_4, "[4]"},       {SDLK_KP_5, "[5]"},        {SDLK_KP_6, "[6]"},      {SDLK_KP_7, "[7]"},
            {SDLK_KP_8, "[8]"},       {SDLK_KP_9, "[9]"},        {SDLK_KP_PERIOD, "[.]"}, {SDLK_KP_DIVIDE, "[/]"},
            {SDLK_KP_MULTIPLY, "[*]"}, {SDLK_KP_MINUS, "[-]"},   {SDLK_KP_PLUS, "[+]"},   {SDLK_KP_ENTER, "enter"},
            {SDLK_KP_EQUALS, "equals"}, {SDLK_LGUI, "left cmd"}, {SDLK_RGUI, "right cmd"}, {SDLK_NUMLOCKCLEAR, "numlock"},
            {SDLK_CAPSLOCK, "caps lock"}, {SDLK_SCROLLLOCK, "scroll lock"}, {SDLK_PRINTSCREEN, "print screen"},
            {SDLK_SYSREQ, "sys req"}, {SDLK_PAGEUP, "page up"}, {SDLK_PAGEDOWN, "page down"},
        };
        for (const auto& entry : kTable)
            if (entry.key == key)
                return entry.name;
        std::string name = s_SDL.GetKeyName(key);
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return name;
    }

    static constexpr int kMouseFinger = 0;
    PlatformTouchTracker m_Touches;
    std::map<SDL_FingerID, int> m_Fingers;

    // Until the game's frames come, the window shows its own picture (the splash screen).
    void ShowWindowPicture()
    {
        if (m_Window == nullptr || m_Shown == nullptr)
            return;
        PlatformImage picture;
        if (!m_Shown->RenderPicture(picture))
            return;
        // The window takes frames bottom row first.
        const size_t rowBytes = static_cast<size_t>(picture.width) * 4;
        std::vector<uint8_t> rows(picture.rgba.size());
        for (int y = 0; y < picture.height; ++y)
            std::memcpy(&rows[static_cast<size_t>(y) * rowBytes], &picture.rgba[static_cast<size_t>(picture.height - 1 - y) * rowBytes], rowBytes);
        PlatformShowPixelsInWindow(m_Window, rows.data(), picture.width, picture.height);
    }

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
    SDL_Surface* target = s_SDL.GetWindowSurface(window);
    if (target == nullptr)
        return false;
    // The frame comes bottom row first; the window's rows start at the top. The window is in
    // points, the frame in pixels: it is scaled to the window.
    std::vector<uint8_t> rows(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y)
        std::memcpy(&rows[static_cast<size_t>(y) * rowBytes], rgba + static_cast<size_t>(height - 1 - y) * rowBytes, rowBytes);
    SDL_Surface* frame = s_SDL.CreateRGBSurfaceWithFormatFrom(rows.data(), width, height, 32, width * 4, SDL_PIXELFORMAT_ABGR8888);
    if (frame == nullptr)
        return false;
    s_SDL.SetSurfaceBlendMode(frame, SDL_BLENDMODE_NONE);
    const bool shown = s_SDL.UpperBlitScaled(frame, nullptr, target, nullptr) == 0 && s_SDL.UpdateWindowSurface(window) == 0;
    s_SDL.FreeSurface(frame);
    return shown;
}

bool PlatformReadWindowPicture(void* nativeWindow, PlatformImage& picture)
{
    SDL_Window* window = static_cast<SDL_Window*>(nativeWindow);
    if (window == nullptr || s_SDL.GetWindowSurface == nullptr)
        return false;
    SDL_Surface* shown = s_SDL.GetWindowSurface(window);
    if (shown == nullptr || shown->w <= 0 || shown->h <= 0)
        return false;
    PlatformImage read;
    read.width = shown->w;
    read.height = shown->h;
    read.rgba.assign(static_cast<size_t>(read.width) * static_cast<size_t>(read.height) * 4, 0);
    SDL_Surface* copy = s_SDL.CreateRGBSurfaceWithFormatFrom(read.rgba.data(), read.width, read.height, 32, read.width * 4, SDL_PIXELFORMAT_ABGR8888);
    if (copy == nullptr)
        return false;
    // The window's surface has no alpha: the copy's comes out opaque.
    const bool ok = s_SDL.UpperBlit(shown, nullptr, copy, nullptr) == 0;
    s_SDL.FreeSurface(copy);
    if (ok)
        picture = std::move(read);
    return ok;
}
