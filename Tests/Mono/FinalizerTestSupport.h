#pragma once
// Running managed finalisers from a test: one collection, then the finaliser pass it queued.
#include <chrono>
#include <cstdint>
#include <thread>

#include "Runtime/Mono/ScriptingApi.h"
#include "libkovra/gc/GarbageCollector.h"

// Collections run only here, while the finalizer thread waits: a thread inside a finaliser may hold
// back the collector's stop signal under ThreadSanitizer. The deadline only guards against a hang.
inline void CollectAndFinalize()
{
    using kovra::gc::GarbageCollector;
    const uint32_t passes = GarbageCollector::FinalizerPassCount();
    GarbageCollector::Enable();
    ScriptingCollectGarbage();
    GarbageCollector::Disable();
    GarbageCollector::NotifyFinalizers();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (GarbageCollector::FinalizerPassCount() == passes && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
}
