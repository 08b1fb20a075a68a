// Hand-written translated code of the material probe.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/Object.h"

using namespace kovra::vm::translated;

// Holds the script side of the material probe: a behaviour and the hand-written enumerator that
// paces its drawing. Start prints the materials once and returns the enumerator, whose first step
// only marks it as started, while each later step draws. Between steps it offers an end-of-frame
// wait, so the first drawing comes after the first wait. OnDestroy drops the native drawing state.
void ScriptTests_MaterialProbe__ctor(ScriptTests_MaterialProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// Printing has to come before the first drawing, because the native print call also creates the
// material instance that the drawing uses.
KovraObject* ScriptTests_MaterialProbe_Start(ScriptTests_MaterialProbe*, const KovraMethodInfo*)
{
    ScriptTests_MaterialProbe_PrintMaterials(MethodOf(kovra::ids::kMethod_ScriptTests_MaterialProbe_PrintMaterials));
    auto* frames = As<ScriptTests_MaterialProbeFrames>(kovra::vm::Object::New(ClassOf(kovra::ids::kType_ScriptTests_MaterialProbeFrames)));
    ScriptTests_MaterialProbeFrames__ctor(frames, MethodOf(kovra::ids::kMethod_ScriptTests_MaterialProbeFrames__ctor));
    return frames;
}

void ScriptTests_MaterialProbe_Update(ScriptTests_MaterialProbe*, const KovraMethodInfo*)
{
}

void ScriptTests_MaterialProbe_OnDestroy(ScriptTests_MaterialProbe*, const KovraMethodInfo*)
{
    ScriptTests_MaterialProbe_ReleaseDrawing(MethodOf(kovra::ids::kMethod_ScriptTests_MaterialProbe_ReleaseDrawing));
}

void ScriptTests_MaterialProbeFrames__ctor(ScriptTests_MaterialProbeFrames* __this, const KovraMethodInfo*)
{
    System_Object__ctor(__this, MethodOf(kovra::ids::kMethod_System_Object__ctor));
}

// Returns true on each call, so the sequence has no end of its own. Calls 1, 2 and 3 give nothing,
// a draw and a draw.
bool ScriptTests_MaterialProbeFrames_MoveNext(ScriptTests_MaterialProbeFrames* __this, const KovraMethodInfo*)
{
    if (__this->started)
        ScriptTests_MaterialProbe_DrawMaterials(MethodOf(kovra::ids::kMethod_ScriptTests_MaterialProbe_DrawMaterials));
    __this->started = true;
    return true;
}

// Each read allocates a new wait object; nothing is cached in the enumerator.
System_Object* ScriptTests_MaterialProbeFrames_get_Current(ScriptTests_MaterialProbeFrames*, const KovraMethodInfo*)
{
    return As<System_Object>(kovra::vm::Object::New(ClassOf(kovra::ids::kType_PalvoEngine_WaitForEndOfFrame)));
}

// After a reset the next MoveNext again skips drawing and only sets the flag.
void ScriptTests_MaterialProbeFrames_Reset(ScriptTests_MaterialProbeFrames* __this, const KovraMethodInfo*)
{
    __this->started = false;
}
