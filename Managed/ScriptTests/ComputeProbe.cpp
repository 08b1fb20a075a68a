// Hand-written translated code of the compute probe.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/Object.h"

using namespace kovra::vm::translated;

// Chains construction to the MonoBehaviour base and, on Start, makes the single call Run, which
// needs no instance and gets its own method descriptor.
void ScriptTests_ComputeProbe__ctor(ScriptTests_ComputeProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

void ScriptTests_ComputeProbe_Start(ScriptTests_ComputeProbe*, const KovraMethodInfo*)
{
    ScriptTests_ComputeProbe_Run(MethodOf(kovra::ids::kMethod_ScriptTests_ComputeProbe_Run));
}
