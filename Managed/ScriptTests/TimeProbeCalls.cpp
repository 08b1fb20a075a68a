// The time probe's internal call.
#include <cstdint>
#include <cstdio>
#include <string>

#include "KovraSet/Layouts.h"
#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"

namespace
{
// Turns one frame's clock values into a line of text, stores it in ProbeLines and writes it to
// standard output. The registrar at the end binds this function to the managed Print call.
void TimeProbe_Print(int32_t frame, float time, float deltaTime, float realtime, float unscaledDeltaTime)
{
    char text[160];
    // Nine significant digits are enough to read the same float back.
    std::snprintf(text, sizeof(text), "TimeProbe frame %d time %.9g delta %.9g realtime %.9g unscaled %.9g", frame, static_cast<double>(time),
                  static_cast<double>(deltaTime), static_cast<double>(realtime), static_cast<double>(unscaledDeltaTime));
    ProbeLines().push_back(text);
    std::printf("probe: %s\n", text);
    // Flushed at once, so the line isn't left in the buffer if the process stops abruptly.
    std::fflush(stdout);
}

void RegisterTimeProbeCalls()
{
    ScriptingAddInternalCall("ScriptTests.TimeProbe::Print", ScriptTests_TimeProbe_Print, &TimeProbe_Print);
}

EngineCallRegistrar s_TimeProbeCalls(&RegisterTimeProbeCalls);
}
