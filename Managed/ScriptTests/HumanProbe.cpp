// Hand-written translated code of the human probe.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/Object.h"

using namespace kovra::vm::translated;

// Does its work in a single step: Start hands over to the internal call PrintHuman and uses
// neither the instance nor any state, so the constructor only runs the base one.
void ScriptTests_HumanProbe__ctor(ScriptTests_HumanProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// PrintHuman();
void ScriptTests_HumanProbe_Start(ScriptTests_HumanProbe*, const KovraMethodInfo*)
{
    ScriptTests_HumanProbe_PrintHuman(MethodOf(kovra::ids::kMethod_ScriptTests_HumanProbe_PrintHuman));
}
