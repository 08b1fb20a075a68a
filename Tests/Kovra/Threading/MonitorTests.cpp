/*
 * Checks the runtime's object locks and its per-thread static blocks, from the test's thread and
 * from native threads attached to the runtime. The lock tests go through Monitor directly, and one
 * goes through the class library's calls, which add a null check. An object's monitor pointer is
 * null while nobody holds it or waits on it, so several tests end by checking that it is null
 * again. The thread-static tests register blocks and compare what each thread finds in the same
 * slot.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "KovraSet/Ids.h"
#include "Tests/Common/WaitFor.h"
#include "KovraSet/Methods.h"
#include "Tests/Kovra/Vm/VmTestSupport.h"
#include "libkovra/vm/Class.h"
#include "libkovra/vm/Domain.h"
#include "libkovra/vm/Monitor.h"
#include "libkovra/vm/Object.h"
#include "libkovra/vm/Runtime.h"
#include "libkovra/vm/Thread.h"

using namespace kovra::vm;
using kovra_vm_tests::Raised;
using kovra_vm_tests::RaisedBy;

namespace
{
    // A native thread attached to the runtime for its whole life.
    template <typename F>
    std::thread AttachedThread(F f)
    {
        // The callable is copied into the thread, but locals it captured by reference are not, so
        // callers must join before those go out of scope. Attach comes first and Detach last
        // because the callable makes runtime calls.
        return std::thread([f] {
            KovraObject* self = Thread::Attach(Domain::Root());
            f();
            Thread::Detach(self);
        });
    }

    class Monitors : public kovra_vm_tests::VmTest
    {
    protected:
        KovraObject* NewObject() { return Object::New(g_CoreClasses.objectClass); }
    };

    // Raised when nobody holds the lock; the second message is for a lock that another thread
    // holds.
    const char* const kNotLocked = "Object is not locked.";
    const char* const kNotOwner = "Object has not been locked by this thread.";

    TEST_F(Monitors, SingleThreadEdgeCases)
    {
        struct Case
        {
            const char* name;
            // A plain function pointer, so the cases capture nothing and get their object as the
            // argument.
            void (*run)(KovraObject* o);
            const char* message;  // of the final call, null when it raises nothing
        };
        const Case cases[] = {
            {"twice in, twice out, a third exit raises", [](KovraObject* o) { Monitor::Enter(o); Monitor::Enter(o); Monitor::Exit(o); Monitor::Exit(o); Monitor::Exit(o); },
             kNotLocked},
            {"wait 0 releases, retakes and keeps the count",
             [](KovraObject* o) {
                 Monitor::Enter(o);
                 Monitor::Enter(o);
                 // The lock is held twice here. Wait gives up both holds and takes both back, so
                 // two exits balance it and only the third raises.
                 EXPECT_TRUE(Monitor::Wait(o, 0));
                 EXPECT_TRUE(Monitor::IsLocked(o));
                 Monitor::Exit(o);
                 Monitor::Exit(o);
                 Monitor::Exit(o);
             },
             kNotLocked},
            {"a timed-out wait keeps the count, and lasts its time",
             [](KovraObject* o) {
                 Monitor::Enter(o);
                 Monitor::Enter(o);
                 const auto start = std::chrono::steady_clock::now();
                 // Nobody pulses, so the wait ends by its time-out and returns false, again with
                 // both holds restored.
                 EXPECT_FALSE(Monitor::Wait(o, 20));
                 EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
                 Monitor::Exit(o);
                 EXPECT_TRUE(Monitor::IsLocked(o));
                 Monitor::Exit(o);
                 EXPECT_EQ(o->monitor, nullptr);
             },
             nullptr},
            {"a pulse without waiters does nothing", [](KovraObject* o) { Monitor::Enter(o); Monitor::Pulse(o); Monitor::Exit(o); }, nullptr},
            {"pulse unlocked", [](KovraObject* o) { Monitor::Pulse(o); }, kNotLocked},
            {"wait unlocked", [](KovraObject* o) { Monitor::Wait(o, 0); }, kNotLocked},
            {"try-enter with 0 on a free object", [](KovraObject* o) { EXPECT_TRUE(Monitor::TryEnter(o, 0)); Monitor::Exit(o); }, nullptr},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            // A new object for each case, so no lock state carries over from the one before.
            KovraObject* o = NewObject();
            EXPECT_FALSE(Monitor::IsLocked(o));
            Raised r = RaisedBy([&] { c.run(o); });
            if (c.message)
            {
                EXPECT_EQ(r.type, "System.Threading.SynchronizationLockException");
                EXPECT_EQ(r.message, c.message);
            }
            else
                EXPECT_EQ(r.type, "");
            // Holds for the cases that raise too: a refused call must not leave a monitor
            // attached.
            EXPECT_EQ(o->monitor, nullptr);
        }
    }

    TEST_F(Monitors, ExitFromAnotherThreadLeavesTheOwner)
    {
        KovraObject* o = NewObject();
        Monitor::Enter(o);
        Raised r;
        bool acquired = true;
        // Joined at once, so r and acquired can be plain variables. The try with 0 returns false
        // instead of blocking on the lock that the test's thread still holds.
        AttachedThread([&] {
            r = RaisedBy([&] { Monitor::Exit(o); });
            acquired = Monitor::TryEnter(o, 0);
        }).join();
        EXPECT_EQ(r.type, "System.Threading.SynchronizationLockException");
        EXPECT_EQ(r.message, kNotOwner);
        EXPECT_FALSE(acquired);
        EXPECT_TRUE(Monitor::IsOwnedByCurrentThread(o));
        Monitor::Exit(o);
        EXPECT_EQ(o->monitor, nullptr);
    }

    // Two waiters: one pulse wakes the one that began waiting last. While only waiters are
    // attached the object is not locked. The waits' limit only guards against a hang.
    TEST_F(Monitors, PulseWakesTheLastWaiter)
    {
        KovraObject* o = NewObject();
        std::atomic<int> waiting{0}, woke{0}, timedOut{0};
        auto waiter = [&](int id) {
            return AttachedThread([&, id] {
                Monitor::Enter(o);
                // Counted while holding the lock. Once the test has seen the count, it can get the
                // lock only after this thread has given it up inside Wait.
                waiting.fetch_add(1);
                // Appends the waiter's number as a decimal digit, which records the order: 2 wakes
                // first and gives 2, then 1 gives 2 * 10 + 1 = 21. The separate load and store are
                // enough because Wait returns with the lock held again.
                if (Monitor::Wait(o, palvo_test::kHangGuardMs))
                    woke.store(woke.load() * 10 + id);
                else
                    timedOut.fetch_add(1);
                Monitor::Exit(o);
            });
        };
        std::thread first = waiter(1);
        ASSERT_TRUE(palvo_test::WaitFor("the first waiter to take the lock", [&] { return waiting.load() == 1; }));
        Monitor::Enter(o);  // the first is inside its wait once this returns
        Monitor::Exit(o);
        std::thread second = waiter(2);
        ASSERT_TRUE(palvo_test::WaitFor("the second waiter to take the lock", [&] { return waiting.load() == 2; }));
        Monitor::Enter(o);
        Monitor::Exit(o);
        EXPECT_FALSE(Monitor::IsLocked(o));
        // Not locked, yet the monitor stays attached because the two waiters are still on it.
        EXPECT_NE(o->monitor, nullptr);

        Monitor::Enter(o);
        Monitor::Pulse(o);
        Monitor::Exit(o);
        // The first wake is confirmed before the second pulse, so the two cannot be recorded in
        // the wrong order.
        EXPECT_TRUE(palvo_test::WaitFor("the pulsed waiter to wake", [&] { return woke.load() != 0; }));
        EXPECT_EQ(woke.load(), 2);
        Monitor::Enter(o);
        Monitor::Pulse(o);
        Monitor::Exit(o);
        first.join();
        second.join();
        EXPECT_EQ(woke.load(), 21);
        EXPECT_EQ(timedOut.load(), 0);
        EXPECT_EQ(o->monitor, nullptr);
    }

    TEST_F(Monitors, EightThreadsCountExactlyOnFourObjects)
    {
        constexpr int kThreads = 8, kRounds = 10000, kObjects = 4;
        KovraObject* objects[kObjects];
        for (KovraObject*& o : objects) o = NewObject();
        int64_t counts[kObjects] = {};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.push_back(AttachedThread([&, t] {
                for (int i = 0; i < kRounds; ++i)
                {
                    // Staggers the threads over the objects: thread 3 starts at object 3 and goes
                    // on to 0, 1 and 2. In 10000 rounds each thread visits each object 2500 times,
                    // so eight threads bring every count to 20000.
                    int k = (i + t) % kObjects;
                    Monitor::Enter(objects[k]);
                    // A plain integer guarded only by the object's monitor, so two threads inside
                    // at once could lose an increment and leave the total short.
                    ++counts[k];
                    Monitor::Exit(objects[k]);
                }
            }));
        for (std::thread& t : threads) t.join();
        for (int k = 0; k < kObjects; ++k)
        {
            EXPECT_EQ(counts[k], int64_t(kThreads) * kRounds / kObjects);
            EXPECT_EQ(objects[k]->monitor, nullptr);
        }
    }

    // The class library's calls check for null first.
    TEST_F(Monitors, ClassLibraryCallsRefuseNull)
    {
        using translated::MethodOf;
        namespace ids = kovra::ids;
        const std::function<void()> calls[] = {
            [] { System_Threading_Monitor_Enter(nullptr, MethodOf(ids::kMethod_System_Threading_Monitor_Enter)); },
            [] { System_Threading_Monitor_Exit(nullptr, MethodOf(ids::kMethod_System_Threading_Monitor_Exit)); },
            [] { System_Threading_Monitor_Pulse(nullptr, MethodOf(ids::kMethod_System_Threading_Monitor_Pulse)); },
            [] { System_Threading_Monitor_Wait_Object_Int32(nullptr, 0, MethodOf(ids::kMethod_System_Threading_Monitor_Wait_Object_Int32)); },
            [] { System_Threading_Monitor_IsEntered(nullptr, MethodOf(ids::kMethod_System_Threading_Monitor_IsEntered)); },
        };
        // Null is reported as an argument error, not as the SynchronizationLockException raised
        // for an object that is not locked.
        for (const auto& call : calls)
        {
            Raised r = RaisedBy(call);
            EXPECT_EQ(r.type, "System.ArgumentNullException");
        }
        auto* o = static_cast<System_Object*>(NewObject());
        System_Threading_Monitor_Enter(o, MethodOf(ids::kMethod_System_Threading_Monitor_Enter));
        EXPECT_TRUE(System_Threading_Monitor_IsEntered(o, MethodOf(ids::kMethod_System_Threading_Monitor_IsEntered)));
        System_Threading_Monitor_Exit(o, MethodOf(ids::kMethod_System_Threading_Monitor_Exit));
        EXPECT_FALSE(System_Threading_Monitor_IsEntered(o, MethodOf(ids::kMethod_System_Threading_Monitor_IsEntered)));
    }
}

namespace
{
    class ThreadStatics : public kovra_vm_tests::VmTest
    {
    };

    // True when every byte is 0, and also for a size of 0.
    bool Zeroed(const void* block, size_t size)
    {
        const auto* bytes = static_cast<const uint8_t*>(block);
        for (size_t i = 0; i < size; ++i)
            if (bytes[i]) return false;
        return true;
    }

    // A block registered while three threads are listed: each gets its own zeroed block in the same
    // slot, and so does a thread attached later.
    TEST_F(ThreadStatics, EveryListedAndLaterThreadGetsAZeroedBlock)
    {
        std::atomic<int> ready{0};
        std::atomic<bool> registered{false};
        std::atomic<int32_t> slot{-1};
        void* blocks[4] = {};
        bool zeroed[4] = {};
        auto worker = [&](int index) {
            return AttachedThread([&, index] {
                // Counted after the attach, so a count of 2 means both workers are listed. Each
                // worker writes only its own array elements, which therefore need no lock.
                ready.fetch_add(1);
                while (!registered.load()) std::this_thread::yield();
                blocks[index] = Thread::GetThreadStaticData(slot.load());
                zeroed[index] = blocks[index] && Zeroed(blocks[index], 24);
            });
        };
        std::thread a = worker(1), b = worker(2);
        while (ready.load() < 2) std::this_thread::yield();
        // The workers are still spinning, so with this thread three are listed. The slot is stored
        // before registered is set; a worker that sees the flag therefore reads the real slot, not
        // -1.
        slot.store(Thread::AddThreadStaticData(24));
        blocks[0] = Thread::GetThreadStaticData(slot.load());
        zeroed[0] = blocks[0] && Zeroed(blocks[0], 24);
        registered.store(true);
        a.join();
        b.join();
        // Attaches after the registration and finds the flag already set, so it goes straight to
        // reading its block.
        worker(3).join();
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_TRUE(zeroed[i]) << i;
            // Compares the pairs 1-0, 2-0 and 2-1.
            for (int j = 0; j < i && i < 3; ++j) EXPECT_NE(blocks[i], blocks[j]);  // the later thread may reuse a freed block
        }
    }

    TEST_F(ThreadStatics, ABlockBeyondTheTableIsRefused)
    {
        // This style runs the death test in a freshly started copy of the program instead of
        // continuing from a plain fork, which is unreliable once other threads exist.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        // The loop includes its upper bound, so it asks for one block more than the table has
        // slots. It runs in the child process, so this process's table is not filled. The expected
        // text is a regular expression, hence the escaped parentheses.
        EXPECT_DEATH(
            {
                for (int i = 0; i <= Thread::kThreadStaticSlots; ++i) Thread::AddThreadStaticData(8);
            },
            "kovra: too many thread-static blocks \\(the limit is 2048\\)");
    }
}
