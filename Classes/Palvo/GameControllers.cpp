/*
 * Turns the polled game controllers into joystick positions and key states. One update clears the
 * aggregated buttons, polls, reports the controllers in list order, and then writes the aggregated
 * keys, which are down when at least one controller holds the button. Presses of the pause button
 * arrive through a handler instead: it flips a flag that the update reads once and clears. The key
 * codes of the aggregated buttons are looked up on the first update after start or reset.
 */
#include "Classes/Palvo/GameControllers.h"

#include <cstdio>

#include "Runtime/Input/SensorInput.h"

namespace
{
constexpr int kAggregatedButtons = 17;

struct AggregatedButton
{
    int keyCode;
    bool pressed;
};

// While this is false the next update looks the aggregated key codes up again.
bool s_SetUp;
AggregatedButton s_Aggregated[kAggregatedButtons];
// Set by the pause handler and cleared once reported, so a pause press shows as button 0 held for
// a single update. Only the first four list places have a flag.
bool s_Paused[4];
std::vector<PlatformGameController*> s_Known;  // list order of the last poll, for the pause handler

void SetUp()
{
    if (s_SetUp)
        return;
    s_SetUp = true;
    for (int b = 0; b < kAggregatedButtons; ++b)
    {
        char name[32];
        std::snprintf(name, sizeof(name), "joystick button %d", b);
        s_Aggregated[b] = AggregatedButton{PalvoStringToKeyCode(name), false};
    }
}

// The controller is matched by address, and its index in the list picks the flag. One not yet in
// the list changes nothing.
void TogglePause(PlatformGameController& controller)
{
    for (size_t i = 0; i < s_Known.size() && i < 4; ++i)
        if (s_Known[i] == &controller)
            s_Paused[i] = !s_Paused[i];
}

void ReportButton(PlatformGameController& controller, int joystick, int button, int element)
{
    // Any value other than zero counts as pressed, so a trigger at 0.3 is reported as position
    // 1.0. The button number doubles as the axis number.
    const bool pressed = controller.ElementValue(element) != 0.0f;
    ReportAggregatedJoystickButton(joystick, button, pressed);
    PalvoSetJoystickPosition(joystick, button, pressed ? 1.0f : 0.0f);
}
}

// "joystick J button B" looked up once per pair: the poll reports every button every frame.
static int JoystickButtonKeyCode(int joystick, int button)
{
    constexpr int kJoysticks = 16;
    static int s_Codes[kJoysticks][kAggregatedButtons];
    static bool s_Resolved[kJoysticks][kAggregatedButtons];
    char name[48];
    // Pairs outside the table are looked up by name on each call, which also keeps the indexes
    // below in bounds.
    if (joystick < 0 || joystick >= kJoysticks || button < 0 || button >= kAggregatedButtons)
    {
        std::snprintf(name, sizeof(name), "joystick %d button %d", joystick, button);
        return PalvoStringToKeyCode(name);
    }
    if (!s_Resolved[joystick][button])
    {
        std::snprintf(name, sizeof(name), "joystick %d button %d", joystick, button);
        s_Codes[joystick][button] = PalvoStringToKeyCode(name);
        s_Resolved[joystick][button] = true;
    }
    return s_Codes[joystick][button];
}

void ReportAggregatedJoystickButton(int joystick, int button, bool pressed)
{
    PalvoSetKeyState(JoystickButtonKeyCode(joystick, button), pressed ? 1 : 0);
    // ORed, so a later controller that isn't pressing cannot undo an earlier press: if joystick 1
    // holds button 14 and joystick 2 doesn't, it stays pressed until the next update clears it.
    if (button >= 0 && button < kAggregatedButtons)
        s_Aggregated[button].pressed |= pressed;
}

void ReportController(PlatformGameController& controller, int joystick, bool paused)
{
    if (controller.IsExtended())
    {
        PalvoSetJoystickPosition(joystick, 0, controller.AxisValue(kControllerLeftX));
        // Y is negated here and on the other vertical axes: a stick value of 1 becomes -1.
        PalvoSetJoystickPosition(joystick, 1, -controller.AxisValue(kControllerLeftY));
        PalvoSetJoystickPosition(joystick, 2, controller.AxisValue(kControllerRightX));
        PalvoSetJoystickPosition(joystick, 3, -controller.AxisValue(kControllerRightY));
    }
    else
    {
        // Without sticks the d-pad drives axes 0 and 1, and axes 2 and 3 are not written.
        PalvoSetJoystickPosition(joystick, 0, controller.DpadX());
        PalvoSetJoystickPosition(joystick, 1, -controller.DpadY());
    }
    ReportButton(controller, joystick, 4, kControllerDpadUp);
    ReportButton(controller, joystick, 5, kControllerDpadRight);
    ReportButton(controller, joystick, 6, kControllerDpadDown);
    ReportButton(controller, joystick, 7, kControllerDpadLeft);
    ReportButton(controller, joystick, 14, kControllerA);
    ReportButton(controller, joystick, 13, kControllerB);
    ReportButton(controller, joystick, 12, kControllerY);
    ReportButton(controller, joystick, 15, kControllerX);
    ReportButton(controller, joystick, 8, kControllerLeftShoulder);
    ReportButton(controller, joystick, 9, kControllerRightShoulder);
    if (controller.IsExtended())
    {
        ReportButton(controller, joystick, 10, kControllerLeftTrigger);
        ReportButton(controller, joystick, 11, kControllerRightTrigger);
    }
    if (controller.HasMotion())
    {
        // Written after the buttons: axis 15 ends as gravity x, not button X.
        const PlatformControllerMotion m = controller.Motion();
        // Gravity takes axes 15 to 17, user acceleration 18 to 20, rotation rate 21 to 23, and the
        // attitude below 24 to 27.
        for (int i = 0; i < 3; ++i)
        {
            PalvoSetJoystickPosition(joystick, 15 + i, m.gravity[i]);
            PalvoSetJoystickPosition(joystick, 18 + i, m.userAcceleration[i]);
            PalvoSetJoystickPosition(joystick, 21 + i, m.rotationRate[i]);
        }
        for (int i = 0; i < 4; ++i)
            PalvoSetJoystickPosition(joystick, 24 + i, m.attitude[i]);
    }
    // Pause goes out as a key only: writing a position for button 0 would overwrite axis 0, the
    // horizontal axis.
    ReportAggregatedJoystickButton(joystick, 0, paused);
}

void PalvoUpdateJoysticks()
{
    SetUp();
    for (AggregatedButton& button : s_Aggregated)
        button.pressed = false;
    if (PlatformGameControllersAvailable())
    {
        // Pause handlers run inside the poll and find their controller in the last poll's list.
        const std::vector<PlatformGameController*>& controllers = PlatformPollGameControllers();
        s_Known = controllers;
        for (size_t i = 0; i < controllers.size(); ++i)
        {
            PlatformGameController& controller = *controllers[i];
            if (!controller.HasPauseHandler())
                controller.SetPauseHandler(&TogglePause);
            // From the fifth controller on, pause is reported as not pressed, which also keeps the
            // index inside the flags.
            const bool hasFlag = i < 4;
            ReportController(controller, static_cast<int>(i) + 1, hasFlag && s_Paused[i]);
            if (hasFlag)
                s_Paused[i] = false;
        }
    }
    // This runs even when no controllers are available, so keys held before are released.
    for (const AggregatedButton& button : s_Aggregated)
        PalvoSetKeyState(button.keyCode, button.pressed ? 1 : 0);
}

void ResetGameControllers()
{
    s_SetUp = false;
    s_Known.clear();
    for (bool& paused : s_Paused)
        paused = false;
    PlatformCloseGameControllers();
}
