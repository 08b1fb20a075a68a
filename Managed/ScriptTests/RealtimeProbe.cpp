// Hand-written translated code of the realtime probe.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/Object.h"

using namespace kovra::vm::translated;

// Passes the behaviour's life cycle on to native calls: Start adds the probe, each Update asks for
// a report, and OnDestroy removes the probe again. The behaviour holds no state, so pairing Add
// with Remove depends on these callbacks alone.
void ScriptTests_RealtimeProbe__ctor(ScriptTests_RealtimeProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

void ScriptTests_RealtimeProbe_Start(ScriptTests_RealtimeProbe*, const KovraMethodInfo*)
{
    ScriptTests_RealtimeProbe_Add(MethodOf(kovra::ids::kMethod_ScriptTests_RealtimeProbe_Add));
}

void ScriptTests_RealtimeProbe_Update(ScriptTests_RealtimeProbe*, const KovraMethodInfo*)
{
    ScriptTests_RealtimeProbe_Report(MethodOf(kovra::ids::kMethod_ScriptTests_RealtimeProbe_Report));
}

void ScriptTests_RealtimeProbe_OnDestroy(ScriptTests_RealtimeProbe*, const KovraMethodInfo*)
{
    ScriptTests_RealtimeProbe_Remove(MethodOf(kovra::ids::kMethod_ScriptTests_RealtimeProbe_Remove));
}
