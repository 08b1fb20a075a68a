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

System_String* EmptyString()
{
    return As<System_String>(Literal(ids::kLiteral_GUIEmptyText));
}

PalvoEngine_GUIContent* NewContent()
{
    auto* content = As<PalvoEngine_GUIContent>(NewObject(ids::kType_PalvoEngine_GUIContent));
    PalvoEngine_GUIContent__ctor_0(content, MethodOf(ids::kMethod_PalvoEngine_GUIContent__ctor_0));
    return content;
}

bool IsExitGUI(System_Exception* exception)
{
    return exception != nullptr && reinterpret_cast<KovraObject*>(exception)->klass == ClassOf(ids::kType_PalvoEngine_ExitGUIException);
}

void ExitGUI()
{
    PalvoEngine_GUIUtility_Internal_ExitGUI(MethodOf(ids::kMethod_PalvoEngine_GUIUtility_Internal_ExitGUI));
}

// The last three steps of EndGUI, run whether or not the layout raised.
void FinishEndGUI()
{
    PalvoEngine_GUIContent_ClearScratch(MethodOf(ids::kMethod_PalvoEngine_GUIContent_ClearScratch));
}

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
    const int32_t type = RawType(e);
    return type == 4 || type == 5;
}

bool IsMouse(PalvoEngine_Event* e)
{
    return static_cast<uint32_t>(RawType(e)) < 4u;
}
}  // namespace palvo_gui

using namespace palvo_gui;

// ---- GUIUtility ----------------------------------------------------------------------------------
void PalvoEngine_GUIUtility_BeginGUI(int32_t skinMode, int32_t instanceID, int32_t useGUILayout, const KovraMethodInfo*)
{
    PalvoEngine_GUIUtility_StaticFields* statics = UtilityStatics();
    statics->s_SkinMode = skinMode;
    statics->s_OriginalID = instanceID;
    PalvoEngine_GUI_set_skin(nullptr, MethodOf(ids::kMethod_PalvoEngine_GUI_set_skin));
    // The layout caches come with the layout passes; until then use-layout selects nothing.
    (void)useGUILayout;
    PalvoEngine_GUI_set_changed(false, MethodOf(ids::kMethod_PalvoEngine_GUI_set_changed));
}

void PalvoEngine_GUIUtility_EndGUI(int32_t layoutType, const KovraMethodInfo*)
{
    try
    {
        PalvoEngine_Event* current = PalvoEngine_Event_get_current(MethodOf(ids::kMethod_PalvoEngine_Event_get_current));
        const int32_t type = PalvoEngine_Event_get_type(NullCheck(current), MethodOf(ids::kMethod_PalvoEngine_Event_get_type));
        // Layout kinds 1 and 2 lay the top level out against the screen once the layout passes
        // exist; any other kind does nothing.
        (void)type;
        (void)layoutType;
        FinishEndGUI();
    }
    catch (const KovraExceptionWrapper& raised)
    {
        ExitGUI();
        Raise(raised.exception());
    }
    ExitGUI();
}

bool PalvoEngine_GUIUtility_EndGUIFromException(System_Exception* exception, const KovraMethodInfo*)
{
    if (exception == nullptr)
        return false;
    if (!IsExitGUI(exception))
    {
        System_Exception* inner = System_Exception_get_InnerException(exception, MethodOf(ids::kMethod_System_Exception_get_InnerException));
        if (!IsExitGUI(inner))
            return false;
    }
    ExitGUI();
    return true;
}

void PalvoEngine_GUIUtility_CheckOnGUI(const KovraMethodInfo*)
{
    if (PalvoEngine_GUIUtility_Internal_GetGUIDepth(MethodOf(ids::kMethod_PalvoEngine_GUIUtility_Internal_GetGUIDepth)) > 0)
        return;
    auto* e = As<System_ArgumentException>(NewObject(ids::kType_System_ArgumentException));
    System_ArgumentException__ctor_String_String(e, As<System_String>(Literal(ids::kLiteral_GUIOutsidePass)), nullptr,
                                                 MethodOf(ids::kMethod_System_ArgumentException__ctor_String_String));
    Raise(e);
}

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

void PalvoEngine_ExitGUIException__ctor(PalvoEngine_ExitGUIException* __this, const KovraMethodInfo*)
{
    System_Exception__ctor_0(__this, MethodOf(ids::kMethod_System_Exception__ctor_0));
}

// ---- GUI -----------------------------------------------------------------------------------------
PalvoEngine_GUISkin* PalvoEngine_GUI_get_skin(const KovraMethodInfo*)
{
    PalvoEngine_GUIUtility_CheckOnGUI(MethodOf(ids::kMethod_PalvoEngine_GUIUtility_CheckOnGUI));
    return GUIStatics()->s_Skin;
}

void PalvoEngine_GUI_set_skin(PalvoEngine_GUISkin* value, const KovraMethodInfo*)
{
    PalvoEngine_GUIUtility_CheckOnGUI(MethodOf(ids::kMethod_PalvoEngine_GUIUtility_CheckOnGUI));
    PalvoEngine_GUI_ApplySkin(value, MethodOf(ids::kMethod_PalvoEngine_GUI_ApplySkin));
}

void PalvoEngine_GUI_ApplySkin(PalvoEngine_GUISkin* newSkin, const KovraMethodInfo*)
{
    if (!PalvoEngine_Object_op_Implicit(newSkin, MethodOf(ids::kMethod_PalvoEngine_Object_op_Implicit)))
        newSkin = PalvoEngine_GUIUtility_GetDefaultSkin(MethodOf(ids::kMethod_PalvoEngine_GUIUtility_GetDefaultSkin));
    GUIStatics()->s_Skin = newSkin;
    // With no built-in skin either, the pass goes on without one.
    if (newSkin != nullptr)
        PalvoEngine_GUISkin_Activate(newSkin, MethodOf(ids::kMethod_PalvoEngine_GUISkin_Activate));
}

void PalvoEngine_GUI_CallWindowDelegate(PalvoEngine_GUI_WindowFunction*, int32_t, PalvoEngine_GUISkin*, int32_t, float, float, PalvoEngine_GUIStyle*,
                                        const KovraMethodInfo*)
{
    auto* e = As<System_Exception>(NewObject(ids::kType_System_Exception));
    System_Exception__ctor_String(e, As<System_String>(Literal(ids::kLiteral_GUINotImplemented)), MethodOf(ids::kMethod_System_Exception__ctor_String));
    Raise(e);
}

// ---- GUISkin -------------------------------------------------------------------------------------
void PalvoEngine_GUISkin__ctor(PalvoEngine_GUISkin* __this, const KovraMethodInfo*)
{
    PalvoEngine_ScriptableObject__ctor(__this, MethodOf(ids::kMethod_PalvoEngine_ScriptableObject__ctor));
}

void PalvoEngine_GUISkin_Activate(PalvoEngine_GUISkin* __this, const KovraMethodInfo*)
{
    StaticFields<PalvoEngine_GUISkin_StaticFields>(ClassOf(ids::kType_PalvoEngine_GUISkin))->currentSkin = NullCheck(__this);
}

// ---- GUIContent ----------------------------------------------------------------------------------
void PalvoEngine_GUIContent__ctor_0(PalvoEngine_GUIContent* __this, const KovraMethodInfo*)
{
    __this->m_Text = EmptyString();
    __this->m_Tooltip = EmptyString();
    System_Object__ctor(__this, MethodOf(ids::kMethod_System_Object__ctor));
}

void PalvoEngine_GUIContent__ctor_String(PalvoEngine_GUIContent* __this, System_String* text, const KovraMethodInfo*)
{
    PalvoEngine_GUIContent__ctor_0(__this, MethodOf(ids::kMethod_PalvoEngine_GUIContent__ctor_0));
    __this->m_Text = text;
}

void PalvoEngine_GUIContent__cctor(const KovraMethodInfo*)
{
    auto* statics = static_cast<PalvoEngine_GUIContent_StaticFields*>(ClassOf(ids::kType_PalvoEngine_GUIContent)->staticFields);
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

PalvoEngine_GUIContent* PalvoEngine_GUIContent_Scratch_String(System_String* t, const KovraMethodInfo*)
{
    PalvoEngine_GUIContent* content = ContentStatics()->s_ScratchText;
    content->m_Text = t;
    content->m_Tooltip = EmptyString();
    return content;
}

PalvoEngine_GUIContent* PalvoEngine_GUIContent_Scratch_Texture(PalvoEngine_Texture* i, const KovraMethodInfo*)
{
    PalvoEngine_GUIContent* content = ContentStatics()->s_ScratchImage;
    content->m_Image = i;
    content->m_Tooltip = EmptyString();
    return content;
}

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
    PalvoEngine_Vector2 value{};
    PalvoEngine_Event_Internal_GetMousePosition(__this, &value, MethodOf(ids::kMethod_PalvoEngine_Event_Internal_GetMousePosition));
    return value;
}

bool PalvoEngine_Event_get_isKeyEvent(PalvoEngine_Event* __this, const KovraMethodInfo*)
{
    const int32_t type = PalvoEngine_Event_get_type(__this, MethodOf(ids::kMethod_PalvoEngine_Event_get_type));
    return type == 4 || type == 5;
}

bool PalvoEngine_Event_get_isMouseEvent(PalvoEngine_Event* __this, const KovraMethodInfo*)
{
    const int32_t type = PalvoEngine_Event_get_type(__this, MethodOf(ids::kMethod_PalvoEngine_Event_get_type));
    return static_cast<uint32_t>(type) < 4u;
}

PalvoEngine_Event* PalvoEngine_Event_get_current(const KovraMethodInfo*)
{
    return EventStatics()->s_Current;
}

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
    PalvoEngine_Event_set_displayIndex(master, displayIndex, MethodOf(ids::kMethod_PalvoEngine_Event_set_displayIndex));
    statics->s_Current = master;
    PalvoEngine_Event_Internal_SetNativeEvent(master, master->m_Ptr, MethodOf(ids::kMethod_PalvoEngine_Event_Internal_SetNativeEvent));
}

int32_t PalvoEngine_Event_GetHashCode(PalvoEngine_Event* __this, const KovraMethodInfo*)
{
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
    if (reinterpret_cast<KovraObject*>(obj) == reinterpret_cast<KovraObject*>(__this))
        return true;
    if (reinterpret_cast<KovraObject*>(obj)->klass != reinterpret_cast<KovraObject*>(__this)->klass)
        return false;
    auto* other = reinterpret_cast<PalvoEngine_Event*>(obj);
    if (RawType(__this) != RawType(other) || (Modifiers(__this) & ~32) != (Modifiers(other) & ~32))
        return false;
    if (IsKey(__this))
        return KeyCode(__this) == KeyCode(other);
    if (IsMouse(__this))
        return PalvoEngine_Vector2_op_Equality(MousePosition(__this), MousePosition(other), MethodOf(ids::kMethod_PalvoEngine_Vector2_op_Equality));
    return false;
}

System_String* PalvoEngine_Event_TypeName(int32_t type, const KovraMethodInfo*)
{
    static const int32_t kNames[] = {ids::kLiteral_EventType0,  ids::kLiteral_EventType1,  ids::kLiteral_EventType2,  ids::kLiteral_EventType3,
                                     ids::kLiteral_EventType4,  ids::kLiteral_EventType5,  ids::kLiteral_EventType6,  ids::kLiteral_EventType7,
                                     ids::kLiteral_EventType8,  ids::kLiteral_EventType9,  ids::kLiteral_EventType10, ids::kLiteral_EventType11,
                                     ids::kLiteral_EventType12, ids::kLiteral_EventType13, ids::kLiteral_EventType14, ids::kLiteral_EventType15,
                                     ids::kLiteral_EventType16};
    const bool known = type >= 0 && type < static_cast<int32_t>(sizeof(kNames) / sizeof(kNames[0]));
    return As<System_String>(Literal(known ? kNames[type] : ids::kLiteral_EventTypeUnknown));
}

namespace palvo_gui
{
KovraObject* BoxInt(int32_t value)
{
    return Box(ClassOf(ids::kType_System_Int32), &value);
}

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
    const int32_t type = PalvoEngine_Event_get_type(NullCheck(__this), MethodOf(ids::kMethod_PalvoEngine_Event_get_type));
    KovraObject* name = reinterpret_cast<KovraObject*>(PalvoEngine_Event_TypeName(type, MethodOf(ids::kMethod_PalvoEngine_Event_TypeName)));
    if (type == 4 || type == 5)
    {
        const int32_t character = PalvoEngine_Event_get_character(__this, MethodOf(ids::kMethod_PalvoEngine_Event_get_character));
        if (character != 0)
        {
            KovraObject* values[] = {name, BoxInt(character), BoxInt(Modifiers(__this)), BoxInt(KeyCode(__this))};
            return Format(ids::kLiteral_EventKeyCharacterFormat, values, 4);
        }
        KovraObject* values[] = {name, BoxInt(Modifiers(__this)), BoxInt(KeyCode(__this))};
        return Format(ids::kLiteral_EventKeyFormat, values, 3);
    }
    if (static_cast<uint32_t>(type) < 4u)
    {
        PalvoEngine_Vector2 position = MousePosition(__this);
        KovraObject* values[] = {name, Box(ClassOf(ids::kType_PalvoEngine_Vector2), &position), BoxInt(Modifiers(__this))};
        return Format(ids::kLiteral_EventMouseFormat, values, 3);
    }
    if (type == 13 || type == 14)
    {
        KovraObject* values[] = {name,
                                 reinterpret_cast<KovraObject*>(PalvoEngine_Event_get_commandName(__this, MethodOf(ids::kMethod_PalvoEngine_Event_get_commandName)))};
        return Format(ids::kLiteral_EventCommandFormat, values, 2);
    }
    return reinterpret_cast<System_String*>(name);
}

// ---- Plain records -------------------------------------------------------------------------------
void PalvoEngine_SliderState__ctor(PalvoEngine_SliderState* __this, const KovraMethodInfo*)
{
    System_Object__ctor(__this, MethodOf(ids::kMethod_System_Object__ctor));
}

void PalvoEngine_GUIContentState__ctor(PalvoEngine_GUIContentState* __this, const KovraMethodInfo*)
{
    __this->m_Style = PalvoEngine_GUIStyle_get_none(MethodOf(ids::kMethod_PalvoEngine_GUIStyle_get_none));
    __this->m_Offset = PalvoEngine_Vector2_get_zero(MethodOf(ids::kMethod_PalvoEngine_Vector2_get_zero));
    __this->m_Content = NewContent();
    __this->m_Index = -1;
    System_Object__ctor(__this, MethodOf(ids::kMethod_System_Object__ctor));
}
