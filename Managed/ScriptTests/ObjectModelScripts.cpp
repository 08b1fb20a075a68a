// Hand-written translated code of the sample's object-model scripts.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/String.h"

using namespace kovra::vm::translated;

namespace
{
// Drives three component scripts through engine callbacks: one prints a line on Awake, one asks a
// destroyed GameObject for its transform in Start, and one moves its own object in Update after
// loading a scene once. The bodies call engine methods directly and pass the method's own handle
// from MethodOf as the last argument. Text arguments are created at the call by the helper below,
// so a call that runs again asks for a new string.
System_String* ObjectModelText(const char* text)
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
    ScriptTests_Probe_Print(ObjectModelText("SceneProbe Awake"), MethodOf(kovra::ids::kMethod_ScriptTests_Probe_Print));
}

void ScriptTests_DestroyedUser__ctor(ScriptTests_DestroyedUser* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// GameObject go = new GameObject("Temporary"); Object.DestroyImmediate(go); Transform t = go.transform;
void ScriptTests_DestroyedUser_Start(ScriptTests_DestroyedUser*, const KovraMethodInfo*)
{
    auto* go = As<PalvoEngine_GameObject>(NewObject(kovra::ids::kType_PalvoEngine_GameObject));
    PalvoEngine_GameObject__ctor_String(go, ObjectModelText("Temporary"), MethodOf(kovra::ids::kMethod_PalvoEngine_GameObject__ctor_String));
    // The pointer goes in by value, so go still holds the same managed address afterwards. The
    // null check that follows therefore passes, and the transform getter is really reached with a
    // destroyed object, which is the case this script exercises.
    PalvoEngine_Object_DestroyImmediate_Object(go, MethodOf(kovra::ids::kMethod_PalvoEngine_Object_DestroyImmediate_Object));
    NullCheck(go);
    PalvoEngine_Transform* transform = PalvoEngine_GameObject_get_transform(go, MethodOf(kovra::ids::kMethod_PalvoEngine_GameObject_get_transform));
    (void)transform;
}

// Sets no field itself. The loaded flag must already be false from allocation, or Update would
// skip the scene load.
void ScriptTests_Mover__ctor(ScriptTests_Mover* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// if (!loaded) { loaded = true; SceneManager.LoadScene("Gallery", LoadSceneMode.Additive); }
// Transform t = transform; Vector3 p = t.position; p.z += 1; t.position = p;
// PrintPosition("Mover position", p.x, p.y, p.z);
void ScriptTests_Mover_Update(ScriptTests_Mover* __this, const KovraMethodInfo*)
{
    if (!__this->loaded)
    {
        // Set before the load call, so an instance asks for the scene only once even if that call
        // throws.
        __this->loaded = true;
        PalvoEngine_SceneManagement_SceneManager_LoadScene_String_LoadSceneMode(ObjectModelText("Gallery"), 1,
                                                            MethodOf(kovra::ids::kMethod_PalvoEngine_SceneManagement_SceneManager_LoadScene_String_LoadSceneMode));
    }
    PalvoEngine_Transform* transform = PalvoEngine_Component_get_transform(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_Component_get_transform));
    NullCheck(transform);
    PalvoEngine_Vector3 position = PalvoEngine_Transform_get_position(transform, MethodOf(kovra::ids::kMethod_PalvoEngine_Transform_get_position));
    // Position is a local copy of a value type, so the object moves only when it is written back
    // below. The step is one unit per Update, not scaled by time: starting at z = 0, three updates
    // leave it at 3.
    position.z = position.z + 1.0f;
    PalvoEngine_Transform_set_position(transform, position, MethodOf(kovra::ids::kMethod_PalvoEngine_Transform_set_position));
    // Prints the copy that was just written, not a value read back from the transform.
    ScriptTests_Mover_PrintPosition(ObjectModelText("Mover position"), position.x, position.y, position.z,
                                    MethodOf(kovra::ids::kMethod_ScriptTests_Mover_PrintPosition));
}
