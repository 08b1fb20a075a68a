// Hand-written translated code of the GUI probe and the GUI tests' recorder.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/Exception.h"
#include "libkovra/vm/TranslatedCode.h"

using namespace kovra::vm::translated;

namespace
{
// Exercises the GUI system through several small behaviours: event positions inside and outside a
// clip, exceptions raised from a handler, an empty handler, style drawing and measuring, buttons
// with a window, and a grid of fifty buttons. A handler runs for one event at a time, so those
// that care read the current event's type, where 0 is a press, 1 a release and 7 a repaint. What
// must outlast one event is kept in instance fields, or in static fields for the recorders. Clip
// changes, the quad and the printing go out through static calls.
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
    // The test sees the value from before the increment: 0 on the first update, then 1, 2 and so
    // on. Since the counter is raised before the skin is read, an exception does not lead to a
    // second try.
    if (NullCheck(__this)->m_Updates++ != 0)
        return;
    try
    {
        // The returned skin is dropped; what counts is whether reading it from Update, outside a
        // GUI event, raises. If it does not, nothing is printed.
        PalvoEngine_GUI_get_skin(MethodOf(kovra::ids::kMethod_PalvoEngine_GUI_get_skin));
    }
    catch (const KovraExceptionWrapper& raised)
    {
        // The C++ wrapper only carries the managed exception, so the object is taken out of it and
        // passed on for its class name to be printed.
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
    // The event is null-checked once here, and the Position calls below rely on that. The type is
    // held in a local, so one call takes at most one branch even if the event's type changes on
    // the way.
    const int32_t type = PalvoEngine_Event_get_type(NullCheck(e), MethodOf(kovra::ids::kMethod_PalvoEngine_Event_get_type));
    if (type == 0)
    {
        const PalvoEngine_Vector2 screen = Position(e);
        ScriptTests_GUIProbe_PushProbeClip(MethodOf(kovra::ids::kMethod_ScriptTests_GUIProbe_PushProbeClip));
        // The same event is read again while the clip is pushed, so any difference from the first
        // reading comes from the clip alone.
        const PalvoEngine_Vector2 inClip = Position(e);
        // Popped before anything is printed, which leaves the clip stack as it was for whatever
        // handles this event next.
        ScriptTests_GUIProbe_PopProbeClip(MethodOf(kovra::ids::kMethod_ScriptTests_GUIProbe_PopProbeClip));
        ScriptTests_GUIProbe_PrintDown(screen, inClip, MethodOf(kovra::ids::kMethod_ScriptTests_GUIProbe_PrintDown));
        // Each press starts a new count. This handler does not clear m_Pressed again, so repaints
        // after a release go on counting until the next press sets the count back to 0.
        __this->m_Pressed = true;
        __this->m_Repaints = 0;
    }
    else if (type == 1)
    {
        const PalvoEngine_Vector2 screen = Position(e);
        // A release whose x is 1e30 or more carries no usable position and prints nothing; the
        // count and the pressed flag are left as they are.
        if (screen.x < 1e30f)
            ScriptTests_GUIProbe_PrintUp(screen, __this->m_Repaints,
                                         PalvoEngine_GUIUtility_get_keyboardControl(MethodOf(kovra::ids::kMethod_PalvoEngine_GUIUtility_get_keyboardControl)),
                                         MethodOf(kovra::ids::kMethod_ScriptTests_GUIProbe_PrintUp));
    }
    else if (type == 7)
    {
        // Repaints before the first press are not counted. A press, three repaints and a release
        // make the release line report 3.
        if (__this->m_Pressed)
            ++__this->m_Repaints;
        // The quad has to be drawn between the push and the pop, because the clip applies only
        // while it is on the stack.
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
    // Flags and results are static, so they can be set and read without holding the component, and
    // all instances of it add to the same counter.
    auto* statics = StaticFields<ScriptTests_GUIRecorder_StaticFields>(ClassOf(kovra::ids::kType_ScriptTests_GUIRecorder));
    // The counter is raised first and the type stored before either throw, so a call that ends in
    // an exception is still recorded.
    ++statics->calls;
    PalvoEngine_Event* e = PalvoEngine_Event_get_current(MethodOf(kovra::ids::kMethod_PalvoEngine_Event_get_current));
    statics->lastType = PalvoEngine_Event_get_type(NullCheck(e), MethodOf(kovra::ids::kMethod_PalvoEngine_Event_get_type));
    // Tested before throwOther: with both flags set, the exit exception is the one raised. Neither
    // flag is cleared here, so a set flag makes every later call raise as well.
    if (statics->exitEarly)
    {
        auto* exit = As<PalvoEngine_ExitGUIException>(NewObject(kovra::ids::kType_PalvoEngine_ExitGUIException));
        // NewObject only creates the object; its constructor has to run before the exception is
        // raised.
        PalvoEngine_ExitGUIException__ctor(exit, MethodOf(kovra::ids::kMethod_PalvoEngine_ExitGUIException__ctor));
        Raise(exit);
    }
    if (statics->throwOther)
    {
        auto* other = As<System_ArgumentException>(NewObject(kovra::ids::kType_System_ArgumentException));
        // Both strings are null, so the two-string constructor must be named by its own id; the
        // arguments alone would not tell which overload is meant.
        System_ArgumentException__ctor_String_String(other, nullptr, nullptr, MethodOf(kovra::ids::kMethod_System_ArgumentException__ctor_String_String));
        Raise(other);
    }
}

void ScriptTests_GUIEmpty__ctor(ScriptTests_GUIEmpty* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// The body is empty, but the component still has an OnGUI to be called, so the work done around a
// handler can be exercised by itself.
void ScriptTests_GUIEmpty_OnGUI(ScriptTests_GUIEmpty*, const KovraMethodInfo*)
{
}

// ---- GUIStyleProbe -------------------------------------------------------------------------------
void ScriptTests_GUIStyleProbe__ctor(ScriptTests_GUIStyleProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

namespace
{
// Takes a size, not a far corner: ProbeRect(200, 540, 120, 90) spans x 200 to 320 and y 540 to
// 630.
PalvoEngine_Rect ProbeRect(float x, float y, float width, float height)
{
    PalvoEngine_Rect r;
    r.m_XMin = x;
    r.m_YMin = y;
    r.m_Width = width;
    r.m_Height = height;
    return r;
}

// Hover is the only one of the four state flags a caller can choose; the other three are fixed to
// false. The style is null-checked here, so callers may pass one straight from a skin or a field.
void DrawPlain(PalvoEngine_GUIStyle* style, PalvoEngine_Rect position, PalvoEngine_GUIContent* content, bool hover)
{
    PalvoEngine_GUIStyle_Draw_Rect_GUIContent_Boolean_Boolean_Boolean_Boolean(
        NullCheck(style), position, content, hover, false, false, false,
        MethodOf(kovra::ids::kMethod_PalvoEngine_GUIStyle_Draw_Rect_GUIContent_Boolean_Boolean_Boolean_Boolean));
}
}  // namespace

// if (Event.current.type != EventType.Repaint) return;
// GUISkin skin = GUI.skin;
// if (m_Big == null) { m_Text = new GUIContent("II"); m_Big = new GUIStyle(skin.label); m_Big.fontSize = 64;
//     m_Clipped = new GUIStyle(m_Big); m_Clipped.clipping = TextClipping.Clip; }
// skin.button.Draw(new Rect(20, 560, 120, 60), GUIContent.none, false, false, false, false);
// skin.button.Draw(new Rect(20, 480, 120, 60), GUIContent.none, true, false, false, false);
// m_Big.Draw(new Rect(200, 540, 120, 90), m_Text, ...); m_Clipped.Draw(new Rect(300, 540, 20, 90), m_Text, ...);
// if (!m_Printed) { m_Printed = true; PrintSkin(skin.name, skin.font.name, skin.button.name, skin.FindStyle("BUTTON") != null);
//     float min, max; m_Big.CalcMinMaxWidth(m_Text, out min, out max);
//     PrintSizes(m_Big.CalcSize(m_Text), m_Big.CalcHeight(m_Text, 200), min, max, m_Big.lineHeight);
//     PrintCursor(m_Big.GetCursorPixelPosition(big, m_Text, 1), m_Big.GetCursorStringIndex(big, m_Text, new Vector2(230, 560)),
//         m_Big.GetNumCharactersThatFitWithinWidth("IIII", 50)); }
void ScriptTests_GUIStyleProbe_OnGUI(ScriptTests_GUIStyleProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_Event* e = PalvoEngine_Event_get_current(MethodOf(kovra::ids::kMethod_PalvoEngine_Event_get_current));
    // Everything below runs on repaint only, including the creation of the styles, so the three
    // fields remain null until the first repaint.
    if (PalvoEngine_Event_get_type(NullCheck(e), MethodOf(kovra::ids::kMethod_PalvoEngine_Event_get_type)) != 7)
        return;
    PalvoEngine_GUISkin* skin = NullCheck(PalvoEngine_GUI_get_skin(MethodOf(kovra::ids::kMethod_PalvoEngine_GUI_get_skin)));
    PalvoEngine_GUIStyle* button = PalvoEngine_GUISkin_get_button(skin, MethodOf(kovra::ids::kMethod_PalvoEngine_GUISkin_get_button));
    // m_Big stands for all three fields: text, big and clipped are made together here, once, and
    // kept for later repaints. They are built from the skin of that first repaint and do not
    // follow a later change of skin.
    if (__this->m_Big == nullptr)
    {
        auto* text = As<PalvoEngine_GUIContent>(NewObject(kovra::ids::kType_PalvoEngine_GUIContent));
        PalvoEngine_GUIContent__ctor_String(text, As<System_String>(Literal(kovra::ids::kLiteral_GUIStyleProbeText)),
                                            MethodOf(kovra::ids::kMethod_PalvoEngine_GUIContent__ctor_String));
        __this->m_Text = text;
        auto* big = As<PalvoEngine_GUIStyle>(NewObject(kovra::ids::kType_PalvoEngine_GUIStyle));
        PalvoEngine_GUIStyle__ctor_GUIStyle(big, PalvoEngine_GUISkin_get_label(skin, MethodOf(kovra::ids::kMethod_PalvoEngine_GUISkin_get_label)),
                                            MethodOf(kovra::ids::kMethod_PalvoEngine_GUIStyle__ctor_GUIStyle));
        // The size is set on the new style, not on the skin's label that it was made from.
        PalvoEngine_GUIStyle_set_fontSize(big, 64, MethodOf(kovra::ids::kMethod_PalvoEngine_GUIStyle_set_fontSize));
        __this->m_Big = big;
        auto* clipped = As<PalvoEngine_GUIStyle>(NewObject(kovra::ids::kType_PalvoEngine_GUIStyle));
        // Made from big only after big has its size of 64. Clipped gets no size of its own, so
        // setting big's size later would leave the two styles apart.
        PalvoEngine_GUIStyle__ctor_GUIStyle(clipped, big, MethodOf(kovra::ids::kMethod_PalvoEngine_GUIStyle__ctor_GUIStyle));
        // Value 1 is Clip, the one setting in which this style is made to differ from big.
        PalvoEngine_GUIStyle_set_clipping(clipped, 1, MethodOf(kovra::ids::kMethod_PalvoEngine_GUIStyle_set_clipping));
        __this->m_Clipped = clipped;
    }
    auto* contents = StaticFields<PalvoEngine_GUIContent_StaticFields>(ClassOf(kovra::ids::kType_PalvoEngine_GUIContent));
    DrawPlain(button, ProbeRect(20, 560, 120, 60), contents->none, false);
    // Same style and size as the draw above, with hover as the only difference. This one covers y
    // 480 to 540, which leaves a gap of 20 before the plain one at 560.
    DrawPlain(button, ProbeRect(20, 480, 120, 60), contents->none, true);
    // Kept in a local because the cursor queries at the end must use the very rectangle the text
    // was drawn in.
    const PalvoEngine_Rect big = ProbeRect(200, 540, 120, 90);
    DrawPlain(__this->m_Big, big, __this->m_Text, false);
    // Covers x 300 to 320, the last 20 units of the big rectangle, at the same y and height, so
    // the text gets a sixth of the width it has above.
    DrawPlain(__this->m_Clipped, ProbeRect(300, 540, 20, 90), __this->m_Text, false);
    // Drawing repeats on each repaint, while the measuring and printing below happen once per
    // component.
    if (__this->m_Printed)
        return;
    // Set before the measuring calls, so an exception in one of them does not bring the report
    // back on the next repaint.
    __this->m_Printed = true;
    PalvoEngine_Font* font = PalvoEngine_GUISkin_get_font(skin, MethodOf(kovra::ids::kMethod_PalvoEngine_GUISkin_get_font));
    // A skin may have no font, in which case null is passed on as its name; the button style has
    // to exist and is null-checked. The lookup by the "BUTTON" literal is reduced to whether any
    // style came back.
    ScriptTests_GUIStyleProbe_PrintSkin(PalvoEngine_Object_get_name(skin, MethodOf(kovra::ids::kMethod_PalvoEngine_Object_get_name)),
                                        font != nullptr ? PalvoEngine_Object_get_name(font, MethodOf(kovra::ids::kMethod_PalvoEngine_Object_get_name)) : nullptr,
                                        PalvoEngine_GUIStyle_get_name(NullCheck(button), MethodOf(kovra::ids::kMethod_PalvoEngine_GUIStyle_get_name)),
                                        PalvoEngine_GUISkin_FindStyle(skin, As<System_String>(Literal(kovra::ids::kLiteral_GUIStyleProbeButton)),
                                                                      MethodOf(kovra::ids::kMethod_PalvoEngine_GUISkin_FindStyle)) != nullptr,
                                        MethodOf(kovra::ids::kMethod_ScriptTests_GUIStyleProbe_PrintSkin));
    float minWidth = 0.0f, maxWidth = 0.0f;
    // Both widths are written through pointers, so this must be a statement of its own before
    // PrintSizes: C++ does not fix the order in which arguments are evaluated, and the widths
    // could be read too early inside that call.
    PalvoEngine_GUIStyle_CalcMinMaxWidth(__this->m_Big, __this->m_Text, &minWidth, &maxWidth, MethodOf(kovra::ids::kMethod_PalvoEngine_GUIStyle_CalcMinMaxWidth));
    ScriptTests_GUIStyleProbe_PrintSizes(
        PalvoEngine_GUIStyle_CalcSize(__this->m_Big, __this->m_Text, MethodOf(kovra::ids::kMethod_PalvoEngine_GUIStyle_CalcSize)),
        PalvoEngine_GUIStyle_CalcHeight(__this->m_Big, __this->m_Text, 200.0f, MethodOf(kovra::ids::kMethod_PalvoEngine_GUIStyle_CalcHeight)), minWidth, maxWidth,
        PalvoEngine_GUIStyle_get_lineHeight(__this->m_Big, MethodOf(kovra::ids::kMethod_PalvoEngine_GUIStyle_get_lineHeight)),
        MethodOf(kovra::ids::kMethod_ScriptTests_GUIStyleProbe_PrintSizes));
    PalvoEngine_Vector2 point;
    // The point lies 30 units right and 20 down from the corner of the big rectangle at (200,
    // 540), so it falls inside.
    point.x = 230.0f;
    point.y = 560.0f;
    // Asks three related questions of one style: where cursor position 1 lies, which for "II" is
    // between the two letters, which index belongs to the point, and how many letters of a longer
    // string fit in a width of 50.
    ScriptTests_GUIStyleProbe_PrintCursor(
        PalvoEngine_GUIStyle_GetCursorPixelPosition(__this->m_Big, big, __this->m_Text, 1, MethodOf(kovra::ids::kMethod_PalvoEngine_GUIStyle_GetCursorPixelPosition)),
        PalvoEngine_GUIStyle_GetCursorStringIndex(__this->m_Big, big, __this->m_Text, point, MethodOf(kovra::ids::kMethod_PalvoEngine_GUIStyle_GetCursorStringIndex)),
        PalvoEngine_GUIStyle_GetNumCharactersThatFitWithinWidth(__this->m_Big, As<System_String>(Literal(kovra::ids::kLiteral_GUIStyleProbeFour)), 50.0f,
                                                                MethodOf(kovra::ids::kMethod_PalvoEngine_GUIStyle_GetNumCharactersThatFitWithinWidth)),
        MethodOf(kovra::ids::kMethod_ScriptTests_GUIStyleProbe_PrintCursor));
}

// ---- GUIControlsProbe ----------------------------------------------------------------------------
void ScriptTests_GUIControlsProbe__ctor(ScriptTests_GUIControlsProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

namespace
{
// Fetches the event anew on every call instead of keeping the type, so a change made by a control
// between two calls is seen.
int32_t CurrentType()
{
    PalvoEngine_Event* e = PalvoEngine_Event_get_current(MethodOf(kovra::ids::kMethod_PalvoEngine_Event_get_current));
    return PalvoEngine_Event_get_type(NullCheck(e), MethodOf(kovra::ids::kMethod_PalvoEngine_Event_get_type));
}
}  // namespace

// if (Event.current.type == EventType.MouseDown) m_Presses++;
// if (m_Function == null) m_Function = DoWindow;
// if (GUI.Button(new Rect(20, 560, 120, 60), "Go")) PrintGo();
// m_Window = GUI.Window(1, new Rect(260, 470, 200, 150), m_Function, "W");
// if (Event.current.type == EventType.Repaint && m_Presses >= 3 && !m_Reported) { m_Reported = true; PrintThird(GUIUtility.hotControl != 0, m_Window); }
void ScriptTests_GUIControlsProbe_OnGUI(ScriptTests_GUIControlsProbe* __this, const KovraMethodInfo*)
{
    // Counted before the button and the window are run, so a control that takes the press for
    // itself cannot hide it from the count.
    if (CurrentType() == 0)
        ++NullCheck(__this)->m_Presses;
    // The delegate is created once, bound to this component, and reused, so later events pass the
    // same object and allocate nothing for it.
    if (__this->m_Function == nullptr)
        __this->m_Function = As<PalvoEngine_GUI_WindowFunction>(
            NewDelegate(kovra::ids::kType_PalvoEngine_GUI_WindowFunction, __this, kovra::ids::kMethod_ScriptTests_GUIControlsProbe_DoWindow));
    // Called for events of every type, not just repaints, since the button needs the press and the
    // release as well as the drawing.
    if (PalvoEngine_GUI_Button(ProbeRect(20, 560, 120, 60), As<System_String>(Literal(kovra::ids::kLiteral_GUIControlsProbeGo)),
                               MethodOf(kovra::ids::kMethod_PalvoEngine_GUI_Button)))
        ScriptTests_GUIControlsProbe_PrintGo(MethodOf(kovra::ids::kMethod_ScriptTests_GUIControlsProbe_PrintGo));
    // The rectangle passed in is the same each time; the one returned is stored only for DoWindow
    // and the report and is not fed back in.
    __this->m_Window = PalvoEngine_GUI_Window(1, ProbeRect(260, 470, 200, 150), __this->m_Function,
                                              As<System_String>(Literal(kovra::ids::kLiteral_GUIControlsProbeTitle)),
                                              MethodOf(kovra::ids::kMethod_PalvoEngine_GUI_Window));
    // The type is read again here because the controls above have run since the first reading.
    // Presses are also counted in DoWindow, so the total can pass 3 before a repaint comes; >=
    // still catches that, and m_Reported limits the report to one.
    if (CurrentType() == 7 && __this->m_Presses >= 3 && !__this->m_Reported)
    {
        __this->m_Reported = true;
        // Only whether a control is hot is passed on, so the report does not depend on the id's
        // number.
        const bool hot = PalvoEngine_GUIUtility_get_hotControl(MethodOf(kovra::ids::kMethod_PalvoEngine_GUIUtility_get_hotControl)) != 0;
        ScriptTests_GUIControlsProbe_PrintThird(hot, __this->m_Window, MethodOf(kovra::ids::kMethod_ScriptTests_GUIControlsProbe_PrintThird));
    }
}

// if (Event.current.type == EventType.MouseDown) m_Presses++;
// if (GUI.Button(new Rect(10, 40, 100, 40), "In")) PrintIn(m_Window);
void ScriptTests_GUIControlsProbe_DoWindow(ScriptTests_GUIControlsProbe* __this, int32_t, const KovraMethodInfo*)
{
    // Adds to the same counter as OnGUI, so presses seen by the window count towards the third
    // press too.
    if (CurrentType() == 0)
        ++NullCheck(__this)->m_Presses;
    // Taken from the window's own corner, the button ends at x 110 and y 80, inside the window's
    // 200 by 150.
    if (PalvoEngine_GUI_Button(ProbeRect(10, 40, 100, 40), As<System_String>(Literal(kovra::ids::kLiteral_GUIControlsProbeIn)),
                               MethodOf(kovra::ids::kMethod_PalvoEngine_GUI_Button)))
        ScriptTests_GUIControlsProbe_PrintIn(NullCheck(__this)->m_Window, MethodOf(kovra::ids::kMethod_ScriptTests_GUIControlsProbe_PrintIn));
}

// calls++; lastID = id; skinSeen = GUI.skin; if (raise) throw new ArgumentException(null, null);
void ScriptTests_GUIWindowRecorder_Record(int32_t id, const KovraMethodInfo*)
{
    // This recorder is a static function without an instance, so the static block is the only
    // place where it can leave its results.
    auto* statics = StaticFields<ScriptTests_GUIWindowRecorder_StaticFields>(ClassOf(kovra::ids::kType_ScriptTests_GUIWindowRecorder));
    ++statics->calls;
    statics->lastID = id;
    statics->skinSeen = PalvoEngine_GUI_get_skin(MethodOf(kovra::ids::kMethod_PalvoEngine_GUI_get_skin));
    // Checked last, so the count, the id and the skin are already stored when the exception leaves
    // the callback.
    if (statics->raise)
    {
        auto* other = As<System_ArgumentException>(NewObject(kovra::ids::kType_System_ArgumentException));
        System_ArgumentException__ctor_String_String(other, nullptr, nullptr, MethodOf(kovra::ids::kMethod_System_ArgumentException__ctor_String_String));
        Raise(other);
    }
}

void ScriptTests_GUIButtons__ctor(ScriptTests_GUIButtons* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// GUI.skin = skin; for (int i = 0; i < 50; i++) GUI.Button(new Rect(10 + i % 5 * 130, 10 + i / 5 * 40, 120, 32), "Button");
void ScriptTests_GUIButtons_OnGUI(ScriptTests_GUIButtons*, const KovraMethodInfo*)
{
    auto* statics = StaticFields<ScriptTests_GUIButtons_StaticFields>(ClassOf(kovra::ids::kType_ScriptTests_GUIButtons));
    // The skin comes from a static field that this code only reads, so it has to be set before the
    // first event; it is put in place again on every event.
    PalvoEngine_GUI_set_skin(statics->skin, MethodOf(kovra::ids::kMethod_PalvoEngine_GUI_set_skin));
    System_String* text = As<System_String>(Literal(kovra::ids::kLiteral_GUIButtonsText));
    // Five columns and ten rows: i % 5 picks the column and the integer division i / 5 the row.
    // Index 7 is column 2, row 1, at (270, 50), and index 49 is at (530, 370). The steps of 130
    // and 40 leave gaps of 10 and 8 around a 120 by 32 button. Clicks are ignored.
    for (int32_t i = 0; i < 50; ++i)
        PalvoEngine_GUI_Button(ProbeRect(static_cast<float>(10 + i % 5 * 130), static_cast<float>(10 + i / 5 * 40), 120, 32), text,
                               MethodOf(kovra::ids::kMethod_PalvoEngine_GUI_Button));
}
