// The job system's cost per empty job, and a parallel-for over 1e6 elements against a plain loop on
// one thread and against oneTBB's parallel_for. Ratios of the measured times are printed at the end.
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Jobs/JobSplit.h"
#include "Runtime/Threads/MainThread.h"

namespace
{
constexpr size_t kElements = 1000000;
constexpr int kEmptyJobs = 1000;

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

std::vector<float>& Output()
{
    static std::vector<float> v(kElements);
    return v;
}

inline void Kernel(size_t begin, size_t end)
{
    const float* in = Input().data();
    float* out = Output().data();
    for (size_t i = begin; i < end; ++i)
        out[i] = std::sqrt(in[i]) * 1.5f + in[i] * 0.25f;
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
    std::vector<JobFence> fences(kEmptyJobs);
    for (auto _ : state)
    {
        for (JobFence& f : fences)
            ScheduleJob(f, &EmptyJob, nullptr);
        for (JobFence& f : fences)
            SyncJobFence(f);
    }
    state.SetItemsProcessed(state.iterations() * kEmptyJobs);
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

struct BlockWork
{
    JobBlockRange ranges[16];
};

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
        tbb::parallel_for(tbb::blocked_range<size_t>(0, kElements, 4096),
                          [](const tbb::blocked_range<size_t>& r) { Kernel(r.begin(), r.end()); });
        benchmark::DoNotOptimize(Output().data());
    }
    state.SetItemsProcessed(state.iterations() * kElements);
}

BENCHMARK(BM_ScheduleAndCompleteEmptyJobs)->UseRealTime();
BENCHMARK(BM_ScheduleAndCompleteEmptyForEach)->UseRealTime();
BENCHMARK(BM_ParallelForSingleThreadLoop)->UseRealTime();
BENCHMARK(BM_ParallelForJobSystem)->UseRealTime();
BENCHMARK(BM_ParallelForTBB)->UseRealTime();

// Keeps each benchmark's real time per iteration for the ratios.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                m_Seconds[run.benchmark_name()] = run.real_accumulated_time / static_cast<double>(run.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
    double Seconds(const std::string& name) const
    {
        auto it = m_Seconds.find(name + "/real_time");
        return it != m_Seconds.end() ? it->second : 0.0;
    }

private:
    std::map<std::string, double> m_Seconds;
};
}

int main(int argc, char** argv)
{
    SetCurrentThreadAsMainThread();
    InitializeMainThreadMemory();
    CreateJobQueue();
    Input();
    Output();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const double single = reporter.Seconds("BM_ParallelForSingleThreadLoop");
    const double jobs = reporter.Seconds("BM_ParallelForJobSystem");
    const double tbb = reporter.Seconds("BM_ParallelForTBB");
    const double emptyJobs = reporter.Seconds("BM_ScheduleAndCompleteEmptyJobs");
    const double emptyForEach = reporter.Seconds("BM_ScheduleAndCompleteEmptyForEach");
    std::printf("\nworkers: %d\n", GetJobQueueThreadCount());
    if (emptyJobs > 0)
        std::printf("empty job, own fence, schedule and complete: %.1f ns per job\n", emptyJobs * 1e9 / kEmptyJobs);
    if (emptyForEach > 0)
        std::printf("empty job of a for-each group, schedule and complete: %.1f ns per job\n", emptyForEach * 1e9 / kEmptyJobs);
    if (single > 0 && jobs > 0)
        std::printf("parallel-for over 1e6: job system time / one-thread loop time = %.3f (speed-up %.2fx)\n", jobs / single, single / jobs);
    if (tbb > 0 && jobs > 0)
        std::printf("parallel-for over 1e6: job system time / oneTBB parallel_for time = %.3f\n", jobs / tbb);
    DestroyJobQueue();
    benchmark::Shutdown();
    return 0;
}
