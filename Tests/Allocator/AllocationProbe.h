#pragma once
// The largest single allocation (malloc or new, any thread) made while a probe is alive. The
// sanitizer builds that the test command uses see every allocation through their allocator's
// hooks; other builds see none, and Largest() stays 0.
#include <atomic>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizer runtimes' own entry (GCC ships no header for it).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));
#define PALVO_ALLOCATION_PROBE 1
#endif

class AllocationProbe
{
public:
    AllocationProbe()
    {
#ifdef PALVO_ALLOCATION_PROBE
        static const bool installed = __sanitizer_install_malloc_and_free_hooks(&OnMalloc, &OnFree) != 0;
        (void)installed;
#endif
        Largest().store(0);
        Active().store(true);
    }
    ~AllocationProbe() { Active().store(false); }
    AllocationProbe(const AllocationProbe&) = delete;
    AllocationProbe& operator=(const AllocationProbe&) = delete;

    size_t LargestAllocation() const { return Largest().load(); }

private:
    static std::atomic<size_t>& Largest()
    {
        static std::atomic<size_t> largest{0};
        return largest;
    }
    static std::atomic<bool>& Active()
    {
        static std::atomic<bool> active{false};
        return active;
    }
    static void OnMalloc(const volatile void*, size_t size)
    {
        if (!Active().load(std::memory_order_relaxed))
            return;
        size_t seen = Largest().load(std::memory_order_relaxed);
        while (size > seen && !Largest().compare_exchange_weak(seen, size))
        {
        }
    }
    static void OnFree(const volatile void*) {}
};
