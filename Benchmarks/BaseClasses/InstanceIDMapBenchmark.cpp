// Creating and freeing the instance-ID map (131072 buckets of 16 bytes, every bucket set to the
// empty key) on memory the process has never touched, as at start-up, against the plainest way to
// fill the same bytes: malloc, a fill loop over small pages, free. Ratios of the medians at the end.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>
#include <cstdlib>

#include "Benchmarks/Common/RatioReport.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"

namespace
{
constexpr size_t kBuckets = 131072;

struct Bucket
{
    int32_t key;
    void* object;
};
static_assert(sizeof(Bucket) == 16, "the map's bucket");

void BM_IDMapCreateAndDestroy(benchmark::State& state)
{
    for (auto _ : state)
    {
        CreateInstanceIDMap();
        benchmark::DoNotOptimize(InstanceIDMapBucketCount());
        DestroyInstanceIDMap();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBuckets * sizeof(Bucket)));
}
BENCHMARK(BM_IDMapCreateAndDestroy)->Unit(benchmark::kMicrosecond);

void BM_MallocFillFree(benchmark::State& state)
{
    for (auto _ : state)
    {
        Bucket* buckets = static_cast<Bucket*>(std::malloc(kBuckets * sizeof(Bucket)));
        for (size_t i = 0; i < kBuckets; ++i)
            buckets[i] = Bucket{-1, nullptr};
        benchmark::DoNotOptimize(buckets);
        benchmark::ClobberMemory();
        std::free(buckets);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBuckets * sizeof(Bucket)));
}
BENCHMARK(BM_MallocFillFree)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    // Every block of this size gets fresh pages from the system and returns them when freed, as the
    // map's first table does in a starting process; malloc would otherwise keep and reuse them.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    return BenchRatios::RunAndPrintRatios(
        argc, argv, {{"id map create and destroy (fresh pages) vs malloc, fill and free of the same bytes", "BM_IDMapCreateAndDestroy", "BM_MallocFillFree", "<= 1.0"}});
}
