// Hand-written translated code of the render probe.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/Object.h"

using namespace kovra::vm::translated;

void ScriptTests_RenderProbe__ctor(ScriptTests_RenderProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// Only makes the iterator; the printing and drawing happen in its MoveNext. Nothing here sets
// step, so the sequence counts on the new object's fields starting at zero.
KovraObject* ScriptTests_RenderProbe_Start(ScriptTests_RenderProbe*, const KovraMethodInfo*)
{
    auto* frames = As<ScriptTests_RenderProbeFrames>(kovra::vm::Object::New(ClassOf(kovra::ids::kType_ScriptTests_RenderProbeFrames)));
    ScriptTests_RenderProbeFrames__ctor(frames, MethodOf(kovra::ids::kMethod_ScriptTests_RenderProbeFrames__ctor));
    return frames;
}

void ScriptTests_RenderProbe_Update(ScriptTests_RenderProbe*, const KovraMethodInfo*)
{
}

void ScriptTests_RenderProbeFrames__ctor(ScriptTests_RenderProbeFrames* __this, const KovraMethodInfo*)
{
    System_Object__ctor(__this, MethodOf(kovra::ids::kMethod_System_Object__ctor));
}

// Each call does one stage: step 0 prints the lights, step 1 prints the renderers and draws, and
// later calls only draw. It returns true every time, so the iterator never ends by itself.
bool ScriptTests_RenderProbeFrames_MoveNext(ScriptTests_RenderProbeFrames* __this, const KovraMethodInfo*)
{
    if (__this->step == 0)
        ScriptTests_RenderProbe_PrintLights(MethodOf(kovra::ids::kMethod_ScriptTests_RenderProbe_PrintLights));
    // The print has to come before the draw below: it sets the flag that makes the draw of this
    // same call describe its cameras.
    if (__this->step == 1)
        ScriptTests_RenderProbe_PrintRenderers(MethodOf(kovra::ids::kMethod_ScriptTests_RenderProbe_PrintRenderers));
    if (__this->step >= 1)
        ScriptTests_RenderProbe_DrawRenderers(MethodOf(kovra::ids::kMethod_ScriptTests_RenderProbe_DrawRenderers));
    // Stops at 2, so calls see 0, 1, 2, 2 and the counter cannot overflow.
    if (__this->step < 2)
        __this->step = __this->step + 1;
    return true;
}

System_Object* ScriptTests_RenderProbeFrames_get_Current(ScriptTests_RenderProbeFrames*, const KovraMethodInfo*)
{
    return As<System_Object>(kovra::vm::Object::New(ClassOf(kovra::ids::kType_PalvoEngine_WaitForEndOfFrame)));
}

void ScriptTests_RenderProbeFrames_Reset(ScriptTests_RenderProbeFrames* __this, const KovraMethodInfo*)
{
    // The next calls print the lights and renderers again.
    __this->step = 0;
}
