// Calls into managed code beside the plain C++ call they stand for: kovra_runtime_invoke of an
// empty static method against an indirect call of an empty noinline function (target 3x or
// less), and a translated internal-call wrapper, resolved once, against an indirect call of the
// same native function (target 1.5x or less). The ratios of the medians are printed at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"
#include "libkovra/vm/Class.h"
#include "libkovra/vm/EmbeddingApi.h"
#include "libkovra/vm/MetadataCache.h"
#include "libkovra/vm/Runtime.h"

using namespace kovra::vm;

namespace
{
    const KovraMethodInfo* g_Nothing;

    __attribute__((noinline)) void Empty() { asm volatile(""); }
    __attribute__((noinline)) void NativePing(int32_t value) { asm volatile("" : : "r"(value)); }

    void (*volatile g_Empty)() = &Empty;
    void (*volatile g_Ping)(int32_t) = &NativePing;

    void RuntimeInvoke(benchmark::State& state)
    {
        KovraObject* exception = nullptr;
        for (auto _ : state) benchmark::DoNotOptimize(kovra_runtime_invoke(g_Nothing, nullptr, nullptr, &exception));
    }

    void IndirectEmpty(benchmark::State& state)
    {
        for (auto _ : state) g_Empty();
    }

    void InternalCallWrapper(benchmark::State& state)
    {
        int32_t i = 0;
        for (auto _ : state) KovraTests_Native_Ping(i++, nullptr);
    }

    void IndirectNative(benchmark::State& state)
    {
        int32_t i = 0;
        for (auto _ : state) g_Ping(i++);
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
    kovra_add_internal_call("KovraTests.Native::Ping", reinterpret_cast<const void*>(&NativePing));
    if (!kovra_init("KovraBenchmarks")) return 1;
    g_Nothing = Class::GetMethodFromName(MetadataCache::GetClassFromTypeIndex(kovra::ids::kType_KovraTests_Ticker), "Nothing", 0);
    if (!g_Nothing) return 1;
    KovraTests_Native_Ping(0, nullptr);  // resolves the call outside the measurement

    const std::pair<const char*, void (*)(benchmark::State&)> benchmarks[] = {
        {"RuntimeInvoke", RuntimeInvoke},
        {"IndirectEmpty", IndirectEmpty},
        {"InternalCallWrapper", InternalCallWrapper},
        {"IndirectNative", IndirectNative},
    };
    for (const auto& [name, function] : benchmarks)
        benchmark::RegisterBenchmark(name, function)->Repetitions(9)->MinTime(0.05)->ReportAggregatesOnly(true)->UseRealTime();
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n");
    const struct
    {
        const char* managed;
        const char* plain;
        const char* target;
        const char* held;  // what holds the line where it is, when its own part does
    } pairs[] = {{"RuntimeInvoke", "IndirectEmpty", "3.00",
                  "prescribed: the embedding call, the method's invoker and the method are three calls where the plain side makes one"},
                 {"InternalCallWrapper", "IndirectNative", "1.50",
                  "prescribed: the wrapper is a call of its own that loads its cell, tests it and calls through it, "
                  "its call and return are the whole difference"}};
    for (const auto& p : pairs)
    {
        auto a = reporter.medians.find(p.managed), b = reporter.medians.find(p.plain);
        if (a != reporter.medians.end() && b != reporter.medians.end() && b->second > 0)
            std::printf("%s / %s, medians: %.2f (goal <= %s; %s%s%.1f ns against %.1f ns)\n", p.managed, p.plain, a->second / b->second, p.target,
                        p.held ? p.held : "", p.held ? "; " : "", a->second, b->second);
    }
    benchmark::Shutdown();
    return 0;
}
