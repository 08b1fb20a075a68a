// Object and string creation beside the bare collector call of the same size: Object::New of a
// pointer-free class against GC_malloc_atomic with the clearing the runtime adds, of a typed class
// against GC_gcj_malloc, and String::NewFromUtf8 of 16 bytes against GC_malloc_atomic of the
// string's size with its clearing. The ratios of the medians are printed at the end.
#include <benchmark/benchmark.h>

#define GC_THREADS 1
#include <gc/gc.h>
#include <gc/gc_gcj.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "KovraSet/Ids.h"
#include "libkovra/vm/Class.h"
#include "libkovra/vm/MetadataCache.h"
#include "libkovra/vm/Object.h"
#include "libkovra/vm/Runtime.h"
#include "libkovra/vm/String.h"

using namespace kovra::vm;

namespace
{
    constexpr const char kText16[] = "sixteen bytes ok";
    static_assert(sizeof(kText16) == 17);

    KovraClass* g_Plain;
    KovraClass* g_Holder;

    void NewPointerFree(benchmark::State& state)
    {
        for (auto _ : state) benchmark::DoNotOptimize(Object::New(g_Plain));
    }

    void BarePointerFree(benchmark::State& state)
    {
        const size_t size = g_Plain->instanceSize;
        for (auto _ : state)
        {
            void* p = GC_malloc_atomic(size);
            std::memset(p, 0, size);
            benchmark::DoNotOptimize(p);
        }
    }

    void NewTyped(benchmark::State& state)
    {
        for (auto _ : state) benchmark::DoNotOptimize(Object::New(g_Holder));
    }

    void BareTyped(benchmark::State& state)
    {
        const size_t size = g_Holder->instanceSize;
        for (auto _ : state) benchmark::DoNotOptimize(GC_gcj_malloc(size, g_Holder));
    }

    void NewString16(benchmark::State& state)
    {
        for (auto _ : state) benchmark::DoNotOptimize(String::NewFromUtf8(kText16, 16));
    }

    void BareString16(benchmark::State& state)
    {
        const size_t size = size_t(String::SizeOf(16));
        for (auto _ : state)
        {
            void* p = GC_malloc_atomic(size);
            std::memset(p, 0, size);
            benchmark::DoNotOptimize(p);
        }
    }

    // Keeps the median of every benchmark's repetitions.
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
    benchmark::Initialize(&argc, argv);
    Runtime::StoreDataDirectory(KOVRA_TEST_DATA);
    if (!Runtime::Init(Runtime::kRootDomainName)) return 1;
    g_Plain = MetadataCache::GetClassFromTypeIndex(kovra::ids::kType_KovraTests_Plain);
    g_Holder = MetadataCache::GetClassFromTypeIndex(kovra::ids::kType_KovraTests_Holder);
    if (Class::HasReferences(g_Plain) || !g_Holder->gcDescriptor) return 1;
    // A heap large enough that collections are rare, its pages touched and recycled once before any
    // measurement: the allocation paths are what is compared, not first-touch page faults.
    const size_t heap = size_t(64) << 20;
    GC_expand_hp(heap);
    for (size_t bytes = 0; bytes < 3 * heap; bytes += 64)
    {
        benchmark::DoNotOptimize(GC_malloc_atomic(32));
        benchmark::DoNotOptimize(GC_gcj_malloc(32, g_Holder));
    }
    GC_gcollect();

    const std::pair<const char*, void (*)(benchmark::State&)> benchmarks[] = {
        {"NewPointerFree", NewPointerFree}, {"BarePointerFree", BarePointerFree}, {"NewTyped", NewTyped},
        {"BareTyped", BareTyped},           {"NewString16", NewString16},         {"BareString16", BareString16},
    };
    for (const auto& [name, function] : benchmarks)
        benchmark::RegisterBenchmark(name, function)->Repetitions(9)->MinTime(0.05)->ReportAggregatesOnly(true)->UseRealTime();
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nMedian time as a ratio to the bare collector call (target 1.30 or less)\n");
    const std::pair<const char*, const char*> pairs[] = {
        {"NewPointerFree", "BarePointerFree"}, {"NewTyped", "BareTyped"}, {"NewString16", "BareString16"}};
    for (const auto& [runtime, bare] : pairs)
    {
        auto a = reporter.medians.find(runtime), b = reporter.medians.find(bare);
        if (a != reporter.medians.end() && b != reporter.medians.end() && b->second > 0)
            std::printf("  %-16s %6.2f  (%.1f ns against %.1f ns)\n", runtime, a->second / b->second, a->second, b->second);
    }
    benchmark::Shutdown();
    return 0;
}
