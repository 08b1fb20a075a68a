// Hand-written translated code of the canvas probe.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/Object.h"

using namespace kovra::vm::translated;

void ScriptTests_CanvasProbe__ctor(ScriptTests_CanvasProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// FillElements();
void ScriptTests_CanvasProbe_Start(ScriptTests_CanvasProbe*, const KovraMethodInfo*)
{
    ScriptTests_CanvasProbe_FillElements(MethodOf(kovra::ids::kMethod_ScriptTests_CanvasProbe_FillElements));
}

// if (Time.frameCount == 2) Print();
void ScriptTests_CanvasProbe_Update(ScriptTests_CanvasProbe*, const KovraMethodInfo*)
{
    if (PalvoEngine_Time_get_frameCount(MethodOf(kovra::ids::kMethod_PalvoEngine_Time_get_frameCount)) == 2)
        ScriptTests_CanvasProbe_Print(MethodOf(kovra::ids::kMethod_ScriptTests_CanvasProbe_Print));
}
