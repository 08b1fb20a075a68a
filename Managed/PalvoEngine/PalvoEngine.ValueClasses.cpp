// Hand-written translated code of the classes that wrap a native value: curves, gradients, offsets
// and styles.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include <cmath>

#include "libkovra/vm/Exception.h"
#include "libkovra/vm/TranslatedCode.h"

using namespace kovra::vm::translated;

// ---- AnimationCurve ------------------------------------------------------------------------------
void PalvoEngine_AnimationCurve__ctor_Keyframe__(PalvoEngine_AnimationCurve* __this, KovraArray* keys, const KovraMethodInfo*)
{
    System_Object__ctor(__this, MethodOf(kovra::ids::kMethod_System_Object__ctor));
    PalvoEngine_AnimationCurve_Init(__this, keys, MethodOf(kovra::ids::kMethod_PalvoEngine_AnimationCurve_Init));
}

void PalvoEngine_AnimationCurve__ctor_0(PalvoEngine_AnimationCurve* __this, const KovraMethodInfo*)
{
    System_Object__ctor(__this, MethodOf(kovra::ids::kMethod_System_Object__ctor));
    PalvoEngine_AnimationCurve_Init(__this, nullptr, MethodOf(kovra::ids::kMethod_PalvoEngine_AnimationCurve_Init));
}

// try { Cleanup(); } finally { base.Finalize(); }
void PalvoEngine_AnimationCurve_Finalize(PalvoEngine_AnimationCurve* __this, const KovraMethodInfo*)
{
    try
    {
        PalvoEngine_AnimationCurve_Cleanup(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_AnimationCurve_Cleanup));
    }
    catch (const KovraExceptionWrapper& raised)
    {
        System_Object_Finalize(__this, MethodOf(kovra::ids::kMethod_System_Object_Finalize));
        Raise(raised.exception());
    }
    System_Object_Finalize(__this, MethodOf(kovra::ids::kMethod_System_Object_Finalize));
}

// ---- Keyframe ------------------------------------------------------------------------------------
void PalvoEngine_Keyframe__ctor_Single_Single(PalvoEngine_Keyframe* __this, float time, float value, const KovraMethodInfo*)
{
    __this->m_Time = time;
    __this->m_Value = value;
    __this->m_InTangent = 0.0f;
    __this->m_OutTangent = 0.0f;
}

void PalvoEngine_Keyframe__ctor_Single_Single_Single_Single(PalvoEngine_Keyframe* __this, float time, float value, float inTangent, float outTangent,
                                                            const KovraMethodInfo*)
{
    __this->m_Time = time;
    __this->m_Value = value;
    __this->m_InTangent = inTangent;
    __this->m_OutTangent = outTangent;
}

float PalvoEngine_Keyframe_get_time(PalvoEngine_Keyframe* __this, const KovraMethodInfo*) { return __this->m_Time; }
void PalvoEngine_Keyframe_set_time(PalvoEngine_Keyframe* __this, float value, const KovraMethodInfo*) { __this->m_Time = value; }
float PalvoEngine_Keyframe_get_value(PalvoEngine_Keyframe* __this, const KovraMethodInfo*) { return __this->m_Value; }
void PalvoEngine_Keyframe_set_value(PalvoEngine_Keyframe* __this, float value, const KovraMethodInfo*) { __this->m_Value = value; }
float PalvoEngine_Keyframe_get_inTangent(PalvoEngine_Keyframe* __this, const KovraMethodInfo*) { return __this->m_InTangent; }
void PalvoEngine_Keyframe_set_inTangent(PalvoEngine_Keyframe* __this, float value, const KovraMethodInfo*) { __this->m_InTangent = value; }
float PalvoEngine_Keyframe_get_outTangent(PalvoEngine_Keyframe* __this, const KovraMethodInfo*) { return __this->m_OutTangent; }
void PalvoEngine_Keyframe_set_outTangent(PalvoEngine_Keyframe* __this, float value, const KovraMethodInfo*) { __this->m_OutTangent = value; }
int32_t PalvoEngine_Keyframe_get_tangentMode(PalvoEngine_Keyframe*, const KovraMethodInfo*) { return 0; }
void PalvoEngine_Keyframe_set_tangentMode(PalvoEngine_Keyframe*, int32_t, const KovraMethodInfo*) {}

// ---- Gradient ------------------------------------------------------------------------------------
void PalvoEngine_Gradient__ctor(PalvoEngine_Gradient* __this, const KovraMethodInfo*)
{
    System_Object__ctor(__this, MethodOf(kovra::ids::kMethod_System_Object__ctor));
    PalvoEngine_Gradient_Init(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_Gradient_Init));
}

// try { Cleanup(); } finally { base.Finalize(); }
void PalvoEngine_Gradient_Finalize(PalvoEngine_Gradient* __this, const KovraMethodInfo*)
{
    try
    {
        PalvoEngine_Gradient_Cleanup(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_Gradient_Cleanup));
    }
    catch (const KovraExceptionWrapper& raised)
    {
        System_Object_Finalize(__this, MethodOf(kovra::ids::kMethod_System_Object_Finalize));
        Raise(raised.exception());
    }
    System_Object_Finalize(__this, MethodOf(kovra::ids::kMethod_System_Object_Finalize));
}

// ---- RectOffset ----------------------------------------------------------------------------------
void PalvoEngine_RectOffset__ctor_0(PalvoEngine_RectOffset* __this, const KovraMethodInfo*)
{
    System_Object__ctor(__this, MethodOf(kovra::ids::kMethod_System_Object__ctor));
    PalvoEngine_RectOffset_Init(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_RectOffset_Init));
}

void PalvoEngine_RectOffset__ctor_GUIStyle_IntPtr(PalvoEngine_RectOffset* __this, PalvoEngine_GUIStyle* sourceStyle, intptr_t source,
                                                  const KovraMethodInfo*)
{
    System_Object__ctor(__this, MethodOf(kovra::ids::kMethod_System_Object__ctor));
    __this->m_SourceStyle = sourceStyle;
    __this->m_Ptr = source;
}

void PalvoEngine_RectOffset_Finalize(PalvoEngine_RectOffset* __this, const KovraMethodInfo*)
{
    if (__this->m_SourceStyle == nullptr)
        PalvoEngine_RectOffset_Cleanup(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_RectOffset_Cleanup));
    System_Object_Finalize(__this, MethodOf(kovra::ids::kMethod_System_Object_Finalize));
}

// ---- GUIStyleState -------------------------------------------------------------------------------
void PalvoEngine_GUIStyleState__ctor_0(PalvoEngine_GUIStyleState* __this, const KovraMethodInfo*)
{
    System_Object__ctor(__this, MethodOf(kovra::ids::kMethod_System_Object__ctor));
    PalvoEngine_GUIStyleState_Init(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_GUIStyleState_Init));
}

void PalvoEngine_GUIStyleState__ctor_GUIStyle_IntPtr(PalvoEngine_GUIStyleState* __this, PalvoEngine_GUIStyle* sourceStyle, intptr_t source,
                                                     const KovraMethodInfo*)
{
    System_Object__ctor(__this, MethodOf(kovra::ids::kMethod_System_Object__ctor));
    __this->m_SourceStyle = sourceStyle;
    __this->m_Ptr = source;
    __this->m_Background =
        PalvoEngine_GUIStyleState_GetBackgroundInternal(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_GUIStyleState_GetBackgroundInternal));
}

void PalvoEngine_GUIStyleState_Finalize(PalvoEngine_GUIStyleState* __this, const KovraMethodInfo*)
{
    if (__this->m_SourceStyle == nullptr)
        PalvoEngine_GUIStyleState_Cleanup(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_GUIStyleState_Cleanup));
    System_Object_Finalize(__this, MethodOf(kovra::ids::kMethod_System_Object_Finalize));
}

// new GUIStyleState without the constructor's main-thread fetch: the background comes through the
// loading-safe call.
PalvoEngine_GUIStyleState* PalvoEngine_GUIStyleState_ProduceGUIStyleStateFromDeserialization(PalvoEngine_GUIStyle* sourceStyle, intptr_t source,
                                                                                              const KovraMethodInfo*)
{
    auto* state = As<PalvoEngine_GUIStyleState>(NewObject(kovra::ids::kType_PalvoEngine_GUIStyleState));
    System_Object__ctor(state, MethodOf(kovra::ids::kMethod_System_Object__ctor));
    state->m_SourceStyle = sourceStyle;
    state->m_Ptr = source;
    state->m_Background = PalvoEngine_GUIStyleState_GetBackgroundInternalFromDeserialization(
        state, MethodOf(kovra::ids::kMethod_PalvoEngine_GUIStyleState_GetBackgroundInternalFromDeserialization));
    return state;
}

PalvoEngine_Texture2D* PalvoEngine_GUIStyleState_get_background(PalvoEngine_GUIStyleState* __this, const KovraMethodInfo*)
{
    return PalvoEngine_GUIStyleState_GetBackgroundInternal(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_GUIStyleState_GetBackgroundInternal));
}

void PalvoEngine_GUIStyleState_set_textColor(PalvoEngine_GUIStyleState* __this, PalvoEngine_Color value, const KovraMethodInfo*)
{
    PalvoEngine_GUIStyleState_INTERNAL_set_textColor(__this, &value, MethodOf(kovra::ids::kMethod_PalvoEngine_GUIStyleState_INTERNAL_set_textColor));
}

// ---- GUIStyle ------------------------------------------------------------------------------------
void PalvoEngine_GUIStyle__ctor_0(PalvoEngine_GUIStyle* __this, const KovraMethodInfo*)
{
    System_Object__ctor(__this, MethodOf(kovra::ids::kMethod_System_Object__ctor));
    PalvoEngine_GUIStyle_Init(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_GUIStyle_Init));
}

void PalvoEngine_GUIStyle__ctor_GUIStyle(PalvoEngine_GUIStyle* __this, PalvoEngine_GUIStyle* other, const KovraMethodInfo*)
{
    System_Object__ctor(__this, MethodOf(kovra::ids::kMethod_System_Object__ctor));
    PalvoEngine_GUIStyle_InitCopy(__this, other, MethodOf(kovra::ids::kMethod_PalvoEngine_GUIStyle_InitCopy));
}

// try { Cleanup(); } finally { base.Finalize(); }
void PalvoEngine_GUIStyle_Finalize(PalvoEngine_GUIStyle* __this, const KovraMethodInfo*)
{
    try
    {
        PalvoEngine_GUIStyle_Cleanup(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_GUIStyle_Cleanup));
    }
    catch (const KovraExceptionWrapper& raised)
    {
        System_Object_Finalize(__this, MethodOf(kovra::ids::kMethod_System_Object_Finalize));
        Raise(raised.exception());
    }
    System_Object_Finalize(__this, MethodOf(kovra::ids::kMethod_System_Object_Finalize));
}

PalvoEngine_GUIStyle* PalvoEngine_GUIStyle_get_none(const KovraMethodInfo*)
{
    auto* statics = StaticFields<PalvoEngine_GUIStyle_StaticFields>(ClassOf(kovra::ids::kType_PalvoEngine_GUIStyle));
    if (statics->s_None == nullptr)
    {
        auto* style = As<PalvoEngine_GUIStyle>(NewObject(kovra::ids::kType_PalvoEngine_GUIStyle));
        PalvoEngine_GUIStyle__ctor_0(style, MethodOf(kovra::ids::kMethod_PalvoEngine_GUIStyle__ctor_0));
        statics->s_None = style;
    }
    return statics->s_None;
}

// return new GUIStyleState(this, GetStyleStatePtr(idx));
PalvoEngine_GUIStyleState* PalvoEngine_GUIStyle_StateAt(PalvoEngine_GUIStyle* __this, int32_t idx, const KovraMethodInfo*)
{
    const intptr_t ptr = PalvoEngine_GUIStyle_GetStyleStatePtr(__this, idx, MethodOf(kovra::ids::kMethod_PalvoEngine_GUIStyle_GetStyleStatePtr));
    auto* state = As<PalvoEngine_GUIStyleState>(NewObject(kovra::ids::kType_PalvoEngine_GUIStyleState));
    PalvoEngine_GUIStyleState__ctor_GUIStyle_IntPtr(state, __this, ptr, MethodOf(kovra::ids::kMethod_PalvoEngine_GUIStyleState__ctor_GUIStyle_IntPtr));
    return state;
}

// return new RectOffset(this, GetRectOffsetPtr(idx));
PalvoEngine_RectOffset* PalvoEngine_GUIStyle_OffsetAt(PalvoEngine_GUIStyle* __this, int32_t idx, const KovraMethodInfo*)
{
    const intptr_t ptr = PalvoEngine_GUIStyle_GetRectOffsetPtr(__this, idx, MethodOf(kovra::ids::kMethod_PalvoEngine_GUIStyle_GetRectOffsetPtr));
    auto* offset = As<PalvoEngine_RectOffset>(NewObject(kovra::ids::kType_PalvoEngine_RectOffset));
    PalvoEngine_RectOffset__ctor_GUIStyle_IntPtr(offset, __this, ptr, MethodOf(kovra::ids::kMethod_PalvoEngine_RectOffset__ctor_GUIStyle_IntPtr));
    return offset;
}

#define GUISTYLE_STATE_PROPERTY(Name, Field, Index)                                                                                            \
    PalvoEngine_GUIStyleState* PalvoEngine_GUIStyle_get_##Name(PalvoEngine_GUIStyle* __this, const KovraMethodInfo*)                           \
    {                                                                                                                                          \
        if (__this->Field == nullptr)                                                                                                          \
            __this->Field = PalvoEngine_GUIStyle_StateAt(__this, Index, MethodOf(kovra::ids::kMethod_PalvoEngine_GUIStyle_StateAt));          \
        return __this->Field;                                                                                                                  \
    }                                                                                                                                          \
    void PalvoEngine_GUIStyle_set_##Name(PalvoEngine_GUIStyle* __this, PalvoEngine_GUIStyleState* value, const KovraMethodInfo*)              \
    {                                                                                                                                          \
        NullCheck(value);                                                                                                                      \
        PalvoEngine_GUIStyle_AssignStyleState(__this, Index, value->m_Ptr, MethodOf(kovra::ids::kMethod_PalvoEngine_GUIStyle_AssignStyleState)); \
    }
GUISTYLE_STATE_PROPERTY(normal, m_Normal, 0)
GUISTYLE_STATE_PROPERTY(hover, m_Hover, 1)
GUISTYLE_STATE_PROPERTY(active, m_Active, 2)
GUISTYLE_STATE_PROPERTY(focused, m_Focused, 3)
GUISTYLE_STATE_PROPERTY(onNormal, m_OnNormal, 4)
GUISTYLE_STATE_PROPERTY(onHover, m_OnHover, 5)
GUISTYLE_STATE_PROPERTY(onActive, m_OnActive, 6)
GUISTYLE_STATE_PROPERTY(onFocused, m_OnFocused, 7)
#undef GUISTYLE_STATE_PROPERTY

#define GUISTYLE_OFFSET_PROPERTY(Name, Field, Index)                                                                                           \
    PalvoEngine_RectOffset* PalvoEngine_GUIStyle_get_##Name(PalvoEngine_GUIStyle* __this, const KovraMethodInfo*)                              \
    {                                                                                                                                          \
        if (__this->Field == nullptr)                                                                                                          \
            __this->Field = PalvoEngine_GUIStyle_OffsetAt(__this, Index, MethodOf(kovra::ids::kMethod_PalvoEngine_GUIStyle_OffsetAt));        \
        return __this->Field;                                                                                                                  \
    }                                                                                                                                          \
    void PalvoEngine_GUIStyle_set_##Name(PalvoEngine_GUIStyle* __this, PalvoEngine_RectOffset* value, const KovraMethodInfo*)                 \
    {                                                                                                                                          \
        NullCheck(value);                                                                                                                      \
        PalvoEngine_GUIStyle_AssignRectOffset(__this, Index, value->m_Ptr, MethodOf(kovra::ids::kMethod_PalvoEngine_GUIStyle_AssignRectOffset)); \
    }
GUISTYLE_OFFSET_PROPERTY(border, m_Border, 0)
GUISTYLE_OFFSET_PROPERTY(margin, m_Margin, 1)
GUISTYLE_OFFSET_PROPERTY(padding, m_Padding, 2)
GUISTYLE_OFFSET_PROPERTY(overflow, m_Overflow, 3)
#undef GUISTYLE_OFFSET_PROPERTY

void PalvoEngine_GUIStyle_InternalOnAfterDeserialize(PalvoEngine_GUIStyle* __this, const KovraMethodInfo*)
{
    __this->m_FontInternal =
        PalvoEngine_GUIStyle_GetFontInternalDuringLoadingThread(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_GUIStyle_GetFontInternalDuringLoadingThread));
    PalvoEngine_GUIStyleState** const states[] = {&__this->m_Normal,   &__this->m_Hover,   &__this->m_Active,   &__this->m_Focused,
                                                  &__this->m_OnNormal, &__this->m_OnHover, &__this->m_OnActive, &__this->m_OnFocused};
    for (int32_t i = 0; i < 8; ++i)
    {
        const intptr_t ptr = PalvoEngine_GUIStyle_GetStyleStatePtr(__this, i, MethodOf(kovra::ids::kMethod_PalvoEngine_GUIStyle_GetStyleStatePtr));
        *states[i] = PalvoEngine_GUIStyleState_ProduceGUIStyleStateFromDeserialization(
            __this, ptr, MethodOf(kovra::ids::kMethod_PalvoEngine_GUIStyleState_ProduceGUIStyleStateFromDeserialization));
    }
}

PalvoEngine_Font* PalvoEngine_GUIStyle_get_font(PalvoEngine_GUIStyle* __this, const KovraMethodInfo*)
{
    return PalvoEngine_GUIStyle_GetFontInternal(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_GUIStyle_GetFontInternal));
}

void PalvoEngine_GUIStyle_set_font(PalvoEngine_GUIStyle* __this, PalvoEngine_Font* value, const KovraMethodInfo*)
{
    PalvoEngine_GUIStyle_SetFontInternal(__this, value, MethodOf(kovra::ids::kMethod_PalvoEngine_GUIStyle_SetFontInternal));
    __this->m_FontInternal = value;
}

// return (float)Math.Round(Internal_GetLineHeight(m_Ptr));
float PalvoEngine_GUIStyle_get_lineHeight(PalvoEngine_GUIStyle* __this, const KovraMethodInfo*)
{
    const float height = PalvoEngine_GUIStyle_Internal_GetLineHeight(__this->m_Ptr, MethodOf(kovra::ids::kMethod_PalvoEngine_GUIStyle_Internal_GetLineHeight));
    return static_cast<float>(System_Math_Round(static_cast<double>(height), MethodOf(kovra::ids::kMethod_System_Math_Round)));
}

PalvoEngine_Vector2 PalvoEngine_GUIStyle_CalcSize(PalvoEngine_GUIStyle* __this, PalvoEngine_GUIContent* content, const KovraMethodInfo*)
{
    PalvoEngine_Vector2 ret = {};
    PalvoEngine_GUIStyle_Internal_CalcSize(__this->m_Ptr, content, &ret, MethodOf(kovra::ids::kMethod_PalvoEngine_GUIStyle_Internal_CalcSize));
    return ret;
}

float PalvoEngine_GUIStyle_CalcHeight(PalvoEngine_GUIStyle* __this, PalvoEngine_GUIContent* content, float width, const KovraMethodInfo*)
{
    return PalvoEngine_GUIStyle_Internal_CalcHeight(__this->m_Ptr, content, width, MethodOf(kovra::ids::kMethod_PalvoEngine_GUIStyle_Internal_CalcHeight));
}

void PalvoEngine_GUIStyle_CalcMinMaxWidth(PalvoEngine_GUIStyle* __this, PalvoEngine_GUIContent* content, float* minWidth, float* maxWidth,
                                          const KovraMethodInfo*)
{
    PalvoEngine_GUIStyle_Internal_CalcMinMaxWidth(__this->m_Ptr, content, minWidth, maxWidth,
                                                  MethodOf(kovra::ids::kMethod_PalvoEngine_GUIStyle_Internal_CalcMinMaxWidth));
}

// new Vector2(fixedWidth != 0 ? fixedWidth : Mathf.Ceil(padding.left + w + padding.right), likewise for the height)
PalvoEngine_Vector2 PalvoEngine_GUIStyle_CalcPaddedSize(PalvoEngine_GUIStyle* __this, PalvoEngine_Vector2 contentSize, const KovraMethodInfo*)
{
    PalvoEngine_RectOffset* padding = PalvoEngine_GUIStyle_get_padding(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_GUIStyle_get_padding));
    NullCheck(padding);
    PalvoEngine_Vector2 ret = {};
    const float fixedWidth = PalvoEngine_GUIStyle_get_fixedWidth(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_GUIStyle_get_fixedWidth));
    if (fixedWidth != 0.0f)
        ret.x = fixedWidth;
    else
    {
        const int32_t left = PalvoEngine_RectOffset_get_left(padding, MethodOf(kovra::ids::kMethod_PalvoEngine_RectOffset_get_left));
        const int32_t right = PalvoEngine_RectOffset_get_right(padding, MethodOf(kovra::ids::kMethod_PalvoEngine_RectOffset_get_right));
        ret.x = static_cast<float>(System_Math_Ceiling(static_cast<double>(static_cast<float>(left) + contentSize.x + static_cast<float>(right)),
                                                       MethodOf(kovra::ids::kMethod_System_Math_Ceiling)));
    }
    const float fixedHeight = PalvoEngine_GUIStyle_get_fixedHeight(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_GUIStyle_get_fixedHeight));
    if (fixedHeight != 0.0f)
        ret.y = fixedHeight;
    else
    {
        const int32_t top = PalvoEngine_RectOffset_get_top(padding, MethodOf(kovra::ids::kMethod_PalvoEngine_RectOffset_get_top));
        const int32_t bottom = PalvoEngine_RectOffset_get_bottom(padding, MethodOf(kovra::ids::kMethod_PalvoEngine_RectOffset_get_bottom));
        ret.y = static_cast<float>(System_Math_Ceiling(static_cast<double>(static_cast<float>(top) + contentSize.y + static_cast<float>(bottom)),
                                                       MethodOf(kovra::ids::kMethod_System_Math_Ceiling)));
    }
    return ret;
}

bool PalvoEngine_GUIStyle_get_heightDependsOnWidth(PalvoEngine_GUIStyle* __this, const KovraMethodInfo*)
{
    return PalvoEngine_GUIStyle_get_fixedHeight(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_GUIStyle_get_fixedHeight)) == 0.0f &&
           PalvoEngine_GUIStyle_get_wordWrap(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_GUIStyle_get_wordWrap)) &&
           PalvoEngine_GUIStyle_get_imagePosition(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_GUIStyle_get_imagePosition)) != 2;
}

void PalvoEngine_GUIStyle_Draw_Rect_GUIContent_Boolean_Boolean_Boolean_Boolean(PalvoEngine_GUIStyle* __this, PalvoEngine_Rect position,
                                                                               PalvoEngine_GUIContent* content, bool isHover, bool isActive, bool on,
                                                                               bool hasKeyboardFocus, const KovraMethodInfo*)
{
    PalvoEngine_Internal_DrawArguments arguments = {};
    arguments.target = __this->m_Ptr;
    arguments.position = position;
    arguments.isHover = isHover ? 1 : 0;
    arguments.isActive = isActive ? 1 : 0;
    arguments.on = on ? 1 : 0;
    arguments.hasKeyboardFocus = hasKeyboardFocus ? 1 : 0;
    PalvoEngine_GUIStyle_Internal_Draw(content, &arguments, MethodOf(kovra::ids::kMethod_PalvoEngine_GUIStyle_Internal_Draw));
}

void PalvoEngine_GUIStyle_Draw_Rect_GUIContent_Int32_Boolean(PalvoEngine_GUIStyle* __this, PalvoEngine_Rect position, PalvoEngine_GUIContent* content,
                                                              int32_t controlID, bool on, const KovraMethodInfo*)
{
    if (content == nullptr)
    {
        PalvoEngine_Debug_LogError_Object(As<System_Object>(Literal(kovra::ids::kLiteral_GUIStyleNullContent)),
                                          MethodOf(kovra::ids::kMethod_PalvoEngine_Debug_LogError_Object));
        return;
    }
    PalvoEngine_GUIStyle_INTERNAL_CALL_Internal_Draw2(__this->m_Ptr, &position, content, controlID, on,
                                                      MethodOf(kovra::ids::kMethod_PalvoEngine_GUIStyle_INTERNAL_CALL_Internal_Draw2));
}

// ---- GUISettings ---------------------------------------------------------------------------------
void PalvoEngine_GUISettings__ctor(PalvoEngine_GUISettings* __this, const KovraMethodInfo*)
{
    __this->m_DoubleClickSelectsWord = true;
    __this->m_TripleClickSelectsLine = true;
    __this->m_CursorColor = PalvoEngine_Color{1.0f, 1.0f, 1.0f, 1.0f};
    __this->m_CursorFlashSpeed = -1.0f;
    __this->m_SelectionColor = PalvoEngine_Color{0.5f, 0.5f, 1.0f, 1.0f};
    System_Object__ctor(__this, MethodOf(kovra::ids::kMethod_System_Object__ctor));
}

PalvoEngine_Color PalvoEngine_GUISettings_get_cursorColor(PalvoEngine_GUISettings* __this, const KovraMethodInfo*) { return __this->m_CursorColor; }
PalvoEngine_Color PalvoEngine_GUISettings_get_selectionColor(PalvoEngine_GUISettings* __this, const KovraMethodInfo*) { return __this->m_SelectionColor; }

float PalvoEngine_GUISettings_get_cursorFlashSpeed(PalvoEngine_GUISettings* __this, const KovraMethodInfo*)
{
    if (__this->m_CursorFlashSpeed >= 0.0f)
        return __this->m_CursorFlashSpeed;
    return PalvoEngine_GUISettings_Internal_GetCursorFlashSpeed(MethodOf(kovra::ids::kMethod_PalvoEngine_GUISettings_Internal_GetCursorFlashSpeed));
}

void PalvoEngine_GUISettings_set_cursorFlashSpeed(PalvoEngine_GUISettings* __this, float value, const KovraMethodInfo*)
{
    __this->m_CursorFlashSpeed = value;
}

// ---- GUIStyle: the measuring calls with their own receivers ------------------------------------
PalvoEngine_Vector2 PalvoEngine_GUIStyle_CalcSizeWithConstraints(PalvoEngine_GUIStyle* __this, PalvoEngine_GUIContent* content,
                                                                 PalvoEngine_Vector2 constraints, const KovraMethodInfo*)
{
    PalvoEngine_Vector2 ret = {};
    PalvoEngine_GUIStyle_INTERNAL_CALL_Internal_CalcSizeWithConstraints(
        __this->m_Ptr, content, &constraints, &ret, MethodOf(kovra::ids::kMethod_PalvoEngine_GUIStyle_INTERNAL_CALL_Internal_CalcSizeWithConstraints));
    return ret;
}

PalvoEngine_Vector2 PalvoEngine_GUIStyle_GetCursorPixelPosition(PalvoEngine_GUIStyle* __this, PalvoEngine_Rect position, PalvoEngine_GUIContent* content,
                                                                int32_t cursorStringIndex, const KovraMethodInfo*)
{
    PalvoEngine_Vector2 ret = {};
    PalvoEngine_GUIStyle_INTERNAL_CALL_Internal_GetCursorPixelPosition(
        __this->m_Ptr, &position, content, cursorStringIndex, &ret, MethodOf(kovra::ids::kMethod_PalvoEngine_GUIStyle_INTERNAL_CALL_Internal_GetCursorPixelPosition));
    return ret;
}

int32_t PalvoEngine_GUIStyle_GetCursorStringIndex(PalvoEngine_GUIStyle* __this, PalvoEngine_Rect position, PalvoEngine_GUIContent* content,
                                                  PalvoEngine_Vector2 cursorPixelPosition, const KovraMethodInfo*)
{
    return PalvoEngine_GUIStyle_INTERNAL_CALL_Internal_GetCursorStringIndex(
        __this->m_Ptr, &position, content, &cursorPixelPosition, MethodOf(kovra::ids::kMethod_PalvoEngine_GUIStyle_INTERNAL_CALL_Internal_GetCursorStringIndex));
}

int32_t PalvoEngine_GUIStyle_GetNumCharactersThatFitWithinWidth(PalvoEngine_GUIStyle* __this, System_String* text, float width, const KovraMethodInfo*)
{
    return PalvoEngine_GUIStyle_Internal_GetNumCharactersThatFitWithinWidth(
        __this->m_Ptr, text, width, MethodOf(kovra::ids::kMethod_PalvoEngine_GUIStyle_Internal_GetNumCharactersThatFitWithinWidth));
}

// GUISkin.current is set: its GetStyle; otherwise an error and the error style.
PalvoEngine_GUIStyle* PalvoEngine_GUIStyle_op_Implicit(System_String* str, const KovraMethodInfo*)
{
    PalvoEngine_GUISkin* skin = StaticFields<PalvoEngine_GUISkin_StaticFields>(ClassOf(kovra::ids::kType_PalvoEngine_GUISkin))->currentSkin;
    if (skin != nullptr)
        return PalvoEngine_GUISkin_GetStyle(skin, str, MethodOf(kovra::ids::kMethod_PalvoEngine_GUISkin_GetStyle));
    PalvoEngine_Debug_LogError_Object(As<System_Object>(Literal(kovra::ids::kLiteral_GUIStyleNoSkin)), MethodOf(kovra::ids::kMethod_PalvoEngine_Debug_LogError_Object));
    return PalvoEngine_GUISkin_get_error(MethodOf(kovra::ids::kMethod_PalvoEngine_GUISkin_get_error));
}

// ---- GUIStyle: text cursor and selection ---------------------------------------------------------
void PalvoEngine_GUIStyle__cctor(const KovraMethodInfo*)
{
    StaticFields<PalvoEngine_GUIStyle_StaticFields>(ClassOf(kovra::ids::kType_PalvoEngine_GUIStyle))->drawKeyboardFocus = true;
}

// GUISettings settings = GUISkin.current.settings; float period = settings.cursorFlashSpeed;
// float t = Time.realtimeSinceStartup - Internal_GetCursorFlashOffset();
// return period == 0 || (t % period) / period < 0.5f ? settings.cursorColor : new Color(0, 0, 0, 0);
PalvoEngine_Color PalvoEngine_GUIStyle_CursorBlinkColor(const KovraMethodInfo*)
{
    PalvoEngine_GUISkin* skin = StaticFields<PalvoEngine_GUISkin_StaticFields>(ClassOf(kovra::ids::kType_PalvoEngine_GUISkin))->currentSkin;
    PalvoEngine_GUISettings* settings = PalvoEngine_GUISkin_get_settings(NullCheck(skin), MethodOf(kovra::ids::kMethod_PalvoEngine_GUISkin_get_settings));
    const float period = PalvoEngine_GUISettings_get_cursorFlashSpeed(NullCheck(settings), MethodOf(kovra::ids::kMethod_PalvoEngine_GUISettings_get_cursorFlashSpeed));
    const float t = PalvoEngine_Time_get_realtimeSinceStartup(MethodOf(kovra::ids::kMethod_PalvoEngine_Time_get_realtimeSinceStartup)) -
                    PalvoEngine_GUIStyle_Internal_GetCursorFlashOffset(MethodOf(kovra::ids::kMethod_PalvoEngine_GUIStyle_Internal_GetCursorFlashOffset));
    if (period == 0.0f || std::fmod(t, period) / period < 0.5f)
        return PalvoEngine_GUISettings_get_cursorColor(settings, MethodOf(kovra::ids::kMethod_PalvoEngine_GUISettings_get_cursorColor));
    return PalvoEngine_Color{0.0f, 0.0f, 0.0f, 0.0f};
}

void PalvoEngine_GUIStyle_DrawCursor(PalvoEngine_GUIStyle* __this, PalvoEngine_Rect position, PalvoEngine_GUIContent* content, int32_t, int32_t character,
                                     const KovraMethodInfo*)
{
    PalvoEngine_Event* current = PalvoEngine_Event_get_current(MethodOf(kovra::ids::kMethod_PalvoEngine_Event_get_current));
    if (PalvoEngine_Event_get_type(NullCheck(current), MethodOf(kovra::ids::kMethod_PalvoEngine_Event_get_type)) != 7)
        return;
    PalvoEngine_Color color = PalvoEngine_GUIStyle_CursorBlinkColor(MethodOf(kovra::ids::kMethod_PalvoEngine_GUIStyle_CursorBlinkColor));
    PalvoEngine_GUIStyle_INTERNAL_CALL_Internal_DrawCursor(__this->m_Ptr, &position, content, character, &color,
                                                           MethodOf(kovra::ids::kMethod_PalvoEngine_GUIStyle_INTERNAL_CALL_Internal_DrawCursor));
}

void PalvoEngine_GUIStyle_DrawWithTextSelection(PalvoEngine_GUIStyle* __this, PalvoEngine_Rect position, PalvoEngine_GUIContent* content, int32_t controlID,
                                                int32_t firstSelectedCharacter, int32_t lastSelectedCharacter, const KovraMethodInfo*)
{
    PalvoEngine_Internal_DrawWithTextSelectionArguments arguments = {};
    arguments.target = __this->m_Ptr;
    arguments.position = position;
    arguments.firstPos = firstSelectedCharacter;
    arguments.lastPos = lastSelectedCharacter;
    arguments.cursorColor = PalvoEngine_GUIStyle_CursorBlinkColor(MethodOf(kovra::ids::kMethod_PalvoEngine_GUIStyle_CursorBlinkColor));
    PalvoEngine_GUISkin* skin = StaticFields<PalvoEngine_GUISkin_StaticFields>(ClassOf(kovra::ids::kType_PalvoEngine_GUISkin))->currentSkin;
    PalvoEngine_GUISettings* settings = PalvoEngine_GUISkin_get_settings(NullCheck(skin), MethodOf(kovra::ids::kMethod_PalvoEngine_GUISkin_get_settings));
    arguments.selectionColor = PalvoEngine_GUISettings_get_selectionColor(NullCheck(settings), MethodOf(kovra::ids::kMethod_PalvoEngine_GUISettings_get_selectionColor));
    PalvoEngine_Event* current = PalvoEngine_Event_get_current(MethodOf(kovra::ids::kMethod_PalvoEngine_Event_get_current));
    const PalvoEngine_Vector2 mouse = PalvoEngine_Event_get_mousePosition(NullCheck(current), MethodOf(kovra::ids::kMethod_PalvoEngine_Event_get_mousePosition));
    arguments.isHover = mouse.x >= position.m_XMin && mouse.x < position.m_XMin + position.m_Width && mouse.y >= position.m_YMin &&
                                mouse.y < position.m_YMin + position.m_Height
                            ? 1
                            : 0;
    arguments.isActive = controlID == PalvoEngine_GUIUtility_get_hotControl(MethodOf(kovra::ids::kMethod_PalvoEngine_GUIUtility_get_hotControl)) ? 1 : 0;
    arguments.on = 0;
    const bool focus = controlID == PalvoEngine_GUIUtility_get_keyboardControl(MethodOf(kovra::ids::kMethod_PalvoEngine_GUIUtility_get_keyboardControl)) &&
                       StaticFields<PalvoEngine_GUIStyle_StaticFields>(ClassOf(kovra::ids::kType_PalvoEngine_GUIStyle))->drawKeyboardFocus;
    arguments.hasKeyboardFocus = focus ? 1 : 0;
    arguments.drawSelectionAsComposition = 0;
    PalvoEngine_GUIStyle_Internal_DrawWithTextSelection(content, &arguments, MethodOf(kovra::ids::kMethod_PalvoEngine_GUIStyle_Internal_DrawWithTextSelection));
}
