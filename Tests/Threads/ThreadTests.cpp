/*
 * Runs Thread, Mutex, PlatformSemaphore and the absolute clock on real threads. A thread body gets
 * one void* into the test's locals, so a test that starts a thread joins it, or waits for
 * IsRunning to turn false, before those locals go out of scope. Progress comes back through
 * atomics that the test polls, while plain buffers and flags are read only after a join. The
 * priority and sleep conversions need no thread and are checked as tables.
 */
#include <atomic>
#include <cstring>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

#include "Platform/Threads/PlatformSemaphore.h"
#include "Platform/Threads/PlatformThreads.h"
#include "Runtime/Core/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Tests/Threads/ThreadsTestSupport.h"

namespace
{
void* CountUntilQuit(void* userData)
{
    // userData is the caller's void*[2]: the Thread in slot 0, the counter in slot 1. The arrays
    // built in the tests must keep that order.
    Thread* self = static_cast<Thread**>(userData)[0];
    std::atomic<int>* loops = static_cast<std::atomic<int>*>(static_cast<void**>(userData)[1]);
    // Only the quit signal ends this loop, so an owner that joined without raising it would wait
    // forever.
    while (!self->IsQuitSignaled())
    {
        loops->fetch_add(1);
        Thread::Sleep(0.001);
    }
    return nullptr;
}

void* RecordName(void* userData)
{
    // 32 is the size of the caller's buffer and has to change together with it.
    PalvoGetCurrentThreadName(static_cast<char*>(userData), 32);
    return nullptr;
}

#if !defined(PALVO_TSAN)
struct SelfJoin
{
    Thread thread;
    std::atomic<bool> launched{false};
    std::atomic<bool> joined{false};
};

void* JoinSelf(void* userData)
{
    SelfJoin* s = static_cast<SelfJoin*>(userData);
    // Holds the self-join back until Launch has returned in the owner, so the two threads do not
    // work on the Thread object at the same time.
    while (!s->launched)
        std::this_thread::yield();
    s->thread.WaitForExit(false);
    s->joined = true;
    return nullptr;
}
#endif
}

TEST(Thread, RunsUntilAskedToQuitThenJoins)
{
    Thread thread;
    std::atomic<int> loops{0};
    void* data[2] = {&thread, &loops};
    thread.Launch(&CountUntilQuit, data);
    EXPECT_TRUE(thread.IsRunning());
    // Without this wait the quit signal could arrive before the body's first pass, and the loop
    // would go untested.
    while (loops.load() < 3)
        Thread::Sleep(0.001);
    thread.WaitForExit(true);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_TRUE(thread.IsQuitSignaled());
}

TEST(Thread, NeverLaunchedThreadWaitsForNothing)
{
    Thread thread;
    thread.WaitForExit(true);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(thread.GetPriority(), kNormalPriority);
}

TEST(Thread, NameIsVisibleToTheSystemCutToItsLimit)
{
    struct Case
    {
        const char* name;
        // "AsyncReadManager" has 16 characters and comes back with 15, because Linux keeps 16
        // bytes for a thread name, terminator included.
        const char* seen;
    } cases[] = {{"Worker Thread", "Worker Thread"}, {"AsyncReadManager", "AsyncReadManage"}};
    for (const Case& c : cases)
    {
        Thread thread;
        char seen[32] = {};
        // The name is set before Launch because the body reads it straight away.
        thread.SetName(c.name);
        thread.Launch(&RecordName, seen, 256 * 1024);
        thread.WaitForExit(false);
        EXPECT_STREQ(seen, c.seen);
    }
}

// The race detector's runtime cannot follow a thread that detaches itself: this one runs in the
// sanitizer tree only.
#if !defined(PALVO_TSAN)
TEST(Thread, JoiningItselfIsLoggedAndTheHandleCleared)
{
    ConsoleCapture capture;
    SelfJoin s;
    s.thread.SetName("Joiner");
    s.thread.Launch(&JoinSelf, &s);
    s.launched = true;
    while (!s.joined)
        std::this_thread::yield();
    EXPECT_TRUE(ConsoleCapture::Contains("***Thread 'Joiner' tried to join itself!***"));
    EXPECT_TRUE(ConsoleCapture::Contains("Error joining threads: "));
    // The handle is gone, so the owner's join does nothing.
    s.thread.WaitForExit(false);
    // With the handle cleared there is nothing left to join, and the body still has to return
    // after setting joined. Polling IsRunning keeps s alive until then.
    while (s.thread.IsRunning())
        std::this_thread::yield();
}
#endif

TEST(Thread, PriorityLevelsMapOntoThePolicyRange)
{
    struct Case
    {
        // With the range 15 to 47 and default 31, below normal lands midway between minimum and
        // default: (15 + 31) / 2 = 23. High takes the maximum, low the minimum, and an empty range
        // gives 0.
        int priority, minimum, maximum, defaultPriority, expected;
    } cases[] = {
        {kBelowNormalPriority, 15, 47, 31, 23},
        {kBelowNormalPriority, 0, 0, 0, 0},
        {kHighPriority, 15, 47, 31, 47},
        {kNormalPriority, 15, 47, 31, 31},
        {kLowPriority, 15, 47, 31, 15},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Thread::ComputeSchedulingPriority(c.priority, c.minimum, c.maximum, c.defaultPriority), c.expected) << c.priority;
}

TEST(Thread, SleepSplitsSecondsAndNanoseconds)
{
    struct Case
    {
        double seconds;
        // The last case asks for 500 ns and expects 0, so the split does not keep single
        // nanoseconds.
        long wholeSeconds, nanoseconds;
    } cases[] = {{1.5, 1, 500000000}, {0.25, 0, 250000000}, {2.0, 2, 0}, {0.0000005, 0, 0}};
    for (const Case& c : cases)
    {
        const timespec t = Thread::SleepDuration(c.seconds);
        EXPECT_EQ(t.tv_sec, c.wholeSeconds) << c.seconds;
        EXPECT_EQ(t.tv_nsec, c.nanoseconds) << c.seconds;
    }
}

TEST(Thread, SetPriorityOnARunningThreadKeepsItRunning)
{
    Thread thread;
    std::atomic<int> loops{0};
    void* data[2] = {&thread, &loops};
    thread.Launch(&CountUntilQuit, data);
    for (int p : {kLowPriority, kBelowNormalPriority, kHighPriority, kNormalPriority})
    {
        thread.SetPriority(p);
        EXPECT_EQ(thread.GetPriority(), p);
    }
    // The join returns only if the loop still runs and sees the quit signal after four priority
    // changes.
    thread.WaitForExit(true);
}

TEST(Mutex, IsRecursiveAndExcludesOtherThreads)
{
    Mutex mutex;
    mutex.Lock();
    EXPECT_TRUE(mutex.TryLock());
    bool otherGotIt = true;
    // The attempt needs another thread, since the owner's own TryLock succeeds. The join makes the
    // plain bool readable here.
    std::thread([&] { otherGotIt = mutex.TryLock(); }).join();
    EXPECT_FALSE(otherGotIt);
    // Two successful locks need two unlocks before another thread can get in.
    mutex.Unlock();
    mutex.Unlock();
    std::thread([&] {
        otherGotIt = mutex.TryLock();
        if (otherGotIt)
            mutex.Unlock();
    }).join();
    EXPECT_TRUE(otherGotIt);
}

TEST(Mutex, GuardsACounterUnderContention)
{
    Mutex mutex;
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i)
            {
                Mutex::AutoLock outer(mutex);
                // The nested lock puts recursion under contention too: 4 threads x 20000 rounds
                // must give 80000, and one lost update would show.
                Mutex::AutoLock inner(mutex);
                ++counter;
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(counter, 80000);
}

TEST(PlatformSemaphore, CountsSignalsAndResetForgetsThem)
{
    PlatformSemaphore semaphore;
    semaphore.Create();
    semaphore.Signal();
    semaphore.Signal();
    semaphore.WaitForSignal();
    semaphore.WaitForSignal();
    semaphore.Signal();
    // The two waits used up the first two signals, so exactly one is pending when Reset runs.
    semaphore.Reset();
    std::atomic<bool> woke{false};
    std::thread waiter([&] {
        semaphore.WaitForSignal();
        woke = true;
    });
    Thread::Sleep(0.02);
    EXPECT_FALSE(woke.load());  // the signal before the reset is gone
    // Releases the waiter; without it the join below would never return.
    semaphore.Signal();
    waiter.join();
    EXPECT_TRUE(woke.load());
}

TEST(PlatformThreads, AbsoluteTimeIsMonotonicInNanoseconds)
{
    uint32_t numer = 0, denom = 0;
    PalvoGetAbsoluteTimeBase(&numer, &denom);
    ASSERT_NE(denom, 0u);
    const uint64_t before = PalvoGetAbsoluteTime();
    Thread::Sleep(0.01);
    // Ticks times numer over denom gives nanoseconds, and multiplying first avoids losing
    // precision in the integer division. Only a lower bound is checked, since a sleep may overrun.
    const uint64_t elapsed = (PalvoGetAbsoluteTime() - before) * numer / denom;
    EXPECT_GE(elapsed, 10000000u);
}
