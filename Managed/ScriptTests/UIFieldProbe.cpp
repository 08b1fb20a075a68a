// The input field probe: it finds the sample's fields natively and listens to their text events.
#include <string>

#include "KovraSet/Ids.h"
#include "KovraSet/Layouts.h"
#include "KovraSet/Methods.h"
#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "libkovra/utils/StringUtils.h"
#include "libkovra/vm/TranslatedCode.h"

using namespace kovra::vm::translated;
namespace ids = kovra::ids;

namespace
{
// Prints a line for each text change and each end of editing in two named input fields. The first
// Update attaches the listeners; after that a change callback only stores the field and its text
// in the probe, and Flush prints them at the next Update or before the next event is handled.
// There is room for one waiting change, so each new event must flush first.
std::string Utf8(System_String* s)
{
    return s ? kovra::utils::ConvertUtf16ToUtf8(reinterpret_cast<const char16_t*>(&s->start_char)) : std::string();
}

// Null is an expected answer: Update reports the field as missing, and Flush takes a null
// m_Changed as nothing to print.
PalvoEngine_UI_InputField* FieldOn(const char* name)
{
    return reinterpret_cast<PalvoEngine_UI_InputField*>(ProbeScriptOn(name, ids::kType_PalvoEngine_UI_InputField));
}

// The string events and delegates are handled through their Object forms, so one AddListener
// serves them. The delegate ties the probe to a method id, which is how the callback gets its
// __this.
void Listen(PalvoEngine_Events_SerializedEvent_1_System_Object* event, ScriptTests_UIFieldProbe* probe, int32_t method)
{
    PalvoEngine_Events_SerializedEvent_1_System_Object_AddListener(
        event, As<PalvoEngine_Events_ListenerDelegate_1_System_Object>(NewDelegate(ids::kType_PalvoEngine_Events_ListenerDelegate_1_System_String, probe, method)),
        nullptr);
}

void Changed(ScriptTests_UIFieldProbe* probe, const char* name, System_String* value)
{
    // Prints a change that is still waiting before its slot is reused. If "a" and then "ab" arrive
    // within one update, both get a line.
    ScriptTests_UIFieldProbe_Flush(probe, nullptr);
    probe->m_Changed = FieldOn(name);
    probe->m_ChangedText = value;
}

void Ended(ScriptTests_UIFieldProbe* probe, const char* name, System_String* value)
{
    // Keeps the order right: the last change is printed ahead of the line for the end of editing.
    ScriptTests_UIFieldProbe_Flush(probe, nullptr);
    EmitProbeLine(std::string("UIFieldProbe ") + name + " end '" + Utf8(value) + "'");
}
}

void ScriptTests_UIFieldProbe__ctor(ScriptTests_UIFieldProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

void ScriptTests_UIFieldProbe_Update(ScriptTests_UIFieldProbe* __this, const KovraMethodInfo*)
{
    // Stands before the m_Listening test, because it has to run on every update and not just the
    // first.
    ScriptTests_UIFieldProbe_Flush(__this, nullptr);
    if (__this->m_Listening) return;
    // Set before the fields are looked up, so listeners are never added twice. A field that is
    // absent now is reported once and not searched for again.
    __this->m_Listening = true;
    const struct
    {
        const char* name;
        int32_t changed, ended;
    } fields[] = {{"Name", ids::kMethod_ScriptTests_UIFieldProbe_OnNameChanged, ids::kMethod_ScriptTests_UIFieldProbe_OnNameEnd},
                  {"Pin", ids::kMethod_ScriptTests_UIFieldProbe_OnPinChanged, ids::kMethod_ScriptTests_UIFieldProbe_OnPinEnd}};
    for (const auto& entry : fields)
    {
        PalvoEngine_UI_InputField* field = FieldOn(entry.name);
        if (!field)
        {
            EmitProbeLine(std::string("UIFieldProbe no field ") + entry.name);
            continue;
        }
        Listen(reinterpret_cast<PalvoEngine_Events_SerializedEvent_1_System_Object*>(field->m_ValueChangedEvent), __this, entry.changed);
        Listen(reinterpret_cast<PalvoEngine_Events_SerializedEvent_1_System_Object*>(field->m_EndEditEvent), __this, entry.ended);
    }
}

void ScriptTests_UIFieldProbe_Flush(ScriptTests_UIFieldProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_InputField* field = __this->m_Changed;
    if (!field) return;
    // Emptied right away so that one change is printed once.
    __this->m_Changed = nullptr;
    const std::string text = Utf8(__this->m_ChangedText);
    // A field without a label component counts as showing an empty text.
    System_String* labelText = field->m_TextComponent ? field->m_TextComponent->m_Text : nullptr;
    const std::string shown = Utf8(labelText);
    System_String* name = PalvoEngine_Object_get_name(reinterpret_cast<PalvoEngine_Object*>(field), nullptr);
    std::string line = "UIFieldProbe " + Utf8(name) + " changed '" + text + "'";
    // The label is mentioned only if it differs from the value. A value of 12 with the label **
    // gives "changed '12', shown '**'".
    if (shown != text) line += ", shown '" + shown + "'";
    EmitProbeLine(line);
}

void ScriptTests_UIFieldProbe_OnNameChanged(ScriptTests_UIFieldProbe* __this, System_String* value, const KovraMethodInfo*) { Changed(__this, "Name", value); }
void ScriptTests_UIFieldProbe_OnNameEnd(ScriptTests_UIFieldProbe* __this, System_String* value, const KovraMethodInfo*) { Ended(__this, "Name", value); }
void ScriptTests_UIFieldProbe_OnPinChanged(ScriptTests_UIFieldProbe* __this, System_String* value, const KovraMethodInfo*) { Changed(__this, "Pin", value); }
void ScriptTests_UIFieldProbe_OnPinEnd(ScriptTests_UIFieldProbe* __this, System_String* value, const KovraMethodInfo*) { Ended(__this, "Pin", value); }
