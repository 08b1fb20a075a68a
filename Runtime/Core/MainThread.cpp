#include "Runtime/Core/MainThread.h"

#include <atomic>
#include <pthread.h>

namespace MainThreadState
{
std::atomic<pthread_t> g_Thread{};
std::atomic<bool> g_Set{false};
}

void SetCurrentThreadAsMainThread()
{
    MainThreadState::g_Thread.store(pthread_self());
    MainThreadState::g_Set.store(true);
}

namespace
{
// The thread that loads the program is the main thread until engine start-up says again.
struct RecordMainThreadAtLoad
{
    RecordMainThreadAtLoad() { SetCurrentThreadAsMainThread(); }
} s_RecordMainThreadAtLoad;
}
