/*
 * Presents SDL's game controllers as PlatformGameController objects and can attach virtual ones
 * that go through the same path. A poll updates SDL, drops detached controllers, opens new ones,
 * runs pause handlers and returns the list in order of connection. SDL is opened by connecting a
 * virtual controller, or by a poll that finds the library already in the process. The controller
 * lists, the virtual slots and the opened flag are shared without a lock, so calls must not
 * overlap. Closing releases everything held through SDL before the subsystem is shut down.
 */
#include "Platform/GameControllers/PlatformGameControllers.h"

#include <SDL.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "Platform/Library/PlatformLibrary.h"

namespace
{
// One list produces both the pointer members and their binding, so the two cannot get out of step.
// The entry GetError becomes a member typed like SDL_GetError and bound under the name
// "SDL_GetError".
#define PALVO_SDL_CONTROLLER_FUNCTIONS(X)                                                                                          \
    X(InitSubSystem) X(QuitSubSystem) X(GetError) X(GameControllerUpdate) X(NumJoysticks) X(IsGameController)                   \
    X(GameControllerOpen) X(GameControllerClose) X(GameControllerGetAttached) X(GameControllerGetJoystick) X(JoystickInstanceID) \
    X(JoystickGetDeviceInstanceID) X(GameControllerGetButton) X(GameControllerGetAxis) X(GameControllerHasAxis)                  \
    X(GameControllerHasSensor) X(GameControllerGetSensorData) X(JoystickAttachVirtualEx) X(JoystickDetachVirtual) X(JoystickOpen) \
    X(JoystickClose) X(JoystickSetVirtualButton) X(JoystickSetVirtualAxis)

struct Functions
{
#define PALVO_SDL_DECLARE(name) decltype(&::SDL_##name) name = nullptr;
    PALVO_SDL_CONTROLLER_FUNCTIONS(PALVO_SDL_DECLARE)
#undef PALVO_SDL_DECLARE
};

Functions s_SDL;
// True from a successful subsystem start until the close. Code that calls through s_SDL relies on
// it or on objects made while it was true.
bool s_Opened;

bool Bind(const PlatformLibrary& library, std::string& error)
{
    bool ok = true;
// Once one bind has failed, the short circuit skips the rest, so the error is that of the first
// failure.
#define PALVO_SDL_BIND(name) ok = ok && library.Bind(s_SDL.name, "SDL_" #name, error);
    PALVO_SDL_CONTROLLER_FUNCTIONS(PALVO_SDL_BIND)
#undef PALVO_SDL_BIND
    return ok;
}

constexpr const char* kLibrary = "libSDL2-2.0.so.0";

// The poll does not load SDL (and the input libraries under it) itself: it uses it once the window
// or a virtual controller has, so a headless run without controllers never loads it.
bool AlreadyLoaded()
{
    // RTLD_NOLOAD gives a handle just when the library is already resident. That handle still
    // counts as a reference, which is why it is closed again.
    void* handle = ::dlopen(kLibrary, RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr)
        return false;
    ::dlclose(handle);
    return true;
}

bool Open()
{
    if (s_Opened)
        return true;
    static PlatformLibrary library(kLibrary);
    std::string error;
    if (!library.Open(error, &Bind))
        return false;
    // Binding alone is not enough, because the controller subsystem must run before devices can be
    // listed. On failure s_Opened stays false and a later call tries again.
    if (s_SDL.InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    {
        std::fprintf(stderr, "game controllers: %s\n", s_SDL.GetError());
        return false;
    }
    s_Opened = true;
    return true;
}

// Indexed by controller element, so the order must follow the element numbering. An invalid entry
// is an element without an SDL button, which Pressed reports as up.
const SDL_GameControllerButton kButtons[kControllerElementCount] = {
    SDL_CONTROLLER_BUTTON_A,          SDL_CONTROLLER_BUTTON_B,         SDL_CONTROLLER_BUTTON_X,
    SDL_CONTROLLER_BUTTON_Y,          SDL_CONTROLLER_BUTTON_DPAD_UP,   SDL_CONTROLLER_BUTTON_DPAD_DOWN,
    SDL_CONTROLLER_BUTTON_DPAD_LEFT,  SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
    SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_CONTROLLER_BUTTON_INVALID, SDL_CONTROLLER_BUTTON_INVALID,
    SDL_CONTROLLER_BUTTON_START,
};
const SDL_GameControllerAxis kAxes[kControllerAxisCount] = {SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY,
                                                          SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY};

float AxisToFloat(Sint16 value)
{
    // SDL's range is lopsided: 32767 gives exactly 1, but -32768 gives slightly less than -1 and
    // is clamped.
    return std::max(-1.0f, static_cast<float>(value) / 32767.0f);
}

// Wraps one open SDL controller and owns it: destroying the object closes the handle, so removing
// it from s_Controllers is all the cleanup needed.
class SDLController : public PlatformGameController
{
public:
    SDLController(SDL_GameController* controller, SDL_JoystickID id) : m_Controller(controller), m_ID(id)
    {
        // Both sticks and a trigger must be present. The answer is kept from the moment of
        // connecting and decides whether triggers and axes report values.
        m_Extended = s_SDL.GameControllerHasAxis(controller, SDL_CONTROLLER_AXIS_LEFTX) == SDL_TRUE &&
                     s_SDL.GameControllerHasAxis(controller, SDL_CONTROLLER_AXIS_RIGHTX) == SDL_TRUE &&
                     s_SDL.GameControllerHasAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT) == SDL_TRUE;
        // Starting from the present state keeps a button already held at connection from counting
        // as a new press.
        m_PauseDown = Pressed(kControllerPause);
        // A controller's sensors stay what they were when it connected.
        m_HasMotion = s_SDL.GameControllerHasSensor(controller, SDL_SENSOR_ACCEL) == SDL_TRUE &&
                      s_SDL.GameControllerHasSensor(controller, SDL_SENSOR_GYRO) == SDL_TRUE;
    }
    ~SDLController() override { s_SDL.GameControllerClose(m_Controller); }

    SDL_JoystickID ID() const { return m_ID; }
    bool Attached() const { return s_SDL.GameControllerGetAttached(m_Controller) == SDL_TRUE; }

    bool IsExtended() const override { return m_Extended; }
    float ElementValue(int element) const override
    {
        // Triggers are axes in SDL, so they are handled before the button table. The result runs
        // from 0 to 1, where buttons give just 0 or 1.
        if (element == kControllerLeftTrigger || element == kControllerRightTrigger)
        {
            if (!m_Extended)
                return 0.0f;
            const SDL_GameControllerAxis axis = element == kControllerLeftTrigger ? SDL_CONTROLLER_AXIS_TRIGGERLEFT : SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
            return std::max(0.0f, AxisToFloat(s_SDL.GameControllerGetAxis(m_Controller, axis)));
        }
        return Pressed(element) ? 1.0f : 0.0f;
    }
    float AxisValue(int axis) const override
    {
        // A plain controller or an unknown axis reads as centred, and the range check also
        // protects the index into kAxes.
        if (!m_Extended || axis < 0 || axis >= kControllerAxisCount)
            return 0.0f;
        const float value = AxisToFloat(s_SDL.GameControllerGetAxis(m_Controller, kAxes[axis]));
        // SDL's y grows downwards.
        return axis == kControllerLeftY || axis == kControllerRightY ? -value : value;
    }
    bool HasMotion() const override { return m_HasMotion; }
    PlatformControllerMotion Motion() const override
    {
        PlatformControllerMotion motion{};
        // No attitude is computed from the sensors, so it stays at 0, 0, 0, 1.
        motion.attitude[3] = 1.0f;
        // Zeroed first, so a sensor that delivers nothing reads as zero.
        float accel[3] = {}, gyro[3] = {};
        s_SDL.GameControllerGetSensorData(m_Controller, SDL_SENSOR_ACCEL, accel, 3);
        s_SDL.GameControllerGetSensorData(m_Controller, SDL_SENSOR_GYRO, gyro, 3);
        // SDL reports m/s^2 with gravity in; the framework reports g, gravity apart.
        for (int i = 0; i < 3; ++i)
        {
            // A device at rest measures about 9.81 m/s^2, which becomes a length of 1. The
            // gyroscope's radians per second need no scaling.
            motion.gravity[i] = accel[i] / SDL_STANDARD_GRAVITY;
            motion.rotationRate[i] = gyro[i];
        }
        return motion;
    }

    // A press of the pause button since the last poll runs the handler.
    void PollPause()
    {
        // Compares two polls, so holding the button runs the handler once, and a press released
        // between polls goes unseen. The handler runs while the poll walks s_Controllers, so it
        // must not poll or close the controllers itself.
        const bool down = Pressed(kControllerPause);
        if (down && !m_PauseDown && m_PauseHandler)
            m_PauseHandler(*this);
        m_PauseDown = down;
    }

private:
    bool Pressed(int element) const
    {
        // The element indexes the table directly, so it must lie from 0 to kControllerElementCount
        // - 1.
        const SDL_GameControllerButton button = kButtons[element];
        return button != SDL_CONTROLLER_BUTTON_INVALID && s_SDL.GameControllerGetButton(m_Controller, button) != 0;
    }

    SDL_GameController* m_Controller;
    SDL_JoystickID m_ID;
    bool m_Extended = false;
    bool m_PauseDown = false;
    bool m_HasMotion = false;
};

// Owns the open controllers. s_List holds plain pointers to the same objects and is rebuilt by
// each poll.
std::vector<std::unique_ptr<SDLController>> s_Controllers;
std::vector<PlatformGameController*> s_List;
// Instance ids of devices that turned out not to be controllers. A device that is plugged in again
// gets a new id and is asked again.
std::vector<SDL_JoystickID> s_NotControllers;

// One attached virtual device. A null joystick marks the slot as free.
struct VirtualController
{
    int deviceIndex = -1;
    SDL_Joystick* joystick = nullptr;
    bool extended = false;
};
// Numbers 1 to 8 index the array directly, and slot 0 stays unused.
VirtualController s_Virtual[9];

VirtualController* FindVirtual(int number)
{
    if (number < 1 || number > 8 || s_Virtual[number].joystick == nullptr)
        return nullptr;
    return &s_Virtual[number];
}
}

bool PlatformGameControllersAvailable()
{
    // The residency check comes before Open, because Open would load the library itself.
    return s_Opened || (AlreadyLoaded() && Open());
}

const std::vector<PlatformGameController*>& PlatformPollGameControllers()
{
    // The caller gets a reference to this same vector, so the next poll changes it. Its pointers
    // last until a poll finds the controller detached or the controllers are closed.
    s_List.clear();
    if (!PlatformGameControllersAvailable())
        return s_List;
    // Runs first because the attachment checks and button reads below see the state as of this
    // update.
    s_SDL.GameControllerUpdate();
    s_Controllers.erase(std::remove_if(s_Controllers.begin(), s_Controllers.end(), [](const auto& c) { return !c->Attached(); }),
                        s_Controllers.end());
    // Asking SDL whether a device is a controller looks its mapping up: each device is asked once.
    const int count = s_SDL.NumJoysticks();
    // Removing entries keeps the rest in order, so sorting is needed only after an addition.
    bool added = false;
    for (int i = 0; i < count; ++i)
    {
        const SDL_JoystickID id = s_SDL.JoystickGetDeviceInstanceID(i);
        // The instance id identifies a device across polls, whereas the index i can shift when
        // another device leaves.
        if (std::any_of(s_Controllers.begin(), s_Controllers.end(), [id](const auto& c) { return c->ID() == id; }) ||
            std::find(s_NotControllers.begin(), s_NotControllers.end(), id) != s_NotControllers.end())
            continue;
        if (s_SDL.IsGameController(i) != SDL_TRUE)
        {
            s_NotControllers.push_back(id);
            continue;
        }
        // A controller that fails to open is recorded in neither list, so the next poll tries it
        // again.
        if (SDL_GameController* controller = s_SDL.GameControllerOpen(i))
        {
            s_Controllers.push_back(std::make_unique<SDLController>(controller, id));
            added = true;
        }
    }
    // Instance ids grow with each connection: their order is the order of connecting.
    if (added)
        std::sort(s_Controllers.begin(), s_Controllers.end(), [](const auto& a, const auto& b) { return a->ID() < b->ID(); });
    for (auto& controller : s_Controllers)
    {
        controller->PollPause();
        s_List.push_back(controller.get());
    }
    return s_List;
}

void PlatformCloseGameControllers()
{
    // The plain pointers go before the objects they point to.
    s_List.clear();
    s_Controllers.clear();
    s_NotControllers.clear();
    // Virtual devices are closed and detached while the subsystem still runs. Numbers without a
    // device just return false.
    for (int n = 1; n <= 8; ++n)
        PlatformDisconnectVirtualController(n);
    if (s_Opened)
        s_SDL.QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    s_Opened = false;
}

bool PlatformConnectVirtualController(int number, bool extended)
{
    // Open comes last, so a bad number or a taken slot does not load SDL.
    if (number < 1 || number > 8 || s_Virtual[number].joystick != nullptr || !Open())
        return false;
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    // Every controller button, so that joystick button i is controller button i.
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    // Sets one bit for each button: a count of 4 would give binary 1111.
    desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1u;
    // Without axes the device fails the stick checks in SDLController and shows up as a plain
    // controller.
    desc.naxes = extended ? SDL_CONTROLLER_AXIS_MAX : 0;
    desc.axis_mask = extended ? (1u << SDL_CONTROLLER_AXIS_MAX) - 1u : 0u;
    desc.name = extended ? "Palvo extended gamepad" : "Palvo gamepad";
    const int device = s_SDL.JoystickAttachVirtualEx(&desc);
    if (device < 0)
        return false;
    SDL_Joystick* joystick = s_SDL.JoystickOpen(device);
    if (joystick == nullptr)
    {
        // The device was already attached, so it is taken back. Otherwise it would stay listed
        // with no slot to disconnect it by.
        s_SDL.JoystickDetachVirtual(device);
        return false;
    }
    s_Virtual[number] = VirtualController{device, joystick, extended};
    return true;
}

bool PlatformDisconnectVirtualController(int number)
{
    VirtualController* v = FindVirtual(number);
    if (v == nullptr)
        return false;
    // Read before the close, after which the joystick pointer may no longer be used.
    const SDL_JoystickID id = s_SDL.JoystickInstanceID(v->joystick);
    s_SDL.JoystickClose(v->joystick);
    // The device index moves as others come and go: find it by its instance id.
    for (int i = 0; i < s_SDL.NumJoysticks(); ++i)
        if (s_SDL.JoystickGetDeviceInstanceID(i) == id)
            s_SDL.JoystickDetachVirtual(i);
    *v = VirtualController{};
    return true;
}

bool PlatformSetVirtualControllerElement(int number, int element, bool down)
{
    VirtualController* v = FindVirtual(number);
    if (v == nullptr || element < 0 || element >= kControllerElementCount)
        return false;
    if (element == kControllerLeftTrigger || element == kControllerRightTrigger)
    {
        // A plain virtual controller was attached without axes, so it has no trigger to move.
        if (!v->extended)
            return false;
        const int axis = element == kControllerLeftTrigger ? SDL_CONTROLLER_AXIS_TRIGGERLEFT : SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
        return s_SDL.JoystickSetVirtualAxis(v->joystick, axis, down ? 32767 : 0) == 0;
    }
    // The controller button number serves as the joystick button number because the device was
    // attached with the full button set.
    return s_SDL.JoystickSetVirtualButton(v->joystick, kButtons[element], down ? 1 : 0) == 0;
}

bool PlatformSetVirtualControllerAxis(int number, int axis, float value)
{
    VirtualController* v = FindVirtual(number);
    if (v == nullptr || !v->extended || axis < 0 || axis >= kControllerAxisCount)
        return false;
    // The y axes are flipped here and flipped back in AxisValue, so a caller reads the sign it
    // set.
    const float sdl = axis == kControllerLeftY || axis == kControllerRightY ? -value : value;
    // Clamping keeps the conversion to Sint16 in range: 2.0 becomes 32767. A value of 0.5 on a y
    // axis becomes -16383 and reads back as just under 0.5 after the next poll.
    const float clamped = std::min(1.0f, std::max(-1.0f, sdl));
    return s_SDL.JoystickSetVirtualAxis(v->joystick, kAxes[axis], static_cast<Sint16>(clamped * 32767.0f)) == 0;
}
