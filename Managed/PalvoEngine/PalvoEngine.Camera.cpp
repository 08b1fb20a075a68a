// Hand-written translated code of the camera family beyond its internal calls and struct forms
// (which kovragen writes): the mouse events' ray queries, the GUI layer's constructors and the
// culling group's finaliser.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/Exception.h"
#include "libkovra/vm/TranslatedCode.h"

using namespace kovra::vm::translated;

// return INTERNAL_CALL_RaycastTry(this, ref ray, distance, layerMask, QueryTriggerInteraction.UseGlobal);
PalvoEngine_GameObject* PalvoEngine_Camera_RaycastTry(PalvoEngine_Camera* __this, PalvoEngine_Ray ray, float distance, int32_t layerMask,
                                                      const KovraMethodInfo*)
{
    return PalvoEngine_Camera_INTERNAL_CALL_RaycastTry(__this, &ray, distance, layerMask, 0,
                                                       MethodOf(kovra::ids::kMethod_PalvoEngine_Camera_INTERNAL_CALL_RaycastTry));
}

PalvoEngine_GameObject* PalvoEngine_Camera_RaycastTry2D(PalvoEngine_Camera* __this, PalvoEngine_Ray ray, float distance, int32_t layerMask,
                                                        const KovraMethodInfo*)
{
    return PalvoEngine_Camera_INTERNAL_CALL_RaycastTry2D(__this, &ray, distance, layerMask,
                                                         MethodOf(kovra::ids::kMethod_PalvoEngine_Camera_INTERNAL_CALL_RaycastTry2D));
}

void PalvoEngine_GUIElement__ctor(PalvoEngine_GUIElement* __this, const KovraMethodInfo*)
{
    PalvoEngine_Behaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_Behaviour__ctor));
}

void PalvoEngine_GUILayer__ctor(PalvoEngine_GUILayer* __this, const KovraMethodInfo*)
{
    PalvoEngine_Behaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_Behaviour__ctor));
}

// try { if (m_Ptr != IntPtr.Zero) FinalizerFailure(); } finally { base.Finalize(); }
void PalvoEngine_CullingGroup_Finalize(PalvoEngine_CullingGroup* __this, const KovraMethodInfo*)
{
    try
    {
        if (__this->m_Ptr != 0)
            PalvoEngine_CullingGroup_FinalizerFailure(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_CullingGroup_FinalizerFailure));
    }
    catch (const KovraExceptionWrapper& raised)
    {
        System_Object_Finalize(__this, MethodOf(kovra::ids::kMethod_System_Object_Finalize));
        Raise(raised.exception());
    }
    System_Object_Finalize(__this, MethodOf(kovra::ids::kMethod_System_Object_Finalize));
}
