#pragma once

#include <pthread.h>

#include <atomic>

// The main thread is the one that ran engine static start (and again engine initialisation).
void SetCurrentThreadAsMainThread();

namespace MainThreadState
{
extern std::atomic<pthread_t> g_Thread;
extern std::atomic<bool> g_Set;
}

// Inline: code that runs on every call (the sound code's check) tests it cheaply.
inline bool CurrentThreadIsMainThread()
{
    return MainThreadState::g_Set.load() && pthread_equal(MainThreadState::g_Thread.load(), pthread_self());
}
