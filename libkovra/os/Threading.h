#pragma once
// Wait objects with Windows semantics (owned recursive mutexes, manual- and auto-reset events,
// counted semaphores), threads with interruptible waits, thread-local values, the last-error slot.
#include <cstddef>
#include <cstdint>
#include <pthread.h>

namespace kovra::os
{
enum WaitStatus : int
{
    kWaitSignaled = 0,
    kWaitFailed = 1,
    kWaitTimeout = 2,
};

constexpr uint32_t kInfinite = 0xFFFFFFFFu;

struct WaitObject;

class Event
{
public:
    explicit Event(bool manualReset = false, bool initiallySet = false);
    ~Event();
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    void Set();
    void Reset();
    WaitStatus Wait(bool interruptible = false);
    WaitStatus Wait(uint32_t timeoutMs, bool interruptible);

private:
    WaitObject* m_Object;
};

class Mutex
{
public:
    explicit Mutex(bool initiallyOwned = false);
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;
    void Lock(bool interruptible = false);
    bool TryLock(uint32_t timeoutMs, bool interruptible);
    void Unlock();

private:
    WaitObject* m_Object;
};

class Semaphore
{
public:
    Semaphore(uint32_t initialCount, uint32_t maximumCount);
    ~Semaphore();
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;
    bool Post(uint32_t releaseCount = 1, uint32_t* previousCount = nullptr);
    WaitStatus Wait(bool interruptible = false);
    WaitStatus Wait(uint32_t timeoutMs, bool interruptible);

private:
    WaitObject* m_Object;
};

// Plain recursive mutex.
class FastMutex
{
public:
    FastMutex();
    ~FastMutex();
    FastMutex(const FastMutex&) = delete;
    FastMutex& operator=(const FastMutex&) = delete;
    void Lock();
    void Unlock();

private:
    pthread_mutex_t* m_Mutex;
};

class FastMutexLock
{
public:
    explicit FastMutexLock(FastMutex& mutex) : m_Mutex(mutex) { m_Mutex.Lock(); }
    ~FastMutexLock() { m_Mutex.Unlock(); }
    FastMutexLock(const FastMutexLock&) = delete;
    FastMutexLock& operator=(const FastMutexLock&) = delete;

private:
    FastMutex& m_Mutex;
};

// Waitable handles as the class library's wait handles see them (a managed WaitHandle holds a
// pointer to one). Waits are interruptible; the one without a limit answers true.
class Handle
{
public:
    Handle() = default;
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    virtual ~Handle() = default;
    virtual bool Wait() = 0;
    // True when the object was obtained within the limit.
    virtual bool Wait(uint32_t timeoutMs) = 0;
    virtual void Signal() = 0;
};

class MutexHandle : public Handle
{
public:
    explicit MutexHandle(Mutex* mutex) : m_Mutex(mutex) {}
    ~MutexHandle() override { delete m_Mutex; }
    bool Wait() override
    {
        m_Mutex->Lock(true);
        return true;
    }
    bool Wait(uint32_t timeoutMs) override { return m_Mutex->TryLock(timeoutMs, true); }
    void Signal() override { m_Mutex->Unlock(); }
    Mutex* Get() { return m_Mutex; }

private:
    Mutex* m_Mutex;
};

class EventHandle : public Handle
{
public:
    explicit EventHandle(Event* event) : m_Event(event) {}
    ~EventHandle() override { delete m_Event; }
    bool Wait() override
    {
        m_Event->Wait(true);
        return true;
    }
    bool Wait(uint32_t timeoutMs) override { return m_Event->Wait(timeoutMs, true) != kWaitTimeout; }
    void Signal() override { m_Event->Set(); }
    Event* Get() { return m_Event; }

private:
    Event* m_Event;
};

struct ThreadImpl;

class Thread
{
public:
    enum State : int
    {
        kCreated = 0,
        kRunning = 1,
        kFinished = 3,
    };
    using StartFunc = void (*)(void* argument);
    using CleanupFunc = void* (*)(void* argument);
    using UserCallback = void (*)(void* argument);

    Thread();
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // 0 on success, 31 when the thread could not be created.
    int Run(StartFunc function, void* argument);
    // 0 when the thread has finished, 1 on failure or time-out.
    int Join();
    int Join(uint32_t timeoutMs);
    // Only the calling thread can name itself; naming another thread does nothing.
    void SetName(const char* name);
    void SetStackSize(size_t bytes);
    void SetCleanupFunction(CleanupFunc function, void* argument);
    // The callback runs on this thread the next time it waits interruptibly.
    void QueueCallback(UserCallback function, void* argument);
    void SetPriority(int) {}

    State GetState() const;
    pthread_t GetNativeHandle() const;

    static void Sleep(uint32_t ms, bool interruptible = false);
    // The calling thread's object, adopting threads this layer did not start.
    static Thread* GetCurrentThread();
    static uint64_t CurrentThreadId();
    // The calling thread leaves the runtime: its current-thread value is cleared (and an adopted
    // thread's object freed).
    static void DetachCurrentThread();

private:
    friend struct ThreadStart;
    friend struct WaitRunner;
    ThreadImpl* m_Impl;
};

class ThreadLocalValue
{
public:
    ThreadLocalValue();
    ~ThreadLocalValue();
    ThreadLocalValue(const ThreadLocalValue&) = delete;
    ThreadLocalValue& operator=(const ThreadLocalValue&) = delete;
    // 0 on success, 31 on failure.
    int SetValue(void* value);
    void* GetValue() const;

private:
    pthread_key_t m_Key;
};

void SetLastError(uint32_t code);
uint32_t GetLastError();
}
