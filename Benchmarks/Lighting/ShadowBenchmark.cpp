// Shadow casters: culling 10,000 unit boxes over 200 x 200 for one shadowed directional and
// eight shadowed spot lights (the engine's jobs without workers and with seven) against a plain
// loop testing the same plane sets and filters into the same lists; and the casters' parallel
// sort of 4,096 items against std::sort.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "Benchmarks/Common/RatioReport.h"

#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Lighting/ShadowCasterDrawing.h"
#include "Tests/Lighting/ShadowCasterScene.h"

namespace
{
// Made on the first call and kept until the process ends. All culling benchmarks share it, so
// engine and plain loop test the same casters against the same lights.
ShadowCasterScene& GetCasterScene()
{
    static ShadowCasterScene* scene = new ShadowCasterScene();
    return *scene;
}

// Culls, then adds up the casters recorded for each light. The summing is inside the timed loop
// here as it is in the plain loop, so it weighs on both sides.
void EngineCull(benchmark::State& state)
{
    ShadowCasterScene& scene = GetCasterScene();
    size_t casters = 0;
    for (auto _ : state)
    {
        scene.Cull();
        casters = 0;
        for (int l = 0; l < scene.GetLightCount(); ++l)
            casters += scene.Record(l).GetCasterCount();
        benchmark::DoNotOptimize(casters);
    }
    state.counters["casters"] = static_cast<double>(casters);
}

void BM_CullShadowCasters(benchmark::State& state)
{
    // The scene is built before the job queue is created, so its construction does not run under
    // the worker count being measured.
    GetCasterScene();
    CreateJobQueue(0);
    EngineCull(state);
    // Removes the queue again so that the next benchmark can create one with its own number of
    // workers, whatever the order of the runs.
    DestroyJobQueue();
}
BENCHMARK(BM_CullShadowCasters)->Unit(benchmark::kMicrosecond);

void BM_CullShadowCastersWithWorkers(benchmark::State& state)
{
    GetCasterScene();
    CreateJobQueue(static_cast<int>(state.range(0)));
    EngineCull(state);
    DestroyJobQueue();
}
// Wall time, since CPU time of the calling thread would miss what the seven workers do.
BENCHMARK(BM_CullShadowCastersWithWorkers)->Arg(7)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_PlainShadowCasterLoop(benchmark::State& state)
{
    ShadowCasterScene& scene = GetCasterScene();
    // Declared outside the loop, so PlainCull is handed the same vectors in each pass.
    std::vector<std::vector<int32_t>> lists;
    size_t casters = 0;
    for (auto _ : state)
    {
        scene.PlainCull(lists);
        casters = 0;
        for (const std::vector<int32_t>& list : lists)
            casters += list.size();
        benchmark::DoNotOptimize(casters);
    }
    // Caster total of the last pass, under the same counter name as on the engine's side so that
    // the two can be compared.
    state.counters["casters"] = static_cast<double>(casters);
}
BENCHMARK(BM_PlainShadowCasterLoop)->Unit(benchmark::kMicrosecond);

constexpr size_t kSortItems = 4096;

// Random 64-bit keys from a fixed seed, generated once, so all sorting benchmarks and all runs
// order the same sequence. The other two fields hold the item's original index.
const std::vector<ShadowCasterSortData>& SortInput()
{
    static const std::vector<ShadowCasterSortData> input = [] {
        std::mt19937_64 random(4096);
        std::vector<ShadowCasterSortData> items;
        for (size_t i = 0; i < kSortItems; ++i)
            items.push_back(ShadowCasterSortData{random(), static_cast<int32_t>(i), static_cast<int64_t>(i)});
        return items;
    }();
    return input;
}

void EngineSort(benchmark::State& state)
{
    const std::vector<ShadowCasterSortData>& input = SortInput();
    std::vector<ShadowCasterSortData> items(input.size());
    for (auto _ : state)
    {
        // The sort works in place, so the unsorted input is restored for each pass; without this,
        // the second pass would be given sorted data. The std::sort side makes the same copy, so
        // its cost is in both times.
        std::memcpy(items.data(), input.data(), input.size() * sizeof(ShadowCasterSortData));
        SortShadowCasterItems(items.data(), items.size());
        benchmark::DoNotOptimize(items.data());
    }
}

void BM_ParallelSortShadowCasterKeys(benchmark::State& state)
{
    CreateJobQueue(static_cast<int>(state.range(0)));
    EngineSort(state);
    DestroyJobQueue();
}
// Arg is the worker count, and the results appear under "/0" and "/7", the names main refers to.
BENCHMARK(BM_ParallelSortShadowCasterKeys)->Arg(0)->Arg(7)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_StdSortShadowCasterKeys(benchmark::State& state)
{
    const std::vector<ShadowCasterSortData>& input = SortInput();
    std::vector<ShadowCasterSortData> items(input.size());
    for (auto _ : state)
    {
        std::memcpy(items.data(), input.data(), input.size() * sizeof(ShadowCasterSortData));
        // Orders by key alone; std::sort leaves the order of items with equal keys open.
        std::sort(items.begin(), items.end(), [](const ShadowCasterSortData& a, const ShadowCasterSortData& b) { return a.key < b.key; });
        benchmark::DoNotOptimize(items.data());
    }
}
// Wall time here too, to be comparable with the parallel sort.
BENCHMARK(BM_StdSortShadowCasterKeys)->Unit(benchmark::kMicrosecond)->UseRealTime();
}  // namespace

int main(int argc, char** argv)
{
    return BenchRatios::RunInterleavedAndPrintRatios(
        argc, argv,
        {
            {"CullShadowCasters without workers / plain loop", "BM_CullShadowCasters", "BM_PlainShadowCasterLoop", "<= 1.5"},
            {"CullShadowCasters with 7 workers / plain loop", "BM_CullShadowCastersWithWorkers/7", "BM_PlainShadowCasterLoop", "report"},
            {"ParallelSortShadowCasterKeys without workers / std::sort", "BM_ParallelSortShadowCasterKeys/0", "BM_StdSortShadowCasterKeys", "report"},
            {"ParallelSortShadowCasterKeys with 7 workers / std::sort", "BM_ParallelSortShadowCasterKeys/7", "BM_StdSortShadowCasterKeys", "report"},
        });
}
