// Creating and freeing the instance-ID map (131072 buckets of 16 bytes, every bucket set to the
// empty key) against the plainest way to fill the same bytes: malloc, a fill loop, free. Both sides
// work on memory the process already holds, so the line compares the work on the table and not
// how the system hands out and takes back pages. And a walk over the map holding
// a sample's few hundred objects, as every collection by class and every shutdown pass makes,
// against a plain loop over an array of the same buckets. Ratios of the medians at the end.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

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

constexpr int32_t kLiveObjects = 500;

// Stand-in pointers: the map never looks through them.
Object* StandIn(int32_t id)
{
    return reinterpret_cast<Object*>(static_cast<uintptr_t>(id) * 16);
}

void CountVisit(int32_t, Object* object, void* userData)
{
    *static_cast<uintptr_t*>(userData) += reinterpret_cast<uintptr_t>(object);
}

void BM_IDMapWalk(benchmark::State& state)
{
    CreateInstanceIDMap();
    for (int32_t i = 0; i < kLiveObjects; ++i)
        InstanceIDMapInsert(2 + 2 * i, StandIn(2 + 2 * i));
    for (auto _ : state)
    {
        uintptr_t sum = 0;
        InstanceIDMapForEach(&CountVisit, &sum);
        benchmark::DoNotOptimize(sum);
    }
    DestroyInstanceIDMap();
}
BENCHMARK(BM_IDMapWalk)->Unit(benchmark::kMicrosecond);

// The same buckets in a plain array, the live ones where the map's hash puts them.
void BM_PlainBucketWalk(benchmark::State& state)
{
    std::vector<Bucket> buckets(kBuckets, Bucket{-1, nullptr});
    for (int32_t i = 0; i < kLiveObjects; ++i)
    {
        const int32_t id = 2 + 2 * i;
        size_t at = InstanceIDHash(id) & (kBuckets - 1);
        for (size_t probe = 1; buckets[at].key != -1; ++probe)
            at = (at + probe) & (kBuckets - 1);
        buckets[at] = Bucket{id, StandIn(id)};
    }
    for (auto _ : state)
    {
        uintptr_t sum = 0;
        for (const Bucket& b : buckets)
            if (b.key != -1 && b.key != -2)
                CountVisit(b.key, static_cast<Object*>(b.object), &sum);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PlainBucketWalk)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    // glibc keeps what is freed: neither side maps, unmaps or trims pages between iterations, so both
    // start each iteration from the same memory state.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    return BenchRatios::RunAndPrintRatios(
        argc, argv,
        {{"id map create and destroy vs malloc, fill and free of the same bytes", "BM_IDMapCreateAndDestroy", "BM_MallocFillFree", "<= 1.0"},
         {"id map walk (131072 buckets, 500 live) vs a plain loop over the same buckets", "BM_IDMapWalk", "BM_PlainBucketWalk", "<= 1.1"}});
}
