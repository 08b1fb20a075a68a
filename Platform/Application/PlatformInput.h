#pragma once

// The system's input services that have no window-system event of their own: finger touches on
// the views, the one on-screen text input, and opening a URL. The headless backend takes them
// from its driver (tests); nothing here is handed to a shell.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Platform/Application/PlatformGeometry.h"

// One finger's contact as the system reports it.
struct PlatformTouch
{
    const void* identity = nullptr;  // the same for the whole contact
    const void* view = nullptr;
    int phase = 0;                   // 0 began, 1 moved, 2 stationary, 3 ended, 4 cancelled
    double x = 0, y = 0;             // in the view's points, origin at the top left
    double previousX = 0, previousY = 0;
    double viewWidth = 1, viewHeight = 1;
    double originX = 0, originY = 0;  // the view's top left in its window's points
    int tapCount = 1;
    double timestamp = 0;            // seconds of system uptime
    int type = 0;                    // 0 direct, 1 indirect, 2 stylus
    double majorRadius = 0, majorRadiusTolerance = 0;
    double force = 0, maximumPossibleForce = 0;  // meaningful only where force is sensed
    // A stylus's angles (radians) and its more precise location, in the view's points.
    double altitudeAngle = 0, azimuthAngle = 0;
    double preciseX = 0, preciseY = 0;
};

// Changed touches, then every touch the system still knows.
typedef std::function<void(const std::vector<PlatformTouch>& changed, const std::vector<PlatformTouch>& all)> PlatformTouchHandler;
void PlatformSetTouchHandler(PlatformTouchHandler handler);
// Delivers touches to the handler as the system would (main thread).
void PlatformDeliverTouches(const std::vector<PlatformTouch>& changed, const std::vector<PlatformTouch>& all);

class PlatformWindow;

// Turns contacts given in window points into the system's touch calls: a contact belongs to the
// front-most view under its first point, and every call carries all contacts going on.
class PlatformTouchTracker
{
public:
    // `finger` names the contact; phase 0 began ... 4 cancelled. Without a window the touch is
    // in a view of `fallback` points.
    void Deliver(PlatformWindow* window, int finger, int phase, double x, double y, double time, PlatformSize fallback);
    bool IsTouching(int finger) const { return m_Touches.count(finger) != 0; }

private:
    std::map<int, PlatformTouch> m_Touches;
};

// A key of the device's keyboard by its name, pressed or released (main thread).
typedef std::function<void(const std::string& key, bool down)> PlatformKeyHandler;
void PlatformSetKeyHandler(PlatformKeyHandler handler);
void PlatformDeliverKey(const std::string& key, bool down);

// The system's text input: configured, shown and hidden by the application; typed into, finished
// or cancelled by the person (the headless driver).
struct PlatformTextInputTraits
{
    int keyboardType = 0;
    int autocorrectionType = 0;
    int appearance = 0;
    int autocapitalization = 0;
    bool multiline = false;
    bool secure = false;
    std::string placeholder;
};

// What the system keyboard tells the application, with its end frame in window points.
enum PlatformKeyboardNotification
{
    kPlatformKeyboardDidShow,
    kPlatformKeyboardDidChangeFrame,
    kPlatformKeyboardWillHide,
};

class PlatformTextInput
{
public:
    // The system keyboard spans the window's width at its bottom: 216 points high upright,
    // 162 in landscape.
    static constexpr double kUprightKeyboardHeight = 216;
    static constexpr double kLandscapeKeyboardHeight = 162;

    static PlatformTextInput& Shared();

    void Configure(const PlatformTextInputTraits& traits, const std::string& text);
    const PlatformTextInputTraits& Traits() const { return m_Traits; }
    void Show();
    void Hide();
    bool IsShown() const { return m_Shown; }
    const std::string& Text() const { return m_Text; }
    void SetText(const std::string& text) { m_Text = text; }
    void SetFieldHidden(bool hidden) { m_FieldHidden = hidden; }
    bool IsFieldHidden() const { return m_FieldHidden; }

    // The application's reactions to the person's Done and Cancel.
    std::function<void()> onDone;
    std::function<void()> onCancel;
    // Keyboard notifications; Show and Hide post did-show and will-hide.
    std::function<void(int notification, PlatformRect frame)> onKeyboard;
    void PostKeyboardNotification(int notification, PlatformRect frame);
    // The keyboard's frame in the key window (a 320x568 portrait window without one).
    static PlatformRect KeyboardFrame();

    // What the person does.
    void Type(const std::string& text);
    void PressDone();
    void PressCancel();

    void Reset();

private:
    PlatformTextInputTraits m_Traits;
    std::string m_Text;
    bool m_Shown = false;
    bool m_FieldHidden = false;
};

// Asks the system to open the URL; recorded for whoever looks. In a window (the "sdl" backend) the
// desktop opens it: xdg-open is started with the URL as its one argument, without a shell, and
// not waited for. Headless, nothing is run. An empty URL, or one beginning with '-' (which the
// opener would read as an option), is only recorded.
void PlatformOpenURL(const std::string& url);
const std::vector<std::string>& PlatformOpenedURLs();
void PlatformClearOpenedURLs();
