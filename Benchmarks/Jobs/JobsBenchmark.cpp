// The job system's cost per empty job, and a parallel-for over 1e6 elements against a plain loop on
// one thread and against oneTBB's parallel_for. Ratios of the medians are printed at the end.
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <vector>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "Benchmarks/Common/RatioReport.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Jobs/JobSplit.h"
#include "Runtime/Core/MainThread.h"

namespace
{
constexpr size_t kElements = 1000000;
constexpr int kEmptyJobs = 1000;

// Filled on the first call, which main makes before any benchmark runs, so neither the fill nor
// the static's initialisation is timed. The values repeat every 1000 elements, from 1.0 at i = 0
// to 999 * 0.5 + 1 = 500.5 at i = 999, so the square root never sees a negative number.
std::vector<float>& Input()
{
    static std::vector<float> v = [] {
        std::vector<float> in(kElements);
        for (size_t i = 0; i < kElements; ++i)
            in[i] = static_cast<float>(i % 1000) * 0.5f + 1.0f;
        return in;
    }();
    return v;
}

// Shared by the three element loops, which each overwrite it with the same values. Creating it in
// main also touches its memory before any timing.
std::vector<float>& Output()
{
    static std::vector<float> v(kElements);
    return v;
}

// Handles the half-open range from begin up to but not including end. Each output depends only on
// the input at the same index, so disjoint ranges can run on several threads without locks. An
// input of 1.0 gives 1 * 1.5 + 1 * 0.25 = 1.75.
inline void Kernel(size_t begin, size_t end)
{
    const float* in = Input().data();
    float* out = Output().data();
    for (size_t i = begin; i < end; ++i)
        out[i] = std::sqrt(in[i]) * 1.5f + in[i] * 0.25f;
}

// Real time per job: a rate of jobs per second, inverted (printed in seconds, e.g. "150ns").
benchmark::Counter TimePerJob(const benchmark::State& state, int perIteration)
{
    // Ten iterations of 1000 jobs in 1.5 ms are 10,000 jobs in 0.0015 s, which inverts to 150 ns
    // per job. The time is wall-clock only because the benchmarks are registered with UseRealTime.
    return benchmark::Counter(static_cast<double>(state.iterations()) * perIteration, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void EmptyJob(void*)
{
}

void EmptyForEachJob(void*, uint32_t)
{
}

// Empty jobs, each scheduled on its own fence, then all completed.
void BM_ScheduleAndCompleteEmptyJobs(benchmark::State& state)
{
    // The fences are reused by each iteration. That works because every one is synced before the
    // next round schedules on it again.
    std::vector<JobFence> fences(kEmptyJobs);
    for (auto _ : state)
    {
        // All 1000 jobs are scheduled before the first sync, so many can be pending at once.
        for (JobFence& f : fences)
            ScheduleJob(f, &EmptyJob, nullptr);
        for (JobFence& f : fences)
            SyncJobFence(f);
    }
    state.SetItemsProcessed(state.iterations() * kEmptyJobs);
    state.counters["time_per_job"] = TimePerJob(state, kEmptyJobs);
}

// Empty jobs of one for-each group.
void BM_ScheduleAndCompleteEmptyForEach(benchmark::State& state)
{
    for (auto _ : state)
    {
        JobFence fence;
        ScheduleJobForEach(fence, &EmptyForEachJob, nullptr, kEmptyJobs, nullptr);
        SyncJobFence(fence);
    }
    state.SetItemsProcessed(state.iterations() * kEmptyJobs);
    state.counters["time_per_job"] = TimePerJob(state, kEmptyJobs);
}

void BM_ParallelForSingleThreadLoop(benchmark::State& state)
{
    for (auto _ : state)
    {
        Kernel(0, kElements);
        benchmark::DoNotOptimize(Output().data());
    }
    state.SetItemsProcessed(state.iterations() * kElements);
}

// Lives on the benchmark's stack and is read by the workers through a pointer, so it must outlast
// the SyncJobFence that ends each round.
struct BlockWork
{
    JobBlockRange ranges[16];
};

// The index picks the block, so each call works on its own slice of the arrays.
void RunBlock(void* userData, uint32_t index)
{
    const JobBlockRange& r = static_cast<BlockWork*>(userData)->ranges[index];
    Kernel(r.startIndex, r.startIndex + r.rangeSize);
}

void BM_ParallelForJobSystem(benchmark::State& state)
{
    BlockWork work;
    for (auto _ : state)
    {
        // Splitting is done inside the timed loop on purpose of comparison: parallel_for also
        // divides its range while being timed. Both are given 4096 as the block size argument.
        const uint32_t blocks = SplitJobBlocks(work.ranges, kElements, 4096);
        JobFence fence;
        ScheduleJobForEach(fence, &RunBlock, &work, blocks, nullptr);
        SyncJobFence(fence);
        benchmark::DoNotOptimize(Output().data());
    }
    state.SetItemsProcessed(state.iterations() * kElements);
}

void BM_ParallelForTBB(benchmark::State& state)
{
    for (auto _ : state)
    {
        // Here 4096 is the grain size, below which TBB does not split further; a piece may still
        // be larger. The call returns only when all pieces are done, so no separate wait is
        // needed.
        tbb::parallel_for(tbb::blocked_range<size_t>(0, kElements, 4096),
                          [](const tbb::blocked_range<size_t>& r) { Kernel(r.begin(), r.end()); });
        benchmark::DoNotOptimize(Output().data());
    }
    state.SetItemsProcessed(state.iterations() * kElements);
}

// Real time is needed because much of the work happens on worker threads, which the calling
// thread's CPU time would leave out.
BENCHMARK(BM_ScheduleAndCompleteEmptyJobs)->UseRealTime();
BENCHMARK(BM_ScheduleAndCompleteEmptyForEach)->UseRealTime();
BENCHMARK(BM_ParallelForSingleThreadLoop)->UseRealTime();
BENCHMARK(BM_ParallelForJobSystem)->UseRealTime();
BENCHMARK(BM_ParallelForTBB)->UseRealTime();

}

int main(int argc, char** argv)
{
    SetCurrentThreadAsMainThread();
    InitializeMainThreadMemory();
    CreateJobQueue();
    Input();
    Output();
    std::printf("workers: %d\n", GetJobQueueThreadCount());
    const int result = BenchRatios::RunAndPrintRatios(
        argc, argv,
        {{"parallel-for over 1e6, job system / oneTBB parallel_for", "BM_ParallelForJobSystem", "BM_ParallelForTBB", "report"},
         {"parallel-for over 1e6, job system / one-thread loop", "BM_ParallelForJobSystem", "BM_ParallelForSingleThreadLoop", "report"},
         {"empty jobs, own fence each / one for-each group", "BM_ScheduleAndCompleteEmptyJobs", "BM_ScheduleAndCompleteEmptyForEach", "report"}});
    // The result is held in a variable so the queue can be destroyed after the last benchmark and
    // before main returns.
    DestroyJobQueue();
    return result;
}
