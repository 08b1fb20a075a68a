// Compares the engine's allocators with the system allocator (glibc malloc) and with mimalloc on
// the same workloads: small objects, mixed sizes, and blocks freed on another thread, plus the
// 99.9th percentile of single allocation-and-free latencies. The engine's own path is the
// labelled one (NewLabelled/FreeLabelled after memory set-up, served by PalvoDefaultAllocator);
// the dynamic heap is what serves allocations before set-up and after clean-up.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Benchmarks/Common/RatioReport.h"
#include "Runtime/Core/Allocator/DynamicHeapAllocator.h"
#include "Runtime/Core/Allocator/LowLevelAllocator.h"
#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Allocator/MemoryPool.h"
#include "Runtime/Core/Allocator/PalvoDefaultAllocator.h"
#include "Runtime/Core/Allocator/StackAllocator.h"
#include "Runtime/Core/Allocator/ThreadsafeLinearAllocator.h"
#include "Runtime/Core/MainThread.h"
#include "Runtime/Core/Mutex.h"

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

// What the default allocator must do at the least for every block: a system block of the request
// plus alignment - 1 + 8 header bytes, and the allocator's recursive mutex taken once per call
// (for its counters and registry). The rest of its cost is the registry, the header and the
// counters themselves.
struct SystemPaddedLocked
{
    Mutex mutex;
    void* Alloc(size_t size)
    {
        void* p = std::malloc(size + 16 - 1 + 8);
        Mutex::AutoLock lock(mutex);
        benchmark::DoNotOptimize(p);
        return p;
    }
    void Free(void* p, size_t)
    {
        {
            Mutex::AutoLock lock(mutex);
            benchmark::DoNotOptimize(p);
        }
        std::free(p);
    }
};

struct SystemPadded
{
    void* Alloc(size_t size) { return std::malloc(size + 16 - 1 + 8); }
    void Free(void* p, size_t) { std::free(p); }
};

// mimalloc's shared library replaces malloc and free for the whole process when linked, which
// would turn the glibc column into a second mimalloc one: it is opened privately instead, and
// only its own entry points are called.
struct Mimalloc
{
    void* (*malloc)(size_t) = nullptr;
    void (*free)(void*) = nullptr;
    Mimalloc()
    {
        void* library = dlopen("libmimalloc.so.2", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
        {
            std::fprintf(stderr, "mimalloc: %s\n", dlerror());
            std::abort();
        }
        malloc = reinterpret_cast<void* (*)(size_t)>(dlsym(library, "mi_malloc"));
        free = reinterpret_cast<void (*)(void*)>(dlsym(library, "mi_free"));
        if (malloc == nullptr || free == nullptr)
            std::abort();
    }
};

const Mimalloc& GetMimalloc()
{
    static const Mimalloc mimalloc;
    return mimalloc;
}

struct MiAlloc
{
    const Mimalloc& mi = GetMimalloc();
    void* Alloc(size_t size) { return mi.malloc(size); }
    void Free(void* p, size_t) { mi.free(p); }
};

// The engine's default path: what PALVO_NEW and PALVO_MALLOC reach after memory set-up.
struct LabelledAlloc
{
    void* Alloc(size_t size) { return NewLabelled(size, kMemDefault, 16, __FILE__, __LINE__); }
    void Free(void* p, size_t) { FreeLabelled(p, kMemDefault); }
};

// The allocator behind the default labels, called directly.
struct DefaultAlloc
{
    PalvoDefaultAllocator<LowLevelAllocator> allocator{"bench"};
    void* Alloc(size_t size) { return allocator.Allocate(size, 16); }
    void Free(void* p, size_t) { allocator.Deallocate(p); }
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

// Each allocation and its free timed on their own over mixed sizes; the counter is the 99.9th
// percentile in nanoseconds (the clock's own cost is in every sample, for every allocator alike).
template<class A>
void Latency(benchmark::State& state)
{
    A a;
    const std::vector<size_t>& sizes = Sizes();
    std::vector<double> samples;
    samples.reserve(1 << 22);
    void* blocks[kBatch];
    for (auto _ : state)
    {
        for (int i = 0; i < kBatch; ++i)
        {
            const auto start = std::chrono::steady_clock::now();
            blocks[i] = a.Alloc(sizes[i]);
            const auto end = std::chrono::steady_clock::now();
            if (samples.size() < samples.capacity())
                samples.push_back(std::chrono::duration<double, std::nano>(end - start).count());
        }
        benchmark::DoNotOptimize(blocks);
        for (int i = 0; i < kBatch; ++i)
        {
            const auto start = std::chrono::steady_clock::now();
            a.Free(blocks[i], sizes[i]);
            const auto end = std::chrono::steady_clock::now();
            if (samples.size() < samples.capacity())
                samples.push_back(std::chrono::duration<double, std::nano>(end - start).count());
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    if (!samples.empty())
    {
        const size_t at = samples.size() * 999 / 1000;
        std::nth_element(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(at), samples.end());
        state.counters["p99.9_ns"] = samples[at];
    }
}

typedef void (*Workload)(benchmark::State&);

struct Variant
{
    const char* name;
    Workload workload;
};

void Register(const char* workload, std::initializer_list<Variant> variants)
{
    for (const Variant& v : variants)
    {
        std::string name = workload;
        name.append("/").append(v.name);
        benchmark::RegisterBenchmark(name.c_str(), v.workload)->UseRealTime();
    }
}
}

int main(int argc, char** argv)
{
    // The engine's allocators exist once the main thread's memory is set up.
    SetCurrentThreadAsMainThread();
    InitializeMainThreadMemory();
    Register("SmallObjects", {{"System", &SmallObjects<SystemAlloc>}, {"Mimalloc", &SmallObjects<MiAlloc>}, {"Labelled", &SmallObjects<LabelledAlloc>},
                              {"DefaultAllocator", &SmallObjects<DefaultAlloc>}, {"DynamicHeap", &SmallObjects<HeapAlloc>},
                              {"MemoryPool", &SmallObjects<PoolAlloc>}, {"TempStack", &SmallObjects<StackAlloc>}});
    Register("ManySizes", {{"System", &ManySizes<SystemAlloc>}, {"Mimalloc", &ManySizes<MiAlloc>}, {"Labelled", &ManySizes<LabelledAlloc>},
                           {"SystemPadded", &ManySizes<SystemPadded>}, {"SystemPaddedLocked", &ManySizes<SystemPaddedLocked>},
                           {"DefaultAllocator", &ManySizes<DefaultAlloc>}, {"DynamicHeap", &ManySizes<HeapAlloc>},
                           {"MemoryPool", &ManySizes<PoolAlloc>}, {"TempStack", &ManySizes<StackAlloc>}});
    // Stack memory is freed on its own thread only: across threads, temporary memory is TempJobAlloc's.
    Register("ProducerConsumer", {{"System", &ProducerConsumer<SystemAlloc>}, {"Mimalloc", &ProducerConsumer<MiAlloc>},
                                  {"Labelled", &ProducerConsumer<LabelledAlloc>}, {"DefaultAllocator", &ProducerConsumer<DefaultAlloc>},
                                  {"DynamicHeap", &ProducerConsumer<HeapAlloc>}, {"MemoryPool", &ProducerConsumer<LockedPoolAlloc>},
                                  {"TempJobLinear", &ProducerConsumer<LinearAlloc>}});
    Register("Latency", {{"System", &Latency<SystemAlloc>}, {"Mimalloc", &Latency<MiAlloc>}, {"Labelled", &Latency<LabelledAlloc>}});

    std::vector<BenchRatios::Comparison> comparisons;
    for (const char* workload : {"SmallObjects", "ManySizes", "ProducerConsumer"})
    {
        const std::string w = workload;
        comparisons.push_back({w + ", engine labelled path / glibc malloc", w + "/Labelled", w + "/System", "report"});
        comparisons.push_back({w + ", engine labelled path / mimalloc", w + "/Labelled", w + "/Mimalloc", "report"});
        comparisons.push_back({w + ", mimalloc / glibc malloc", w + "/Mimalloc", w + "/System", "report"});
        comparisons.push_back({w + ", dynamic heap / glibc malloc", w + "/DynamicHeap", w + "/System", "report"});
        comparisons.push_back({w + ", memory pool / glibc malloc", w + "/MemoryPool", w + "/System", "report"});
    }
    comparisons.push_back({"ManySizes, glibc malloc of the default allocator's system sizes under its mutex / glibc malloc", "ManySizes/SystemPaddedLocked",
                           "ManySizes/System", "report"});
    // The labelled path's header, pointer registry and recursive mutex are its contract; the fair
    // reference pays for the same padded sizes under the same kind of lock.
    comparisons.push_back({"ManySizes, engine labelled path / glibc malloc of its system sizes under its mutex", "ManySizes/Labelled",
                           "ManySizes/SystemPaddedLocked",
                           "<= 1.3; prescribed: the default allocator's pointer registry (four levels, set and cleared per block) and its counters"});
    comparisons.push_back({"p99.9 latency, engine labelled path / glibc malloc", "Latency/Labelled", "Latency/System", "report", "p99.9_ns"});
    comparisons.push_back({"p99.9 latency, mimalloc / glibc malloc", "Latency/Mimalloc", "Latency/System", "report", "p99.9_ns"});
    return BenchRatios::RunAndPrintRatios(argc, argv, comparisons);
}
