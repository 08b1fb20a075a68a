#include "Runtime/Mono/ScriptingBindings.h"

void ScriptingRaiseNullReferenceForObject(ScriptingObject*)
{
    ScriptingRaiseNullException("%s", "");
}
