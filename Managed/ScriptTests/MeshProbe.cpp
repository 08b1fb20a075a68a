// Hand-written translated code of the mesh probe.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/Object.h"

using namespace kovra::vm::translated;

// Holds the script side of the mesh probe: a behaviour and a hand-written enumerator that decides
// when drawing happens. Start prints the mesh descriptions once and returns the enumerator. Its
// first step only sets the started flag and later steps draw, with an end-of-frame wait offered in
// between. OnDestroy releases what the native drawing created.
void ScriptTests_MeshProbe__ctor(ScriptTests_MeshProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// The enumerator is allocated first and its constructor called separately, as Object::New is given
// only the class.
KovraObject* ScriptTests_MeshProbe_Start(ScriptTests_MeshProbe*, const KovraMethodInfo*)
{
    ScriptTests_MeshProbe_PrintMeshes(MethodOf(kovra::ids::kMethod_ScriptTests_MeshProbe_PrintMeshes));
    auto* frames = As<ScriptTests_MeshProbeFrames>(kovra::vm::Object::New(ClassOf(kovra::ids::kType_ScriptTests_MeshProbeFrames)));
    ScriptTests_MeshProbeFrames__ctor(frames, MethodOf(kovra::ids::kMethod_ScriptTests_MeshProbeFrames__ctor));
    return frames;
}

void ScriptTests_MeshProbe_Update(ScriptTests_MeshProbe*, const KovraMethodInfo*)
{
}

// Frees the shader, property sheet and texture held on the native side, which the script object
// itself does not refer to.
void ScriptTests_MeshProbe_OnDestroy(ScriptTests_MeshProbe*, const KovraMethodInfo*)
{
    ScriptTests_MeshProbe_ReleaseDrawing(MethodOf(kovra::ids::kMethod_ScriptTests_MeshProbe_ReleaseDrawing));
}

void ScriptTests_MeshProbeFrames__ctor(ScriptTests_MeshProbeFrames* __this, const KovraMethodInfo*)
{
    System_Object__ctor(__this, MethodOf(kovra::ids::kMethod_System_Object__ctor));
}

// Never returns false, so the stepping ends only when the caller stops. The first call draws
// nothing; the second is the first to draw.
bool ScriptTests_MeshProbeFrames_MoveNext(ScriptTests_MeshProbeFrames* __this, const KovraMethodInfo*)
{
    if (__this->started)
        ScriptTests_MeshProbe_DrawMeshes(MethodOf(kovra::ids::kMethod_ScriptTests_MeshProbe_DrawMeshes));
    __this->started = true;
    return true;
}

// Gives a newly allocated wait object on each read, whatever the state of the enumerator.
System_Object* ScriptTests_MeshProbeFrames_get_Current(ScriptTests_MeshProbeFrames*, const KovraMethodInfo*)
{
    return As<System_Object>(kovra::vm::Object::New(ClassOf(kovra::ids::kType_PalvoEngine_WaitForEndOfFrame)));
}

// Clears the flag, so the next step is again one without drawing.
void ScriptTests_MeshProbeFrames_Reset(ScriptTests_MeshProbeFrames* __this, const KovraMethodInfo*)
{
    __this->started = false;
}
