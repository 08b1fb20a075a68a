// Hand-written translated code of the touch button and the application's probe.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/TranslatedCode.h"

using namespace kovra::vm::translated;

// Turns the first touch into button clicks and reports touch ends to the application probe. The
// button remembers in its pressed flag, from one update to the next, whether the touch began
// inside its rectangle. The probe calls Begin once on waking and Report on each late update.
void ScriptTests_TouchButton__ctor(ScriptTests_TouchButton* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// Touch 0 began inside arms the button; ended inside an armed button clicks it.
void ScriptTests_TouchButton_Update(ScriptTests_TouchButton* __this, const KovraMethodInfo*)
{
    // Touch 0 may only be read when there is at least one touch. Returning here leaves the pressed
    // flag as it was.
    if (PalvoEngine_Input_get_touchCount(MethodOf(kovra::ids::kMethod_PalvoEngine_Input_get_touchCount)) == 0)
        return;
    PalvoEngine_Touch touch = PalvoEngine_Input_GetTouch(0, MethodOf(kovra::ids::kMethod_PalvoEngine_Input_GetTouch));
    const int32_t phase = PalvoEngine_Touch_get_phase(&touch, MethodOf(kovra::ids::kMethod_PalvoEngine_Touch_get_phase));
    const PalvoEngine_Vector2 at = PalvoEngine_Touch_get_position(&touch, MethodOf(kovra::ids::kMethod_PalvoEngine_Touch_get_position));
    const bool inside = PalvoEngine_Rect_Contains_Vector2(&__this->rect, at, MethodOf(kovra::ids::kMethod_PalvoEngine_Rect_Contains_Vector2));
    // A touch that begins outside clears the flag, so sliding onto the button and letting go there
    // is no click.
    if (phase == 0)
        __this->pressed = inside;
    else if (phase == 3 || phase == 4)
    {
        // The flag has to be read before it is cleared below. Phase 4 also disarms the button, but
        // never clicks.
        const bool clicked = phase == 3 && __this->pressed && inside;
        // Cleared before the event is invoked, so handlers find the button already disarmed.
        __this->pressed = false;
        if (clicked)
            PalvoEngine_Events_SerializedEvent_Invoke(NullCheck(__this->onClick), MethodOf(kovra::ids::kMethod_PalvoEngine_Events_SerializedEvent_Invoke));
    }
}

void ScriptTests_AppProbe__ctor(ScriptTests_AppProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

void ScriptTests_AppProbe_Awake(ScriptTests_AppProbe*, const KovraMethodInfo*)
{
    ScriptTests_AppProbe_Begin(MethodOf(kovra::ids::kMethod_ScriptTests_AppProbe_Begin));
}

// Report(Input.touchCount > 0 && Input.GetTouch(0).phase == TouchPhase.Ended);
void ScriptTests_AppProbe_LateUpdate(ScriptTests_AppProbe*, const KovraMethodInfo*)
{
    bool ended = false;
    if (PalvoEngine_Input_get_touchCount(MethodOf(kovra::ids::kMethod_PalvoEngine_Input_get_touchCount)) > 0)
    {
        PalvoEngine_Touch touch = PalvoEngine_Input_GetTouch(0, MethodOf(kovra::ids::kMethod_PalvoEngine_Input_GetTouch));
        ended = PalvoEngine_Touch_get_phase(&touch, MethodOf(kovra::ids::kMethod_PalvoEngine_Touch_get_phase)) == 3;
    }
    // Sent without a touch as well, because Report also polls for changes that have nothing to do
    // with touches.
    ScriptTests_AppProbe_Report(ended, MethodOf(kovra::ids::kMethod_ScriptTests_AppProbe_Report));
}
