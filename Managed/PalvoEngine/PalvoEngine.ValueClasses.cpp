// Hand-written translated code of the classes that wrap a native value: curves, gradients, offsets
// and styles.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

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

void PalvoEngine_AnimationCurve_Finalize(PalvoEngine_AnimationCurve* __this, const KovraMethodInfo*)
{
    PalvoEngine_AnimationCurve_Cleanup(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_AnimationCurve_Cleanup));
    System_Object_Finalize(__this, MethodOf(kovra::ids::kMethod_System_Object_Finalize));
}

// ---- Gradient ------------------------------------------------------------------------------------
void PalvoEngine_Gradient__ctor(PalvoEngine_Gradient* __this, const KovraMethodInfo*)
{
    System_Object__ctor(__this, MethodOf(kovra::ids::kMethod_System_Object__ctor));
    PalvoEngine_Gradient_Init(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_Gradient_Init));
}

void PalvoEngine_Gradient_Finalize(PalvoEngine_Gradient* __this, const KovraMethodInfo*)
{
    PalvoEngine_Gradient_Cleanup(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_Gradient_Cleanup));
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
