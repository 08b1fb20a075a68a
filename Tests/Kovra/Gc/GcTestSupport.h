#pragma once
// Objects the tests make on a helper thread whose stack is gone before the collection, so no
// stray stack word keeps them alive.
#define GC_THREADS 1
#include <gc/gc.h>

#include <functional>

#include "libkovra/gc/GarbageCollector.h"
#include "libkovra/os/Threading.h"

inline void OnCollectorThread(const std::function<void()>& work)
{
    kovra::os::Thread thread;
    auto body = [](void* raw) {
        kovra::gc::GarbageCollector::RegisterThread(nullptr);
        (*static_cast<const std::function<void()>*>(raw))();
        kovra::gc::GarbageCollector::UnregisterThread();
    };
    thread.Run(body, const_cast<std::function<void()>*>(&work));
    thread.Join();
}
