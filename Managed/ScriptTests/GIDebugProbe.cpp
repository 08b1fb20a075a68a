// Hand-written translated code of the GI debug-view probe.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/Object.h"

using namespace kovra::vm::translated;

// Drives the debug-view probe from two component messages: Awake makes the selection, and each
// Update calls Tick, which decides for itself whether there is anything left to do. Both targets
// are static calls and receive no instance.
void ScriptTests_GIDebugProbe__ctor(ScriptTests_GIDebugProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

void ScriptTests_GIDebugProbe_Awake(ScriptTests_GIDebugProbe*, const KovraMethodInfo*)
{
    ScriptTests_GIDebugProbe_SelectFloor(MethodOf(kovra::ids::kMethod_ScriptTests_GIDebugProbe_SelectFloor));
}

void ScriptTests_GIDebugProbe_Update(ScriptTests_GIDebugProbe*, const KovraMethodInfo*)
{
    ScriptTests_GIDebugProbe_Tick(MethodOf(kovra::ids::kMethod_ScriptTests_GIDebugProbe_Tick));
}
