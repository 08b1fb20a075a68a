// Hand-written translated code of the GUI pass's managed half: GUIUtility, GUI's static state,
// the skin as far as a pass needs it, contents, the event object and two plain records.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/Exception.h"
#include "libkovra/vm/TranslatedCode.h"

using namespace kovra::vm::translated;

namespace palvo_gui
{
namespace ids = kovra::ids;

// Typed view of the GUIUtility statics: the skin mode and the instance ID that BeginGUI stores,
// and that GetDefaultSkin and EndGUI read back later in the pass. The three helpers below do the
// same for GUI, GUIContent and Event.
PalvoEngine_GUIUtility_StaticFields* UtilityStatics()
{
    return StaticFields<PalvoEngine_GUIUtility_StaticFields>(ClassOf(ids::kType_PalvoEngine_GUIUtility));
}

PalvoEngine_GUI_StaticFields* GUIStatics()
{
    return StaticFields<PalvoEngine_GUI_StaticFields>(ClassOf(ids::kType_PalvoEngine_GUI));
}

PalvoEngine_GUIContent_StaticFields* ContentStatics()
{
    return StaticFields<PalvoEngine_GUIContent_StaticFields>(ClassOf(ids::kType_PalvoEngine_GUIContent));
}

PalvoEngine_Event_StaticFields* EventStatics()
{
    return StaticFields<PalvoEngine_Event_StaticFields>(ClassOf(ids::kType_PalvoEngine_Event));
}

// The shared literal used as the neutral value for text and tooltip, so a freshly built content
// holds a real string object there instead of null.
System_String* EmptyString()
{
    return As<System_String>(Literal(ids::kLiteral_GUIEmptyText));
}

// Allocation and construction are separate steps in this runtime: NewObject hands back an object
// whose constructor has not run, so the constructor call has to follow before the content is given
// out.
PalvoEngine_GUIContent* NewContent()
{
    auto* content = As<PalvoEngine_GUIContent>(NewObject(ids::kType_PalvoEngine_GUIContent));
    PalvoEngine_GUIContent__ctor_0(content, MethodOf(ids::kMethod_PalvoEngine_GUIContent__ctor_0));
    return content;
}

// Compares the class pointer for identity, so an exception of a class derived from
// ExitGUIException does not count. Null gives false, which lets EndGUIFromException pass in an
// inner exception without testing it first.
bool IsExitGUI(System_Exception* exception)
{
    return exception != nullptr && reinterpret_cast<KovraObject*>(exception)->klass == ClassOf(ids::kType_PalvoEngine_ExitGUIException);
}

// Leaves the pass on the native side. EndGUI calls it on both its normal and its raising path,
// EndGUIFromException only when it accepts the exception.
void ExitGUI()
{
    PalvoEngine_GUIUtility_Internal_ExitGUI(MethodOf(ids::kMethod_PalvoEngine_GUIUtility_Internal_ExitGUI));
}

// The last three steps of EndGUI, run whether or not the layout raised.
void FinishEndGUI()
{
    PalvoEngine_GUIContent_ClearScratch(MethodOf(ids::kMethod_PalvoEngine_GUIContent_ClearScratch));
}

// Reads the stored type. EndGUI, CallWindowDelegate, ToString and the isKeyEvent and isMouseEvent
// properties ask get_type instead, so the two families of tests must not be swapped for one
// another.
int32_t RawType(PalvoEngine_Event* e)
{
    return PalvoEngine_Event_get_rawType(e, MethodOf(ids::kMethod_PalvoEngine_Event_get_rawType));
}

int32_t Modifiers(PalvoEngine_Event* e)
{
    return PalvoEngine_Event_get_modifiers(e, MethodOf(ids::kMethod_PalvoEngine_Event_get_modifiers));
}

int32_t KeyCode(PalvoEngine_Event* e)
{
    return PalvoEngine_Event_get_keyCode(e, MethodOf(ids::kMethod_PalvoEngine_Event_get_keyCode));
}

PalvoEngine_Vector2 MousePosition(PalvoEngine_Event* e)
{
    return PalvoEngine_Event_get_mousePosition(e, MethodOf(ids::kMethod_PalvoEngine_Event_get_mousePosition));
}

// Equality and hashes go by the stored type, so that they do not change with the display's
// enabled state or clip.
bool IsKey(PalvoEngine_Event* e)
{
    // Types 4 and 5 are the key events. Equals and GetHashCode use this test to decide whether the
    // key code identifies the event.
    const int32_t type = RawType(e);
    return type == 4 || type == 5;
}

bool IsMouse(PalvoEngine_Event* e)
{
    // Mouse events are types 0 to 3. The unsigned cast folds both bounds into one comparison: a
    // type of -1 becomes 4294967295 and fails, just as 4 does.
    return static_cast<uint32_t>(RawType(e)) < 4u;
}
}  // namespace palvo_gui

using namespace palvo_gui;

// ---- GUIUtility ----------------------------------------------------------------------------------
void PalvoEngine_GUIUtility_BeginGUI(int32_t skinMode, int32_t instanceID, int32_t useGUILayout, const KovraMethodInfo*)
{
    // Both values must be stored before anything else happens. The null skin set below makes
    // ApplySkin ask GetDefaultSkin, which reads s_SkinMode, so a later assignment would pick the
    // default skin by the previous pass's mode. s_OriginalID is kept for EndGUI, which selects
    // that layout cache again.
    PalvoEngine_GUIUtility_StaticFields* statics = UtilityStatics();
    statics->s_SkinMode = skinMode;
    statics->s_OriginalID = instanceID;
    // Null asks for the default skin, so a skin set by an earlier script does not carry over into
    // this pass. The setter checks the GUI depth, so the depth must already be above zero when
    // BeginGUI is called; otherwise this raises an ArgumentException.
    PalvoEngine_GUI_set_skin(nullptr, MethodOf(ids::kMethod_PalvoEngine_GUI_set_skin));
    if (useGUILayout != 0)
    {
        // The cache for this instance is selected before its layout begins. With useGUILayout at 0
        // both calls are skipped, although EndGUI still selects the cache for the same ID at the
        // end.
        PalvoEngine_GUILayoutUtility_SelectLayoutCache(instanceID, false, MethodOf(ids::kMethod_PalvoEngine_GUILayoutUtility_SelectLayoutCache));
        PalvoEngine_GUILayoutUtility_BeginLayout(instanceID, MethodOf(ids::kMethod_PalvoEngine_GUILayoutUtility_BeginLayout));
    }
    // Clears the changed flag last, so the script starts its pass with the flag down whatever the
    // previous one left there.
    PalvoEngine_GUI_set_changed(false, MethodOf(ids::kMethod_PalvoEngine_GUI_set_changed));
}

void PalvoEngine_GUIUtility_EndGUI(int32_t layoutType, const KovraMethodInfo*)
{
    // The try and catch stand in for a managed finally block: ExitGUI has to run whether or not
    // the layout work raises, or the native side would remain inside the pass. A null current
    // event also takes the raising path, through NullCheck.
    try
    {
        PalvoEngine_Event* current = PalvoEngine_Event_get_current(MethodOf(ids::kMethod_PalvoEngine_Event_get_current));
        const int32_t type = PalvoEngine_Event_get_type(NullCheck(current), MethodOf(ids::kMethod_PalvoEngine_Event_get_type));
        // Type 8 is the layout event, the one on which sizes are worked out. On other events the
        // layout calls are skipped and only the cache selection and the clearing below take place.
        if (type == 8)
        {
            // Layout type 1 lays out to the screen and 2 to the full screen. Another value, such
            // as 0, runs neither, yet the steps after this block still happen.
            if (layoutType == 1)
                PalvoEngine_GUILayoutUtility_LayoutToScreen(MethodOf(ids::kMethod_PalvoEngine_GUILayoutUtility_LayoutToScreen));
            else if (layoutType == 2)
                PalvoEngine_GUILayoutUtility_LayoutToFullScreen(MethodOf(ids::kMethod_PalvoEngine_GUILayoutUtility_LayoutToFullScreen));
        }
        // A window function that ran during the pass must not leave its cache selected.
        PalvoEngine_GUILayoutUtility_SelectLayoutCache(UtilityStatics()->s_OriginalID, false,
                                                       MethodOf(ids::kMethod_PalvoEngine_GUILayoutUtility_SelectLayoutCache));
        FinishEndGUI();
    }
    catch (const KovraExceptionWrapper& raised)
    {
        // The pass is left before the exception goes on, because Raise does not come back here and
        // the call after the catch block is not reached on this path.
        ExitGUI();
        Raise(raised.exception());
    }
    ExitGUI();
}

// Decides whether an exception that ended a pass was just a request to leave the GUI. True means
// that it was and that the pass has been left here. False means that nothing was done, so leaving
// the pass and dealing with the exception are still up to the caller.
bool PalvoEngine_GUIUtility_EndGUIFromException(System_Exception* exception, const KovraMethodInfo*)
{
    if (exception == nullptr)
        return false;
    if (!IsExitGUI(exception))
    {
        // Looks one level down, because an exit request can arrive wrapped in another exception.
        // The search stops there: an ExitGUIException inside one wrapper is accepted, one inside
        // two wrappers gives false.
        System_Exception* inner = System_Exception_get_InnerException(exception, MethodOf(ids::kMethod_System_Exception_get_InnerException));
        if (!IsExitGUI(inner))
            return false;
    }
    ExitGUI();
    return true;
}

// Guard for calls that make sense only during a pass. It returns quietly while the native GUI
// depth is above zero and raises an ArgumentException at zero or below. The skin property and the
// controls rely on it.
void PalvoEngine_GUIUtility_CheckOnGUI(const KovraMethodInfo*)
{
    if (PalvoEngine_GUIUtility_Internal_GetGUIDepth(MethodOf(ids::kMethod_PalvoEngine_GUIUtility_Internal_GetGUIDepth)) > 0)
        return;
    auto* e = As<System_ArgumentException>(NewObject(ids::kType_System_ArgumentException));
    // The null second argument is the parameter name: the exception carries a message but blames
    // no particular argument.
    System_ArgumentException__ctor_String_String(e, As<System_String>(Literal(ids::kLiteral_GUIOutsidePass)), nullptr,
                                                 MethodOf(ids::kMethod_System_ArgumentException__ctor_String_String));
    Raise(e);
}

// Picks the built-in skin by the mode that BeginGUI stored, so the answer depends on the pass most
// recently begun. The result can be null, and ApplySkin is written to cope with that.
PalvoEngine_GUISkin* PalvoEngine_GUIUtility_GetDefaultSkin(const KovraMethodInfo*)
{
    return PalvoEngine_GUIUtility_Internal_GetDefaultSkin(UtilityStatics()->s_SkinMode,
                                                          MethodOf(ids::kMethod_PalvoEngine_GUIUtility_Internal_GetDefaultSkin));
}

float PalvoEngine_GUIUtility_get_pixelsPerPoint(const KovraMethodInfo*)
{
    return PalvoEngine_GUIUtility_Internal_GetPixelsPerPoint(MethodOf(ids::kMethod_PalvoEngine_GUIUtility_Internal_GetPixelsPerPoint));
}

int32_t PalvoEngine_GUIUtility_get_hotControl(const KovraMethodInfo*)
{
    return PalvoEngine_GUIUtility_Internal_GetHotControl(MethodOf(ids::kMethod_PalvoEngine_GUIUtility_Internal_GetHotControl));
}

// Adds no data of its own. The exception works as a signal that IsExitGUI recognises by class
// alone, so the message and other fields carry nothing that this code looks at.
void PalvoEngine_ExitGUIException__ctor(PalvoEngine_ExitGUIException* __this, const KovraMethodInfo*)
{
    System_Exception__ctor_0(__this, MethodOf(ids::kMethod_System_Exception__ctor_0));
}

// ---- GUI -----------------------------------------------------------------------------------------
PalvoEngine_GUISkin* PalvoEngine_GUI_get_skin(const KovraMethodInfo*)
{
    // Outside a pass this raises instead of returning a leftover skin. Inside one the result can
    // still be null if no default skin was found, so Window checks it before use.
    PalvoEngine_GUIUtility_CheckOnGUI(MethodOf(ids::kMethod_PalvoEngine_GUIUtility_CheckOnGUI));
    return GUIStatics()->s_Skin;
}

// The guarded way to change the skin. ApplySkin does the work without looking at the depth, so
// code calling that directly skips the pass check.
void PalvoEngine_GUI_set_skin(PalvoEngine_GUISkin* value, const KovraMethodInfo*)
{
    PalvoEngine_GUIUtility_CheckOnGUI(MethodOf(ids::kMethod_PalvoEngine_GUIUtility_CheckOnGUI));
    PalvoEngine_GUI_ApplySkin(value, MethodOf(ids::kMethod_PalvoEngine_GUI_ApplySkin));
}

void PalvoEngine_GUI_ApplySkin(PalvoEngine_GUISkin* newSkin, const KovraMethodInfo*)
{
    // The test goes through the engine's own conversion and not a plain null comparison. FindStyle
    // uses the same test to report a destroyed skin, so a reference that is not null can still
    // fail it and be replaced by the default.
    if (!PalvoEngine_Object_op_Implicit(newSkin, MethodOf(ids::kMethod_PalvoEngine_Object_op_Implicit)))
        newSkin = PalvoEngine_GUIUtility_GetDefaultSkin(MethodOf(ids::kMethod_PalvoEngine_GUIUtility_GetDefaultSkin));
    // Stored even when null, so an old skin does not stay current by accident. CurrentSkin then
    // fails its null check when a control asks for a style. It is also stored before Activate, so
    // skin-changed listeners already find the new skin here.
    GUIStatics()->s_Skin = newSkin;
    // With no built-in skin either, the pass goes on without one.
    if (newSkin != nullptr)
        PalvoEngine_GUISkin_Activate(newSkin, MethodOf(ids::kMethod_PalvoEngine_GUISkin_Activate));
}

// Steps 4 to 7 are not protected: a window function that raises leaves its skin current.
void PalvoEngine_GUI_CallWindowDelegate(PalvoEngine_GUI_WindowFunction* func, int32_t id, PalvoEngine_GUISkin* skin, int32_t forceRect, float width,
                                        float height, PalvoEngine_GUIStyle* style, const KovraMethodInfo*)
{
    // Selects the cache belonging to the window, with true as the flag where the passes in
    // GUIUtility give false. It is not switched back in this method; EndGUI does that by selecting
    // the cache for s_OriginalID.
    PalvoEngine_GUILayoutUtility_SelectLayoutCache(id, true, MethodOf(ids::kMethod_PalvoEngine_GUILayoutUtility_SelectLayoutCache));
    // Kept so that the caller's skin can be put back after the window function. The getter checks
    // the depth, so calling this outside a pass raises here, after the cache has been selected.
    PalvoEngine_GUISkin* previous = PalvoEngine_GUI_get_skin(MethodOf(ids::kMethod_PalvoEngine_GUI_get_skin));
    PalvoEngine_Event* current = PalvoEngine_Event_get_current(MethodOf(ids::kMethod_PalvoEngine_Event_get_current));
    // The answer is taken once, before the callback. If the window function changes the event's
    // type, a BeginWindowLayout that has run still gets its matching LayoutToScreen, and one that
    // has not run gets none.
    const bool layout = PalvoEngine_Event_get_type(NullCheck(current), MethodOf(ids::kMethod_PalvoEngine_Event_get_type)) == 8;
    if (layout)
    {
        // Null options mean the window may take the size its layout arrives at. With forceRect
        // set, two constraints pin it to the given size: for 200 by 100, element 0 holds width 200
        // and element 1 holds height 100.
        KovraArray* options = nullptr;
        if (forceRect != 0)
        {
            options = NewArray(ClassOf(ids::kType_PalvoEngine_GUILayoutConstraint), 2);
            StoreReference(options, 0, reinterpret_cast<KovraObject*>(PalvoEngine_GUILayoutSize_Width(width, MethodOf(ids::kMethod_PalvoEngine_GUILayoutSize_Width))));
            StoreReference(options, 1,
                           reinterpret_cast<KovraObject*>(PalvoEngine_GUILayoutSize_Height(height, MethodOf(ids::kMethod_PalvoEngine_GUILayoutSize_Height))));
        }
        PalvoEngine_GUILayoutUtility_BeginWindowLayout(id, style, options, MethodOf(ids::kMethod_PalvoEngine_GUILayoutUtility_BeginWindowLayout));
    }
    // A null skin is allowed and selects the default one, as ApplySkin replaces it. This must come
    // before the callback so that the window's controls take their styles from the window's skin.
    PalvoEngine_GUI_set_skin(skin, MethodOf(ids::kMethod_PalvoEngine_GUI_set_skin));
    // A null function raises at this point, when the window's skin has already been made current.
    PalvoEngine_GUI_WindowFunction_Invoke(NullCheck(func), id, MethodOf(ids::kMethod_PalvoEngine_GUI_WindowFunction_Invoke));
    if (layout)
        PalvoEngine_GUILayoutUtility_LayoutToScreen(MethodOf(ids::kMethod_PalvoEngine_GUILayoutUtility_LayoutToScreen));
    // Goes through the full setter, so the previous skin is activated again and its font becomes
    // the default once more. If there was no previous skin, null leads back to the default one.
    PalvoEngine_GUI_set_skin(previous, MethodOf(ids::kMethod_PalvoEngine_GUI_set_skin));
}

// ---- GUI controls --------------------------------------------------------------------------------
namespace palvo_gui
{
// Returns a shared object and not a fresh one, so its content holds only until the next scratch
// text is made. Callers hand it to a control at once and do not keep it.
PalvoEngine_GUIContent* ScratchText(System_String* text)
{
    return PalvoEngine_GUIContent_Scratch_String(text, MethodOf(ids::kMethod_PalvoEngine_GUIContent_Scratch_String));
}

void CheckInsidePass()
{
    PalvoEngine_GUIUtility_CheckOnGUI(MethodOf(ids::kMethod_PalvoEngine_GUIUtility_CheckOnGUI));
}

// The skin ApplySkin stored, read directly.
PalvoEngine_GUISkin* CurrentSkin()
{
    // Skips the depth check of the skin getter, so callers make that check themselves or leave it
    // to the method they call. A null skin raises here instead of being read through.
    return NullCheck(GUIStatics()->s_Skin);
}
}  // namespace palvo_gui

void PalvoEngine_GUI_Label_Rect_String(PalvoEngine_Rect position, System_String* text, const KovraMethodInfo*)
{
    // The pass check is left to the overload called below, so it runs after the scratch text has
    // been filled and the label style read.
    PalvoEngine_GUIContent* content = ScratchText(text);
    PalvoEngine_GUI_Label_Rect_GUIContent_GUIStyle(position, content, CurrentSkin()->m_label, MethodOf(ids::kMethod_PalvoEngine_GUI_Label_Rect_GUIContent_GUIStyle));
}

void PalvoEngine_GUI_Label_Rect_GUIContent_GUIStyle(PalvoEngine_Rect position, PalvoEngine_GUIContent* content, PalvoEngine_GUIStyle* style,
                                                    const KovraMethodInfo*)
{
    CheckInsidePass();
    // The native side receives the style's raw pointer, not the managed object, so the null check
    // must come before m_Ptr is read.
    PalvoEngine_GUI_DoLabel(position, content, NullCheck(style)->m_Ptr, MethodOf(ids::kMethod_PalvoEngine_GUI_DoLabel));
}

bool PalvoEngine_GUI_Button(PalvoEngine_Rect position, System_String* text, const KovraMethodInfo*)
{
    CheckInsidePass();
    PalvoEngine_GUIContent* content = ScratchText(text);
    // Two null checks guard two different gaps: a pass running without a skin, and a skin whose
    // button slot is empty. The slot is normally filled, because RebuildStyleTable puts a new
    // style into an empty one.
    return PalvoEngine_GUI_DoButton(position, content, NullCheck(CurrentSkin()->m_button)->m_Ptr, MethodOf(ids::kMethod_PalvoEngine_GUI_DoButton));
}

bool PalvoEngine_GUI_DoButton(PalvoEngine_Rect position, PalvoEngine_GUIContent* content, intptr_t style, const KovraMethodInfo*)
{
    // The rectangle is passed by address because the internal call takes a pointer. It points at
    // this method's own copy of the parameter, so it is valid only until the call returns.
    return PalvoEngine_GUI_INTERNAL_CALL_DoButton(&position, content, style, MethodOf(ids::kMethod_PalvoEngine_GUI_INTERNAL_CALL_DoButton));
}

// Gathers what a window needs from the current skin and returns the rectangle that DoWindow gives
// back, which the caller should use as the window's position from then on. The title travels in
// the shared scratch content.
PalvoEngine_Rect PalvoEngine_GUI_Window(int32_t id, PalvoEngine_Rect clientRect, PalvoEngine_GUI_WindowFunction* func, System_String* text, const KovraMethodInfo*)
{
    CheckInsidePass();
    PalvoEngine_GUIContent* content = ScratchText(text);
    PalvoEngine_GUISkin* skin = NullCheck(PalvoEngine_GUI_get_skin(MethodOf(ids::kMethod_PalvoEngine_GUI_get_skin)));
    PalvoEngine_GUIStyle* style = NullCheck(skin->m_window);
    // Passes the skin along with the style, and not just the style, since a window's controls need
    // the whole set; CallWindowDelegate likewise takes a skin to make current around the function.
    return PalvoEngine_GUI_DoWindow(id, clientRect, func, content, style, PalvoEngine_GUI_get_skin(MethodOf(ids::kMethod_PalvoEngine_GUI_get_skin)), true,
                                    MethodOf(ids::kMethod_PalvoEngine_GUI_DoWindow));
}

// ---- GUISkin -------------------------------------------------------------------------------------
using StyleTable = System_Collections_Generic_Dictionary_2_System_Object_System_Object;

PalvoEngine_GUISkin_StaticFields* SkinStatics()
{
    return StaticFields<PalvoEngine_GUISkin_StaticFields>(ClassOf(ids::kType_PalvoEngine_GUISkin));
}

void PalvoEngine_GUISkin__ctor(PalvoEngine_GUISkin* __this, const KovraMethodInfo*)
{
    // One element, left null. It gives Refresh an array to find, so a new skin does not log the
    // missing-styles message, and RebuildStyleTable steps over the empty element.
    __this->m_CustomStyles = NewArray(ClassOf(ids::kType_PalvoEngine_GUIStyle), 1);
    auto* settings = As<PalvoEngine_GUISettings>(NewObject(ids::kType_PalvoEngine_GUISettings));
    PalvoEngine_GUISettings__ctor(settings, MethodOf(ids::kMethod_PalvoEngine_GUISettings__ctor));
    __this->m_Settings = settings;
    // The base constructor runs after the fields are filled, the order that C# gives to field
    // initialisers. A callback made from the base constructor would therefore already see the
    // array and the settings.
    PalvoEngine_ScriptableObject__ctor(__this, MethodOf(ids::kMethod_PalvoEngine_ScriptableObject__ctor));
}

// Builds the lookup table as the skin comes into use, from whatever slots and custom styles it
// holds at that moment. If this has not run, FindStyle builds the table on first demand.
void PalvoEngine_GUISkin_OnEnable(PalvoEngine_GUISkin* __this, const KovraMethodInfo*)
{
    PalvoEngine_GUISkin_Refresh(__this, MethodOf(ids::kMethod_PalvoEngine_GUISkin_Refresh));
}

PalvoEngine_Font* PalvoEngine_GUISkin_get_font(PalvoEngine_GUISkin* __this, const KovraMethodInfo*) { return __this->m_Font; }

void PalvoEngine_GUISkin_set_font(PalvoEngine_GUISkin* __this, PalvoEngine_Font* value, const KovraMethodInfo*)
{
    // Activate hands the font to GUIStyle only when a skin is made current. If this skin is
    // already the current one, the default font has to be updated here too, or text would keep the
    // old font until the next activation.
    if (SkinStatics()->currentSkin == __this)
        PalvoEngine_GUIStyle_SetDefaultFont(value, MethodOf(ids::kMethod_PalvoEngine_GUIStyle_SetDefaultFont));
    __this->m_Font = value;
    PalvoEngine_GUISkin_Refresh(__this, MethodOf(ids::kMethod_PalvoEngine_GUISkin_Refresh));
}

// Generates the getter and setter for one built-in slot. The setter rebuilds the whole table, so
// setting many slots means as many rebuilds. Setting null does not leave the slot empty: the
// rebuild puts a new style there, which the getter then returns. The rebuild also renames the
// given style to the slot's fixed name.
#define GUISKIN_SLOT_PROPERTY(Name, Field)                                                                                                     \
    PalvoEngine_GUIStyle* PalvoEngine_GUISkin_get_##Name(PalvoEngine_GUISkin* __this, const KovraMethodInfo*) { return __this->Field; }        \
    void PalvoEngine_GUISkin_set_##Name(PalvoEngine_GUISkin* __this, PalvoEngine_GUIStyle* value, const KovraMethodInfo*)                     \
    {                                                                                                                                          \
        __this->Field = value;                                                                                                                 \
        PalvoEngine_GUISkin_Refresh(__this, MethodOf(ids::kMethod_PalvoEngine_GUISkin_Refresh));                                              \
    }
// A new slot needs more than a line here. RebuildStyleTable lists the slots and their names in two
// parallel arrays and walks them with a fixed count of 20, and those three places must change
// together.
GUISKIN_SLOT_PROPERTY(box, m_box)
GUISKIN_SLOT_PROPERTY(button, m_button)
GUISKIN_SLOT_PROPERTY(label, m_label)
GUISKIN_SLOT_PROPERTY(window, m_window)
GUISKIN_SLOT_PROPERTY(toggle, m_toggle)
GUISKIN_SLOT_PROPERTY(textField, m_textField)
GUISKIN_SLOT_PROPERTY(textArea, m_textArea)
GUISKIN_SLOT_PROPERTY(horizontalSlider, m_horizontalSlider)
GUISKIN_SLOT_PROPERTY(horizontalSliderThumb, m_horizontalSliderThumb)
GUISKIN_SLOT_PROPERTY(verticalSlider, m_verticalSlider)
GUISKIN_SLOT_PROPERTY(verticalSliderThumb, m_verticalSliderThumb)
GUISKIN_SLOT_PROPERTY(horizontalScrollbar, m_horizontalScrollbar)
GUISKIN_SLOT_PROPERTY(horizontalScrollbarThumb, m_horizontalScrollbarThumb)
GUISKIN_SLOT_PROPERTY(horizontalScrollbarLeftButton, m_horizontalScrollbarLeftButton)
GUISKIN_SLOT_PROPERTY(horizontalScrollbarRightButton, m_horizontalScrollbarRightButton)
GUISKIN_SLOT_PROPERTY(verticalScrollbar, m_verticalScrollbar)
GUISKIN_SLOT_PROPERTY(verticalScrollbarThumb, m_verticalScrollbarThumb)
GUISKIN_SLOT_PROPERTY(verticalScrollbarUpButton, m_verticalScrollbarUpButton)
GUISKIN_SLOT_PROPERTY(verticalScrollbarDownButton, m_verticalScrollbarDownButton)
GUISKIN_SLOT_PROPERTY(scrollView, m_ScrollView)
#undef GUISKIN_SLOT_PROPERTY

KovraArray* PalvoEngine_GUISkin_get_customStyles(PalvoEngine_GUISkin* __this, const KovraMethodInfo*) { return __this->m_CustomStyles; }

// Replaces the array as a whole and rebuilds the table. The getter returns the same array, not a
// copy, so storing an element into it directly leaves lookups unchanged until something calls
// Refresh.
void PalvoEngine_GUISkin_set_customStyles(PalvoEngine_GUISkin* __this, KovraArray* value, const KovraMethodInfo*)
{
    __this->m_CustomStyles = value;
    PalvoEngine_GUISkin_Refresh(__this, MethodOf(ids::kMethod_PalvoEngine_GUISkin_Refresh));
}

PalvoEngine_GUISettings* PalvoEngine_GUISkin_get_settings(PalvoEngine_GUISkin* __this, const KovraMethodInfo*) { return __this->m_Settings; }

PalvoEngine_GUIStyle* PalvoEngine_GUISkin_get_error(const KovraMethodInfo*)
{
    PalvoEngine_GUISkin_StaticFields* statics = SkinStatics();
    if (statics->ms_Error == nullptr)
    {
        auto* style = As<PalvoEngine_GUIStyle>(NewObject(ids::kType_PalvoEngine_GUIStyle));
        PalvoEngine_GUIStyle__ctor_0(style, MethodOf(ids::kMethod_PalvoEngine_GUIStyle__ctor_0));
        statics->ms_Error = style;
    }
    return statics->ms_Error;
}

void PalvoEngine_GUISkin_Refresh(PalvoEngine_GUISkin* __this, const KovraMethodInfo*)
{
    // A missing array is reported but does not stop the rebuild, which skips the custom part, so
    // the built-in styles stay usable.
    if (__this->m_CustomStyles == nullptr)
        PalvoEngine_Debug_Log(As<System_Object>(Literal(ids::kLiteral_GUISkinNoCustomStyles)), MethodOf(ids::kMethod_PalvoEngine_Debug_Log));
    PalvoEngine_GUISkin_RebuildStyleTable(__this, MethodOf(ids::kMethod_PalvoEngine_GUISkin_RebuildStyleTable));
}

// Slots 1, 2, 3, 4, 7, 5, 6, 8 ... 20, each entered under its fixed name, which it then takes.
void PalvoEngine_GUISkin_RebuildStyleTable(PalvoEngine_GUISkin* __this, const KovraMethodInfo*)
{
    // Holds the addresses of the fields and not their values, so that the loop below can put a new
    // style into an empty slot. Position matters: each entry is paired with the name at the same
    // index, for example index 4 is m_window with the name of slot 7.
    PalvoEngine_GUIStyle** const slots[] = {
        &__this->m_box,
        &__this->m_button,
        &__this->m_toggle,
        &__this->m_label,
        &__this->m_window,
        &__this->m_textField,
        &__this->m_textArea,
        &__this->m_horizontalSlider,
        &__this->m_horizontalSliderThumb,
        &__this->m_verticalSlider,
        &__this->m_verticalSliderThumb,
        &__this->m_horizontalScrollbar,
        &__this->m_horizontalScrollbarThumb,
        &__this->m_horizontalScrollbarLeftButton,
        &__this->m_horizontalScrollbarRightButton,
        &__this->m_verticalScrollbar,
        &__this->m_verticalScrollbarThumb,
        &__this->m_verticalScrollbarUpButton,
        &__this->m_verticalScrollbarDownButton,
        &__this->m_ScrollView,
    };
    const int32_t names[] = {
        ids::kLiteral_GUISkinSlot1,  ids::kLiteral_GUISkinSlot2,  ids::kLiteral_GUISkinSlot3,  ids::kLiteral_GUISkinSlot4,
        ids::kLiteral_GUISkinSlot7,  ids::kLiteral_GUISkinSlot5,  ids::kLiteral_GUISkinSlot6,  ids::kLiteral_GUISkinSlot8,
        ids::kLiteral_GUISkinSlot9,  ids::kLiteral_GUISkinSlot10, ids::kLiteral_GUISkinSlot11, ids::kLiteral_GUISkinSlot12,
        ids::kLiteral_GUISkinSlot13, ids::kLiteral_GUISkinSlot14, ids::kLiteral_GUISkinSlot15, ids::kLiteral_GUISkinSlot16,
        ids::kLiteral_GUISkinSlot17, ids::kLiteral_GUISkinSlot18, ids::kLiteral_GUISkinSlot19, ids::kLiteral_GUISkinSlot20,
    };
    // Empty slots are filled before the table is built, because set_name further down needs a
    // style object in each of them. The styles created here stay in the skin.
    for (PalvoEngine_GUIStyle** slot : slots)
        if (*slot == nullptr)
        {
            auto* style = As<PalvoEngine_GUIStyle>(NewObject(ids::kType_PalvoEngine_GUIStyle));
            PalvoEngine_GUIStyle__ctor_0(style, MethodOf(ids::kMethod_PalvoEngine_GUIStyle__ctor_0));
            *slot = style;
        }
    // The object is created with the type of a string to GUIStyle dictionary but handled through
    // the code shared by dictionaries of references, hence the casts here and in FindStyle.
    auto* table = As<StyleTable>(NewObject(ids::kType_System_Collections_Generic_Dictionary_2_System_String_PalvoEngine_GUIStyle));
    // The comparer ignores case, so "Button" and "button" are one key, both when entries are
    // stored and when FindStyle looks them up.
    System_Collections_Generic_Dictionary_2_System_Object_System_Object__ctor_EqualityComparer_1_System_Object_(
        table, reinterpret_cast<System_Collections_Generic_EqualityComparer_1_System_Object*>(
                   System_StringComparer_get_OrdinalIgnoreCase(MethodOf(ids::kMethod_System_StringComparer_get_OrdinalIgnoreCase))),
        MethodOf(ids::kMethod_System_Collections_Generic_Dictionary_2_System_Object_System_Object__ctor_EqualityComparer_1_System_Object_));
    // A new dictionary takes the place of the old one, so names that have since been dropped or
    // changed do not linger from an earlier build.
    __this->m_Styles = reinterpret_cast<System_Collections_Generic_Dictionary_2_System_String_PalvoEngine_GUIStyle*>(table);
    for (int32_t i = 0; i < 20; ++i)
    {
        System_String* name = As<System_String>(Literal(names[i]));
        System_Collections_Generic_Dictionary_2_System_Object_System_Object_set_Item(
            table, name, *slots[i], MethodOf(ids::kMethod_System_Collections_Generic_Dictionary_2_System_Object_System_Object_set_Item));
        // The style takes the slot's name, whatever it was called before. If one style object sits
        // in two slots, both keys find it, but it ends up with the name of the slot that comes
        // later in the list.
        PalvoEngine_GUIStyle_set_name(*slots[i], name, MethodOf(ids::kMethod_PalvoEngine_GUIStyle_set_name));
    }
    // Custom styles go in after the built-in ones, and set_Item overwrites. A custom style whose
    // name matches a slot, ignoring case, therefore wins in lookups by name, while the slot's
    // property still returns the built-in style. Between two custom styles with the same name, the
    // later one wins.
    if (KovraArray* custom = __this->m_CustomStyles)
    {
        const int32_t count = static_cast<int32_t>(custom->length);
        for (int32_t i = 0; i < count; ++i)
        {
            auto* style = LoadElement<PalvoEngine_GUIStyle*>(custom, i);
            // Null elements are normal, starting with the single one that the constructor leaves,
            // and they have no name to be entered under.
            if (style == nullptr)
                continue;
            // The name is read once, at this moment. Renaming a custom style afterwards leaves it
            // under its old key until the next rebuild. A null name would raise, since a
            // dictionary takes no null key.
            System_String* name = PalvoEngine_GUIStyle_get_name(style, MethodOf(ids::kMethod_PalvoEngine_GUIStyle_get_name));
            System_Collections_Generic_Dictionary_2_System_Object_System_Object_set_Item(
                table, name, style, MethodOf(ids::kMethod_System_Collections_Generic_Dictionary_2_System_Object_System_Object_set_Item));
        }
    }
    // Sets the shared error style up again on each rebuild, so changes to these two properties
    // made elsewhere do not last. Opaque red text makes a control drawn with a missing style stand
    // out.
    PalvoEngine_GUIStyle* error = PalvoEngine_GUISkin_get_error(MethodOf(ids::kMethod_PalvoEngine_GUISkin_get_error));
    PalvoEngine_GUIStyle_set_stretchHeight(error, true, MethodOf(ids::kMethod_PalvoEngine_GUIStyle_set_stretchHeight));
    PalvoEngine_GUIStyleState* normal = PalvoEngine_GUIStyle_get_normal(error, MethodOf(ids::kMethod_PalvoEngine_GUIStyle_get_normal));
    PalvoEngine_GUIStyleState_set_textColor(NullCheck(normal), PalvoEngine_Color{1.0f, 0.0f, 0.0f, 1.0f},
                                            MethodOf(ids::kMethod_PalvoEngine_GUIStyleState_set_textColor));
}

// Looks a style up by name and returns null on a miss, without a warning. GetStyle builds on it
// and adds the warning and the error style, so use this one where a missing style is expected.
PalvoEngine_GUIStyle* PalvoEngine_GUISkin_FindStyle(PalvoEngine_GUISkin* __this, System_String* styleName, const KovraMethodInfo*)
{
    if (!PalvoEngine_Object_op_Implicit(__this, MethodOf(ids::kMethod_PalvoEngine_Object_op_Implicit)))
    {
        PalvoEngine_Debug_LogError_Object(As<System_Object>(Literal(ids::kLiteral_GUISkinDestroyed)), MethodOf(ids::kMethod_PalvoEngine_Debug_LogError_Object));
        return nullptr;
    }
    // Covers a lookup that comes before Refresh has built the table. Later lookups reuse it.
    if (__this->m_Styles == nullptr)
        PalvoEngine_GUISkin_RebuildStyleTable(__this, MethodOf(ids::kMethod_PalvoEngine_GUISkin_RebuildStyleTable));
    // Starts as null and remains so when the name is unknown, so the result of TryGetValue need
    // not be looked at. A null styleName raises inside the dictionary instead of counting as a
    // miss.
    System_Object* found = nullptr;
    System_Collections_Generic_Dictionary_2_System_Object_System_Object_TryGetValue(
        reinterpret_cast<StyleTable*>(__this->m_Styles), styleName, &found,
        MethodOf(ids::kMethod_System_Collections_Generic_Dictionary_2_System_Object_System_Object_TryGetValue));
    return reinterpret_cast<PalvoEngine_GUIStyle*>(found);
}

// The warning: "Unable to find style '" name "' in skin '" skin name "' " event type.
PalvoEngine_GUIStyle* PalvoEngine_GUISkin_GetStyle(PalvoEngine_GUISkin* __this, System_String* styleName, const KovraMethodInfo*)
{
    if (PalvoEngine_GUIStyle* found = PalvoEngine_GUISkin_FindStyle(__this, styleName, MethodOf(ids::kMethod_PalvoEngine_GUISkin_FindStyle)))
        return found;
    const KovraMethodInfo* concat = MethodOf(ids::kMethod_System_String_Concat_String_String);
    // The current event is needed only for the warning's last part. A miss while no event is
    // current therefore raises at the null check instead of returning the error style; a hit never
    // gets this far.
    PalvoEngine_Event* current = PalvoEngine_Event_get_current(MethodOf(ids::kMethod_PalvoEngine_Event_get_current));
    const int32_t type = PalvoEngine_Event_get_type(NullCheck(current), MethodOf(ids::kMethod_PalvoEngine_Event_get_type));
    System_String* text = System_String_Concat_String_String(As<System_String>(Literal(ids::kLiteral_GUISkinStyleMissing)), styleName, concat);
    text = System_String_Concat_String_String(text, As<System_String>(Literal(ids::kLiteral_GUISkinStyleMissingIn)), concat);
    text = System_String_Concat_String_String(text, PalvoEngine_Object_get_name(__this, MethodOf(ids::kMethod_PalvoEngine_Object_get_name)), concat);
    text = System_String_Concat_String_String(text, As<System_String>(Literal(ids::kLiteral_GUISkinStyleMissingDuring)), concat);
    text = System_String_Concat_String_String(text, PalvoEngine_Event_TypeName(type, MethodOf(ids::kMethod_PalvoEngine_Event_TypeName)), concat);
    PalvoEngine_Debug_LogWarning_Object(As<System_Object>(text), MethodOf(ids::kMethod_PalvoEngine_Debug_LogWarning_Object));
    // Hands back a usable style instead of null, so the caller can go on drawing after a miss.
    return PalvoEngine_GUISkin_get_error(MethodOf(ids::kMethod_PalvoEngine_GUISkin_get_error));
}

void PalvoEngine_GUISkin_Activate(PalvoEngine_GUISkin* __this, const KovraMethodInfo*)
{
    PalvoEngine_GUISkin_StaticFields* statics = SkinStatics();
    // Set before the font and the delegate, so listeners that read currentSkin see the new skin.
    // From here on, set_font on this skin also updates the default font.
    statics->currentSkin = NullCheck(__this);
    // The font is passed on even when null, so a skin without one does not keep the font of the
    // skin before it.
    PalvoEngine_GUIStyle_SetDefaultFont(__this->m_Font, MethodOf(ids::kMethod_PalvoEngine_GUIStyle_SetDefaultFont));
    // Listeners are told about each activation, including one of a skin that was already current.
    // A window call whose skins are both present therefore notifies twice: once for the window's
    // skin and once when the previous skin returns.
    if (PalvoEngine_GUISkin_SkinChangedDelegate* changed = statics->m_SkinChanged)
        PalvoEngine_GUISkin_SkinChangedDelegate_Invoke(changed, MethodOf(ids::kMethod_PalvoEngine_GUISkin_SkinChangedDelegate_Invoke));
}

// ---- GUIContent ----------------------------------------------------------------------------------
void PalvoEngine_GUIContent__ctor_0(PalvoEngine_GUIContent* __this, const KovraMethodInfo*)
{
    // Text and tooltip start as the shared literal, while m_Image keeps the null that a new object
    // has. The fields are set before the base constructor, in the order of C# field initialisers.
    __this->m_Text = EmptyString();
    __this->m_Tooltip = EmptyString();
    System_Object__ctor(__this, MethodOf(ids::kMethod_System_Object__ctor));
}

void PalvoEngine_GUIContent__ctor_String(PalvoEngine_GUIContent* __this, System_String* text, const KovraMethodInfo*)
{
    // The chained constructor fills both strings first, so it has to run before m_Text is
    // overwritten. The tooltip keeps the default, and a null text is stored as null.
    PalvoEngine_GUIContent__ctor_0(__this, MethodOf(ids::kMethod_PalvoEngine_GUIContent__ctor_0));
    __this->m_Text = text;
}

void PalvoEngine_GUIContent__cctor(const KovraMethodInfo*)
{
    // Reads the static block straight from the class record, where the rest of the code goes
    // through ContentStatics. This is the initialiser that fills that block.
    auto* statics = static_cast<PalvoEngine_GUIContent_StaticFields*>(ClassOf(ids::kType_PalvoEngine_GUIContent)->staticFields);
    // Three separate scratch contents, so that preparing an image does not disturb a text still in
    // use. They live as long as the class does and are refilled in place, which spares an
    // allocation for each control drawn.
    statics->s_ScratchText = NewContent();
    statics->s_ScratchImage = NewContent();
    statics->s_ScratchTextImage = NewContent();
    statics->none = As<PalvoEngine_GUIContent>(NewObject(ids::kType_PalvoEngine_GUIContent));
    PalvoEngine_GUIContent__ctor_String(statics->none, EmptyString(), MethodOf(ids::kMethod_PalvoEngine_GUIContent__ctor_String));
}

System_String* PalvoEngine_GUIContent_get_text(PalvoEngine_GUIContent* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_Text;
}

void PalvoEngine_GUIContent_set_text(PalvoEngine_GUIContent* __this, System_String* value, const KovraMethodInfo*)
{
    NullCheck(__this)->m_Text = value;
}

PalvoEngine_Texture* PalvoEngine_GUIContent_get_image(PalvoEngine_GUIContent* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_Image;
}

void PalvoEngine_GUIContent_set_image(PalvoEngine_GUIContent* __this, PalvoEngine_Texture* value, const KovraMethodInfo*)
{
    NullCheck(__this)->m_Image = value;
}

System_String* PalvoEngine_GUIContent_get_tooltip(PalvoEngine_GUIContent* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_Tooltip;
}

void PalvoEngine_GUIContent_set_tooltip(PalvoEngine_GUIContent* __this, System_String* value, const KovraMethodInfo*)
{
    NullCheck(__this)->m_Tooltip = value;
}

// Refills the shared text content and returns it. Two calls in a row return the same object, so
// after Scratch("A") and Scratch("B") both results read "B". Copy the content if it must outlive
// the next call. m_Image is not touched.
PalvoEngine_GUIContent* PalvoEngine_GUIContent_Scratch_String(System_String* t, const KovraMethodInfo*)
{
    PalvoEngine_GUIContent* content = ContentStatics()->s_ScratchText;
    content->m_Text = t;
    // The tooltip is reset each time, or one written to the shared object through an earlier
    // result would turn up on the next control.
    content->m_Tooltip = EmptyString();
    return content;
}

// The image counterpart, with its own shared object and the same short lifetime. It leaves m_Text
// as it is.
PalvoEngine_GUIContent* PalvoEngine_GUIContent_Scratch_Texture(PalvoEngine_Texture* i, const KovraMethodInfo*)
{
    PalvoEngine_GUIContent* content = ContentStatics()->s_ScratchImage;
    content->m_Image = i;
    content->m_Tooltip = EmptyString();
    return content;
}

// Drops the text and textures of the last controls at the end of a pass. The scratch contents are
// reachable from static fields, so without this they would keep a large texture from being
// collected long after it was drawn.
void PalvoEngine_GUIContent_ClearScratch(const KovraMethodInfo*)
{
    PalvoEngine_GUIContent_StaticFields* statics = ContentStatics();
    statics->s_ScratchText->m_Text = nullptr;
    statics->s_ScratchText->m_Tooltip = EmptyString();
    statics->s_ScratchImage->m_Image = nullptr;
    statics->s_ScratchImage->m_Tooltip = EmptyString();
    statics->s_ScratchTextImage->m_Text = nullptr;
    statics->s_ScratchTextImage->m_Image = nullptr;
}

// ---- Event ---------------------------------------------------------------------------------------
void PalvoEngine_Event__ctor_0(PalvoEngine_Event* __this, const KovraMethodInfo*)
{
    System_Object__ctor(__this, MethodOf(ids::kMethod_System_Object__ctor));
    // Without an index the event belongs to display 0. Init comes after the base constructor and
    // sets up what m_Ptr refers to, which the other methods depend on.
    PalvoEngine_Event_Init(__this, 0, MethodOf(ids::kMethod_PalvoEngine_Event_Init));
}

void PalvoEngine_Event__ctor_Int32(PalvoEngine_Event* __this, int32_t displayIndex, const KovraMethodInfo*)
{
    System_Object__ctor(__this, MethodOf(ids::kMethod_System_Object__ctor));
    PalvoEngine_Event_Init(__this, displayIndex, MethodOf(ids::kMethod_PalvoEngine_Event_Init));
}

// try { Cleanup(); } finally { base.Finalize(); }
void PalvoEngine_Event_Finalize(PalvoEngine_Event* __this, const KovraMethodInfo*)
{
    // The base finaliser must run even if Cleanup raises, so it is called once in the handler and
    // once after it; exactly one of the two is reached. The handler then raises the same exception
    // again.
    try
    {
        PalvoEngine_Event_Cleanup(__this, MethodOf(ids::kMethod_PalvoEngine_Event_Cleanup));
    }
    catch (const KovraExceptionWrapper& raised)
    {
        System_Object_Finalize(__this, MethodOf(ids::kMethod_System_Object_Finalize));
        Raise(raised.exception());
    }
    System_Object_Finalize(__this, MethodOf(ids::kMethod_System_Object_Finalize));
}

PalvoEngine_Vector2 PalvoEngine_Event_get_mousePosition(PalvoEngine_Event* __this, const KovraMethodInfo*)
{
    // The internal call writes its result through the pointer. The variable starts at zero, so it
    // holds a defined value before that.
    PalvoEngine_Vector2 value{};
    PalvoEngine_Event_Internal_GetMousePosition(__this, &value, MethodOf(ids::kMethod_PalvoEngine_Event_Internal_GetMousePosition));
    return value;
}

// Asks get_type, unlike IsKey, which asks for the stored type. The two can disagree while an event
// is filtered for a display, so this one answers whether the event should be handled as a key now.
bool PalvoEngine_Event_get_isKeyEvent(PalvoEngine_Event* __this, const KovraMethodInfo*)
{
    const int32_t type = PalvoEngine_Event_get_type(__this, MethodOf(ids::kMethod_PalvoEngine_Event_get_type));
    return type == 4 || type == 5;
}

bool PalvoEngine_Event_get_isMouseEvent(PalvoEngine_Event* __this, const KovraMethodInfo*)
{
    const int32_t type = PalvoEngine_Event_get_type(__this, MethodOf(ids::kMethod_PalvoEngine_Event_get_type));
    // The same one-step range test for types 0 to 3 as in IsMouse, but on the type from get_type.
    return static_cast<uint32_t>(type) < 4u;
}

PalvoEngine_Event* PalvoEngine_Event_get_current(const KovraMethodInfo*)
{
    return EventStatics()->s_Current;
}

// Makes the one master event current for a display. The object is created on first use and reused
// from then on, so code that keeps a reference to the current event will see it change with the
// next one.
void PalvoEngine_Event_Internal_MakeMasterEventCurrent(int32_t displayIndex, const KovraMethodInfo*)
{
    PalvoEngine_Event_StaticFields* statics = EventStatics();
    if (statics->s_MasterEvent == nullptr)
    {
        auto* master = As<PalvoEngine_Event>(NewObject(ids::kType_PalvoEngine_Event));
        PalvoEngine_Event__ctor_Int32(master, displayIndex, MethodOf(ids::kMethod_PalvoEngine_Event__ctor_Int32));
        statics->s_MasterEvent = master;
    }
    PalvoEngine_Event* master = statics->s_MasterEvent;
    // The constructor's index applies only to the call that creates the event. If the first call
    // is for display 0 and the next for display 1, the second reuses the object and needs this
    // line to move it to display 1.
    PalvoEngine_Event_set_displayIndex(master, displayIndex, MethodOf(ids::kMethod_PalvoEngine_Event_set_displayIndex));
    statics->s_Current = master;
    // Gives the native side the master's own pointer, so it works on the same event data that
    // s_Current now exposes.
    PalvoEngine_Event_Internal_SetNativeEvent(master, master->m_Ptr, MethodOf(ids::kMethod_PalvoEngine_Event_Internal_SetNativeEvent));
}

int32_t PalvoEngine_Event_GetHashCode(PalvoEngine_Event* __this, const KovraMethodInfo*)
{
    // The starting value serves for types that are neither key nor mouse. A key event uses its key
    // code and a mouse event its position, the same data that Equals compares. With key code 97
    // and modifiers 2, the result is 3589 combined with 2, which is 3591.
    int32_t hash = 1;
    if (IsKey(__this))
        hash = KeyCode(__this);
    if (IsMouse(__this))
    {
        PalvoEngine_Vector2 position = MousePosition(__this);
        hash = PalvoEngine_Vector2_GetHashCode(&position, MethodOf(ids::kMethod_PalvoEngine_Vector2_GetHashCode));
    }
    return (hash * 37) | Modifiers(__this);
}

bool PalvoEngine_Event_Equals(PalvoEngine_Event* __this, System_Object* obj, const KovraMethodInfo*)
{
    if (obj == nullptr)
        return false;
    // Identity is tested first and matters for more than speed: a layout event equals itself here,
    // while two separate layout events reach the final false.
    if (reinterpret_cast<KovraObject*>(obj) == reinterpret_cast<KovraObject*>(__this))
        return true;
    // The classes must be identical, which also makes the cast below valid.
    if (reinterpret_cast<KovraObject*>(obj)->klass != reinterpret_cast<KovraObject*>(__this)->klass)
        return false;
    auto* other = reinterpret_cast<PalvoEngine_Event*>(obj);
    // Bit 32 of the modifiers is left out of the comparison: modifiers 34 and 2 both reduce to 2
    // and count as equal. Once the stored types match, the tests below need to look only at this
    // event's type.
    if (RawType(__this) != RawType(other) || (Modifiers(__this) & ~32) != (Modifiers(other) & ~32))
        return false;
    if (IsKey(__this))
        return KeyCode(__this) == KeyCode(other);
    if (IsMouse(__this))
        return PalvoEngine_Vector2_op_Equality(MousePosition(__this), MousePosition(other), MethodOf(ids::kMethod_PalvoEngine_Vector2_op_Equality));
    // Other types, such as layout, have no data that is compared here, so two distinct events of
    // such a type are not equal even when type and modifiers agree.
    return false;
}

System_String* PalvoEngine_Event_TypeName(int32_t type, const KovraMethodInfo*)
{
    // Indexed by the event type, so the order is fixed. It holds literal IDs and not strings; the
    // string is fetched on each call.
    static const int32_t kNames[] = {ids::kLiteral_EventType0,  ids::kLiteral_EventType1,  ids::kLiteral_EventType2,  ids::kLiteral_EventType3,
                                     ids::kLiteral_EventType4,  ids::kLiteral_EventType5,  ids::kLiteral_EventType6,  ids::kLiteral_EventType7,
                                     ids::kLiteral_EventType8,  ids::kLiteral_EventType9,  ids::kLiteral_EventType10, ids::kLiteral_EventType11,
                                     ids::kLiteral_EventType12, ids::kLiteral_EventType13, ids::kLiteral_EventType14, ids::kLiteral_EventType15,
                                     ids::kLiteral_EventType16};
    // The limit comes from the array's size, so 16 is the last known type, and 17 or -1 gets the
    // name for an unknown one. Adding a name at the end widens the range without a change here.
    const bool known = type >= 0 && type < static_cast<int32_t>(sizeof(kNames) / sizeof(kNames[0]));
    return As<System_String>(Literal(known ? kNames[type] : ids::kLiteral_EventTypeUnknown));
}

namespace palvo_gui
{
// Format takes an array of objects, so plain integers have to be boxed first. Box copies from the
// address, which makes passing the local parameter's address fine.
KovraObject* BoxInt(int32_t value)
{
    return Box(ClassOf(ids::kType_System_Int32), &value);
}

// Copies the values into a managed array in order, so values[0] fills placeholder 0. The plain
// pointer carries no length, so count must match the array that the caller built.
System_String* Format(int32_t literal, KovraObject* const* values, int32_t count)
{
    KovraArray* args = NewArray(ClassOf(ids::kType_System_Object), count);
    for (int32_t i = 0; i < count; ++i)
        StoreReference(args, i, values[i]);
    return PalvoEngine_EngineString_Format(As<System_String>(Literal(literal)), args, MethodOf(ids::kMethod_PalvoEngine_EngineString_Format));
}
}  // namespace palvo_gui

System_String* PalvoEngine_Event_ToString(PalvoEngine_Event* __this, const KovraMethodInfo*)
{
    // Uses get_type, so the text describes the event as it currently counts, which may differ from
    // the stored type that Equals and GetHashCode use.
    const int32_t type = PalvoEngine_Event_get_type(NullCheck(__this), MethodOf(ids::kMethod_PalvoEngine_Event_get_type));
    KovraObject* name = reinterpret_cast<KovraObject*>(PalvoEngine_Event_TypeName(type, MethodOf(ids::kMethod_PalvoEngine_Event_TypeName)));
    if (type == 4 || type == 5)
    {
        const int32_t character = PalvoEngine_Event_get_character(__this, MethodOf(ids::kMethod_PalvoEngine_Event_get_character));
        // A key event may carry no character, and then the shorter format is used. The character
        // is boxed as an integer, so it prints as a number: with character 97, modifiers 0 and key
        // code 97 the values are the name, 97, 0 and 97.
        if (character != 0)
        {
            KovraObject* values[] = {name, BoxInt(character), BoxInt(Modifiers(__this)), BoxInt(KeyCode(__this))};
            return Format(ids::kLiteral_EventKeyCharacterFormat, values, 4);
        }
        KovraObject* values[] = {name, BoxInt(Modifiers(__this)), BoxInt(KeyCode(__this))};
        return Format(ids::kLiteral_EventKeyFormat, values, 3);
    }
    // Mouse events, types 0 to 3, print their position and modifiers. The position is boxed as a
    // Vector2, so its own formatting decides how it looks.
    if (static_cast<uint32_t>(type) < 4u)
    {
        PalvoEngine_Vector2 position = MousePosition(__this);
        KovraObject* values[] = {name, Box(ClassOf(ids::kType_PalvoEngine_Vector2), &position), BoxInt(Modifiers(__this))};
        return Format(ids::kLiteral_EventMouseFormat, values, 3);
    }
    // Types 13 and 14 are the command events, which are told apart by their command name, so that
    // is printed in place of position or modifiers.
    if (type == 13 || type == 14)
    {
        KovraObject* values[] = {name,
                                 reinterpret_cast<KovraObject*>(PalvoEngine_Event_get_commandName(__this, MethodOf(ids::kMethod_PalvoEngine_Event_get_commandName)))};
        return Format(ids::kLiteral_EventCommandFormat, values, 2);
    }
    // Remaining types, layout among them, give just the name. An unknown type gives the
    // unknown-type name, so this does not fail on an odd value.
    return reinterpret_cast<System_String*>(name);
}

// ---- Plain records -------------------------------------------------------------------------------
void PalvoEngine_SliderState__ctor(PalvoEngine_SliderState* __this, const KovraMethodInfo*)
{
    // Sets no fields, so the record starts with the zeros of a new object.
    System_Object__ctor(__this, MethodOf(ids::kMethod_System_Object__ctor));
}

void PalvoEngine_GUIContentState__ctor(PalvoEngine_GUIContentState* __this, const KovraMethodInfo*)
{
    __this->m_Style = PalvoEngine_GUIStyle_get_none(MethodOf(ids::kMethod_PalvoEngine_GUIStyle_get_none));
    __this->m_Offset = PalvoEngine_Vector2_get_zero(MethodOf(ids::kMethod_PalvoEngine_Vector2_get_zero));
    // An object of its own and not one of the scratch contents, since this record keeps its
    // content and the next scratch call would overwrite a shared one.
    __this->m_Content = NewContent();
    // Marks that no index has been chosen yet. The zero of a new object would look like a real
    // first index.
    __this->m_Index = -1;
    System_Object__ctor(__this, MethodOf(ids::kMethod_System_Object__ctor));
}
