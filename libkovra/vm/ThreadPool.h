#pragma once
// The thread pools' names and thread limits, set at start-up from the processor count.
#include <cstdint>

namespace kovra::vm::ThreadPool
{
    struct Limits
    {
        const char* name;
        int32_t minimum;
        int32_t maximum;
    };

    // Both pools: the processor count at least, ten times it plus twenty at most.
    void ConfigureLimits(int32_t processors);
    const Limits& WorkerLimits();
    const Limits& IOLimits();

    // Stops the socket polling thread if it runs and waits for it to end.
    void Shutdown();
}
