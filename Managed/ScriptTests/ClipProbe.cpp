// Hand-written translated code of the clip probe.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/Object.h"

using namespace kovra::vm::translated;

// Forwards the messages of three animation test scripts to calls that take no instance. The
// constructors only chain to the MonoBehaviour base, the two Start methods set off the printing
// and the binding, and the animator script passes on its own speed or the values of an animation
// event. Translated methods are called with their own method descriptor as the last argument.
void ScriptTests_ClipProbe__ctor(ScriptTests_ClipProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// PrintClips();
// PrintSamples();
void ScriptTests_ClipProbe_Start(ScriptTests_ClipProbe*, const KovraMethodInfo*)
{
    ScriptTests_ClipProbe_PrintClips(MethodOf(kovra::ids::kMethod_ScriptTests_ClipProbe_PrintClips));
    ScriptTests_ClipProbe_PrintSamples(MethodOf(kovra::ids::kMethod_ScriptTests_ClipProbe_PrintSamples));
}

void ScriptTests_AnimatorProbe__ctor(ScriptTests_AnimatorProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// PrintApplied(speed);
void ScriptTests_AnimatorProbe_OnDidApplyAnimationProperties(ScriptTests_AnimatorProbe* __this, const KovraMethodInfo*)
{
    // The callee gets a copy of the field and no instance, so the speed printed is the one held
    // when this message arrives.
    ScriptTests_AnimatorProbe_PrintApplied(__this->speed, MethodOf(kovra::ids::kMethod_ScriptTests_AnimatorProbe_PrintApplied));
}

// PrintStep(e.intParameter, e.isFiredByAnimator);
void ScriptTests_AnimatorProbe_Step(ScriptTests_AnimatorProbe*, PalvoEngine_AnimationEvent* e, const KovraMethodInfo*)
{
    // Each managed property read has its own check in front, so a null event is caught before the
    // getter is entered.
    NullCheck(e);
    const int32_t value = PalvoEngine_AnimationEvent_get_intParameter(e, MethodOf(kovra::ids::kMethod_PalvoEngine_AnimationEvent_get_intParameter));
    NullCheck(e);
    const bool animator = PalvoEngine_AnimationEvent_get_isFiredByAnimator(e, MethodOf(kovra::ids::kMethod_PalvoEngine_AnimationEvent_get_isFiredByAnimator));
    // Both properties are read before this call, in the order of the managed argument list.
    ScriptTests_AnimatorProbe_PrintStep(value, animator, MethodOf(kovra::ids::kMethod_ScriptTests_AnimatorProbe_PrintStep));
}

void ScriptTests_BindingProbe__ctor(ScriptTests_BindingProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// BindAndWrite();
void ScriptTests_BindingProbe_Start(ScriptTests_BindingProbe*, const KovraMethodInfo*)
{
    ScriptTests_BindingProbe_BindAndWrite(MethodOf(kovra::ids::kMethod_ScriptTests_BindingProbe_BindAndWrite));
}
