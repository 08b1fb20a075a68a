/*
 * Runs an entry function on a POSIX thread and tracks it through two atomic flags: one says the
 * entry is still running, the other asks it to stop. Launch sets the flags and creates the thread,
 * StartRoutine runs the entry between allocator setup and cleanup, and WaitForExit can raise the
 * stop request before it joins. The request is cooperative, so an entry that does not poll
 * IsQuitSignaled holds WaitForExit until it returns by itself. Join before launching the same
 * object again, because the handle is overwritten.
 */
#include "Runtime/Threads/Thread.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <sched.h>

#include "Platform/Threads/PlatformThreads.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Logging/LogAssert.h"

void* Thread::StartRoutine(void* argument)
{
    Thread* thread = static_cast<Thread*>(argument);
    GetMemoryManager().ThreadInitialize(0);
    if (thread->m_Name != nullptr)
        PalvoSetCurrentThreadName(thread->m_Name);
    void* result = thread->m_Entry(thread->m_UserData);
    // Sequentially consistent stores carry the full barrier the flags need.
    thread->m_Running.store(false, std::memory_order_seq_cst);
    GetMemoryManager().ThreadCleanup();
    return result;
}

void PlatformThread::Create(Thread* thread, size_t stackSize, int32_t processorHint)
{
    processor = processorHint;
    pthread_attr_t attributes;
    pthread_attr_t* used = nullptr;
    if (stackSize != 0 && pthread_attr_init(&attributes) == 0)
    {
        pthread_attr_setstacksize(&attributes, stackSize);
        used = &attributes;
    }
    const int error = pthread_create(&handle, used, &Thread::StartRoutine, thread);
    if (used != nullptr)
        pthread_attr_destroy(used);
    if (error != 0)
    {
        char text[64];
        std::snprintf(text, sizeof(text), "Error creating thread: %d", error);
        ErrorString(text);
        // hasHandle is not set on this path, so a later WaitForExit has nothing to join.
        thread->m_Running.store(false);
        return;
    }
    hasHandle = true;
    int policy = 0;
    sched_param parameters{};
    // Taken before the priority is changed, since kNormalPriority goes back to this value. A level
    // set before Launch was only recorded and takes effect just below.
    if (pthread_getschedparam(handle, &policy, &parameters) == 0)
        defaultPriority = parameters.sched_priority;
    if (thread->m_Priority != kNormalPriority)
        ApplyPriority(thread);
}

int Thread::ComputeSchedulingPriority(int32_t priority, int minimum, int maximum, int defaultPriority)
{
    switch (priority)
    {
        case kHighPriority:
            return maximum;
        case kNormalPriority:
            return defaultPriority;
        case kBelowNormalPriority:
            // Halfway between lowest and default: with a minimum of 1 and a default of 50 this is
            // 1 + 49 / 2 = 25.
            return minimum + (defaultPriority - minimum) / 2;
        default:
            return minimum;
    }
}

void PlatformThread::ApplyPriority(const Thread* thread)
{
    if (!hasHandle)
        return;
    int policy = 0;
    sched_param parameters{};
    if (pthread_getschedparam(handle, &policy, &parameters) != 0)
        return;
    const int minimum = sched_get_priority_min(policy);
    const int maximum = sched_get_priority_max(policy);
    const int wanted = Thread::ComputeSchedulingPriority(thread->m_Priority, minimum, maximum, defaultPriority);
    // Where the policy's range is 0 to 0, as with Linux's default policy, the levels all map to 0
    // and no call is made.
    if (wanted != parameters.sched_priority)
    {
        parameters.sched_priority = wanted;
        pthread_setschedparam(handle, policy, &parameters);
    }
}

void PlatformThread::Join(const Thread* thread)
{
    if (!hasHandle)
        return;
    const bool self = pthread_equal(handle, pthread_self());
    if (self)
    {
        char text[256];
        std::snprintf(text, sizeof(text), "***Thread '%s' tried to join itself!***", thread->m_Name != nullptr ? thread->m_Name : "");
        ErrorString(text);
    }
    const int error = pthread_join(handle, nullptr);
    if (error != 0)
    {
        char text[64];
        std::snprintf(text, sizeof(text), "Error joining threads: %d", error);
        ErrorString(text);
        // Nobody can join it once the handle is cleared: let its resources go when it ends.
        if (self)
            pthread_detach(handle);
    }
    // Turns a second WaitForExit into a no-op; joining the same handle twice is undefined.
    hasHandle = false;
}

void Thread::Launch(EntryFunction entry, void* userData, size_t stackSize, int32_t processor)
{
    m_Quit.store(false, std::memory_order_seq_cst);
    m_Entry = entry;
    m_UserData = userData;
    // Set before the thread exists: a short entry could otherwise finish and clear the flag first,
    // and the thread would look running until joined.
    m_Running.store(true, std::memory_order_seq_cst);
    m_Thread.Create(this, stackSize, processor);
}

void Thread::SignalQuit()
{
    m_Quit.store(true, std::memory_order_seq_cst);
}

void Thread::WaitForExit(bool signalQuit)
{
    if (IsRunning() && signalQuit)
        SignalQuit();
    m_Thread.Join(this);
    m_Running.store(false, std::memory_order_seq_cst);
}

void Thread::SetPriority(int32_t priority)
{
    if (priority == m_Priority)
        return;
    m_Priority = priority;
    if (IsRunning())
        m_Thread.ApplyPriority(this);
}

timespec Thread::SleepDuration(double seconds)
{
    const float asFloat = static_cast<float>(seconds);
    // 1.5 gives 1 second and 500000 microseconds; a fraction under one microsecond is cut to 0.
    const double whole = std::floor(asFloat);
    const long microseconds = static_cast<long>((asFloat - whole) * 1000000.0);
    timespec duration;
    duration.tv_sec = static_cast<time_t>(whole);
    duration.tv_nsec = microseconds * 1000;
    return duration;
}

void Thread::Sleep(double seconds)
{
    timespec remaining = SleepDuration(seconds);
    // A signal ends nanosleep early with the time left in remaining, so the loop sleeps only that
    // rest.
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR)
    {
    }
}
