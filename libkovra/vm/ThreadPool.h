#pragma once
// The two thread pools ("Worker Pool", "Async I/O Pool") that run asynchronous delegate calls:
// BeginInvoke queues a call and returns its System.Runtime.Remoting.Messaging.AsyncResult,
// EndInvoke waits for it, raises its exception or copies back its by-reference arguments.
#include <cstdint>

#include "libkovra/metadata/Records.h"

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
    inline void Initialize(int32_t processors) { ConfigureLimits(processors); }

    // The call of the delegate with these arguments (boxed values or references, one per
    // parameter) runs on a pool thread; the callback, when not null, gets the result afterwards.
    KovraObject* Queue(KovraObject* delegate, void** arguments, KovraObject* callback, KovraObject* state);
    // Waits for the call and returns its result (boxed when a value), or raises its exception;
    // byRefs[k] receives the k-th by-reference argument. A second call on one result raises
    // System.InvalidOperationException.
    KovraObject* Wait(KovraObject* asyncResult, void** byRefs);

    // Stops the socket polling thread if it runs and waits for it to end.
    void Shutdown();
    bool PollingThreadRuns();

    // Live workers of a pool (false: the worker pool, true: the I/O pool), and their managed threads.
    int32_t WorkerCount(bool ioPool);
    KovraObject* WorkerAt(bool ioPool, int32_t index);
    // Sets a pool's limits (tests and start-up).
    void SetLimits(bool ioPool, int32_t minimum, int32_t maximum);
    // The completed flag of a result, read with acquire order.
    bool IsCompleted(KovraObject* asyncResult);
}
