// Compares the engine's allocators with the system allocator on the same workloads and prints
// each result as a ratio to the system allocator (below 1: faster than the system).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Allocator/DynamicHeapAllocator.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/MemoryPool.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/ThreadsafeLinearAllocator.h"
#include "Runtime/Threads/Mutex.h"

namespace
{
constexpr int kBatch = 256;

const std::vector<size_t>& Sizes()
{
    static const std::vector<size_t> sizes = [] {
        std::mt19937 rng(1234);
        std::vector<size_t> s(kBatch);
        for (size_t& v : s)
            v = 8 + rng() % 2041;  // 8 .. 2048
        return s;
    }();
    return sizes;
}

struct SystemAlloc
{
    void* Alloc(size_t size) { return std::malloc(size); }
    void Free(void* p, size_t) { std::free(p); }
};

struct HeapAlloc
{
    DynamicHeapAllocator<LowLevelAllocator> heap{1024 * 1024, 0, true, "bench"};
    void* Alloc(size_t size) { return heap.Allocate(size, 16); }
    void Free(void* p, size_t) { heap.Deallocate(p); }
};

// One pool per power-of-two size class, 16 to 2048 bytes.
struct PoolAlloc
{
    std::vector<std::unique_ptr<MemoryPool>> pools;
    PoolAlloc()
    {
        for (int size = 16; size <= 2048; size *= 2)
            pools.push_back(std::make_unique<MemoryPool>(false, "bench", size, 64 * 1024, kMemPoolAlloc));
    }
    static int Class(size_t size)
    {
        int c = 0;
        while ((size_t(16) << c) < size)
            ++c;
        return c;
    }
    void* Alloc(size_t size) { return pools[Class(size)]->Allocate(size); }
    void Free(void* p, size_t size) { pools[Class(size)]->Deallocate(p); }
};

// Pools belong to one thread; shared by two they need a lock.
struct LockedPoolAlloc : PoolAlloc
{
    Mutex mutex;
    void* Alloc(size_t size)
    {
        Mutex::AutoLock lock(mutex);
        return PoolAlloc::Alloc(size);
    }
    void Free(void* p, size_t size)
    {
        Mutex::AutoLock lock(mutex);
        PoolAlloc::Free(p, size);
    }
};

struct StackAlloc
{
    StackAllocator stack{1024 * 1024, "bench"};
    void* Alloc(size_t size) { return stack.Allocate(size, 16); }
    void Free(void* p, size_t) { stack.Deallocate(p); }
};

struct LinearAlloc
{
    ThreadsafeLinearAllocator linear{256 * 1024, 64, "bench"};
    void* Alloc(size_t size) { return linear.Allocate(size, 16); }
    void Free(void* p, size_t) { linear.Deallocate(p); }
};

// A batch of small objects, freed newest first (the pattern of temporary and short-lived objects).
template<class A>
void SmallObjects(benchmark::State& state)
{
    A a;
    void* blocks[kBatch];
    for (auto _ : state)
    {
        for (int i = 0; i < kBatch; ++i)
            blocks[i] = a.Alloc(32);
        benchmark::DoNotOptimize(blocks);
        for (int i = kBatch - 1; i >= 0; --i)
            a.Free(blocks[i], 32);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

// A batch of many sizes (8 to 2048 bytes), freed newest first.
template<class A>
void ManySizes(benchmark::State& state)
{
    A a;
    const std::vector<size_t>& sizes = Sizes();
    void* blocks[kBatch];
    for (auto _ : state)
    {
        for (int i = 0; i < kBatch; ++i)
            blocks[i] = a.Alloc(sizes[i]);
        benchmark::DoNotOptimize(blocks);
        for (int i = kBatch - 1; i >= 0; --i)
            a.Free(blocks[i], sizes[i]);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

// One thread allocates, another frees, through a single-producer single-consumer queue.
template<class A>
void ProducerConsumer(benchmark::State& state)
{
    A a;
    const std::vector<size_t>& sizes = Sizes();
    constexpr size_t kQueue = 1024;
    std::vector<std::atomic<void*>> queue(kQueue);
    std::atomic<bool> done{false};
    std::thread consumer([&] {
        size_t read = 0;
        for (;;)
        {
            void* p = queue[read % kQueue].exchange(nullptr, std::memory_order_acquire);
            if (p == nullptr)
            {
                if (done.load(std::memory_order_acquire) && queue[read % kQueue].load() == nullptr)
                    break;
                continue;
            }
            a.Free(p, sizes[read % kBatch]);
            ++read;
        }
    });
    size_t written = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < kBatch; ++i, ++written)
        {
            void* p = a.Alloc(sizes[written % kBatch]);
            std::atomic<void*>& slot = queue[written % kQueue];
            while (slot.load(std::memory_order_acquire) != nullptr)
            {
            }
            slot.store(p, std::memory_order_release);
        }
    }
    done.store(true);
    consumer.join();
    state.SetItemsProcessed(state.iterations() * kBatch);
}

// Keeps every run's time so that the ratios can be printed after the console report.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
        {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            std::string name = run.benchmark_name();
            const size_t suffix = name.find("/real_time");
            if (suffix != std::string::npos)
                name.erase(suffix);
            times[name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

typedef void (*Workload)(benchmark::State&);

void RegisterWorkload(const char* name, Workload system, Workload heap, Workload pool, Workload temp, const char* tempName)
{
    const std::string n = name;
    benchmark::RegisterBenchmark((n + "/System").c_str(), system)->UseRealTime();
    benchmark::RegisterBenchmark((n + "/DynamicHeap").c_str(), heap)->UseRealTime();
    benchmark::RegisterBenchmark((n + "/MemoryPool").c_str(), pool)->UseRealTime();
    benchmark::RegisterBenchmark((n + "/" + tempName).c_str(), temp)->UseRealTime();
}
}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RegisterWorkload("SmallObjects", &SmallObjects<SystemAlloc>, &SmallObjects<HeapAlloc>, &SmallObjects<PoolAlloc>, &SmallObjects<StackAlloc>, "TempStack");
    RegisterWorkload("ManySizes", &ManySizes<SystemAlloc>, &ManySizes<HeapAlloc>, &ManySizes<PoolAlloc>, &ManySizes<StackAlloc>, "TempStack");
    // Stack memory is freed on its own thread only: across threads, temporary memory is TempJobAlloc's.
    RegisterWorkload("ProducerConsumer", &ProducerConsumer<SystemAlloc>, &ProducerConsumer<HeapAlloc>, &ProducerConsumer<LockedPoolAlloc>,
                     &ProducerConsumer<LinearAlloc>, "TempJobLinear");
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nTime as a ratio to the system allocator (below 1.00: faster)\n");
    for (const auto& [name, time] : reporter.times)
    {
        const std::string workload = name.substr(0, name.find('/'));
        const auto system = reporter.times.find(workload + "/System");
        if (system == reporter.times.end() || system->second <= 0.0 || name == system->first)
            continue;
        std::printf("  %-32s %6.2f\n", name.c_str(), time / system->second);
    }
    benchmark::Shutdown();
    return 0;
}
