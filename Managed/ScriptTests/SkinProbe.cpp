// Hand-written translated code of the skin probe.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/Object.h"

using namespace kovra::vm::translated;

void ScriptTests_SkinProbe__ctor(ScriptTests_SkinProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

KovraObject* ScriptTests_SkinProbe_Start(ScriptTests_SkinProbe*, const KovraMethodInfo*)
{
    // The arms are made visible before the frame object exists, so this has happened by the time
    // its first step runs.
    ScriptTests_SkinProbe_ShowArms(MethodOf(kovra::ids::kMethod_ScriptTests_SkinProbe_ShowArms));
    auto* frames = As<ScriptTests_SkinProbeFrames>(kovra::vm::Object::New(ClassOf(kovra::ids::kType_ScriptTests_SkinProbeFrames)));
    ScriptTests_SkinProbeFrames__ctor(frames, MethodOf(kovra::ids::kMethod_ScriptTests_SkinProbeFrames__ctor));
    // Returning the enumerator makes Start a coroutine: the drawing goes on in MoveNext, not in
    // Update.
    return frames;
}

void ScriptTests_SkinProbe_Update(ScriptTests_SkinProbe*, const KovraMethodInfo*)
{
}

void ScriptTests_SkinProbe_OnDestroy(ScriptTests_SkinProbe*, const KovraMethodInfo*)
{
    // The drawing is held in a static on the native side, not in this component, so it has to be
    // released explicitly here.
    ScriptTests_SkinProbe_ReleaseDrawing(MethodOf(kovra::ids::kMethod_ScriptTests_SkinProbe_ReleaseDrawing));
}

void ScriptTests_SkinProbeFrames__ctor(ScriptTests_SkinProbeFrames* __this, const KovraMethodInfo*)
{
    System_Object__ctor(__this, MethodOf(kovra::ids::kMethod_System_Object__ctor));
}

// The step counter decides the work. At 0 the call just counts, at 1 it prints the arms and draws
// them, and from 2 on it only draws. It returns true each time, so the sequence never ends by
// itself.
bool ScriptTests_SkinProbeFrames_MoveNext(ScriptTests_SkinProbeFrames* __this, const KovraMethodInfo*)
{
    if (__this->steps == 1)
        ScriptTests_SkinProbe_PrintArms(MethodOf(kovra::ids::kMethod_ScriptTests_SkinProbe_PrintArms));
    if (__this->steps >= 1)
        ScriptTests_SkinProbe_DrawArms(MethodOf(kovra::ids::kMethod_ScriptTests_SkinProbe_DrawArms));
    __this->steps++;
    return true;
}

System_Object* ScriptTests_SkinProbeFrames_get_Current(ScriptTests_SkinProbeFrames*, const KovraMethodInfo*)
{
    // A new end-of-frame wait is made on each read, so the next step, and with it the drawing,
    // comes at the end of a frame.
    return As<System_Object>(kovra::vm::Object::New(ClassOf(kovra::ids::kType_PalvoEngine_WaitForEndOfFrame)));
}

void ScriptTests_SkinProbeFrames_Reset(ScriptTests_SkinProbeFrames* __this, const KovraMethodInfo*)
{
    // After a reset the next step is idle again and the one after it prints the arms a second
    // time.
    __this->steps = 0;
}
