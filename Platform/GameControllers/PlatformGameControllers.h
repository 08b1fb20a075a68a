#pragma once

// Game controllers over SDL2's game-controller API, shaped as the phone's controller framework:
// a list of controllers in the order they connected, each a basic gamepad (d-pad, four face
// buttons, two shoulders) or an extended one (also two thumbsticks and two triggers), with a
// pause button whose handler the application installs. SDL is opened with its game-controller
// subsystem only (no video) at the first poll once the process has loaded it (the window does),
// or when the driver connects a virtual controller; before that there are no controllers.
// Headless, controllers are SDL virtual joysticks of game-controller type driven by the event
// script: SDL's own mapping and state.

#include <functional>
#include <vector>

enum PlatformControllerElement
{
    kControllerA,
    kControllerB,
    kControllerX,
    kControllerY,
    kControllerDpadUp,
    kControllerDpadDown,
    kControllerDpadLeft,
    kControllerDpadRight,
    kControllerLeftShoulder,
    kControllerRightShoulder,
    kControllerLeftTrigger,
    kControllerRightTrigger,
    kControllerPause,
    kControllerElementCount,
};

enum PlatformControllerAxis
{
    kControllerLeftX,
    kControllerLeftY,  // up is positive
    kControllerRightX,
    kControllerRightY,
    kControllerAxisCount,
};

// A controller's motion as the framework reports it.
struct PlatformControllerMotion
{
    float gravity[3];
    float userAcceleration[3];
    float rotationRate[3];
    float attitude[4];  // x, y, z, w
};

class PlatformGameController
{
public:
    virtual ~PlatformGameController() {}
    virtual bool IsExtended() const = 0;
    // A button's value from 0 to 1 (triggers are analogue).
    virtual float ElementValue(int element) const = 0;
    // A thumbstick axis from -1 to 1; 0 on a basic gamepad.
    virtual float AxisValue(int axis) const = 0;
    // The d-pad as two axes, x right and y up, each -1, 0 or 1.
    float DpadX() const { return ElementValue(kControllerDpadRight) - ElementValue(kControllerDpadLeft); }
    float DpadY() const { return ElementValue(kControllerDpadUp) - ElementValue(kControllerDpadDown); }
    virtual bool HasMotion() const = 0;
    virtual PlatformControllerMotion Motion() const = 0;

    // Runs on the main thread for every press of the pause button.
    bool HasPauseHandler() const { return static_cast<bool>(m_PauseHandler); }
    void SetPauseHandler(std::function<void(PlatformGameController&)> handler) { m_PauseHandler = std::move(handler); }

protected:
    std::function<void(PlatformGameController&)> m_PauseHandler;
};

// Whether the controller library is open (opens it when the process has loaded it).
bool PlatformGameControllersAvailable();
// Reads the controllers' state: connects new ones, drops the gone ones and runs pause handlers
// for presses since the last call. The list stays valid until the next call.
const std::vector<PlatformGameController*>& PlatformPollGameControllers();
// Closes every controller and the subsystem (tests, shutdown).
void PlatformCloseGameControllers();

// The driver's virtual controllers, numbered 1 to 8 by the script. False (with nothing done)
// when SDL cannot make or find it.
bool PlatformConnectVirtualController(int number, bool extended);
bool PlatformDisconnectVirtualController(int number);
bool PlatformSetVirtualControllerElement(int number, int element, bool down);
bool PlatformSetVirtualControllerAxis(int number, int axis, float value);
