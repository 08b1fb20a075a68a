#include "libkovra/vm/ThreadPool.h"

#include <initializer_list>

namespace kovra::vm::ThreadPool
{
    namespace
    {
        Limits g_Worker{"Worker Pool", 0, 0};
        Limits g_IO{"Async I/O Pool", 0, 0};
    }

    void ConfigureLimits(int32_t processors)
    {
        for (Limits* pool : {&g_Worker, &g_IO})
        {
            pool->minimum = processors;
            pool->maximum = processors * 10 + 20;
        }
    }

    const Limits& WorkerLimits() { return g_Worker; }
    const Limits& IOLimits() { return g_IO; }

    void Shutdown() {}
}
