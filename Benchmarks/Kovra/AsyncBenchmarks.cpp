// An asynchronous delegate call of an empty delegate (BeginInvoke + EndInvoke through the thread
// pool) beside an empty task run and waited for with tbb::task_group. The ratio of the medians is
// printed at the end.
#include <benchmark/benchmark.h>
#include <tbb/task_group.h>

#include <cstdio>
#include <map>
#include <string>

#include "libkovra/vm/Class.h"
#include "libkovra/vm/EmbeddingApi.h"
#include "libkovra/vm/Object.h"
#include "libkovra/vm/Runtime.h"
#include "libkovra/vm/ThreadPool.h"
#include "libkovra/vm/TranslatedCode.h"
#include "libkovra/vm/Type.h"
#include "KovraSet/Ids.h"

using namespace kovra::vm;

namespace
{
    // Set in main before the benchmarks run, and kept reachable there by a handle.
    KovraObject* g_Delegate;

    // Each call is waited for before the next is queued, so this measures a full round trip and
    // not the throughput of many pending calls.
    void BeginEndInvoke(benchmark::State& state)
    {
        for (auto _ : state)
        {
            KovraObject* result = ThreadPool::Queue(g_Delegate, nullptr, nullptr, nullptr);
            benchmark::DoNotOptimize(ThreadPool::Wait(result, nullptr));
        }
    }

    // One group serves all iterations, as a task_group can be used again after wait; its
    // construction is not timed.
    void TaskGroupRunWait(benchmark::State& state)
    {
        tbb::task_group group;
        for (auto _ : state)
        {
            group.run([] {});
            group.wait();
        }
    }

    // Prints like the normal console reporter and also keeps the medians, so main can divide them
    // afterwards.
    class MedianReporter : public benchmark::ConsoleReporter
    {
    public:
        void ReportRuns(const std::vector<Run>& runs) override
        {
            // The key is the bare function name, without suffixes for options such as repetitions,
            // so main can look it up by the registered name.
            for (const Run& run : runs)
                if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") medians[run.run_name.function_name] = run.GetAdjustedRealTime();
            ConsoleReporter::ReportRuns(runs);
        }
        std::map<std::string, double> medians;
    };
}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    kovra_set_data_dir(KOVRA_TEST_DATA);
    if (!kovra_init("KovraAsyncBenchmarks")) return 1;
    KovraClass* ticker = translated::ClassOf(kovra::ids::kType_KovraTests_Ticker);
    const KovraMethodInfo* nothing = Class::GetMethodFromName(ticker, "Nothing", 0);
    g_Delegate = Object::New(translated::ClassOf(kovra::ids::kType_System_Threading_ThreadStart));
    Type::ConstructDelegate(g_Delegate, nullptr, nothing->methodPointer, nothing);
    // The handle keeps the collector from reclaiming the delegate during the run; it is released
    // only after the last use.
    uint32_t handle = kovra_gchandle_new(g_Delegate, false);
    // The first worker is started outside the measurement.
    ThreadPool::Wait(ThreadPool::Queue(g_Delegate, nullptr, nullptr, nullptr), nullptr);

    // The median exists only because there are several repetitions; with a single one the reporter
    // would find nothing to store.
    benchmark::RegisterBenchmark("BeginEndInvoke", BeginEndInvoke)->Repetitions(9)->MinTime(0.05)->ReportAggregatesOnly(true)->UseRealTime();
    benchmark::RegisterBenchmark("TaskGroupRunWait", TaskGroupRunWait)->Repetitions(9)->MinTime(0.05)->ReportAggregatesOnly(true)->UseRealTime();
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    auto a = reporter.medians.find("BeginEndInvoke"), b = reporter.medians.find("TaskGroupRunWait");
    // A command-line filter can leave either benchmark out, so both medians are checked before
    // dividing. The times are in nanoseconds only while no other unit is set at registration. For
    // example, 900 against 300 prints 3.00.
    if (a != reporter.medians.end() && b != reporter.medians.end() && b->second > 0)
        std::printf("\nBeginEndInvoke against TaskGroupRunWait: %.2f (%.0f ns against %.0f ns)\n", a->second / b->second, a->second, b->second);
    kovra_gchandle_free(handle);
    benchmark::Shutdown();
    return 0;
}
