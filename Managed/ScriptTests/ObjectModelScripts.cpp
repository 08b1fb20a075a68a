// Hand-written translated code of the sample's object-model scripts.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/String.h"

using namespace kovra::vm::translated;

namespace
{
System_String* Text(const char* text)
{
    return reinterpret_cast<System_String*>(kovra::vm::String::New(text));
}
}

void ScriptTests_SceneProbe__ctor(ScriptTests_SceneProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

void ScriptTests_SceneProbe_Awake(ScriptTests_SceneProbe*, const KovraMethodInfo*)
{
    ScriptTests_Probe_Print(Text("SceneProbe Awake"), MethodOf(kovra::ids::kMethod_ScriptTests_Probe_Print));
}

void ScriptTests_DestroyedUser__ctor(ScriptTests_DestroyedUser* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// GameObject go = new GameObject("Temporary"); Object.DestroyImmediate(go); Transform t = go.transform;
void ScriptTests_DestroyedUser_Start(ScriptTests_DestroyedUser*, const KovraMethodInfo*)
{
    auto* go = As<PalvoEngine_GameObject>(NewObject(kovra::ids::kType_PalvoEngine_GameObject));
    PalvoEngine_GameObject__ctor_String(go, Text("Temporary"), MethodOf(kovra::ids::kMethod_PalvoEngine_GameObject__ctor_String));
    PalvoEngine_Object_DestroyImmediate_Object(go, MethodOf(kovra::ids::kMethod_PalvoEngine_Object_DestroyImmediate_Object));
    NullCheck(go);
    PalvoEngine_Transform* transform = PalvoEngine_GameObject_get_transform(go, MethodOf(kovra::ids::kMethod_PalvoEngine_GameObject_get_transform));
    (void)transform;
}
