// Hand-written translated code of the time probe.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/Object.h"

using namespace kovra::vm::translated;

// Reads the engine's frame count and four clock values on each Update and passes them to the
// probe's Print call. It keeps no state between frames.
void ScriptTests_TimeProbe__ctor(ScriptTests_TimeProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// Print(Time.frameCount, Time.time, Time.deltaTime, Time.realtimeSinceStartup, Time.unscaledDeltaTime);
void ScriptTests_TimeProbe_Update(ScriptTests_TimeProbe*, const KovraMethodInfo*)
{
    // All five values are read into locals before Print runs, so the time spent printing is not
    // part of this frame's realtime.
    const int32_t frame = PalvoEngine_Time_get_frameCount(MethodOf(kovra::ids::kMethod_PalvoEngine_Time_get_frameCount));
    const float time = PalvoEngine_Time_get_time(MethodOf(kovra::ids::kMethod_PalvoEngine_Time_get_time));
    const float delta = PalvoEngine_Time_get_deltaTime(MethodOf(kovra::ids::kMethod_PalvoEngine_Time_get_deltaTime));
    const float realtime = PalvoEngine_Time_get_realtimeSinceStartup(MethodOf(kovra::ids::kMethod_PalvoEngine_Time_get_realtimeSinceStartup));
    const float unscaled = PalvoEngine_Time_get_unscaledDeltaTime(MethodOf(kovra::ids::kMethod_PalvoEngine_Time_get_unscaledDeltaTime));
    // The order must match Print's parameters: the last four are all floats, so swapping two would
    // still compile and mislabel the values.
    ScriptTests_TimeProbe_Print(frame, time, delta, realtime, unscaled, MethodOf(kovra::ids::kMethod_ScriptTests_TimeProbe_Print));
}
