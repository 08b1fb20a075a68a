// Hand-written translated code of the procedural-material probe.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/Object.h"

using namespace kovra::vm::translated;

// Calls the native report from every Update and keeps no state of its own; the limit to one report
// is kept on the native side.
void ScriptTests_ProceduralProbe__ctor(ScriptTests_ProceduralProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

void ScriptTests_ProceduralProbe_Update(ScriptTests_ProceduralProbe*, const KovraMethodInfo*)
{
    ScriptTests_ProceduralProbe_Report(MethodOf(kovra::ids::kMethod_ScriptTests_ProceduralProbe_Report));
}
