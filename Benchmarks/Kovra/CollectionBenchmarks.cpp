// List<Int32> against std::vector<int> on the same work: 100,000 values added one by one, then
// summed through the indexer. The list runs the core library's translated code (one call per Add
// and per read, as translated scripts make them); the ratio of the medians is printed at the end.
// The list's arrays come from the collected heap, which keeps its memory; glibc is set to keep what
// is freed too, so neither side maps or trims pages between iterations and both start from the same
// memory state. The second pair keeps each container's storage between iterations (Clear, clear)
// so the per-element work is compared on its own. Repetitions of the four run interleaved, so a
// swing in the machine's load lands on both sides of a ratio.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>
#include <vector>

#include "Benchmarks/Common/RatioReport.h"
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"
#include "libkovra/vm/MetadataCache.h"
#include "libkovra/vm/Object.h"
#include "libkovra/vm/Runtime.h"

using namespace kovra::vm;

namespace
{
    constexpr int32_t kCount = 100000;

    using IntList = System_Collections_Generic_List_1_System_Int32;

    KovraClass* g_ListClass;
    const KovraMethodInfo* g_Ctor;
    const KovraMethodInfo* g_Add;
    const KovraMethodInfo* g_GetItem;
    const KovraMethodInfo* g_GetCount;

    void ListAddThenSum(benchmark::State& state)
    {
        for (auto _ : state)
        {
            auto* list = reinterpret_cast<IntList*>(Object::New(g_ListClass));
            System_Collections_Generic_List_1_System_Int32__ctor(list, g_Ctor);
            for (int32_t i = 0; i < kCount; ++i) System_Collections_Generic_List_1_System_Int32_Add(list, i, g_Add);
            int64_t sum = 0;
            int32_t count = System_Collections_Generic_List_1_System_Int32_get_Count(list, g_GetCount);
            for (int32_t i = 0; i < count; ++i) sum += System_Collections_Generic_List_1_System_Int32_get_Item(list, i, g_GetItem);
            benchmark::DoNotOptimize(sum);
        }
    }

    void ListReusedAddThenSum(benchmark::State& state)
    {
        auto* list = reinterpret_cast<IntList*>(Object::New(g_ListClass));
        System_Collections_Generic_List_1_System_Int32__ctor(list, g_Ctor);
        for (auto _ : state)
        {
            System_Collections_Generic_List_1_System_Int32_Clear(list, nullptr);
            for (int32_t i = 0; i < kCount; ++i) System_Collections_Generic_List_1_System_Int32_Add(list, i, g_Add);
            int64_t sum = 0;
            int32_t count = System_Collections_Generic_List_1_System_Int32_get_Count(list, g_GetCount);
            for (int32_t i = 0; i < count; ++i) sum += System_Collections_Generic_List_1_System_Int32_get_Item(list, i, g_GetItem);
            benchmark::DoNotOptimize(sum);
        }
        benchmark::DoNotOptimize(list);
    }

    void VectorReusedPushBackThenSum(benchmark::State& state)
    {
        std::vector<int> values;
        for (auto _ : state)
        {
            values.clear();
            for (int32_t i = 0; i < kCount; ++i) values.push_back(i);
            int64_t sum = 0;
            for (size_t i = 0; i < values.size(); ++i) sum += values[i];
            benchmark::DoNotOptimize(sum);
            benchmark::DoNotOptimize(values.data());
        }
    }

    void VectorPushBackThenSum(benchmark::State& state)
    {
        for (auto _ : state)
        {
            std::vector<int> values;
            for (int32_t i = 0; i < kCount; ++i) values.push_back(i);
            int64_t sum = 0;
            for (size_t i = 0; i < values.size(); ++i) sum += values[i];
            benchmark::DoNotOptimize(sum);
            benchmark::DoNotOptimize(values.data());
        }
    }
}

int main(int argc, char** argv)
{
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    Runtime::StoreDataDirectory(KOVRA_TEST_DATA);
    if (!Runtime::Init(Runtime::kRootDomainName)) return 1;
    g_ListClass = MetadataCache::GetClassFromTypeIndex(kovra::ids::kType_System_Collections_Generic_List_1_System_Int32);
    g_Ctor = kovra::vm::translated::MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_System_Int32__ctor);
    g_Add = kovra::vm::translated::MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_System_Int32_Add);
    g_GetItem = kovra::vm::translated::MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_System_Int32_get_Item);
    g_GetCount = kovra::vm::translated::MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_System_Int32_get_Count);
    if (!g_ListClass || !g_Add || !g_GetItem) return 1;

    benchmark::RegisterBenchmark("ListAddThenSum", ListAddThenSum)->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime();
    benchmark::RegisterBenchmark("VectorPushBackThenSum", VectorPushBackThenSum)->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime();
    benchmark::RegisterBenchmark("ListReusedAddThenSum", ListReusedAddThenSum)->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime();
    benchmark::RegisterBenchmark("VectorReusedPushBackThenSum", VectorReusedPushBackThenSum)->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime();
    return BenchRatios::RunInterleavedAndPrintRatios(
        argc, argv,
        {{"List<Int32> Add x100000 and indexer sum / std::vector<int> push_back and indexed sum", "ListAddThenSum", "VectorPushBackThenSum", "<= 4"},
         {"the same with storage kept between iterations", "ListReusedAddThenSum", "VectorReusedPushBackThenSum", "<= 2"}});
}
