#include "Runtime/Threads/MainThread.h"

#include <atomic>
#include <pthread.h>

namespace
{
std::atomic<pthread_t> s_MainThread{};
std::atomic<bool> s_MainThreadSet{false};
}

void SetCurrentThreadAsMainThread()
{
    s_MainThread.store(pthread_self());
    s_MainThreadSet.store(true);
}

bool CurrentThreadIsMainThread()
{
    return s_MainThreadSet.load() && pthread_equal(s_MainThread.load(), pthread_self());
}

namespace
{
// The thread that loads the program is the main thread until engine start-up says again.
struct RecordMainThreadAtLoad
{
    RecordMainThreadAtLoad() { SetCurrentThreadAsMainThread(); }
} s_RecordMainThreadAtLoad;
}
