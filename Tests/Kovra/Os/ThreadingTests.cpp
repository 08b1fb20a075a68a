/*
 * Exercises events, semaphores, mutexes, threads, queued callbacks and per-thread values. Where a
 * second thread is needed, a test starts it on a lambda, changes an object they share, and follows
 * progress through atomics and WaitFor. Those lambdas capture the test's locals by reference, so
 * the thread is joined before the locals go away, and plain variables written by the thread are
 * read only after that join. Time-outs are in milliseconds, and the flag after them says whether
 * queued callbacks may run during the wait.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "Tests/Common/WaitFor.h"
#include "libkovra/os/Threading.h"

using namespace kovra::os;

namespace
{
// Gives other threads time to reach a wait, or to do what they must not; the tests hold whether
// they got there in that time or not.
void Settle() { std::this_thread::sleep_for(std::chrono::milliseconds(100)); }

// Starts the thread on any callable. Run takes a plain function and a void pointer, so the
// callable's address travels as the pointer and a captureless lambda casts it back and calls it.
// The callable is not copied: it must live until the thread has finished with it.
template <typename F>
void RunOn(Thread& thread, F* function)
{
    ASSERT_EQ(thread.Run([](void* f) { (*static_cast<F*>(f))(); }, function), 0);
}
}

TEST(WaitObjects, ZeroTimeout)
{
    // The first argument selects manual reset, the second the starting state. An event made with
    // (false, true) lets one wait through and is then unset; one made with (true, true) lets waits
    // through until Reset.
    Event reset(false, false);
    EXPECT_EQ(reset.Wait(0, false), kWaitTimeout);

    Event autoReset(false, true);
    EXPECT_EQ(autoReset.Wait(0, false), kWaitSignaled);
    EXPECT_EQ(autoReset.Wait(0, false), kWaitTimeout);

    Event manual(true, true);
    EXPECT_EQ(manual.Wait(0, false), kWaitSignaled);
    EXPECT_EQ(manual.Wait(0, true), kWaitSignaled);
    manual.Reset();
    EXPECT_EQ(manual.Wait(0, false), kWaitTimeout);
}

TEST(WaitObjects, TimedWaitTimesOut)
{
    Event event(true, false);
    EXPECT_EQ(event.Wait(30, false), kWaitTimeout);
    EXPECT_EQ(event.Wait(30, true), kWaitTimeout);
    // Starts at 0 with a maximum of 1, so there is nothing to take.
    Semaphore semaphore(0, 1);
    EXPECT_EQ(semaphore.Wait(30, false), kWaitTimeout);
}

TEST(WaitObjects, AutoResetReleasesOneWaiterPerSet)
{
    Event event(false, false);
    std::atomic<int> woken{0};
    auto waiter = [&] {
        event.Wait(false);
        ++woken;
    };
    Thread threads[3];
    for (Thread& t : threads)
        RunOn(t, &waiter);
    // The count comes out the same if no waiter has arrived yet: the event then stays set and the
    // first to arrive uses it up.
    Settle();
    event.Set();
    // Waits for at least one, not exactly one, so that two wakes would fail the check below
    // instead of running into the time limit. The second Settle gives a wrongly released waiter
    // time to show up.
    ASSERT_TRUE(palvo_test::WaitFor("a waiter to wake", [&] { return woken.load() >= 1; }));
    Settle();
    EXPECT_EQ(woken.load(), 1);
    // Setting an event that is already set changes nothing, so each set waits for its waiter.
    event.Set();
    ASSERT_TRUE(palvo_test::WaitFor("a second waiter to wake", [&] { return woken.load() >= 2; }));
    event.Set();
    ASSERT_TRUE(palvo_test::WaitFor("the third waiter to wake", [&] { return woken.load() == 3; }));
    for (Thread& t : threads)
        EXPECT_EQ(t.Join(), 0);
}

TEST(WaitObjects, ManualResetReleasesAllWaiters)
{
    Event event(true, false);
    std::atomic<int> woken{0};
    auto waiter = [&] {
        event.Wait(false);
        ++woken;
    };
    Thread threads[3];
    for (Thread& t : threads)
        RunOn(t, &waiter);
    Settle();
    // The event stays set, so a thread that reaches its wait only after this call passes as well.
    event.Set();
    EXPECT_TRUE(palvo_test::WaitFor("every waiter to wake", [&] { return woken.load() == 3; }));
    for (Thread& t : threads)
        t.Join();
}

TEST(WaitObjects, SemaphoreRefusesPostAboveMaximum)
{
    // The count starts at its maximum of 2. Posting 1 would make 3, so it is refused and previous
    // keeps its 77.
    Semaphore semaphore(2, 2);
    uint32_t previous = 77;
    EXPECT_FALSE(semaphore.Post(1, &previous));
    EXPECT_EQ(previous, 77u);
    EXPECT_EQ(semaphore.Wait(0, false), kWaitSignaled);
    EXPECT_EQ(semaphore.Wait(0, false), kWaitSignaled);
    EXPECT_EQ(semaphore.Wait(0, false), kWaitTimeout);
    // The two successful waits took the count to 0, so posting 2 just reaches the maximum and
    // reports the old count, 0.
    EXPECT_TRUE(semaphore.Post(2, &previous));
    EXPECT_EQ(previous, 0u);
}

TEST(WaitObjects, SemaphorePostOfTwoLetsTwoOfThreeThrough)
{
    Semaphore semaphore(0, 5);
    std::atomic<int> through{0};
    auto waiter = [&] {
        semaphore.Wait(false);
        ++through;
    };
    Thread threads[3];
    for (Thread& t : threads)
        RunOn(t, &waiter);
    Settle();
    // Each waiter takes one from the count of 2, which leaves the third blocked until the later
    // post of 1.
    EXPECT_TRUE(semaphore.Post(2));
    ASSERT_TRUE(palvo_test::WaitFor("two waiters to pass", [&] { return through.load() >= 2; }));
    Settle();
    EXPECT_EQ(through.load(), 2);
    semaphore.Post(1);
    ASSERT_TRUE(palvo_test::WaitFor("the third waiter to pass", [&] { return through.load() == 3; }));
    for (Thread& t : threads)
        t.Join();
}

TEST(WaitObjects, RecursiveMutexNeedsEveryUnlock)
{
    // Passing true makes the creating thread the owner from the start. With the Lock and TryLock
    // below that makes three holds, so it takes three unlocks to free the mutex: two in the loop,
    // one after it.
    Mutex mutex(true);
    mutex.Lock();
    EXPECT_TRUE(mutex.TryLock(0, false));

    std::atomic<int> result{-1};
    std::atomic<bool> attempt{false};
    std::atomic<bool> done{false};
    // The tries must come from another thread, because a TryLock by the owner would succeed and
    // add a hold. This thread polls for a request, and the exchange takes each request once.
    auto other = [&] {
        while (!done.load())
        {
            if (attempt.exchange(false))
            {
                bool got = mutex.TryLock(0, false);
                if (got)
                    mutex.Unlock();
                // Published after the unlock, so once the test sees a result this thread no longer
                // holds the mutex.
                result = got ? 1 : 0;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    Thread thread;
    RunOn(thread, &other);
    auto tryFromOther = [&] {
        // Cleared before the request is raised; otherwise the answer to the previous try could be
        // taken for this one.
        result = -1;
        attempt = true;
        EXPECT_TRUE(palvo_test::WaitFor("the other thread's try", [&] { return result.load() != -1; }));
        return result.load();
    };
    for (int unlocks = 0; unlocks < 2; ++unlocks)
    {
        mutex.Unlock();
        EXPECT_EQ(tryFromOther(), 0) << "after " << unlocks + 1 << " unlocks";
    }
    mutex.Unlock();
    EXPECT_EQ(tryFromOther(), 1);
    done = true;
    thread.Join();
}

TEST(WaitObjects, MutexTryLockTimesOutWhileOwnedElsewhere)
{
    Mutex mutex(false);
    Event locked(true, false), release(true, false);
    auto owner = [&] {
        mutex.Lock();
        locked.Set();
        release.Wait(false);
        mutex.Unlock();
    };
    Thread thread;
    RunOn(thread, &owner);
    // Until the other thread owns the mutex, the TryLock below could find it free and succeed.
    locked.Wait(false);
    EXPECT_FALSE(mutex.TryLock(20, false));
    release.Set();
    // Blocks until the owner, let go by release, unlocks; no polling is needed.
    EXPECT_TRUE(mutex.TryLock(kInfinite, false));
    mutex.Unlock();
    thread.Join();
}

TEST(Threads, RunJoinStateAndCleanup)
{
    Event proceed(true, false);
    std::atomic<bool> cleanedUp{false};
    auto body = [&] { proceed.Wait(false); };
    Thread thread;
    EXPECT_EQ(thread.GetState(), Thread::kCreated);
    thread.SetStackSize(0);
    thread.SetCleanupFunction(
        [](void* flag) -> void* {
            static_cast<std::atomic<bool>*>(flag)->store(true);
            return nullptr;
        },
        &cleanedUp);
    RunOn(thread, &body);
    EXPECT_TRUE(palvo_test::WaitFor("the thread to run", [&] { return thread.GetState() == Thread::kRunning; }));
    // The body is held at proceed, so a 20 ms join gives up with 1. The thread can still be joined
    // afterwards.
    EXPECT_EQ(thread.Join(20), 1);
    proceed.Set();
    EXPECT_EQ(thread.Join(), 0);
    EXPECT_EQ(thread.GetState(), Thread::kFinished);
    // Waited for rather than checked at once, so the test does not depend on the cleanup having
    // run by the time Join returns.
    EXPECT_TRUE(palvo_test::WaitFor("the cleanup function", [&] { return cleanedUp.load(); }));
    // Joining a finished thread again succeeds, even with no time to wait.
    EXPECT_EQ(thread.Join(0), 0);
}

TEST(Threads, CurrentThreadIsAdoptedOnce)
{
    // This thread was not started by Run, so it is given a Thread object on request. Its state
    // stays kCreated, and later calls return the same object.
    Thread* self = Thread::GetCurrentThread();
    EXPECT_EQ(Thread::GetCurrentThread(), self);
    EXPECT_EQ(self->GetState(), Thread::kCreated);
    EXPECT_TRUE(pthread_equal(self->GetNativeHandle(), pthread_self()));

    Thread* seen = nullptr;
    auto body = [&] { seen = Thread::GetCurrentThread(); };
    Thread thread;
    RunOn(thread, &body);
    thread.Join();
    // A thread started by Run finds the object it was started from, not a newly adopted one.
    EXPECT_EQ(seen, &thread);
    Thread::DetachCurrentThread();
}

TEST(Threads, OnlyAThreadNamesItself)
{
    Event named(true, false), release(true, false);
    auto body = [&] {
        Thread::GetCurrentThread()->SetName("kovra worker");
        named.Set();
        release.Wait(false);
    };
    Thread thread;
    RunOn(thread, &body);
    named.Wait(false);
    // Called from the test's thread, so it must leave the native name alone. The worker is held at
    // release meanwhile, which keeps its native handle valid for the read below.
    thread.SetName("renamed");
    char name[32] = {};
    pthread_getname_np(thread.GetNativeHandle(), name, sizeof(name));
    EXPECT_STREQ(name, "kovra worker");
    release.Set();
    thread.Join();
}

// A callback queued for a thread in an interruptible sleep runs on that thread, inside the sleep,
// and the sleep still lasts its whole time. The sleeper sleeps again until the callback has run, so
// it does not matter when this thread gets round to queueing it.
TEST(Threads, CallbackRunsDuringInterruptibleSleep)
{
    using Clock = std::chrono::steady_clock;
    constexpr uint32_t kSleepMs = 100;
    // The callback runs on the sleeper's own thread, so the plain fields need no lock; the test
    // reads them after the join.
    struct Record
    {
        std::atomic<uint64_t> callbackThread{0};
        std::atomic<bool> callbackRan{false};
        bool inSleep = false;  // the sleeper's own, like the two below
        bool ranInSleep = false;
        Clock::duration sleptWithCallback{};
    } record;
    std::atomic<bool> sleeping{false};
    uint64_t sleeperId = 0;
    auto body = [&] {
        sleeperId = Thread::CurrentThreadId();
        // Ends the loop even if the callback never runs, so that the join below returns and the
        // checks can report it.
        const auto limit = Clock::now() + palvo_test::kHangGuard;
        while (!record.callbackRan.load() && Clock::now() < limit)
        {
            // Raised just before Sleep and lowered just after it. The callback copies the flag,
            // which shows whether it ran inside the call.
            record.inSleep = true;
            sleeping = true;
            const auto start = Clock::now();
            Thread::Sleep(kSleepMs, true);
            const auto slept = Clock::now() - start;
            record.inSleep = false;
            // Keeps the length of the one sleep that ran the callback; the loop ends after it.
            if (record.callbackRan.load())
                record.sleptWithCallback = slept;
        }
    };
    Thread thread;
    RunOn(thread, &body);
    EXPECT_TRUE(palvo_test::WaitFor("the sleeper to sleep", [&] { return sleeping.load(); }));
    thread.QueueCallback(
        [](void* raw) {
            Record* r = static_cast<Record*>(raw);
            r->callbackThread = Thread::CurrentThreadId();
            r->ranInSleep = r->inSleep;
            r->callbackRan = true;
        },
        &record);
    thread.Join();
    EXPECT_TRUE(record.callbackRan.load());
    EXPECT_EQ(record.callbackThread.load(), sleeperId);
    EXPECT_TRUE(record.ranInSleep);
    // A callback that arrives 40 ms into the sleep, say, must not end it there: the full 100 ms
    // still have to pass.
    EXPECT_GE(record.sleptWithCallback, std::chrono::milliseconds(kSleepMs));
}

// Every callback wakes the wait, which then waits on for what is left of its time-out: no sleep
// ends before its time-out, whatever the clock's rounding. Callbacks run only inside the sleeps,
// so each of them interrupted one.
TEST(Threads, InterruptedWaitsNeverEndEarly)
{
    using Clock = std::chrono::steady_clock;
    constexpr uint32_t kTimeoutMs = 30;
    // Ten callbacks at least 3 ms apart take 30 ms or more to queue, about the length of one
    // sleep, so they arrive at varying points of it.
    constexpr int kCallbacks = 10;
    std::atomic<bool> sleeping{false}, stop{false};
    std::atomic<int> ran{0};
    std::vector<Clock::duration> slept;  // written by the sleeper, read after the join
    auto body = [&] {
        while (!stop.load())
        {
            sleeping = true;
            const auto start = Clock::now();
            Thread::Sleep(kTimeoutMs, true);
            slept.push_back(Clock::now() - start);
        }
    };
    Thread thread;
    RunOn(thread, &body);
    EXPECT_TRUE(palvo_test::WaitFor("the sleeper to sleep", [&] { return sleeping.load(); }));
    for (int i = 0; i < kCallbacks; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(3));  // spreads them over the sleeps
        thread.QueueCallback([](void* counter) { ++*static_cast<std::atomic<int>*>(counter); }, &ran);
    }
    // Callbacks run only inside the sleeps, so stopping before all ten have run could leave some
    // in the queue.
    EXPECT_TRUE(palvo_test::WaitFor("every callback to run", [&] { return ran.load() == kCallbacks; }));
    stop = true;
    thread.Join();
    ASSERT_FALSE(slept.empty());
    for (size_t i = 0; i < slept.size(); ++i)
        EXPECT_GE(slept[i], std::chrono::milliseconds(kTimeoutMs)) << "sleep " << i;
}

TEST(Threads, NonInterruptibleWaitLeavesCallbacksQueued)
{
    std::atomic<int> ran{0};
    Event proceed(true, false), queued(true, false);
    auto body = [&] {
        // The callback is queued before proceed is set, so it is already waiting when this
        // returns. A count of 0 then shows that this wait did not run it.
        proceed.Wait(false);
        EXPECT_EQ(ran.load(), 0);
        Thread::Sleep(0, true); // a zero time-out runs no callbacks either
        EXPECT_EQ(ran.load(), 0);
        // Nothing sets this event, so the wait runs to its 1 ms time-out. Being interruptible, it
        // runs the queued callback on the way.
        queued.Wait(1, true);
        EXPECT_EQ(ran.load(), 1);
    };
    Thread thread;
    RunOn(thread, &body);
    thread.QueueCallback([](void* counter) { ++*static_cast<std::atomic<int>*>(counter); }, &ran);
    proceed.Set();
    thread.Join();
}

TEST(ThreadLocals, ValuesAndLastErrorArePerThread)
{
    ThreadLocalValue value;
    int mine = 1, theirs = 2;
    EXPECT_EQ(value.SetValue(&mine), 0);
    SetLastError(5);
    // Starts non-null, and errorThere starts at 99, so the null and 0 expected below must have
    // been read by the new thread.
    void* seenThere = &mine;
    uint32_t errorThere = 99;
    auto body = [&] {
        seenThere = value.GetValue();
        errorThere = GetLastError();
        value.SetValue(&theirs);
        SetLastError(32);
    };
    Thread thread;
    RunOn(thread, &body);
    thread.Join();
    EXPECT_EQ(seenThere, nullptr);
    EXPECT_EQ(errorThere, 0u);
    // The other thread stored its own value and error 32 in the meantime; this thread still sees
    // its own pointer and 5.
    EXPECT_EQ(value.GetValue(), &mine);
    EXPECT_EQ(GetLastError(), 5u);
}
