// Hand-written translated code of the scripts that name the components they need.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

using namespace kovra::vm::translated;

void ScriptTests_NeedsCallProbe__ctor(ScriptTests_NeedsCallProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

void ScriptTests_NeedsTwoProbes__ctor(ScriptTests_NeedsTwoProbes* __this, const KovraMethodInfo*)
{
    ScriptTests_NeedsCallProbe__ctor(__this, MethodOf(kovra::ids::kMethod_ScriptTests_NeedsCallProbe__ctor));
}
