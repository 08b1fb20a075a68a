// The audio probe's internal call.
#include <cstdint>
#include <cstdio>
#include <string>

#include "KovraSet/Layouts.h"
#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"

namespace
{
// Gives the managed PrintChange its native body, which records the change in ProbeLines and prints
// it to stdout. A static registrar ties that body to its managed name.
void AudioProbe_PrintChange(int32_t deviceWasChanged)
{
    std::string text = std::string("AudioProbe configuration changed ") + (deviceWasChanged != 0 ? "True" : "False");
    ProbeLines().push_back(text);
    std::printf("probe: %s\n", text.c_str());
    // Flushed at once so the line does not wait in the output buffer.
    std::fflush(stdout);
}

void RegisterAudioProbeCalls()
{
    ScriptingAddInternalCall("ScriptTests.AudioProbe::PrintChange", ScriptTests_AudioProbe_PrintChange, &AudioProbe_PrintChange);
}

EngineCallRegistrar s_AudioProbeCalls(&RegisterAudioProbeCalls);
}
