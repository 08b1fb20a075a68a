// Hand-written translated code of the font probe.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/Object.h"

using namespace kovra::vm::translated;

// Passes the component's Start on to the static RequestAndPrint call with that call's own method
// record. No instance goes along, so the probe's work depends on nothing stored in the component.
void ScriptTests_FontProbe__ctor(ScriptTests_FontProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// RequestAndPrint();
void ScriptTests_FontProbe_Start(ScriptTests_FontProbe*, const KovraMethodInfo*)
{
    ScriptTests_FontProbe_RequestAndPrint(MethodOf(kovra::ids::kMethod_ScriptTests_FontProbe_RequestAndPrint));
}
