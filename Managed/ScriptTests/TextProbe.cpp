// Hand-written translated code of the text probe.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/Object.h"

using namespace kovra::vm::translated;

// Runs the base behaviour's constructor and, on Start, hands over to the native PopulateAndShow
// call, which is given just its method info and so knows no instance.
void ScriptTests_TextProbe__ctor(ScriptTests_TextProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// PopulateAndShow();
void ScriptTests_TextProbe_Start(ScriptTests_TextProbe*, const KovraMethodInfo*)
{
    ScriptTests_TextProbe_PopulateAndShow(MethodOf(kovra::ids::kMethod_ScriptTests_TextProbe_PopulateAndShow));
}
