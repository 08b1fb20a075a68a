// Hand-written translated code of the texture probe.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/Object.h"

using namespace kovra::vm::translated;

// Runs the texture probe as a coroutine: Start prints the textures once and returns an iterator
// whose steps draw them. The iterator yields a wait for the end of the frame each time and never
// finishes. OnDestroy releases what the drawing built.
void ScriptTests_TextureProbe__ctor(ScriptTests_TextureProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

KovraObject* ScriptTests_TextureProbe_Start(ScriptTests_TextureProbe*, const KovraMethodInfo*)
{
    ScriptTests_TextureProbe_PrintTextures(MethodOf(kovra::ids::kMethod_ScriptTests_TextureProbe_PrintTextures));
    // New only allocates the iterator; its constructor has to be called separately.
    auto* frames = As<ScriptTests_TextureProbeFrames>(kovra::vm::Object::New(ClassOf(kovra::ids::kType_ScriptTests_TextureProbeFrames)));
    ScriptTests_TextureProbeFrames__ctor(frames, MethodOf(kovra::ids::kMethod_ScriptTests_TextureProbeFrames__ctor));
    return frames;
}

void ScriptTests_TextureProbe_Update(ScriptTests_TextureProbe*, const KovraMethodInfo*)
{
}

void ScriptTests_TextureProbe_OnDestroy(ScriptTests_TextureProbe*, const KovraMethodInfo*)
{
    ScriptTests_TextureProbe_ReleaseTextures(MethodOf(kovra::ids::kMethod_ScriptTests_TextureProbe_ReleaseTextures));
}

void ScriptTests_TextureProbeFrames__ctor(ScriptTests_TextureProbeFrames* __this, const KovraMethodInfo*)
{
    System_Object__ctor(__this, MethodOf(kovra::ids::kMethod_System_Object__ctor));
}

bool ScriptTests_TextureProbeFrames_MoveNext(ScriptTests_TextureProbeFrames* __this, const KovraMethodInfo*)
{
    // The first step comes before any wait has passed, so it only sets the flag. Drawing starts
    // with the second step, at the end of a frame.
    if (__this->started)
        ScriptTests_TextureProbe_DrawTextures(MethodOf(kovra::ids::kMethod_ScriptTests_TextureProbe_DrawTextures));
    __this->started = true;
    return true;
}

// Allocates a new wait object on every call.
System_Object* ScriptTests_TextureProbeFrames_get_Current(ScriptTests_TextureProbeFrames*, const KovraMethodInfo*)
{
    return As<System_Object>(kovra::vm::Object::New(ClassOf(kovra::ids::kType_PalvoEngine_WaitForEndOfFrame)));
}

// Clears the flag, so the next step again passes without drawing.
void ScriptTests_TextureProbeFrames_Reset(ScriptTests_TextureProbeFrames* __this, const KovraMethodInfo*)
{
    __this->started = false;
}
