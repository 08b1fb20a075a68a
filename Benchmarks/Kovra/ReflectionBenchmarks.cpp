// Reflection cache hits against std::unordered_map::find under a std::recursive_mutex on the same
// keys (64 type records; 64 method and reflected-class pairs), and the liveness walk from the
// statics over 100,000 reachable objects (half of them of the filter class) against one full
// collection of the same heap. The ratios of the medians are printed at the end.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Benchmarks/Common/RatioReport.h"
#include "KovraSet/Ids.h"
#include "KovraSet/Layouts.h"
#include "libkovra/gc/GarbageCollector.h"
#include "libkovra/vm/Array.h"
#include "libkovra/vm/Assembly.h"
#include "libkovra/vm/Invocation.h"
#include "libkovra/vm/Class.h"
#include "libkovra/vm/Image.h"
#include "libkovra/vm/MetadataCache.h"
#include "libkovra/vm/Object.h"
#include "libkovra/vm/ReachabilityWalk.h"
#include "libkovra/vm/Reflection.h"
#include "libkovra/vm/Runtime.h"

using namespace kovra::vm;

namespace
{
    // Length of the static array in FillHeap and also the count LivenessFromStatics passes to
    // ReachabilityWalk::Begin, so the heap and the walk change together.
    constexpr int kHeapObjects = 100000;

    // CollectKeys fills this and g_Methods in main before any benchmark runs. The cached side and
    // the map side then loop over the same keys in the same order.
    std::vector<const KovraType*> g_Types;
    std::vector<std::pair<const KovraMethodInfo*, KovraClass*>> g_Methods;
    KovraClass* g_Probe;

    // Hashes the method pointer alone, with its low three bits shifted out, so address 0x1000
    // gives 0x200. Pairs with one method and different classes share a hash, and the map still
    // tells them apart because equality compares both pointers.
    struct PairHash
    {
        size_t operator()(const std::pair<const void*, const void*>& key) const { return reinterpret_cast<uintptr_t>(key.first) >> 3; }
    };

    // One iteration looks up all 64 types, so the reported time is that of 64 hits. CollectKeys
    // has already asked for these objects once, which keeps their creation out of the measurement.
    void GetTypeObjectHit(benchmark::State& state)
    {
        for (auto _ : state)
            for (const KovraType* type : g_Types) benchmark::DoNotOptimize(Reflection::GetTypeObject(type));
    }

    void UnorderedMapTypeHit(benchmark::State& state)
    {
        std::unordered_map<const KovraType*, KovraObject*> map;
        // Filled before the timed loop from the same g_Types that the loop searches, so find has a
        // match for each key and its result is used without a test against end().
        for (const KovraType* type : g_Types) map.emplace(type, Reflection::GetTypeObject(type));
        std::recursive_mutex mutex;
        for (auto _ : state)
            for (const KovraType* type : g_Types)
            {
                // Taken per lookup, not once per pass, so the measured unit is lock, find and
                // unlock. No other thread uses this local mutex.
                std::lock_guard<std::recursive_mutex> lock(mutex);
                benchmark::DoNotOptimize(map.find(type)->second);
            }
    }

    void GetMethodObjectHit(benchmark::State& state)
    {
        for (auto _ : state)
            for (const auto& key : g_Methods) benchmark::DoNotOptimize(Reflection::GetMethodObject(key.first, key.second));
    }

    void UnorderedMapMethodHit(benchmark::State& state)
    {
        // Keys are pairs of void pointers because PairHash takes that type; the typed pairs in
        // g_Methods convert when they are inserted.
        std::unordered_map<std::pair<const void*, const void*>, KovraObject*, PairHash> map;
        for (const auto& key : g_Methods) map.emplace(key, Reflection::GetMethodObject(key.first, key.second));
        std::recursive_mutex mutex;
        for (auto _ : state)
            for (const auto& key : g_Methods)
            {
                std::lock_guard<std::recursive_mutex> lock(mutex);
                benchmark::DoNotOptimize(map.find(std::pair<const void*, const void*>(key.first, key.second))->second);
            }
    }

    // Callback for the liveness walk: adds the size of the reported batch to the int64_t behind
    // userData and ignores the objects themselves.
    void CountReported(void**, int32_t count, void* userData) { *static_cast<int64_t*>(userData) += count; }

    // Begin, FromStatics and Finish run once per iteration, so setting up and ending the walk is
    // part of the time. The total grows over all iterations and is not the count of a single walk.
    void LivenessFromStatics(benchmark::State& state)
    {
        int64_t reported = 0;
        for (auto _ : state)
        {
            KovraReachabilityState* walk = ReachabilityWalk::Begin(g_Probe, kHeapObjects, CountReported, &reported, nullptr, nullptr);
            ReachabilityWalk::FromStatics(walk);
            ReachabilityWalk::Finish(walk);
        }
        benchmark::DoNotOptimize(reported);
    }

    // Collects the heap that FillHeap built. The array stays reachable through s_mixed, so the
    // objects survive and later iterations meet the same load.
    void FullCollection(benchmark::State& state)
    {
        for (auto _ : state) kovra::gc::GarbageCollector::Collect();
    }

    // 100,000 objects behind a static array: Probes and Holders in turn.
    bool FillHeap()
    {
        KovraClass* checks = MetadataCache::GetClassFromTypeIndex(kovra::ids::kType_KovraTests_ReflectionChecks);
        KovraClass* holder = MetadataCache::GetClassFromTypeIndex(kovra::ids::kType_KovraTests_Holder);
        g_Probe = MetadataCache::GetClassFromTypeIndex(kovra::ids::kType_KovraTests_Probe);
        if (!checks || !holder || !g_Probe) return false;
        // Runs before s_mixed is written, so that an assignment made by the static constructor
        // cannot replace the benchmark's array.
        Runtime::RunStaticConstructor(checks);
        Class::Init(holder);
        Class::Init(g_Probe);
        KovraArray* mixed = Array::New(g_CoreClasses.objectClass, kHeapObjects);
        // The array is stored in the static field before its elements are allocated, so it and the
        // objects already in it are reachable if an allocation starts a collection.
        static_cast<KovraTests_ReflectionChecks_StaticFields*>(checks->staticFields)->s_mixed = mixed;
        // Even indices get a Probe and odd ones a Holder: 0 is a Probe, 1 a Holder, 50,000 of each
        // in the end.
        for (int i = 0; i < kHeapObjects; ++i)
            reinterpret_cast<KovraObject**>(mixed->elements)[i] = Object::New(i % 2 ? holder : g_Probe);
        return true;
    }

    // Gathers up to 64 types and 64 method and class pairs from the loaded images, then requests
    // each reflection object once to warm the caches.
    void CollectKeys()
    {
        for (int32_t index = 0; index < MetadataCache::ImageCount(); ++index)
        {
            const KovraImageRecord* image = MetadataCache::ImageAt(index);
            // Goes on until both lists are full. A class adds one type but possibly many methods,
            // so the lists rarely fill together, and the size tests further down stop the full one
            // from growing.
            for (uint32_t i = 0; i < image->typeCount && (g_Types.size() < 64 || g_Methods.size() < 64); ++i)
            {
                KovraClass* klass = Image::TypeAt(image, i);
                // Passes over empty slots, generic classes and classes whose initialisation fails,
                // so none of them becomes a key.
                if (!klass || Class::IsGeneric(klass) || !Class::Init(klass)) continue;
                if (g_Types.size() < 64) g_Types.push_back(klass->byvalType);
                Class::SetupMethods(klass);
                for (uint16_t m = 0; klass->methods && m < klass->methodCount && g_Methods.size() < 64; ++m)
                    g_Methods.emplace_back(klass->methods[m], klass);
            }
        }
        for (const KovraType* type : g_Types) Reflection::GetTypeObject(type);
        for (const auto& key : g_Methods) Reflection::GetMethodObject(key.first, key.second);
    }
}

int main(int argc, char** argv)
{
    Runtime::StoreDataDirectory(KOVRA_TEST_DATA);
    if (!Runtime::Init(Runtime::kRootDomainName)) return 1;
    CollectKeys();
    // The report's labels promise 64 keys, so fewer is an error. FillHeap stands last and is not
    // run when the keys are already short.
    if (g_Types.size() < 64 || g_Methods.size() < 64 || !FillHeap())
    {
        std::fprintf(stderr, "KovraReflectionBenchmarks: the test set lacks the keys or the heap's classes\n");
        return 1;
    }

    // Nine repetitions give the median something to work on. The registered names are repeated as
    // strings in the table below, so a rename has to be made in both places.
    benchmark::RegisterBenchmark("GetTypeObjectHit", GetTypeObjectHit)->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime();
    benchmark::RegisterBenchmark("UnorderedMapTypeHit", UnorderedMapTypeHit)->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime();
    benchmark::RegisterBenchmark("GetMethodObjectHit", GetMethodObjectHit)->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime();
    benchmark::RegisterBenchmark("UnorderedMapMethodHit", UnorderedMapMethodHit)->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime();
    benchmark::RegisterBenchmark("LivenessFromStatics", LivenessFromStatics)->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime();
    benchmark::RegisterBenchmark("FullCollection", FullCollection)->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime();
    return BenchRatios::RunAndPrintRatios(
        argc, argv,
        {{"GetTypeObject hit x64 / unordered_map::find under recursive_mutex", "GetTypeObjectHit", "UnorderedMapTypeHit", "<= 1.5"},
         {"GetMethodObject hit x64 / unordered_map::find under recursive_mutex", "GetMethodObjectHit", "UnorderedMapMethodHit", "<= 1.5"},
         {"FromStatics over 100,000 objects / one full collection", "LivenessFromStatics", "FullCollection", "<= 2"}});
}
