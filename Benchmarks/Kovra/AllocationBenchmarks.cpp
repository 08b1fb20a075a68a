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
#include <string>
#include <vector>

#include "Benchmarks/Common/RatioReport.h"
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
}

int main(int argc, char** argv)
{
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
    // Each pair runs through the same heap state and load: repetitions are interleaved.
    return BenchRatios::RunInterleavedAndPrintRatios(argc, argv,
        {{"Object::New, pointer-free / GC_malloc_atomic and clearing", "NewPointerFree", "BarePointerFree", "<= 1.30"},
         {"Object::New, typed / GC_gcj_malloc", "NewTyped", "BareTyped", "<= 1.30"},
         {"String::NewFromUtf8 of 16 bytes / GC_malloc_atomic and clearing", "NewString16", "BareString16", "<= 1.15"}});
}
