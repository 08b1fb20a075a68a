// The scroll probe: it finds the sample's "Scroll" and "Choice" natively and reads their state.
#include <cstdio>
#include <string>

#include "KovraSet/Ids.h"
#include "KovraSet/Layouts.h"
#include "KovraSet/Methods.h"
#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "libkovra/utils/StringUtils.h"
#include "libkovra/vm/TranslatedCode.h"

using namespace kovra::vm::translated;

namespace
{
// Watches the two sample controls from a script's update methods and prints a line when their
// state changes. The first Update subscribes to the dropdown's value event, which then reports
// through OnChoice. LateUpdate compares the controls with flags kept on the probe, so a finished
// drag and an opened or closed list are each reported once.
std::string Utf8(System_String* s) { return s ? kovra::utils::ConvertUtf16ToUtf8(reinterpret_cast<const char16_t*>(&s->start_char)) : std::string(); }

// Uses the engine's own inequality operator, so the engine decides whether the object counts as
// null, not the bare pointer.
bool Live(void* o) { return PalvoEngine_Object_op_Inequality(static_cast<PalvoEngine_Object*>(o), nullptr, nullptr); }

// Searched anew on each call, so no pointer is kept across frames. The class test in ProbeScriptOn
// is what makes the cast valid.
PalvoEngine_UI_Dropdown* Choice() { return reinterpret_cast<PalvoEngine_UI_Dropdown*>(ProbeScriptOn("Choice", kovra::ids::kType_PalvoEngine_UI_Dropdown)); }

std::string Fixed2(float v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}
}

void ScriptTests_ScrollProbe__ctor(ScriptTests_ScrollProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

void ScriptTests_ScrollProbe_Update(ScriptTests_ScrollProbe* __this, const KovraMethodInfo*)
{
    if (__this->m_Listening) return;
    // Set before the lookup, so later updates return early and the listener can't be added twice.
    __this->m_Listening = true;
    if (PalvoEngine_UI_Dropdown* choice = Choice())
        PalvoEngine_Events_SerializedEvent_1_System_Int32_AddListener(
            choice->m_OnValueChanged,
            As<PalvoEngine_Events_ListenerDelegate_1_System_Int32>(
                NewDelegate(kovra::ids::kType_PalvoEngine_Events_ListenerDelegate_1_System_Int32, __this, kovra::ids::kMethod_ScriptTests_ScrollProbe_OnChoice)),
            MethodOf(kovra::ids::kMethod_PalvoEngine_Events_SerializedEvent_1_System_Int32_AddListener));
}

void ScriptTests_ScrollProbe_LateUpdate(ScriptTests_ScrollProbe* __this, const KovraMethodInfo*)
{
    if (auto* scroll = reinterpret_cast<PalvoEngine_UI_ScrollRect*>(ProbeScriptOn("Scroll", kovra::ids::kType_PalvoEngine_UI_ScrollRect)))
    {
        // Reports on the falling edge: frames with dragging true, true, false print one line, on
        // the third, with the position the scroll has then.
        if (scroll->m_Dragging)
            __this->m_WasDragging = true;
        else if (__this->m_WasDragging)
        {
            __this->m_WasDragging = false;
            PalvoEngine_UI_Scrollbar* bar = scroll->m_VerticalScrollbar;
            EmitProbeLine("ScrollProbe Scroll " + Fixed2(PalvoEngine_UI_ScrollRect_get_verticalNormalizedPosition(scroll, nullptr)) + ", bar " +
                          (bar ? Fixed2(PalvoEngine_UI_Scrollbar_get_value(bar, nullptr)) : std::string("none")));
        }
    }
    PalvoEngine_UI_Dropdown* choice = Choice();
    if (!choice) return;
    const bool open = Live(choice->m_Dropdown);
    // Only a change of the open state goes further; a list that stays open prints nothing more.
    if (open == __this->m_ListOpen) return;
    __this->m_ListOpen = open;
    if (!open)
    {
        EmitProbeLine("ScrollProbe Choice list gone");
        return;
    }
    // The items are references, so the list can be read through the object version of the generic
    // list code.
    auto* items = reinterpret_cast<System_Collections_Generic_List_1_System_Object*>(choice->m_Items);
    const int32_t count = items ? System_Collections_Generic_List_1_System_Object_get_Count(items, nullptr) : 0;
    std::string on = "none";
    for (int32_t i = 0; i < count; ++i)
    {
        auto* item = reinterpret_cast<PalvoEngine_UI_DropdownItem*>(System_Collections_Generic_List_1_System_Object_get_Item(items, i, nullptr));
        // If several toggles are on, the last one names the line; "?" marks one without a text
        // component, "none" that no toggle is on.
        if (item && item->m_Toggle && PalvoEngine_UI_Toggle_get_isOn(item->m_Toggle, nullptr))
            on = item->m_Text ? Utf8(item->m_Text->m_Text) : std::string("?");
    }
    EmitProbeLine("ScrollProbe Choice list " + std::to_string(count) + " items, " + on + " on");
}

void ScriptTests_ScrollProbe_OnChoice(ScriptTests_ScrollProbe*, int32_t value, const KovraMethodInfo*)
{
    // The caption is read from the control while the event runs, so the line pairs the new index
    // with the text shown at that moment.
    PalvoEngine_UI_Dropdown* choice = Choice();
    const std::string caption = choice && choice->m_CaptionText ? Utf8(choice->m_CaptionText->m_Text) : std::string("?");
    EmitProbeLine("ScrollProbe Choice " + std::to_string(value) + " " + caption);
}
