// Hand-written translated code of the checked-read fixtures.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

using namespace kovra::vm::translated;

// Constructs two test scripts by passing each object on to the MonoBehaviour base constructor,
// with that constructor's method descriptor as the last argument; neither sets fields of its own.
void ScriptTests_CheckedProbe__ctor(ScriptTests_CheckedProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

void ScriptTests_IntArrayHolder__ctor(ScriptTests_IntArrayHolder* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}
