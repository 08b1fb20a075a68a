// The source probe's internal call.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>

#include "KovraSet/Layouts.h"
#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"

namespace
{
// A zero delay is left out: (0, 0) gives "SourceProbe Speaker play" and (1, 44100) gives
// "SourceProbe Beeper play 44100".
void SourceProbe_PrintPlay(int32_t beeper, uint64_t delay)
{
    // The longest line is 25 characters and a 20-digit delay, 45 in all, so it fits with its
    // terminator.
    char text[96];
    if (delay != 0)
        std::snprintf(text, sizeof(text), "SourceProbe %s play %" PRIu64, beeper != 0 ? "Beeper" : "Speaker", delay);
    else
        std::snprintf(text, sizeof(text), "SourceProbe %s play", beeper != 0 ? "Beeper" : "Speaker");
    ProbeLines().push_back(text);
    std::printf("probe: %s\n", text);
    std::fflush(stdout);
}

void RegisterSourceProbeCalls()
{
    ScriptingAddInternalCall("ScriptTests.SourceProbe::PrintPlay", ScriptTests_SourceProbe_PrintPlay, &SourceProbe_PrintPlay);
}

EngineCallRegistrar s_SourceProbeCalls(&RegisterSourceProbeCalls);
}
