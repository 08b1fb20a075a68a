/*
 * Builds events, mutexes and semaphores on one WaitObject, a pthread mutex and condition guarding
 * a count, where 0 means a waiter must block. Their waits go through WaitOn, which blocks until
 * the count is nonzero or the deadline passes and then consumes the signal as the kind requires.
 * An interruptible wait also runs callbacks queued for its thread: QueueCallback appends to the
 * thread's list and wakes the object recorded in blockedIn. Threads run detached, so joining means
 * waiting on an event that the thread's entry function sets. Where both are held, the wait-list
 * mutex is taken before an object's mutex.
 */
#include "libkovra/os/Threading.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <deque>
#include <mutex>
#include <utility>

#include "libkovra/os/Time.h"

namespace kovra::os
{
enum WaitObjectKind : uint32_t
{
    kKindMutex = 0,
    kKindManualEvent = 1,
    kKindAutoEvent = 2,
    kKindSemaphore = 3,
};

// The kind decides only how a successful wait consumes the count. owner and recursion have meaning
// for mutexes, and maximum is read only by Semaphore::Post.
struct WaitObject
{
    uint32_t kind;
    pthread_mutex_t mutex;
    pthread_cond_t condition;
    uint32_t count;
    uint32_t waiters;
    Thread* owner;
    uint32_t recursion;
    uint32_t maximum;
};

struct ThreadImpl
{
    std::atomic<int> state{Thread::kCreated};
    pthread_t handle{};
    Event* joinEvent = nullptr;
    Thread::CleanupFunc cleanup = nullptr;
    void* cleanupArgument = nullptr;
    // The object this thread is blocked on in an interruptible wait, else null; QueueCallback
    // reads it from other threads.
    std::atomic<WaitObject*> blockedIn{nullptr};
    std::mutex callbackMutex;
    std::deque<std::pair<Thread::UserCallback, void*>> callbacks;
    size_t stackSize = 0x100000;
    bool adopted = false;
};

namespace
{
// Process-wide objects; never destroyed, so threads still running at exit find them intact.
struct Globals
{
    pthread_mutex_t waitListMutex = PTHREAD_MUTEX_INITIALIZER;
    ThreadLocalValue currentThread;
    ThreadLocalValue lastError;
    Event* sleepEvent = nullptr;
};

Globals& G()
{
    static Globals* globals = [] {
        Globals* g = new Globals();
        g->sleepEvent = new Event(false, false);
        return g;
    }();
    return *globals;
}

// Created at start-up so that the first waits from several threads do not race to build it.
[[maybe_unused]] const Globals& g_EagerGlobals = G();

WaitObject* CreateWaitObject(uint32_t kind, uint32_t count, uint32_t maximum)
{
    WaitObject* o = new WaitObject();
    o->kind = kind;
    pthread_mutex_init(&o->mutex, nullptr);
    pthread_condattr_t attributes;
    pthread_condattr_init(&attributes);
    // Must match the clock DeadlineAfter reads; on the default real-time clock the absolute
    // deadlines would mean a different moment.
    pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
    pthread_cond_init(&o->condition, &attributes);
    pthread_condattr_destroy(&attributes);
    o->count = count;
    o->waiters = 0;
    o->owner = nullptr;
    o->recursion = 0;
    o->maximum = maximum;
    return o;
}

void DestroyWaitObject(WaitObject* o)
{
    // Under the wait-list mutex: a callback being queued may be waking this object's waiters.
    pthread_mutex_lock(&G().waitListMutex);
    pthread_cond_destroy(&o->condition);
    pthread_mutex_destroy(&o->mutex);
    delete o;
    pthread_mutex_unlock(&G().waitListMutex);
}

void RunCallbacks(ThreadImpl* impl)
{
    for (;;)
    {
        std::pair<Thread::UserCallback, void*> entry;
        {
            std::lock_guard<std::mutex> lock(impl->callbackMutex);
            if (impl->callbacks.empty())
                return;
            // The entry is removed before it runs and the lock is not held during the call, so a
            // callback may queue another, which this same loop runs, and one that throws is not
            // run twice.
            entry = impl->callbacks.front();
            impl->callbacks.pop_front();
        }
        entry.first(entry.second);
    }
}

bool HasCallbacks(ThreadImpl* impl)
{
    std::lock_guard<std::mutex> lock(impl->callbackMutex);
    return !impl->callbacks.empty();
}

// The deadline is fixed once, on the clock the condition waits on, so that a wait woken early
// (callbacks, spurious wake-ups) never ends before its whole time-out has passed.
timespec DeadlineAfter(uint32_t ms)
{
    timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += ms / 1000;
    deadline.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
    // Keeps tv_nsec below one second, as the timed wait requires: 1250 ms added to 10.9 s gives 11
    // s and 1150000000 ns, carried to 12 s and 150000000 ns.
    if (deadline.tv_nsec >= 1000000000L)
    {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    return deadline;
}
}

struct WaitRunner
{
    static ThreadImpl* ImplOf(Thread* thread) { return thread->m_Impl; }
};

namespace
{
// Runs the thread's queued callbacks with the object's mutex released; an exception from a
// callback leaves the wait after the blocked-in record is cleared.
void RunCallbacksUnlocked(WaitObject* o, ThreadImpl* impl)
{
    pthread_mutex_unlock(&o->mutex);
    try
    {
        RunCallbacks(impl);
    }
    catch (...)
    {
        impl->blockedIn.store(nullptr);
        throw;
    }
    pthread_mutex_lock(&o->mutex);
}

// Gives kWaitSignaled once the count has been consumed; newOwner is recorded only for mutexes. A
// zero time-out just tests the object and runs no callbacks. The caller must not hold the object's
// mutex, which is locked here.
WaitStatus WaitOn(WaitObject* o, uint32_t timeout, bool interruptible, Thread* newOwner)
{
    ThreadImpl* impl = interruptible ? WaitRunner::ImplOf(Thread::GetCurrentThread()) : nullptr;
    if (interruptible && timeout != 0)
        RunCallbacks(impl);

    pthread_mutex_lock(&o->mutex);
    if (o->count == 0)
    {
        if (timeout == 0)
        {
            pthread_mutex_unlock(&o->mutex);
            return kWaitTimeout;
        }
        WaitStatus result = kWaitSignaled;
        const timespec deadline = DeadlineAfter(timeout == kInfinite ? 0 : timeout);
        if (interruptible)
        {
            // Recorded so that QueueCallback can find the condition to wake. It has to be cleared
            // before the wait returns, since the object may be destroyed afterwards.
            impl->blockedIn.store(o);
            RunCallbacksUnlocked(o, impl);
        }
        for (;;)
        {
            // Looped because a wake-up proves nothing: another waiter may have consumed the
            // signal, or the wake-up came for a callback.
            while (o->count == 0)
            {
                if (timeout == kInfinite)
                {
                    ++o->waiters;
                    int error = pthread_cond_wait(&o->condition, &o->mutex);
                    --o->waiters;
                    if (error != 0)
                    {
                        result = kWaitFailed;
                        break;
                    }
                }
                else
                {
                    ++o->waiters;
                    int error = pthread_cond_timedwait(&o->condition, &o->mutex, &deadline);
                    --o->waiters;
                    // A signal that raced the time-out is taken, so a semaphore's wake-up is not lost.
                    if (error == ETIMEDOUT)
                    {
                        if (o->count == 0)
                            result = kWaitTimeout;
                        break;
                    }
                    if (error != 0)
                    {
                        result = kWaitFailed;
                        break;
                    }
                }
                if (interruptible)
                    RunCallbacksUnlocked(o, impl);
            }
            if (interruptible)
            {
                impl->blockedIn.store(nullptr);
                if (HasCallbacks(impl))
                {
                    RunCallbacksUnlocked(o, impl);
                    // Another waiter may have taken the signal meanwhile: wait again.
                    if (result == kWaitSignaled && o->count == 0)
                    {
                        impl->blockedIn.store(o);
                        continue;
                    }
                }
            }
            break;
        }
        if (result != kWaitSignaled)
        {
            pthread_mutex_unlock(&o->mutex);
            return result;
        }
    }

    switch (o->kind)
    {
        case kKindMutex:
            o->count = 0;
            o->owner = newOwner;
            o->recursion = 1;
            break;
        case kKindAutoEvent: o->count = 0; break;
        case kKindSemaphore:
            // Post signals one waiter, so each one that takes a unit wakes the next while units
            // remain: after Post(3) with three waiters the count goes 3, 2, 1, 0 and the chain
            // stops.
            --o->count;
            if (o->count > 0 && o->waiters > 0)
                pthread_cond_signal(&o->condition);
            break;
        // A manual-reset event keeps its count, so waits go on succeeding until Reset.
        default: break;
    }
    pthread_mutex_unlock(&o->mutex);
    return kWaitSignaled;
}
}

// Event

Event::Event(bool manualReset, bool initiallySet)
    : m_Object(CreateWaitObject(manualReset ? kKindManualEvent : kKindAutoEvent, initiallySet ? 1 : 0, 1))
{
}

Event::~Event() { DestroyWaitObject(m_Object); }

void Event::Set()
{
    pthread_mutex_lock(&m_Object->mutex);
    m_Object->count = 1;
    // Wakes every waiter. For an auto-reset event the first to regain the mutex zeroes the count
    // and the rest wait again; since the count is set and not added to, two calls before any wait
    // release one waiter.
    pthread_cond_broadcast(&m_Object->condition);
    pthread_mutex_unlock(&m_Object->mutex);
}

void Event::Reset()
{
    pthread_mutex_lock(&m_Object->mutex);
    m_Object->count = 0;
    pthread_mutex_unlock(&m_Object->mutex);
}

WaitStatus Event::Wait(bool interruptible) { return WaitOn(m_Object, kInfinite, interruptible, nullptr); }
WaitStatus Event::Wait(uint32_t timeoutMs, bool interruptible) { return WaitOn(m_Object, timeoutMs, interruptible, nullptr); }

// Mutex

Mutex::Mutex(bool initiallyOwned) : m_Object(CreateWaitObject(kKindMutex, 1, 1))
{
    if (initiallyOwned)
        Lock(false);
}

Mutex::~Mutex() { DestroyWaitObject(m_Object); }

void Mutex::Lock(bool interruptible) { TryLock(kInfinite, interruptible); }

bool Mutex::TryLock(uint32_t timeoutMs, bool interruptible)
{
    Thread* self = Thread::GetCurrentThread();
    pthread_mutex_lock(&m_Object->mutex);
    // Re-entry must be caught here, since WaitOn would block the owner on its own count of 0. The
    // answer cannot go stale after the unlock: only the calling thread can make itself the owner.
    if (m_Object->count == 0 && m_Object->owner == self)
    {
        ++m_Object->recursion;
        pthread_mutex_unlock(&m_Object->mutex);
        return true;
    }
    pthread_mutex_unlock(&m_Object->mutex);
    return WaitOn(m_Object, timeoutMs, interruptible, self) == kWaitSignaled;
}

void Mutex::Unlock()
{
    pthread_mutex_lock(&m_Object->mutex);
    if (m_Object->recursion > 0)
        --m_Object->recursion;
    // Only the outermost unlock frees the mutex: after three locks, the first two calls just lower
    // recursion. One signal is enough, as at most one waiter can become the owner.
    if (m_Object->recursion == 0)
    {
        m_Object->count = 1;
        m_Object->owner = nullptr;
        pthread_cond_signal(&m_Object->condition);
    }
    pthread_mutex_unlock(&m_Object->mutex);
}

// Semaphore

Semaphore::Semaphore(uint32_t initialCount, uint32_t maximumCount)
    : m_Object(CreateWaitObject(kKindSemaphore, initialCount, maximumCount))
{
}

Semaphore::~Semaphore() { DestroyWaitObject(m_Object); }

bool Semaphore::Post(uint32_t releaseCount, uint32_t* previousCount)
{
    pthread_mutex_lock(&m_Object->mutex);
    // Added in 64 bits, because in 32 bits a count of 1 plus 0xFFFFFFFF would wrap to 0 and pass
    // the test. A refused post changes neither the count nor previousCount.
    if (uint64_t(m_Object->count) + releaseCount > m_Object->maximum)
    {
        pthread_mutex_unlock(&m_Object->mutex);
        return false;
    }
    if (previousCount != nullptr)
        *previousCount = m_Object->count;
    m_Object->count += releaseCount;
    pthread_cond_signal(&m_Object->condition);
    pthread_mutex_unlock(&m_Object->mutex);
    return true;
}

WaitStatus Semaphore::Wait(bool interruptible) { return WaitOn(m_Object, kInfinite, interruptible, nullptr); }
WaitStatus Semaphore::Wait(uint32_t timeoutMs, bool interruptible) { return WaitOn(m_Object, timeoutMs, interruptible, nullptr); }

// FastMutex

FastMutex::FastMutex() : m_Mutex(new pthread_mutex_t)
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(m_Mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

FastMutex::~FastMutex()
{
    pthread_mutex_destroy(m_Mutex);
    delete m_Mutex;
}

void FastMutex::Lock() { pthread_mutex_lock(m_Mutex); }
void FastMutex::Unlock() { pthread_mutex_unlock(m_Mutex); }

// Thread

struct ThreadStart
{
    Thread* thread;
    Thread::StartFunc function;
    void* argument;

    // Entry point of a started thread. It frees the ThreadStart that Run allocated, and publishes
    // the Thread before calling the function so that GetCurrentThread does not adopt a second
    // object for it.
    static void* Main(void* raw)
    {
        ThreadStart* start = static_cast<ThreadStart*>(raw);
        Thread* thread = start->thread;
        ThreadImpl* impl = thread->m_Impl;
        // Join waits on the join event and not with pthread_join, so the thread must be detached
        // for the system to reclaim it at its end.
        pthread_detach(pthread_self());
        G().currentThread.SetValue(thread);
        Thread::StartFunc function = start->function;
        void* argument = start->argument;
        delete start;
        impl->joinEvent->Reset();
        impl->state.store(Thread::kRunning);
        function(argument);
        impl->state.store(Thread::kFinished);
        // Read before the join event is set: a joiner may free the thread object right after.
        Thread::CleanupFunc cleanup = impl->cleanup;
        void* cleanupArgument = impl->cleanupArgument;
        impl->joinEvent->Set();
        // Runs after joiners are released, so Join can return before the cleanup has finished.
        return cleanup != nullptr ? cleanup(cleanupArgument) : nullptr;
    }
};

Thread::Thread() : m_Impl(new ThreadImpl())
{
    // Manual-reset, so that any number of joiners, including late ones, pass once the thread has
    // finished.
    m_Impl->joinEvent = new Event(true, false);
}

Thread::~Thread()
{
    delete m_Impl->joinEvent;
    delete m_Impl;
}

int Thread::Run(StartFunc function, void* argument)
{
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return 31;
    if (pthread_attr_setstacksize(&attributes, m_Impl->stackSize) != 0)
    {
        pthread_attr_destroy(&attributes);
        return 31;
    }
    ThreadStart* start = new ThreadStart{this, function, argument};
    pthread_t handle;
    int error = pthread_create(&handle, &attributes, &ThreadStart::Main, start);
    pthread_attr_destroy(&attributes);
    if (error != 0)
    {
        delete start;
        return 31;
    }
    m_Impl->handle = handle;
    return 0;
}

int Thread::Join() { return m_Impl->joinEvent->Wait(false) == kWaitSignaled ? 0 : 1; }
int Thread::Join(uint32_t timeoutMs) { return m_Impl->joinEvent->Wait(timeoutMs, false) == kWaitSignaled ? 0 : 1; }

void Thread::SetName(const char* name)
{
    if (G().currentThread.GetValue() != this)
        return;
    // Linux allows 15 characters plus the terminator and refuses longer names, so the name is cut:
    // BackgroundWorker1 becomes BackgroundWorke.
    char shortName[16];
    strncpy(shortName, name, sizeof(shortName) - 1);
    shortName[sizeof(shortName) - 1] = 0;
    pthread_setname_np(pthread_self(), shortName);
}

void Thread::SetStackSize(size_t bytes) { m_Impl->stackSize = bytes == 0 ? 0x100000 : bytes; }

void Thread::SetCleanupFunction(CleanupFunc function, void* argument)
{
    m_Impl->cleanup = function;
    m_Impl->cleanupArgument = argument;
}

void Thread::QueueCallback(UserCallback function, void* argument)
{
    {
        std::lock_guard<std::mutex> lock(m_Impl->callbackMutex);
        m_Impl->callbacks.emplace_back(function, argument);
    }
    // The list is filled first, so the woken thread finds the callback. Holding the wait-list
    // mutex keeps the object alive, as DestroyWaitObject takes it too. A broadcast is needed
    // because a single signal could reach another thread waiting on the same object. A thread that
    // is not blocked runs the callback at its next interruptible wait with a nonzero time-out.
    pthread_mutex_lock(&G().waitListMutex);
    if (WaitObject* o = m_Impl->blockedIn.load())
    {
        pthread_mutex_lock(&o->mutex);
        pthread_cond_broadcast(&o->condition);
        pthread_mutex_unlock(&o->mutex);
    }
    pthread_mutex_unlock(&G().waitListMutex);
}

Thread::State Thread::GetState() const { return static_cast<State>(m_Impl->state.load()); }
pthread_t Thread::GetNativeHandle() const { return m_Impl->handle; }

// The event is never set, so the wait lasts the whole time; an interruptible sleep runs callbacks
// and then goes on sleeping until the original deadline. Zero returns at once.
void Thread::Sleep(uint32_t ms, bool interruptible) { G().sleepEvent->Wait(ms, interruptible); }

Thread* Thread::GetCurrentThread()
{
    Thread* current = static_cast<Thread*>(G().currentThread.GetValue());
    if (current == nullptr)
    {
        // The object made here stays allocated until the same thread calls DetachCurrentThread,
        // since the thread-local key has no destructor.
        current = new Thread();
        delete current->m_Impl->joinEvent;
        current->m_Impl->joinEvent = new Event(false, false);
        current->m_Impl->handle = pthread_self();
        current->m_Impl->adopted = true;
        G().currentThread.SetValue(current);
    }
    return current;
}

uint64_t Thread::CurrentThreadId() { return static_cast<uint64_t>(pthread_self()); }

void Thread::DetachCurrentThread()
{
    Thread* current = static_cast<Thread*>(G().currentThread.GetValue());
    G().currentThread.SetValue(nullptr);
    if (current != nullptr && current->m_Impl->adopted)
        delete current;
}

// Thread-local values and the last error

ThreadLocalValue::ThreadLocalValue() { pthread_key_create(&m_Key, nullptr); }
ThreadLocalValue::~ThreadLocalValue() { pthread_key_delete(m_Key); }
int ThreadLocalValue::SetValue(void* value) { return pthread_setspecific(m_Key, value) == 0 ? 0 : 31; }
void* ThreadLocalValue::GetValue() const { return pthread_getspecific(m_Key); }

// The code is stored as the pointer value itself, so nothing is allocated; a thread that has set
// none reads null, which gives 0.
void SetLastError(uint32_t code) { G().lastError.SetValue(reinterpret_cast<void*>(static_cast<uintptr_t>(code))); }
uint32_t GetLastError() { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(G().lastError.GetValue())); }
}
