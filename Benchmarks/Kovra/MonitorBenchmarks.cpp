// An uncontended object lock beside a std::mutex: Monitor::Enter + Exit on one object against
// lock + unlock (target 1.5x or less). The ratio of the medians is printed at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "libkovra/vm/EmbeddingApi.h"
#include "libkovra/vm/Monitor.h"
#include "libkovra/vm/Object.h"
#include "libkovra/vm/Runtime.h"

using namespace kovra::vm;

namespace
{
    KovraObject* g_Object;
    std::mutex g_Mutex;

    void MonitorEnterExit(benchmark::State& state)
    {
        for (auto _ : state)
        {
            Monitor::Enter(g_Object);
            Monitor::Exit(g_Object);
        }
    }

    void MutexLockUnlock(benchmark::State& state)
    {
        for (auto _ : state)
        {
            g_Mutex.lock();
            g_Mutex.unlock();
            benchmark::ClobberMemory();
        }
    }

    class MedianReporter : public benchmark::ConsoleReporter
    {
    public:
        void ReportRuns(const std::vector<Run>& runs) override
        {
            for (const Run& run : runs)
                if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") medians[run.run_name.function_name] = run.GetAdjustedRealTime();
            ConsoleReporter::ReportRuns(runs);
        }
        std::map<std::string, double> medians;
    };
}

int main(int argc, char** argv)
{
    // The two sides' repetitions take turns, so that a change of load falls on both alike.
    std::vector<char*> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    argc = static_cast<int>(args.size());
    args.push_back(nullptr);
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    kovra_set_data_dir(KOVRA_TEST_DATA);
    if (!kovra_init("KovraMonitorBenchmarks")) return 1;
    g_Object = Object::New(g_CoreClasses.objectClass);
    uint32_t handle = kovra_gchandle_new(g_Object, false);
    Monitor::Enter(g_Object);  // the pool's first record is made outside the measurement
    Monitor::Exit(g_Object);

    benchmark::RegisterBenchmark("MonitorEnterExit", MonitorEnterExit)->Repetitions(9)->MinTime(0.05)->ReportAggregatesOnly(true)->UseRealTime();
    benchmark::RegisterBenchmark("MutexLockUnlock", MutexLockUnlock)->Repetitions(9)->MinTime(0.05)->ReportAggregatesOnly(true)->UseRealTime();
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    auto a = reporter.medians.find("MonitorEnterExit"), b = reporter.medians.find("MutexLockUnlock");
    if (a != reporter.medians.end() && b != reporter.medians.end() && b->second > 0)
        std::printf("\nMonitorEnterExit against MutexLockUnlock: %.2f (goal <= 1.5; %.1f ns against %.1f ns)\n", a->second / b->second, a->second,
                    b->second);
    kovra_gchandle_free(handle);
    benchmark::Shutdown();
    return 0;
}
