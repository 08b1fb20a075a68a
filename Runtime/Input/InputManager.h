/*
 * Keeps raw key, mouse and joystick state together with the named virtual axes evaluated from it.
 * Key state sits in bit sets that the key getters test, and an InputAxis receives the manager and
 * a time step in Update and carries its own results in value and rawValue. The two Transfer
 * templates at the end store and load the axes, turning key codes into names and back, so a loaded
 * axis depends on the key-name table.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"
#include "Runtime/Input/KeyCodes.h"
#include "Runtime/Math/Vector2.h"

class InputManager;

// One named virtual axis: keys or buttons, mouse movement or a joystick axis, with its own
// gravity, dead zone, sensitivity, snap and invert settings.
class InputAxis
{
public:
    static constexpr const char* kTransferTypeName = "InputAxis";

    // Transfer stores the number itself, so these values are part of the saved data and must not
    // be renumbered.
    enum Type : int32_t
    {
        kKeyOrMouseButton = 0,
        kMouseMovement = 1,
        kJoystickAxis = 2,
    };

    InputAxis() = default;
    explicit InputAxis(const std::string& name) { SetName(name); }
    InputAxis(const InputAxis&) = default;
    InputAxis& operator=(const InputAxis&) = default;
    virtual ~InputAxis() = default;

    // slot 0: the per-frame evaluation
    virtual void Update(const InputManager& input, float deltaTime);

    // rawValue for key axes, value for the others.
    float GetValueRaw() const { return type == kKeyOrMouseButton ? rawValue : value; }

    const std::string& GetName() const { return m_Name; }
    uint32_t GetNameHash() const { return m_NameHash; }
    void SetName(const std::string& name);

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    std::string descriptiveName;
    std::string descriptiveNegativeName;
    int32_t positiveButton = 0;
    int32_t negativeButton = 0;
    int32_t altPositiveButton = 0;
    int32_t altNegativeButton = 0;
    int32_t joyNum = 0;
    int32_t type = kKeyOrMouseButton;
    // value and rawValue are results, not settings: Transfer leaves both out, so they are not
    // saved with the axis.
    float value = 0.0f;
    float rawValue = 0.0f;
    int32_t axis = 0;
    float gravity = 0.0f;
    float dead = 0.001f;
    float sensitivity = 0.1f;
    bool snap = false;
    bool invert = false;

private:
    std::string m_Name;
    uint32_t m_NameHash = 0;
};

// Turns raw device state into named axes and buttons. The application layer reports key,
// button, mouse, scroll and joystick state through the setters below; the player loop runs
// ProcessAxes before the scripts and ClearFrameInput after rendering.
class InputManager : public GlobalGameManager
{
    PALVO_DECLARE_CLASS(InputManager, GlobalGameManager, 13)
    PALVO_DECLARE_TRANSFERS()

public:
    static constexpr int kJoystickRows = 12;
    static constexpr int kJoystickAxes = 28;
    // Rounded up to whole words: 570 codes need 18 words, or 576 bits, and the last 6 bits stay
    // unused.
    static constexpr int kKeyWords = (kKeyCodeCount + 31) / 32;

    InputManager(int32_t memoryLabel, ObjectCreationMode mode);
    ~InputManager() override = default;

    static void InitializeClass();
    static void CleanupClass();

    void CheckConsistency() override { ResetInputState(); }
    void ResetToDefaults() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void CreateDefaultAxes();
    void AddSubmitCancelAxes();

    // Keys, mouse buttons (323 + b) and joystick buttons. Codes outside the table are ignored.
    void SetKeyState(int keyCode, bool down);
    // Held, or pressed during this frame.
    bool GetKey(int keyCode) const { return TestBit(m_HeldKeys, keyCode) || TestBit(m_KeysDown, keyCode); }
    bool GetKeyDown(int keyCode) const { return TestBit(m_KeysDown, keyCode); }
    bool GetKeyUp(int keyCode) const { return TestBit(m_KeysUp, keyCode); }
    // Code 0 is "no button": never pressed.
    bool IsButtonPressed(int keyCode) const { return keyCode != 0 && GetKey(keyCode); }
    // Buttons 0 to 6 map to codes 323 to 329. A button of 7 would already land on 330, the first
    // joystick button.
    bool GetMouseButton(int button) const { return GetKey(kMouseButtonKeyCode + button); }

    void SetJoystickAxis(int joystick, int axis, float value);
    float GetJoystickAxis(int joystick, int axis) const;

    // Per frame: the time manager's delta time, or the given one.
    void ProcessAxes();
    void ProcessAxes(float deltaTime);
    void ClearFrameInput();
    void ResetInputState();

    float GetAxisRaw(const std::string& name) const;
    bool GetButtonDown(const std::string& name) const;

    bool GetInputResetFlag() const { return m_InputResetFlag; }
    void SetInputResetFlag(bool set) { m_InputResetFlag = set; }
    bool GetQuitRequested() const { return m_QuitRequested; }
    void SetQuitRequested(bool requested) { m_QuitRequested = requested; }
    bool GetTouchesSimulateMouse() const { return m_TouchesSimulateMouse; }
    void SetTouchesSimulateMouse(bool simulate) { m_TouchesSimulateMouse = simulate; }

    const Vector2f& GetMouseDelta() const { return m_MouseDelta; }
    void SetMouseDelta(const Vector2f& delta) { m_MouseDelta = delta; }
    const Vector2f& GetScrollDelta() const { return m_ScrollDelta; }
    void SetScrollDelta(const Vector2f& delta) { m_ScrollDelta = delta; }
    const Vector2f& GetMousePosition() const { return m_MousePosition; }
    void SetMousePosition(const Vector2f& position) { m_MousePosition = position; }
    const std::string& GetInputString() const { return m_InputString; }
    void SetInputString(const std::string& text) { m_InputString = text; }
    const std::string& GetCompositionString() const { return m_CompositionString; }
    void SetCompositionString(const std::string& text) { m_CompositionString = text; }
    const Vector2f& GetCompositionCursorPos() const { return m_CompositionCursorPos; }
    void SetCompositionCursorPos(const Vector2f& position) { m_CompositionCursorPos = position; }
    int32_t GetIMECompositionMode() const { return m_IMECompositionMode; }
    void SetIMECompositionMode(int32_t mode) { m_IMECompositionMode = mode; }

    // Callers get the live vector. Adding or removing axes can move the elements, so a reference
    // to one InputAxis must not be kept across such a change.
    std::vector<InputAxis>& GetAxes() { return m_Axes; }
    const std::vector<InputAxis>& GetAxes() const { return m_Axes; }

private:
    static bool TestBit(const uint32_t* bits, int code)
    {
        // The range check comes first, so a code outside the table reads as not set and never
        // indexes the array. Code 323 is found in word 10 (323 >> 5) at bit 3 (323 & 31).
        return code >= 0 && code < kKeyCodeCount && (bits[code >> 5] >> (code & 31) & 1u) != 0;
    }
    static void SetBit(uint32_t* bits, int code, bool set)
    {
        // Unlike TestBit this does not check the range, so the caller must have made sure that
        // code lies between 0 and 569.
        if (set)
            bits[code >> 5] |= 1u << (code & 31);
        else
            bits[code >> 5] &= ~(1u << (code & 31));
    }

    std::vector<InputAxis> m_Axes;
    uint32_t m_HeldKeys[kKeyWords] = {};
    // GetKey tests this set as well as the held one, so a code whose held bit is already clear
    // again still reads as pressed while its bit is set here.
    uint32_t m_KeysDown[kKeyWords] = {};
    uint32_t m_KeysUp[kKeyWords] = {};
    Vector2f m_MouseDelta;
    Vector2f m_ScrollDelta;
    Vector2f m_MousePosition;
    float m_Joysticks[kJoystickRows][kJoystickAxes] = {};
    std::string m_InputString;
    std::string m_CompositionString;
    Vector2f m_CompositionCursorPos;
    bool m_InputResetFlag = false;
    int32_t m_IMECompositionMode = 0;
    bool m_QuitRequested = false;
    bool m_TouchesSimulateMouse = true;
};

// The manager in context slot 1; null before the global managers are loaded.
InputManager& GetInputManager();
// This is the form for callers that may run before the manager exists, such as the joystick and
// key entry points in SensorInput.cpp, which test it for null on each call.
InputManager* GetInputManagerPtr();

// ---------------------------------------------------------------------------------------------
namespace InputTransferDetail
{
// Buttons are stored by key name.
template<class TransferFunction>
void TransferButton(TransferFunction& transfer, int32_t& code, const char* name)
{
    // Code 323 is written as "mouse 0" and read back as 323. A code without a name is written as
    // the empty string and comes back as 0, which means no button.
    std::string text = KeyCodeToName(code);
    transfer.Transfer(text, name, 2048);
    if (transfer.IsReading())
        code = KeyNameToCode(text);
}
}

template<class TransferFunction>
void InputAxis::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    transfer.Transfer(m_Name, "m_Name");
    // The hash is not part of the stored data, and the read above fills m_Name directly. Passing
    // the name through its setter again keeps the two from drifting apart.
    if (transfer.IsReading())
        SetName(m_Name);
    transfer.Transfer(descriptiveName, "descriptiveName");
    transfer.Transfer(descriptiveNegativeName, "descriptiveNegativeName");
    InputTransferDetail::TransferButton(transfer, negativeButton, "negativeButton");
    InputTransferDetail::TransferButton(transfer, positiveButton, "positiveButton");
    InputTransferDetail::TransferButton(transfer, altNegativeButton, "altNegativeButton");
    InputTransferDetail::TransferButton(transfer, altPositiveButton, "altPositiveButton");
    transfer.Transfer(gravity, "gravity");
    transfer.Transfer(dead, "dead");
    transfer.Transfer(sensitivity, "sensitivity", 2048);
    transfer.Transfer(snap, "snap");
    transfer.Transfer(invert, "invert");
    // The two bools before this call are narrower than the 32-bit fields after it, hence the
    // alignment between them. Reading and writing both pass through it.
    transfer.Align();
    transfer.Transfer(type, "type", 2048);
    transfer.Transfer(axis, "axis");
    transfer.Transfer(joyNum, "joyNum");
}

template<class TransferFunction>
void InputManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    // The axes are the one member of this class that is stored. Key, pointer, joystick and text
    // state belongs to the running session, and a read leaves it as it was.
    transfer.Transfer(m_Axes, "m_Axes", 2048);
    // Data from before the submit and cancel axes existed gets them after its own.
    if (transfer.IsReading() && transfer.IsVersionSmallerOrEqual(1))
        AddSubmitCancelAxes();
}
