// The hum probe's internal call.
#include <cstdio>

#include "KovraSet/Layouts.h"
#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"

namespace
{
// Stores a fixed line in the shared probe list, echoes it to stdout with a flush, and is bound to
// the managed PrintPlay through a static registrar.
void HumProbe_PrintPlay()
{
    ProbeLines().push_back("HumProbe Hum play");
    std::printf("probe: HumProbe Hum play\n");
    std::fflush(stdout);
}

void RegisterHumProbeCalls()
{
    ScriptingAddInternalCall("ScriptTests.HumProbe::PrintPlay", ScriptTests_HumProbe_PrintPlay, &HumProbe_PrintPlay);
}

EngineCallRegistrar s_HumProbeCalls(&RegisterHumProbeCalls);
}
