// Hand-written translated code of the button: a primary click or a submit raises its event; a
// submit shows the pressed state for the fade time in unscaled frame time.
#include "Managed/PalvoEngine.UI/Controls/ControlsCode.h"

using namespace kovra::vm::translated;
using namespace palvo_ui;
using namespace palvo_controls;
namespace ids = kovra::ids;

namespace
{
// Both tests are virtual calls on the object, so a subclass's own idea of active or interactable
// counts. A null button fails the null check inside the first call.
bool MayAct(PalvoEngine_UI_Button* b)
{
    return Active(b) && Interactable(b);
}
}

void PalvoEngine_UI_Button_ButtonClickedEvent__ctor(PalvoEngine_UI_Button_ButtonClickedEvent* __this, const KovraMethodInfo*)
{
    PalvoEngine_Events_SerializedEvent__ctor(__this, MethodOf(ids::kMethod_PalvoEngine_Events_SerializedEvent__ctor));
}

void PalvoEngine_UI_Button__ctor(PalvoEngine_UI_Button* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_Selectable__ctor(__this, MethodOf(ids::kMethod_PalvoEngine_UI_Selectable__ctor));
    // The event is stored only after its own constructor has run, so m_OnClick does not point at a
    // half-built object.
    auto* click = As<PalvoEngine_UI_Button_ButtonClickedEvent>(NewObject(ids::kType_PalvoEngine_UI_Button_ButtonClickedEvent));
    PalvoEngine_UI_Button_ButtonClickedEvent__ctor(click, nullptr);
    __this->m_OnClick = click;
}

PalvoEngine_UI_Button_ButtonClickedEvent* PalvoEngine_UI_Button_get_onClick(PalvoEngine_UI_Button* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_OnClick; }
void PalvoEngine_UI_Button_set_onClick(PalvoEngine_UI_Button* __this, PalvoEngine_UI_Button_ButtonClickedEvent* value, const KovraMethodInfo*) { NullCheck(__this)->m_OnClick = value; }

// The shared end of the click and submit paths. An inactive or non-interactable button returns
// before m_OnClick is looked at, so a null event matters only when the button may act.
void PalvoEngine_UI_Button_Press(PalvoEngine_UI_Button* __this, const KovraMethodInfo*)
{
    if (!MayAct(__this)) return;
    PalvoEngine_Events_SerializedEvent_Invoke(NullCheck(__this->m_OnClick), MethodOf(ids::kMethod_PalvoEngine_Events_SerializedEvent_Invoke));
}

void PalvoEngine_UI_Button_OnPointerClick(PalvoEngine_UI_Button* __this, PalvoEngine_UI_PointerEventInfo* eventData, const KovraMethodInfo*)
{
    if (NullCheck(eventData)->button != 0) return;
    PalvoEngine_UI_Button_Press(__this, nullptr);
}

void PalvoEngine_UI_Button_OnSubmit(PalvoEngine_UI_Button* __this, PalvoEngine_UI_EventInfo*, const KovraMethodInfo*)
{
    // Press does its own MayAct test and reports nothing back, which is why the test is repeated
    // below before the fade starts.
    PalvoEngine_UI_Button_Press(__this, nullptr);
    // A click listener may have disabled the button.
    if (!MayAct(__this)) return;
    StartState(__this, 2, false);
    PalvoEngine_MonoBehaviour_StartCoroutine_IEnumerator(__this, PalvoEngine_UI_Button_OnFinishSubmit(__this, nullptr),
                                                         MethodOf(ids::kMethod_PalvoEngine_MonoBehaviour_StartCoroutine_IEnumerator));
}

// Only builds the step object; no part of the fade runs here. The state field is not set, so the
// sequence relies on a new object holding 0 there.
KovraObject* PalvoEngine_UI_Button_OnFinishSubmit(PalvoEngine_UI_Button* __this, const KovraMethodInfo*)
{
    auto* steps = As<PalvoEngine_UI_ButtonSubmitFeedback>(NewObject(ids::kType_PalvoEngine_UI_ButtonSubmitFeedback));
    PalvoEngine_UI_ButtonSubmitFeedback__ctor(steps, nullptr);
    steps->owner = __this;
    return steps;
}

// ---- the submit feedback -------------------------------------------------------------------------
void PalvoEngine_UI_ButtonSubmitFeedback__ctor(PalvoEngine_UI_ButtonSubmitFeedback* __this, const KovraMethodInfo*)
{
    System_Object__ctor(__this, MethodOf(ids::kMethod_System_Object__ctor));
}

bool PalvoEngine_UI_ButtonSubmitFeedback_MoveNext(PalvoEngine_UI_ButtonSubmitFeedback* __this, const KovraMethodInfo*)
{
    switch (__this->state)
    {
    case 0:
        // Copied once at the start, so changing the button's colours during a fade does not alter
        // its length. A fade time of zero finishes on the first call.
        __this->fadeTime = NullCheck(__this->owner)->m_Colors.m_FadeDuration;
        __this->elapsedTime = 0.0f;
        __this->state = 1;
        [[fallthrough]];
    case 1:
        if (__this->elapsedTime < __this->fadeTime)
        {
            __this->elapsedTime = __this->elapsedTime + PalvoEngine_Time_get_unscaledDeltaTime(MethodOf(ids::kMethod_PalvoEngine_Time_get_unscaledDeltaTime));
            __this->current = nullptr;
            return true;
        }
        // The state is asked for now rather than saved at the submit, so a change made during the
        // fade is respected.
        StartState(__this->owner, PalvoEngine_UI_Selectable_get_currentSelectionState(__this->owner, nullptr), false);
        // Sends later calls to the default case, so the closing transition is not started twice.
        __this->state = 2;
        return false;
    default:
        return false;
    }
}

System_Object* PalvoEngine_UI_ButtonSubmitFeedback_get_Current(PalvoEngine_UI_ButtonSubmitFeedback* __this, const KovraMethodInfo*) { return __this->current; }

void PalvoEngine_UI_ButtonSubmitFeedback_Reset(PalvoEngine_UI_ButtonSubmitFeedback* __this, const KovraMethodInfo*)
{
    // The times need no clearing here, because case 0 sets both again.
    __this->state = 0;
    __this->current = nullptr;
}
