// Hand-written translated code of the camera probe.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/Object.h"

using namespace kovra::vm::translated;

// Forwards the component's Start and Update to the probe's static Open and Watch calls, so one
// opening comes before the frame-by-frame watching; neither passes the instance on, and the
// camera's state lives outside the component.
void ScriptTests_CameraProbe__ctor(ScriptTests_CameraProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// Open();
void ScriptTests_CameraProbe_Start(ScriptTests_CameraProbe*, const KovraMethodInfo*)
{
    ScriptTests_CameraProbe_Open(MethodOf(kovra::ids::kMethod_ScriptTests_CameraProbe_Open));
}

// Watch();
void ScriptTests_CameraProbe_Update(ScriptTests_CameraProbe*, const KovraMethodInfo*)
{
    ScriptTests_CameraProbe_Watch(MethodOf(kovra::ids::kMethod_ScriptTests_CameraProbe_Watch));
}
