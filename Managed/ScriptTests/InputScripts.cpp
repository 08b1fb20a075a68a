// Hand-written translated code of InputProbe.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include <string>

#include "libkovra/utils/StringUtils.h"
#include "libkovra/vm/String.h"

using namespace kovra::vm::translated;

namespace
{
// What the probe printed last; one probe runs in the sample.
std::string s_Keyboard;
// The rounded mouse position of the previous update, first set by Start, against which Update
// works out the printed delta.
int32_t s_MouseX, s_MouseY;

// Passes the length along with the bytes, so the conversion does not depend on a terminator.
System_String* ProbeText(const std::string& text)
{
    return As<System_String>(kovra::vm::String::NewFromUtf8(text.data(), static_cast<uint32_t>(text.size())));
}

void Print(const std::string& text)
{
    ScriptTests_Probe_Print(ProbeText("InputProbe " + text), MethodOf(kovra::ids::kMethod_ScriptTests_Probe_Print));
}

// A null managed string becomes an empty one, so callers can join or test the result without a
// check. No length is passed, so the conversion relies on the terminator of the managed string.
std::string Utf8(System_String* text)
{
    return text != nullptr ? kovra::utils::ConvertUtf16ToUtf8(reinterpret_cast<const char16_t*>(&text->start_char)) : std::string();
}

// Uses the scripting API's own rounding, so the printed positions agree with what a script would
// compute.
int32_t Rounded(float value)
{
    return PalvoEngine_Mathf_RoundToInt(value, MethodOf(kovra::ids::kMethod_PalvoEngine_Mathf_RoundToInt));
}

std::string Pair(int32_t x, int32_t y)
{
    return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

const char* Bool(bool value)
{
    return value ? "True" : "False";
}

// Builds the text that Start remembers and Update compares, so a change in any part of it causes a
// new line. Before the keyboard is done this reads like: active True area (0, 0, 0, 0). Afterwards
// the entered text takes the place of the active flag: done True text 'abc' area (0, 0, 0, 0).
std::string KeyboardState(PalvoEngine_TouchScreenKeyboard* keyboard)
{
    const bool active = PalvoEngine_TouchScreenKeyboard_get_active(keyboard, MethodOf(kovra::ids::kMethod_PalvoEngine_TouchScreenKeyboard_get_active));
    const bool done = PalvoEngine_TouchScreenKeyboard_get_done(keyboard, MethodOf(kovra::ids::kMethod_PalvoEngine_TouchScreenKeyboard_get_done));
    const std::string area = Utf8(ScriptTests_InputProbe_KeyboardArea(MethodOf(kovra::ids::kMethod_ScriptTests_InputProbe_KeyboardArea)));
    if (done)
    {
        const std::string text = Utf8(PalvoEngine_TouchScreenKeyboard_get_text(keyboard, MethodOf(kovra::ids::kMethod_PalvoEngine_TouchScreenKeyboard_get_text)));
        return std::string("done True text '") + text + "' area " + area;
    }
    return std::string("active ") + Bool(active) + " area " + area;
}

// Indexed by touch phase, 0 to 4. The range check in Update has to change together with the length
// of this table.
const char* const kPhases[] = {"began", "moved", "stationary", "ended", "canceled"};
}

void ScriptTests_InputProbe__ctor(ScriptTests_InputProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// keyboard = TouchScreenKeyboard.Open("") (default type, single line); its state is noted, not printed.
void ScriptTests_InputProbe_Start(ScriptTests_InputProbe* __this, const KovraMethodInfo*)
{
    auto* keyboard = As<PalvoEngine_TouchScreenKeyboard>(NewObject(kovra::ids::kType_PalvoEngine_TouchScreenKeyboard));
    PalvoEngine_TouchScreenKeyboard_InternalConstructorHelperArguments arguments{0, 1, 0, 0, 0};
    PalvoEngine_TouchScreenKeyboard_TouchScreenKeyboard_InternalConstructorHelper(
        keyboard, &arguments, ProbeText(""), ProbeText(""),
        MethodOf(kovra::ids::kMethod_PalvoEngine_TouchScreenKeyboard_TouchScreenKeyboard_InternalConstructorHelper));
    __this->keyboard = keyboard;
    s_Keyboard = KeyboardState(keyboard);
    // Gives the first Update a real position to compare with; starting from zeros, it could report
    // a delta for a mouse that had not moved.
    const PalvoEngine_Vector3 mouse = PalvoEngine_Input_get_mousePosition(MethodOf(kovra::ids::kMethod_PalvoEngine_Input_get_mousePosition));
    s_MouseX = Rounded(mouse.x);
    s_MouseY = Rounded(mouse.y);
}

void ScriptTests_InputProbe_Update(ScriptTests_InputProbe* __this, const KovraMethodInfo*)
{
    // The field is null before Start has opened the keyboard and after OnDestroy has let it go.
    if (__this->keyboard != nullptr)
    {
        const std::string state = KeyboardState(__this->keyboard);
        if (state != s_Keyboard)
            Print("keyboard " + state);
        s_Keyboard = state;
    }

    const PalvoEngine_Vector3 mouse = PalvoEngine_Input_get_mousePosition(MethodOf(kovra::ids::kMethod_PalvoEngine_Input_get_mousePosition));
    const int32_t mouseX = Rounded(mouse.x), mouseY = Rounded(mouse.y);
    const int32_t count = PalvoEngine_Input_get_touchCount(MethodOf(kovra::ids::kMethod_PalvoEngine_Input_get_touchCount));
    for (int32_t i = 0; i < count; ++i)
    {
        PalvoEngine_Touch touch = PalvoEngine_Input_GetTouch(i, MethodOf(kovra::ids::kMethod_PalvoEngine_Input_GetTouch));
        const int32_t phase = PalvoEngine_Touch_get_phase(&touch, MethodOf(kovra::ids::kMethod_PalvoEngine_Touch_get_phase));
        // Phase 2 is stationary and would add a line on each update of a resting finger. The other
        // two tests keep kPhases from being read out of bounds.
        if (phase == 2 || phase < 0 || phase > 4)
            continue;
        const int32_t finger = PalvoEngine_Touch_get_fingerId(&touch, MethodOf(kovra::ids::kMethod_PalvoEngine_Touch_get_fingerId));
        const PalvoEngine_Vector2 at = PalvoEngine_Touch_get_position(&touch, MethodOf(kovra::ids::kMethod_PalvoEngine_Touch_get_position));
        std::string line = "touch " + std::to_string(finger) + " " + kPhases[phase] + " " + Pair(Rounded(at.x), Rounded(at.y));
        // The first match wins: a press hides a release, and either hides a movement. With no
        // button change and an unmoved mouse the line gets no mouse part.
        if (PalvoEngine_Input_GetMouseButtonDown(0, MethodOf(kovra::ids::kMethod_PalvoEngine_Input_GetMouseButtonDown)))
            line += " mouse 0 down at " + Pair(mouseX, mouseY);
        else if (PalvoEngine_Input_GetMouseButtonUp(0, MethodOf(kovra::ids::kMethod_PalvoEngine_Input_GetMouseButtonUp)))
            line += " mouse 0 up";
        else if (mouseX != s_MouseX || mouseY != s_MouseY)
            line += " mouse delta " + Pair(mouseX - s_MouseX, mouseY - s_MouseY);
        // The label is added whatever comes back, so without GUI events the line ends right after
        // it.
        line += " events " + Utf8(ScriptTests_InputProbe_GUIEventNames(MethodOf(kovra::ids::kMethod_ScriptTests_InputProbe_GUIEventNames)));
        Print(line);
    }
    // Replaced after the loop and not inside it, so that several touches in one update see the
    // same delta: for a mouse going from (10, 10) to (14, 9) each would get (4, -1).
    s_MouseX = mouseX;
    s_MouseY = mouseY;

    // Asked for outside the touch loop, so key changes are printed even when there are no touches.
    const std::string keys = Utf8(ScriptTests_InputProbe_ChangedKeys(MethodOf(kovra::ids::kMethod_ScriptTests_InputProbe_ChangedKeys)));
    if (!keys.empty())
        Print("key " + keys);
}

void ScriptTests_InputProbe_OnDestroy(ScriptTests_InputProbe* __this, const KovraMethodInfo*)
{
    if (__this->keyboard == nullptr)
        return;
    PalvoEngine_TouchScreenKeyboard_Destroy(__this->keyboard, MethodOf(kovra::ids::kMethod_PalvoEngine_TouchScreenKeyboard_Destroy));
    // Cleared so that a later Update or a second OnDestroy does not reach the destroyed keyboard.
    __this->keyboard = nullptr;
}
