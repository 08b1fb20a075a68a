// InputProbe's internal calls: what the probe cannot ask through the scripting API.
#include <cmath>
#include <string>

#include "KovraSet/Layouts.h"
#include "Runtime/AppBridge/AppLayerServices.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyCodes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "libkovra/vm/String.h"

namespace
{
// Turns native input state into managed strings for the probe: the keyboard's area, the GUI events
// at hand and the keys that changed. Each query reads engine state, builds UTF-8 text and converts
// it through one helper. A missing service or manager yields zeros or an empty string and not
// null. A static registrar binds the queries to their managed names.
System_String* Managed(const std::string& text)
{
    return reinterpret_cast<System_String*>(kovra::vm::String::NewFromUtf8(text.data(), static_cast<uint32_t>(text.size())));
}

System_String* KeyboardArea()
{
    // These zeros stand when no keyboardArea service is set, and the result is then (0, 0, 0, 0).
    float area[4] = {0, 0, 0, 0};
    if (GetAppLayerServices().keyboardArea != nullptr)
        GetAppLayerServices().keyboardArea(area);
    std::string text = "(";
    for (int i = 0; i < 4; ++i)
        text += (i > 0 ? ", " : "") + std::to_string(static_cast<long>(std::lround(area[i])));
    return Managed(text + ")");
}

System_String* GUIEventNames()
{
    static const char* const kNames[] = {"down", "up", "move", "drag"};
    std::string text;
    if (const GUIEventManager* events = GetGUIEventManagerInstance())
    {
        for (int i = 0; i < events->GetEventCount(); ++i)
        {
            // Types 0 to 3 index the table and the rest read as other, so types 0, 3, 7 give: down
            // drag other.
            const int type = events->GetEvent(i).type;
            text += (text.empty() ? "" : " ") + std::string(type >= 0 && type < 4 ? kNames[type] : "other");
        }
    }
    return Managed(text);
}

// Per-controller keys first, then the any-controller ones, then the rest.
System_String* ChangedKeys()
{
    std::string text;
    const InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return Managed(text);
    // Adds a key that went down or up, down winning if both hold. A key with neither change adds
    // nothing.
    auto add = [&](int code) {
        const char* change = input->GetKeyDown(code) ? " down" : input->GetKeyUp(code) ? " up" : nullptr;
        if (change != nullptr)
            text += (text.empty() ? "" : ", ") + KeyCodeToName(code) + change;
    };
    for (int code = 350; code < kKeyCodeCount; ++code)
        add(code);
    for (int code = 330; code < 350; ++code)
        add(code);
    // Stops before kMouseButtonKeyCode, so the mouse button codes that start there are not listed
    // as keys.
    for (int code = 0; code < kMouseButtonKeyCode; ++code)
        add(code);
    return Managed(text);
}

void RegisterInputProbeCalls()
{
    ScriptingAddInternalCall("ScriptTests.InputProbe::KeyboardArea", ScriptTests_InputProbe_KeyboardArea, &KeyboardArea);
    ScriptingAddInternalCall("ScriptTests.InputProbe::GUIEventNames", ScriptTests_InputProbe_GUIEventNames, &GUIEventNames);
    ScriptingAddInternalCall("ScriptTests.InputProbe::ChangedKeys", ScriptTests_InputProbe_ChangedKeys, &ChangedKeys);
}

EngineCallRegistrar s_InputProbeCalls(&RegisterInputProbeCalls);
}
