// Hand-written translated code of the controls' fixtures: their log is the probe lines.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include <cstdio>
#include <string>

#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "libkovra/vm/TranslatedCode.h"

using namespace kovra::vm::translated;

namespace
{
// Records what UI controls send to a listener as probe lines, each the listener's id, a space and
// the event's text. A click can also switch off another behaviour.
void Log(int32_t id, const std::string& what)
{
    ProbeLines().push_back(std::to_string(id) + " " + what);
}
}

void ScriptTests_ControlListener__ctor(ScriptTests_ControlListener* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

void ScriptTests_ControlListener_OnClick(ScriptTests_ControlListener* __this, const KovraMethodInfo*)
{
    Log(__this->id, "click");
    // Comes after the log, so the click that disables something is itself recorded. A null field
    // means there is nothing to disable.
    if (__this->disable) PalvoEngine_Behaviour_set_enabled(__this->disable, false, nullptr);
}

void ScriptTests_ControlListener_OnBool(ScriptTests_ControlListener* __this, bool value, const KovraMethodInfo*)
{
    Log(__this->id, value ? "True" : "False");
}

void ScriptTests_ControlListener_OnValue(ScriptTests_ControlListener* __this, float value, const KovraMethodInfo*)
{
    char text[32];
    // %g drops trailing zeros and keeps six significant digits: 0.50 gives "0.5" and 1.0 gives
    // "1".
    std::snprintf(text, sizeof text, "%g", value);
    Log(__this->id, text);
}
