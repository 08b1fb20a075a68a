/*
 * Turns raw key, mouse and joystick state into named axis values. Setters such as SetKeyState
 * record input as it arrives; ProcessAxes then merges the joysticks and updates the axes from that
 * state, and ClearFrameInput wipes what counts for one frame only. The clear has to come after
 * ProcessAxes, or mouse axes would read zero movement. Several axes may share a name, as the
 * keyboard and joystick versions of Horizontal do, so a lookup by name may have to look at more
 * than one.
 */
#include "Runtime/Input/InputManager.h"

#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Utilities/Hashes.h"

PALVO_IMPLEMENT_CLASS(InputManager)
PALVO_IMPLEMENT_TRANSFERS(InputManager)

void InputAxis::SetName(const std::string& name)
{
    // Name and hash must change together: GetAxisRaw and GetButtonDown reject an axis on its hash
    // before they compare the text.
    m_Name = name;
    m_NameHash = HashStringFNVMixed(m_Name.c_str());
}

// Computes value and rawValue for one frame. Key axes ramp from the previous value, so that value
// is first brought back to its sign before inversion and negated again at the end.
void InputAxis::Update(const InputManager& input, float deltaTime)
{
    // The previous update stored the negated value.
    if (invert)
        value = -value;

    if (type == kJoystickAxis)
    {
        // The raw value skips sensitivity and dead zone. The smoothed one is scaled first and then
        // rescaled so that it starts from 0 at the edge of the dead zone: with dead 0.19 and
        // sensitivity 1, an input of 0.595 gives (0.595 - 0.19) / 0.81 = 0.5.
        rawValue = input.GetJoystickAxis(joyNum, axis);
        const float v = sensitivity * rawValue;
        if (v > 1.0f)
            value = 1.0f;
        else if (v < -1.0f)
            value = -1.0f;
        else if (-dead < v && v < dead)
            value = 0.0f;
        else if (dead >= 1.0f)
            // No range is left above the dead zone: the rescaling would divide by zero or flip the sign.
            value = v > 0.0f ? 1.0f : -1.0f;
        else if (v > 0.0f)
            value = (v - dead) / (1.0f - dead);
        else
            value = -((-v - dead) / (1.0f - dead));
    }
    else if (type == kMouseMovement)
    {
        // Axis 0 and 1 are mouse x and y, 3 is horizontal scroll, and any other number reads
        // vertical scroll. The delta is a distance already, so it is neither multiplied by
        // deltaTime nor clamped: 20 units at sensitivity 0.1 give 2.
        float d;
        if (axis == 0)
            d = input.GetMouseDelta().x;
        else if (axis == 1)
            d = input.GetMouseDelta().y;
        else if (axis == 3)
            d = input.GetScrollDelta().x;
        else
            d = input.GetScrollDelta().y;
        rawValue = d;
        value = sensitivity * d;
    }
    else if (type == kKeyOrMouseButton)
    {
        const bool positive = input.IsButtonPressed(positiveButton) || input.IsButtonPressed(altPositiveButton);
        const bool negative = input.IsButtonPressed(negativeButton) || input.IsButtonPressed(altNegativeButton);
        rawValue = 0.0f;
        // Opposite buttons held together freeze value where it is; not even gravity pulls it back.
        if (positive && negative)
        {
        }
        else if (positive)
        {
            if (snap && value < 0.0f)
                value = 0.0f;
            else
            {
                // Coming from the other side without snap, gravity helps as long as value is still
                // negative. With both rates at 3 and a deltaTime of 0.1, -1 goes to -0.7 and then
                // to -0.4 in one update.
                value += deltaTime * sensitivity;
                if (value < 0.0f)
                    value += deltaTime * gravity;
            }
            if (value > 1.0f)
                value = 1.0f;
            rawValue = 1.0f;
        }
        else if (negative)
        {
            if (snap && value > 0.0f)
                value = 0.0f;
            else
            {
                value -= deltaTime * sensitivity;
                if (value > 0.0f)
                    value -= deltaTime * gravity;
            }
            if (value < -1.0f)
                value = -1.0f;
            rawValue = -1.0f;
        }
        else if (gravity != 0.0f)
        {
            if (value > 0.0f)
            {
                // With no button held, value falls back towards zero, and the clamp keeps a long
                // frame from carrying it past to the other sign.
                value -= gravity * deltaTime;
                if (value < 0.0f)
                    value = 0.0f;
            }
            else if (value < 0.0f)
            {
                value += gravity * deltaTime;
                if (value > 0.0f)
                    value = 0.0f;
            }
        }
    }

    if (invert)
    {
        value = -value;
        rawValue = -rawValue;
    }
}

InputManager::InputManager(int32_t memoryLabel, ObjectCreationMode mode) : GlobalGameManager(memoryLabel, mode)
{
    CreateDefaultAxes();
}

void InputManager::InitializeClass()
{
    BuildKeyNameMap();
}

void InputManager::CleanupClass()
{
    FreeKeyNameMap();
}

void InputManager::ResetToDefaults()
{
    // CreateDefaultAxes only appends, so the old axes must go first or each default would exist
    // twice.
    m_Axes.clear();
    m_CompositionString.clear();
    CreateDefaultAxes();
}

namespace
{
struct AxisPreset
{
    const char* name;
    int32_t type;
    const char* positive;
    const char* altPositive;
    const char* negative;
    const char* altNegative;
    int32_t axis;
    float gravity;
    float dead;
    float sensitivity;
    bool snap;
};

// A rate of 1000 makes an axis act as a switch: at a deltaTime of 0.016 the step is 16, clamped to
// 1 in a single update. The Horizontal and Vertical keys, at rate 3, need about a third of a
// second to reach full value.
const AxisPreset kDefaultAxes[] = {
    {"Horizontal", 0, "right", "d", "left", "a", 0, 3.0f, 0.001f, 3.0f, true},
    {"Vertical", 0, "up", "w", "down", "s", 0, 3.0f, 0.001f, 3.0f, true},
    {"Fire1", 0, "left ctrl", "mouse 0", "", "", 0, 1000.0f, 0.001f, 1000.0f, false},
    {"Fire2", 0, "left alt", "mouse 1", "", "", 0, 1000.0f, 0.001f, 1000.0f, false},
    {"Fire3", 0, "left shift", "mouse 2", "", "", 0, 1000.0f, 0.001f, 1000.0f, false},
    {"Jump", 0, "space", "", "", "", 0, 1000.0f, 0.001f, 1000.0f, false},
    {"Mouse X", 1, "", "", "", "", 0, 0.0f, 0.0f, 0.1f, false},
    {"Mouse Y", 1, "", "", "", "", 1, 0.0f, 0.0f, 0.1f, false},
    {"Mouse ScrollWheel", 1, "", "", "", "", 2, 0.0f, 0.0f, 0.1f, false},
    {"Horizontal", 2, "", "", "", "", 0, 0.0f, 0.19f, 1.0f, false},
    {"Vertical", 2, "", "", "", "", 1, 0.0f, 0.19f, 1.0f, false},
    {"Fire1", 0, "joystick button 0", "", "", "", 0, 1000.0f, 0.001f, 1000.0f, false},
    {"Fire2", 0, "joystick button 1", "", "", "", 0, 1000.0f, 0.001f, 1000.0f, false},
    {"Fire3", 0, "joystick button 2", "", "", "", 0, 1000.0f, 0.001f, 1000.0f, false},
    {"Jump", 0, "joystick button 3", "", "", "", 0, 1000.0f, 0.001f, 1000.0f, false},
    {"Submit", 0, "return", "joystick button 0", "", "", 0, 1000.0f, 0.001f, 1000.0f, false},
    {"Submit", 0, "enter", "space", "", "", 0, 1000.0f, 0.001f, 1000.0f, false},
    {"Cancel", 0, "escape", "joystick button 1", "", "", 0, 1000.0f, 0.001f, 1000.0f, false},
};
// Index of the first Submit row. Rows from here to the end are added by AddSubmitCancelAxes, so a
// preset inserted above them must raise this number.
constexpr int kFirstSubmitCancelAxis = 15;
constexpr int kDefaultAxisCount = sizeof(kDefaultAxes) / sizeof(kDefaultAxes[0]);

InputAxis MakeAxis(const AxisPreset& preset)
{
    InputAxis axis(preset.name);
    axis.type = preset.type;
    axis.positiveButton = KeyNameToCode(preset.positive);
    axis.altPositiveButton = KeyNameToCode(preset.altPositive);
    axis.negativeButton = KeyNameToCode(preset.negative);
    axis.altNegativeButton = KeyNameToCode(preset.altNegative);
    axis.axis = preset.axis;
    axis.gravity = preset.gravity;
    axis.dead = preset.dead;
    axis.sensitivity = preset.sensitivity;
    axis.snap = preset.snap;
    return axis;
}
}

void InputManager::CreateDefaultAxes()
{
    for (int i = 0; i < kFirstSubmitCancelAxis; ++i)
        m_Axes.push_back(MakeAxis(kDefaultAxes[i]));
    AddSubmitCancelAxes();
}

// Appends the two Submit axes and the Cancel axis without looking for existing ones; a second call
// adds them again.
void InputManager::AddSubmitCancelAxes()
{
    for (int i = kFirstSubmitCancelAxis; i < kDefaultAxisCount; ++i)
        m_Axes.push_back(MakeAxis(kDefaultAxes[i]));
}

void InputManager::SetKeyState(int keyCode, bool down)
{
    // The application layer passes table codes only; anything else would index past the sets.
    if (keyCode < 0 || keyCode >= kKeyCodeCount)
        return;
    // Down and up bits mark changes only, so a repeated press report for a held key sets no new
    // down bit. A key pressed and released within one frame ends with both bits set and is no
    // longer held.
    const bool held = TestBit(m_HeldKeys, keyCode);
    if (down)
    {
        if (!held)
            SetBit(m_KeysDown, keyCode, true);
        SetBit(m_HeldKeys, keyCode, true);
    }
    else
    {
        if (held)
            SetBit(m_KeysUp, keyCode, true);
        SetBit(m_HeldKeys, keyCode, false);
    }
}

void InputManager::SetJoystickAxis(int joystick, int axis, float value)
{
    if (joystick < 0 || joystick >= kJoystickRows || axis < 0 || axis >= kJoystickAxes)
        return;
    // The value stays until the next report, as ClearFrameInput leaves the joysticks alone.
    // Anything stored in row 0 is overwritten by the merge in ProcessAxes.
    m_Joysticks[joystick][axis] = value;
}

float InputManager::GetJoystickAxis(int joystick, int axis) const
{
    if (joystick < 0 || joystick >= kJoystickRows || axis < 0 || axis >= kJoystickAxes)
        return 0.0f;
    return m_Joysticks[joystick][axis];
}

void InputManager::ProcessAxes()
{
    TimeManager* time = GetTimeManagerPtr();
    // Without a time manager the step is 0: key axes stop ramping, while joystick and mouse axes
    // still follow their input.
    ProcessAxes(time != nullptr ? time->GetDeltaTime() : 0.0f);
}

void InputManager::ProcessAxes(float deltaTime)
{
    // Row 0 is "any joystick": per axis the value of greatest magnitude, the lowest row on ties.
    for (int a = 0; a < kJoystickAxes; ++a)
        m_Joysticks[0][a] = 0.0f;
    for (int row = 1; row < kJoystickRows; ++row)
    {
        for (int a = 0; a < kJoystickAxes; ++a)
        {
            // Magnitudes are compared but the signed value is kept: 0.4 and -0.7 merge to -0.7.
            if (std::fabs(m_Joysticks[row][a]) > std::fabs(m_Joysticks[0][a]))
                m_Joysticks[0][a] = m_Joysticks[row][a];
        }
    }
    // Runs after the merge because axes with joyNum 0 read row 0.
    for (InputAxis& axis : m_Axes)
        axis.Update(*this, deltaTime);
}

void InputManager::ClearFrameInput()
{
    std::memset(m_KeysDown, 0, sizeof(m_KeysDown));
    std::memset(m_KeysUp, 0, sizeof(m_KeysUp));
    m_MouseDelta = Vector2f();
    m_ScrollDelta = Vector2f();
    m_InputString.clear();
}

void InputManager::ResetInputState()
{
    // Key axes ramp from their last value, so without this they would glide back to zero after the
    // reset.
    for (InputAxis& axis : m_Axes)
        axis.value = 0.0f;
    std::memset(m_HeldKeys, 0, sizeof(m_HeldKeys));
    std::memset(m_KeysDown, 0, sizeof(m_KeysDown));
    std::memset(m_KeysUp, 0, sizeof(m_KeysUp));
    std::memset(m_Joysticks, 0, sizeof(m_Joysticks));
    m_MouseDelta = Vector2f();
    m_ScrollDelta = Vector2f();
}

float InputManager::GetAxisRaw(const std::string& name) const
{
    const uint32_t hash = HashStringFNVMixed(name.c_str());
    float best = 0.0f;
    for (const InputAxis& axis : m_Axes)
    {
        // The hash is a cheap filter; the text comparison then rules out collisions.
        if (axis.GetNameHash() != hash || axis.GetName() != name)
            continue;
        const float v = axis.GetValueRaw();
        // Among axes of one name the strongest input wins, whatever its sign: a key at 1 beats a
        // stick at -0.4. On a tie the earlier axis stays, and an unknown name answers 0.
        if (std::fabs(v) > std::fabs(best))
            best = v;
    }
    return best;
}

bool InputManager::GetButtonDown(const std::string& name) const
{
    const uint32_t hash = HashStringFNVMixed(name.c_str());
    for (const InputAxis& axis : m_Axes)
    {
        if (axis.type != InputAxis::kKeyOrMouseButton || axis.GetNameHash() != hash || axis.GetName() != name)
            continue;
        // Negative buttons count as well, so pressing left reports Horizontal as down. Code 0 is
        // skipped.
        for (int32_t code : {axis.positiveButton, axis.negativeButton, axis.altPositiveButton, axis.altNegativeButton})
        {
            if (code != 0 && GetKeyDown(code))
                return true;
        }
    }
    return false;
}

InputManager& GetInputManager()
{
    // Dereferences without a check, so the manager must already be registered; GetInputManagerPtr
    // suits callers that may run earlier.
    return *GetInputManagerPtr();
}

InputManager* GetInputManagerPtr()
{
    return static_cast<InputManager*>(GetManagerPtrFromContext(kInputManager));
}
