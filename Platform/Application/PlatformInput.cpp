/*
 * Carries touches, keys, on-screen text input and URL requests between whoever drives the system
 * and the application's handlers. Touches pass through a tracker that turns window points into
 * view points and remembers each contact, then reach the single registered handler; keys go to
 * theirs directly. The text input is one shared object whose shown state decides whether typing,
 * Done and Cancel have any effect. Handlers, opened URLs and text input are process-wide state
 * without locks, and with no handler set an event is dropped.
 */
#include "Platform/Application/PlatformInput.h"

#include "Platform/Application/PlatformApplication.h"
#include "Platform/Application/PlatformViews.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace
{
PlatformTouchHandler s_TouchHandler;
PlatformKeyHandler s_KeyHandler;
std::vector<std::string> s_OpenedURLs;
}

void PlatformSetTouchHandler(PlatformTouchHandler handler)
{
    s_TouchHandler = std::move(handler);
}

void PlatformDeliverTouches(const std::vector<PlatformTouch>& changed, const std::vector<PlatformTouch>& all)
{
    if (s_TouchHandler)
        s_TouchHandler(changed, all);
}

void PlatformTouchTracker::Deliver(PlatformWindow* window, int finger, int phase, double x, double y, double time, PlatformSize fallback)
{
    PlatformTouch touch;
    auto known = m_Touches.find(finger);
    // Phase 0 starts afresh even for a finger still on record, and a finger not on record is
    // treated as new whatever its phase.
    const bool continuing = known != m_Touches.end() && phase != 0;
    if (continuing)
        touch = known->second;
    else
    {
        // The view, its size and its origin are taken once, at the first point; later calls reuse
        // them even when the finger leaves the view or the view moves.
        PlatformView* view = window != nullptr ? window->HitTest(x, y) : nullptr;
        touch.view = view;
        touch.viewWidth = view != nullptr ? view->Bounds().width : fallback.width;
        touch.viewHeight = view != nullptr ? view->Bounds().height : fallback.height;
        if (view != nullptr)
            view->OriginInWindow(touch.originX, touch.originY);
    }
    // A token that stays the same for the whole contact; never dereferenced.
    touch.identity = reinterpret_cast<const void*>(static_cast<uintptr_t>(finger) + 1);
    touch.phase = phase;
    // With the view's origin at (10, 20), a start at window point (15, 50) gives (5, 30), which is
    // also its previous point. A move to (18, 50) then gives (8, 30) with previous (5, 30).
    const double inViewX = x - touch.originX, inViewY = y - touch.originY;
    touch.previousX = continuing ? touch.x : inViewX;
    touch.previousY = continuing ? touch.y : inViewY;
    touch.x = inViewX;
    touch.y = inViewY;
    touch.timestamp = time;
    // The record is updated before the handler runs, so IsTouching is already false while an end
    // or cancel is being delivered.
    if (phase == 3 || phase == 4)
        m_Touches.erase(finger);
    else
        m_Touches[finger] = touch;
    std::vector<PlatformTouch> all;
    for (const auto& entry : m_Touches)
        all.push_back(entry.second);
    // The finished contact is no longer in the map, yet the handler must see it one last time
    // among all touches.
    if (phase == 3 || phase == 4)
        all.push_back(touch);
    PlatformDeliverTouches({touch}, all);
}

void PlatformSetKeyHandler(PlatformKeyHandler handler)
{
    s_KeyHandler = std::move(handler);
}

void PlatformDeliverKey(const std::string& key, bool down)
{
    if (s_KeyHandler)
        s_KeyHandler(key, down);
}

PlatformTextInput& PlatformTextInput::Shared()
{
    static PlatformTextInput input;
    return input;
}

void PlatformTextInput::Configure(const PlatformTextInputTraits& traits, const std::string& text)
{
    m_Traits = traits;
    m_Text = text;
}

// Posts on every call, even when already shown, whereas Hide posts only on a real change. The flag
// is set first, so a handler that asks IsShown gets the new state.
void PlatformTextInput::Show()
{
    m_Shown = true;
    PostKeyboardNotification(kPlatformKeyboardDidShow, KeyboardFrame());
}

void PlatformTextInput::Hide()
{
    const bool wasShown = m_Shown;
    m_Shown = false;
    if (wasShown)
        PostKeyboardNotification(kPlatformKeyboardWillHide, KeyboardFrame());
}

void PlatformTextInput::PostKeyboardNotification(int notification, PlatformRect frame)
{
    if (onKeyboard)
        onKeyboard(notification, frame);
}

// The frame sits at the window's bottom edge: a 320x568 window gives y 352 and height 216, a
// 568x320 one gives y 158 and height 162.
PlatformRect PlatformTextInput::KeyboardFrame()
{
    PlatformSize window{320, 568};
    if (PlatformApplication* app = PlatformApplication::Shared())
        if (PlatformWindow* key = app->KeyWindow())
            window = key->Bounds().Size();
    const double height = window.width > window.height ? kLandscapeKeyboardHeight : kUprightKeyboardHeight;
    return PlatformRect{0, window.height - height, window.width, height};
}

void PlatformTextInput::Type(const std::string& text)
{
    if (m_Shown)
        m_Text += text;
}

void PlatformTextInput::PressDone()
{
    if (m_Shown && onDone)
        onDone();
}

void PlatformTextInput::PressCancel()
{
    if (m_Shown && onCancel)
        onCancel();
}

// Replaces the whole object, so the callbacks are cleared along with text, traits and flags, and
// no will-hide is posted.
void PlatformTextInput::Reset()
{
    *this = PlatformTextInput();
}

namespace
{
void OpenWithDesktop(const std::string& url)
{
    std::string program = "xdg-open";
    // argv takes writable, null-terminated strings, hence the copy of the URL.
    std::vector<char> argument(url.begin(), url.end());
    argument.push_back('\0');
    char* const argv[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    // posix_spawnp returns the error number itself, so errno is not consulted.
    const int error = posix_spawnp(&child, "xdg-open", nullptr, nullptr, argv, environ);
    if (error != 0)
    {
        std::fprintf(stderr, "cannot open the URL: xdg-open: %s\n", std::strerror(error));
        return;
    }
    // The opener runs on its own; it is only reaped here.
    std::thread([child]() {
        // Without a wait the finished child would stay as a zombie; a wait interrupted by a signal
        // is simply repeated.
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR)
        {
        }
    }).detach();
}
}

void PlatformOpenURL(const std::string& url)
{
    s_OpenedURLs.push_back(url);
    PlatformApplication* app = PlatformApplication::Shared();
    if (app != nullptr && app->Config().backend == "sdl" && !url.empty() && url[0] != '-')
        OpenWithDesktop(url);
}

const std::vector<std::string>& PlatformOpenedURLs()
{
    return s_OpenedURLs;
}

void PlatformClearOpenedURLs()
{
    s_OpenedURLs.clear();
}
