// Hand-written translated code of the legacy animation probe.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/Object.h"

using namespace kovra::vm::translated;

void ScriptTests_AnimationProbe__ctor(ScriptTests_AnimationProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// PrintStart(this);
void ScriptTests_AnimationProbe_Start(ScriptTests_AnimationProbe* __this, const KovraMethodInfo*)
{
    ScriptTests_AnimationProbe_PrintStart(__this, MethodOf(kovra::ids::kMethod_ScriptTests_AnimationProbe_PrintStart));
}

// if (++updates == 50) PrintFrame(this, updates);
void ScriptTests_AnimationProbe_Update(ScriptTests_AnimationProbe* __this, const KovraMethodInfo*)
{
    __this->updates = __this->updates + 1;
    if (__this->updates == 50)
        ScriptTests_AnimationProbe_PrintFrame(__this, __this->updates, MethodOf(kovra::ids::kMethod_ScriptTests_AnimationProbe_PrintFrame));
}

// PrintHit(animationEvent);
void ScriptTests_AnimationProbe_Hit(ScriptTests_AnimationProbe*, PalvoEngine_AnimationEvent* animationEvent, const KovraMethodInfo*)
{
    ScriptTests_AnimationProbe_PrintHit(animationEvent, MethodOf(kovra::ids::kMethod_ScriptTests_AnimationProbe_PrintHit));
}
