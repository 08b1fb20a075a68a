// Hand-written translated code of the classes that wrap a native value: curves, gradients, offsets
// and styles.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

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
void PalvoEngine_RectOffset__ctor(PalvoEngine_RectOffset* __this, const KovraMethodInfo*)
{
    System_Object__ctor(__this, MethodOf(kovra::ids::kMethod_System_Object__ctor));
    PalvoEngine_RectOffset_Init(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_RectOffset_Init));
}

void PalvoEngine_RectOffset_Finalize(PalvoEngine_RectOffset* __this, const KovraMethodInfo*)
{
    PalvoEngine_RectOffset_Cleanup(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_RectOffset_Cleanup));
    System_Object_Finalize(__this, MethodOf(kovra::ids::kMethod_System_Object_Finalize));
}

// ---- GUIStyle ------------------------------------------------------------------------------------
void PalvoEngine_GUIStyle__ctor(PalvoEngine_GUIStyle* __this, const KovraMethodInfo*)
{
    System_Object__ctor(__this, MethodOf(kovra::ids::kMethod_System_Object__ctor));
}

PalvoEngine_GUIStyle* PalvoEngine_GUIStyle_get_none(const KovraMethodInfo*)
{
    auto* statics = StaticFields<PalvoEngine_GUIStyle_StaticFields>(ClassOf(kovra::ids::kType_PalvoEngine_GUIStyle));
    if (statics->s_None == nullptr)
    {
        auto* style = As<PalvoEngine_GUIStyle>(NewObject(kovra::ids::kType_PalvoEngine_GUIStyle));
        PalvoEngine_GUIStyle__ctor(style, MethodOf(kovra::ids::kMethod_PalvoEngine_GUIStyle__ctor));
        statics->s_None = style;
    }
    return statics->s_None;
}
