#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <pthread.h>

class Thread;

enum ThreadPriority : int32_t
{
    kLowPriority = 0,
    kBelowNormalPriority = 1,
    kNormalPriority = 2,
    kHighPriority = 4,
};

// The POSIX side of a Thread: its handle and the scheduler priority it was created with.
struct PlatformThread
{
    pthread_t handle{};
    bool hasHandle = false;
    int32_t defaultPriority = 0;
    int32_t processor = -1;  // recorded only; this platform does not pin threads

    void Create(Thread* thread, size_t stackSize, int32_t processor);
    void ApplyPriority(const Thread* thread);
    void Join(const Thread* thread);
};

// An engine thread over a POSIX thread. Its start routine gives the thread its temporary allocator,
// names it, runs the entry function and hands the allocator back.
class Thread
{
public:
    typedef void* (*EntryFunction)(void* userData);

    Thread() = default;
    ~Thread() = default;  // releases nothing: the owner joins first
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    void Launch(EntryFunction entry, void* userData, size_t stackSize = 0, int32_t processor = -1);
    void WaitForExit(bool signalQuit = true);
    void SignalQuit();
    bool IsQuitSignaled() const { return m_Quit.load(std::memory_order_acquire); }
    bool IsRunning() const { return m_Running.load(std::memory_order_acquire); }

    void SetPriority(int32_t priority);
    int32_t GetPriority() const { return m_Priority; }
    // The name is kept by pointer; pass text that outlives the thread.
    void SetName(const char* name) { m_Name = name; }
    const char* GetName() const { return m_Name; }

    static void Sleep(double seconds);
    static pthread_t GetCurrentThreadID() { return pthread_self(); }

    // The scheduler priority a priority level maps to, given the policy's range and the default.
    static int ComputeSchedulingPriority(int32_t priority, int minimum, int maximum, int defaultPriority);
    // What Sleep hands to nanosleep.
    static timespec SleepDuration(double seconds);

private:
    friend struct PlatformThread;
    static void* StartRoutine(void* thread);

    PlatformThread m_Thread;
    void* m_UserData = nullptr;
    EntryFunction m_Entry = nullptr;
    std::atomic<bool> m_Running{false};
    std::atomic<bool> m_Quit{false};
    int32_t m_Priority = kNormalPriority;
    const char* m_Name = nullptr;
};
