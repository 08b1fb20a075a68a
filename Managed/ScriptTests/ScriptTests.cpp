// Hand-written translated code of the script host's test fixtures.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/Exception.h"
#include "libkovra/vm/Object.h"
#include "libkovra/vm/String.h"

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

void ScriptTests_MessageBase__ctor(ScriptTests_MessageBase* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

void ScriptTests_MessageBase_Update(ScriptTests_MessageBase*, const KovraMethodInfo*)
{
}

void ScriptTests_MessageBase_OnGUI(ScriptTests_MessageBase*, const KovraMethodInfo*)
{
}

void ScriptTests_MessageProbe__ctor(ScriptTests_MessageProbe* __this, const KovraMethodInfo*)
{
    ScriptTests_MessageBase__ctor(__this, MethodOf(kovra::ids::kMethod_ScriptTests_MessageBase__ctor));
}

void ScriptTests_MessageProbe_Update(ScriptTests_MessageProbe*, const KovraMethodInfo*)
{
}

void ScriptTests_MessageProbe_LateUpdate(const KovraMethodInfo*)
{
}

void ScriptTests_MessageProbe_OnEnable_0(ScriptTests_MessageProbe*, const KovraMethodInfo*)
{
}

void ScriptTests_MessageProbe_OnEnable_Int32(int32_t, const KovraMethodInfo*)
{
}

KovraObject* ScriptTests_MessageProbe_Start(ScriptTests_MessageProbe*, const KovraMethodInfo*)
{
    return nullptr;
}

KovraObject* ScriptTests_MessageProbe_FixedUpdate(ScriptTests_MessageProbe*, const KovraMethodInfo*)
{
    return nullptr;
}

void ScriptTests_MessageProbe_Awake(ScriptTests_MessageProbe*, int32_t, const KovraMethodInfo*)
{
}

void ScriptTests_MessageProbe_OnRenderImage(ScriptTests_MessageProbe*, PalvoEngine_RenderTexture*, const KovraMethodInfo*)
{
}

void ScriptTests_MessageProbe_OnCollisionEnter(ScriptTests_MessageProbe*, System_Object*, const KovraMethodInfo*)
{
}

void ScriptTests_MessageProbe_OnCollisionExit(ScriptTests_MessageProbe*, int32_t, const KovraMethodInfo*)
{
}

void ScriptTests_ProbeAsset__ctor(ScriptTests_ProbeAsset* __this, const KovraMethodInfo*)
{
    PalvoEngine_ScriptableObject__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_ScriptableObject__ctor));
}

void ScriptTests_AbstractBehaviour__ctor(ScriptTests_AbstractBehaviour* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

void ScriptTests_Camera__ctor(ScriptTests_Camera* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

void ScriptTests_ThrowsOnConstruction__ctor(ScriptTests_ThrowsOnConstruction*, const KovraMethodInfo*)
{
    ScriptTests_Probe_Throw(reinterpret_cast<System_String*>(kovra::vm::String::New("ctor")), nullptr);
}
