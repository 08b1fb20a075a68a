// Hand-written translated code of the GUI probe and the GUI tests' recorder.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/Exception.h"
#include "libkovra/vm/TranslatedCode.h"

using namespace kovra::vm::translated;

namespace
{
PalvoEngine_Vector2 Position(PalvoEngine_Event* e)
{
    return PalvoEngine_Event_get_mousePosition(e, MethodOf(kovra::ids::kMethod_PalvoEngine_Event_get_mousePosition));
}
}  // namespace

void ScriptTests_GUIProbe__ctor(ScriptTests_GUIProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// if (m_Updates++ == 0) { try { GUISkin s = GUI.skin; } catch (Exception e) { PrintSkinException(e); } }
void ScriptTests_GUIProbe_Update(ScriptTests_GUIProbe* __this, const KovraMethodInfo*)
{
    if (NullCheck(__this)->m_Updates++ != 0)
        return;
    try
    {
        PalvoEngine_GUI_get_skin(MethodOf(kovra::ids::kMethod_PalvoEngine_GUI_get_skin));
    }
    catch (const KovraExceptionWrapper& raised)
    {
        ScriptTests_GUIProbe_PrintSkinException(reinterpret_cast<System_Exception*>(raised.exception()),
                                                MethodOf(kovra::ids::kMethod_ScriptTests_GUIProbe_PrintSkinException));
    }
}

// Event e = Event.current;
// if (e.type == EventType.MouseDown) { Vector2 screen = e.mousePosition; PushProbeClip(); Vector2 inClip = e.mousePosition; PopProbeClip();
//     PrintDown(screen, inClip); m_Pressed = true; m_Repaints = 0; }
// else if (e.type == EventType.MouseUp) { if (e.mousePosition.x < 1e30f) PrintUp(e.mousePosition, m_Repaints, GUIUtility.keyboardControl); }
// else if (e.type == EventType.Repaint) { if (m_Pressed) m_Repaints++; PushProbeClip(); DrawProbeQuad(); PopProbeClip(); }
void ScriptTests_GUIProbe_OnGUI(ScriptTests_GUIProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_Event* e = PalvoEngine_Event_get_current(MethodOf(kovra::ids::kMethod_PalvoEngine_Event_get_current));
    const int32_t type = PalvoEngine_Event_get_type(NullCheck(e), MethodOf(kovra::ids::kMethod_PalvoEngine_Event_get_type));
    if (type == 0)
    {
        const PalvoEngine_Vector2 screen = Position(e);
        ScriptTests_GUIProbe_PushProbeClip(MethodOf(kovra::ids::kMethod_ScriptTests_GUIProbe_PushProbeClip));
        const PalvoEngine_Vector2 inClip = Position(e);
        ScriptTests_GUIProbe_PopProbeClip(MethodOf(kovra::ids::kMethod_ScriptTests_GUIProbe_PopProbeClip));
        ScriptTests_GUIProbe_PrintDown(screen, inClip, MethodOf(kovra::ids::kMethod_ScriptTests_GUIProbe_PrintDown));
        __this->m_Pressed = true;
        __this->m_Repaints = 0;
    }
    else if (type == 1)
    {
        const PalvoEngine_Vector2 screen = Position(e);
        if (screen.x < 1e30f)
            ScriptTests_GUIProbe_PrintUp(screen, __this->m_Repaints,
                                         PalvoEngine_GUIUtility_get_keyboardControl(MethodOf(kovra::ids::kMethod_PalvoEngine_GUIUtility_get_keyboardControl)),
                                         MethodOf(kovra::ids::kMethod_ScriptTests_GUIProbe_PrintUp));
    }
    else if (type == 7)
    {
        if (__this->m_Pressed)
            ++__this->m_Repaints;
        ScriptTests_GUIProbe_PushProbeClip(MethodOf(kovra::ids::kMethod_ScriptTests_GUIProbe_PushProbeClip));
        ScriptTests_GUIProbe_DrawProbeQuad(MethodOf(kovra::ids::kMethod_ScriptTests_GUIProbe_DrawProbeQuad));
        ScriptTests_GUIProbe_PopProbeClip(MethodOf(kovra::ids::kMethod_ScriptTests_GUIProbe_PopProbeClip));
    }
}

void ScriptTests_GUIRecorder__ctor(ScriptTests_GUIRecorder* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// calls++; lastType = Event.current.type; if (exitEarly) throw new ExitGUIException();
// if (throwOther) throw new ArgumentException(null, null);
void ScriptTests_GUIRecorder_OnGUI(ScriptTests_GUIRecorder*, const KovraMethodInfo*)
{
    auto* statics = StaticFields<ScriptTests_GUIRecorder_StaticFields>(ClassOf(kovra::ids::kType_ScriptTests_GUIRecorder));
    ++statics->calls;
    PalvoEngine_Event* e = PalvoEngine_Event_get_current(MethodOf(kovra::ids::kMethod_PalvoEngine_Event_get_current));
    statics->lastType = PalvoEngine_Event_get_type(NullCheck(e), MethodOf(kovra::ids::kMethod_PalvoEngine_Event_get_type));
    if (statics->exitEarly)
    {
        auto* exit = As<PalvoEngine_ExitGUIException>(NewObject(kovra::ids::kType_PalvoEngine_ExitGUIException));
        PalvoEngine_ExitGUIException__ctor(exit, MethodOf(kovra::ids::kMethod_PalvoEngine_ExitGUIException__ctor));
        Raise(exit);
    }
    if (statics->throwOther)
    {
        auto* other = As<System_ArgumentException>(NewObject(kovra::ids::kType_System_ArgumentException));
        System_ArgumentException__ctor_String_String(other, nullptr, nullptr, MethodOf(kovra::ids::kMethod_System_ArgumentException__ctor_String_String));
        Raise(other);
    }
}

void ScriptTests_GUIEmpty__ctor(ScriptTests_GUIEmpty* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

void ScriptTests_GUIEmpty_OnGUI(ScriptTests_GUIEmpty*, const KovraMethodInfo*)
{
}
