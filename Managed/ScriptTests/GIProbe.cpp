// Hand-written translated code of the realtime GI probe.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/Object.h"

using namespace kovra::vm::translated;

// Links the realtime GI probe to the component's life: Awake asks for synchronous updates and
// Start prints the report, so the flag is set before anything is reported. Both are static calls
// without an instance.
void ScriptTests_GIProbe__ctor(ScriptTests_GIProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

void ScriptTests_GIProbe_Awake(ScriptTests_GIProbe*, const KovraMethodInfo*)
{
    ScriptTests_GIProbe_SetSynchronous(MethodOf(kovra::ids::kMethod_ScriptTests_GIProbe_SetSynchronous));
}

void ScriptTests_GIProbe_Start(ScriptTests_GIProbe*, const KovraMethodInfo*)
{
    ScriptTests_GIProbe_Report(MethodOf(kovra::ids::kMethod_ScriptTests_GIProbe_Report));
}
