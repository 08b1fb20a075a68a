// Hand-written translated code of the script host's test fixtures.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/Exception.h"
#include "libkovra/vm/Object.h"

using namespace kovra::vm::translated;

void ScriptTests_LifecycleProbe__ctor(ScriptTests_LifecycleProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

int32_t ScriptTests_Probe_Add(int32_t a, int32_t b, const KovraMethodInfo*)
{
    return a + b;
}

void ScriptTests_Probe_Throw(System_String* message, const KovraMethodInfo*)
{
    auto* exception = As<System_InvalidOperationException>(kovra::vm::Object::New(ClassOf(kovra::ids::kType_System_InvalidOperationException)));
    System_InvalidOperationException__ctor_String(exception, message, MethodOf(kovra::ids::kMethod_System_InvalidOperationException__ctor_String));
    kovra::vm::Exception::Raise(exception);
}

System_String* ScriptTests_Probe_Echo(System_String* text, const KovraMethodInfo*)
{
    return text;
}

void ScriptTests_Probe_Count(const KovraMethodInfo*)
{
    StaticFields<ScriptTests_Probe_StaticFields>(ClassOf(kovra::ids::kType_ScriptTests_Probe))->calls++;
}

void ScriptTests_Probe_Instance(ScriptTests_Probe*, const KovraMethodInfo*)
{
}

int32_t ScriptTests_Probe_Overload_0(const KovraMethodInfo*)
{
    return 0;
}

int32_t ScriptTests_Probe_Overload_Int32(int32_t, const KovraMethodInfo*)
{
    return 1;
}

int32_t ScriptTests_Probe_Overload_Int32_Int32(int32_t, int32_t, const KovraMethodInfo*)
{
    return 2;
}
