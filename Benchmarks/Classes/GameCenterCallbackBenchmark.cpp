// A queued Game Center answer (queued, then delivered by the frame) against the same static
// method of GameCenterPlatform invoked directly through the script host with one integer. The
// ratio of the medians is printed.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "Benchmarks/Common/RatioReport.h"
#include "Benchmarks/Common/ScriptHostStartup.h"
#include "Classes/Palvo/GameServiceBridge.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingInvocation.h"

namespace
{
const char kMethod[] = "TriggerFriendsCallbackWrapper";

// The static's initialiser runs on the first call only, so the host starts once however many
// repetitions of either benchmark follow.
const ScriptingMethod* Setup()
{
    static const ScriptingMethod* method = [] {
        BenchStartup::StartScriptHost();
        InstallGameServiceBridge();
        ScriptingClass* platform = GetCommonScriptingClasses().Class("PalvoEngine.SocialPlatforms.GameCenter", "GameCenterPlatform");
        const ScriptingMethod* found = platform != nullptr ? ScriptingFindMethod(platform, kMethod, 1) : nullptr;
        // Ends the process instead of returning null, so neither benchmark has to check the
        // pointer.
        if (found == nullptr)
            std::abort();
        return found;
    }();
    return method;
}

void QueuedAnswer(benchmark::State& state)
{
    // Called for its effect only: the host and bridge must be up before an answer is queued, and
    // starting them here keeps that cost out of the timed loop.
    Setup();
    for (auto _ : state)
    {
        QueueGameServiceAnswer(kMethod, 1);
        benchmark::DoNotOptimize(RunQueuedGameServiceAnswer());
    }
}

void DirectInvoke(benchmark::State& state)
{
    const ScriptingMethod* method = Setup();
    for (auto _ : state)
    {
        // Built anew each pass so that it carries exactly one argument, as the one-parameter
        // method expects; building it is part of the measured time.
        ScriptingInvocation invocation(method);
        invocation.arguments.AddInt(1);
        benchmark::DoNotOptimize(invocation.Invoke());
    }
}
}  // namespace

int main(int argc, char** argv)
{
    // The nine repetitions set here take precedence over the default of five that RunTakingTurns
    // passes.
    for (auto* benchmark : {benchmark::RegisterBenchmark("QueuedAnswer", QueuedAnswer), benchmark::RegisterBenchmark("DirectInvoke", DirectInvoke)})
        benchmark->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime();
    return BenchRatios::RunAndPrintRatios(argc, argv,
                                          {{"Game Center answer, queued and delivered / invoked directly with one integer", "QueuedAnswer", "DirectInvoke", "<= 1.3"}});
}
