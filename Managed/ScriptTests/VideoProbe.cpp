// Hand-written translated code of the video probe.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/Object.h"

using namespace kovra::vm::translated;

void ScriptTests_VideoProbe__ctor(ScriptTests_VideoProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// StartTexture();
void ScriptTests_VideoProbe_Start(ScriptTests_VideoProbe*, const KovraMethodInfo*)
{
    // StartTexture receives no object: the progress is kept in native static state, which all
    // probe components share.
    ScriptTests_VideoProbe_StartTexture(MethodOf(kovra::ids::kMethod_ScriptTests_VideoProbe_StartTexture));
}

// Step();
void ScriptTests_VideoProbe_Update(ScriptTests_VideoProbe*, const KovraMethodInfo*)
{
    // Each Update makes one Step, so successive texture polls come from successive Updates and not
    // from a loop within one.
    ScriptTests_VideoProbe_Step(MethodOf(kovra::ids::kMethod_ScriptTests_VideoProbe_Step));
}
