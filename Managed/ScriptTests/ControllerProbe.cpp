// Hand-written translated code of the controller probe.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/Object.h"

using namespace kovra::vm::translated;

void ScriptTests_ControllerProbe__ctor(ScriptTests_ControllerProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// walker = FindWalker();
// PrintHashes(Animator.StringToHash("Go"), Animator.StringToHash(""));
// bool before = walker.runtimeAnimatorController != null;
// GiveController();
// PrintController(before, walker.runtimeAnimatorController != null);
void ScriptTests_ControllerProbe_Start(ScriptTests_ControllerProbe* __this, const KovraMethodInfo*)
{
    __this->walker = ScriptTests_ControllerProbe_FindWalker(MethodOf(kovra::ids::kMethod_ScriptTests_ControllerProbe_FindWalker));
    const int32_t go = PalvoEngine_Animator_StringToHash(As<System_String>(Literal(kovra::ids::kLiteral_ControllerGo)), MethodOf(kovra::ids::kMethod_PalvoEngine_Animator_StringToHash));
    const int32_t empty = PalvoEngine_Animator_StringToHash(As<System_String>(Literal(kovra::ids::kLiteral_ControllerEmpty)), MethodOf(kovra::ids::kMethod_PalvoEngine_Animator_StringToHash));
    ScriptTests_ControllerProbe_PrintHashes(go, empty, MethodOf(kovra::ids::kMethod_ScriptTests_ControllerProbe_PrintHashes));
    NullCheck(__this->walker);
    PalvoEngine_RuntimeAnimatorController* controller =
        PalvoEngine_Animator_get_runtimeAnimatorController(__this->walker, MethodOf(kovra::ids::kMethod_PalvoEngine_Animator_get_runtimeAnimatorController));
    const bool before = PalvoEngine_Object_op_Inequality(controller, nullptr, MethodOf(kovra::ids::kMethod_PalvoEngine_Object_op_Inequality));
    ScriptTests_ControllerProbe_GiveController(MethodOf(kovra::ids::kMethod_ScriptTests_ControllerProbe_GiveController));
    controller = PalvoEngine_Animator_get_runtimeAnimatorController(__this->walker, MethodOf(kovra::ids::kMethod_PalvoEngine_Animator_get_runtimeAnimatorController));
    const bool after = PalvoEngine_Object_op_Inequality(controller, nullptr, MethodOf(kovra::ids::kMethod_PalvoEngine_Object_op_Inequality));
    ScriptTests_ControllerProbe_PrintController(before, after, MethodOf(kovra::ids::kMethod_ScriptTests_ControllerProbe_PrintController));
}

// updates++;
// if (updates == 10) { walker.SetTrigger("Go"); walker.SetTrigger("Nope"); }
// if (updates == 100) PrintState(100);
void ScriptTests_ControllerProbe_Update(ScriptTests_ControllerProbe* __this, const KovraMethodInfo*)
{
    __this->updates = __this->updates + 1;
    if (__this->updates == 10)
    {
        NullCheck(__this->walker);
        PalvoEngine_Animator_SetTrigger(__this->walker, As<System_String>(Literal(kovra::ids::kLiteral_ControllerGo)), MethodOf(kovra::ids::kMethod_PalvoEngine_Animator_SetTrigger));
        NullCheck(__this->walker);
        PalvoEngine_Animator_SetTrigger(__this->walker, As<System_String>(Literal(kovra::ids::kLiteral_ControllerNope)), MethodOf(kovra::ids::kMethod_PalvoEngine_Animator_SetTrigger));
    }
    if (__this->updates == 100)
        ScriptTests_ControllerProbe_PrintState(100, MethodOf(kovra::ids::kMethod_ScriptTests_ControllerProbe_PrintState));
}
