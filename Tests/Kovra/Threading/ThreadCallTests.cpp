/*
 * Starts, names, interrupts and shuts down managed threads through the runtime's internal calls,
 * then checks what is left in the thread objects. A thread to be started is built by hand:
 * allocate it, create its lock, set its state bits, and only then start it. The start answers an
 * OS thread handle, which is joined and finally given to ReleaseNativeParts. The state bits are
 * changed on the started thread and polled by the test, so they serve to line the two up. For
 * waits, StartWaiter runs a managed method that blocks on an OS handle and records its result or
 * the exception it caught.
 */
#include <gtest/gtest.h>

#include <thread>

#include "KovraSet/InternalCalls.h"
#include "Tests/Common/FreshProcess.h"
#include "Tests/Common/WaitFor.h"
#include "Tests/Kovra/Vm/VmTestSupport.h"
#include "libkovra/vm/Domain.h"
#include "libkovra/vm/Object.h"
#include "libkovra/vm/String.h"
#include "libkovra/vm/Thread.h"
#include "libkovra/vm/Class.h"
#include "libkovra/vm/TranslatedCode.h"
#include "libkovra/vm/Type.h"
#include "libkovra/os/Threading.h"
#include "KovraSet/Ids.h"
#include "KovraSet/Layouts.h"

using namespace kovra::vm;
using kovra_vm_tests::Raised;
using kovra_vm_tests::RaisedBy;
namespace threading = kovra::icalls::mscorlib::System::Threading;

namespace
{
    class ThreadCalls : public kovra_vm_tests::VmTest
    {
    };

    // The internal calls take the generated string layout, while String::New is used for its
    // runtime type; the cast changes only the static type.
    System_String* Text(const char* utf8) { return reinterpret_cast<System_String*>(String::New(utf8)); }

    TEST_F(ThreadCalls, CurrentBeforeAndAfterAttach)
    {
        KovraObject* main = Thread::Current();
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(threading::Thread::GetCurrentThreadObject(), main);
        // Starts as a non-null value, so the null seen later must have been written by the new
        // thread.
        KovraObject* before = main;
        KovraObject* attached = nullptr;
        // Joined at once, so the locals captured by reference outlive the thread and its writes
        // are visible to the checks below.
        std::thread([&] {
            before = Thread::Current();
            attached = Thread::Attach(Domain::Root());
            EXPECT_EQ(threading::Thread::GetCurrentThreadObject(), attached);
            // After this the pointer is only compared, never followed.
            Thread::Detach(attached);
        }).join();
        EXPECT_EQ(before, nullptr);
        EXPECT_NE(attached, nullptr);
        EXPECT_NE(attached, main);
    }

    // An empty name does not count; a second non-empty one raises. The full name stays on the
    // managed thread (the OS keeps 15 bytes).
    TEST_F(ThreadCalls, NameIsSetOnce)
    {
        auto* thread = static_cast<System_Threading_Thread*>(Object::New(g_CoreClasses.threadClass));
        // The naming calls below work on a thread object made here by hand, so its lock is created
        // first.
        threading::Thread::CreateThreadLock(thread);
        // If the empty name counted, the next call would already raise.
        threading::Thread::SetNameOnce(thread, Text(""));
        threading::Thread::SetNameOnce(thread, Text("Worker Pool Thread #0"));
        EXPECT_EQ(Thread::GetName(thread), u"Worker Pool Thread #0");
        Raised r = RaisedBy([&] { threading::Thread::SetNameOnce(thread, Text("Other")); });
        EXPECT_EQ(r.type, "System.InvalidOperationException");
        EXPECT_EQ(r.message, "Thread name can only be set once.");
        // The refused call must leave the first name in place, not half replace it.
        EXPECT_EQ(Thread::GetName(thread), u"Worker Pool Thread #0");
        // Zero is passed because this thread was never started and has no OS handle. The name goes
        // with the native parts, so it reads as empty afterwards.
        threading::Thread::ReleaseNativeParts(thread, 0);
        EXPECT_EQ(Thread::GetName(thread), u"");
    }

    // Managed thread numbers count in the process: from 1 in a fresh one.
    TEST_F(ThreadCalls, StateBitsAndManagedNumbers)
    {
        // The number counter is shared by the whole process, so 1 and 2 can only be expected where
        // no earlier test has drawn from it. For the state, 8 | 32 sets 40 and clearing 32 leaves
        // 8, which shows that clearing touches just the given bits.
        PALVO_EXPECT_IN_FRESH_PROCESS({
            auto* thread = static_cast<System_Threading_Thread*>(Object::New(g_CoreClasses.threadClass));
            threading::Thread::SetStateBits(thread, 8 | 32);
            threading::Thread::ClearStateBits(thread, 32);
            EXPECT_EQ(Thread::GetState(thread), 8);
            EXPECT_EQ(threading::Thread::NextManagedThreadNumber(), 1);
            EXPECT_EQ(threading::Thread::NextManagedThreadNumber(), 2);
            EXPECT_EQ(threading::Thread::GetDomainNumber(), Domain::Root()->domainId);
        });
    }
}

namespace
{
    // The delegate runs on the new thread as that managed thread; a throwing one still ends Stopped.
    TEST_F(ThreadCalls, StartedThreadRunsItsDelegateAndStops)
    {
        KovraClass* tickerClass = kovra::vm::translated::ClassOf(kovra::ids::kType_KovraTests_Ticker);
        KovraClass* startClass = kovra::vm::translated::ClassOf(kovra::ids::kType_System_Threading_ThreadStart);
        // Update returns normally and Fail throws; both must reach the same final state.
        for (const char* methodName : {"Update", "Fail"})
        {
            SCOPED_TRACE(methodName);
            KovraObject* ticker = Object::New(tickerClass);
            const KovraMethodInfo* method = Class::GetMethodFromName(tickerClass, methodName, 0);
            ASSERT_NE(method, nullptr);
            KovraObject* start = Object::New(startClass);
            // The delegate gets the target, the raw method pointer and the method's metadata, so
            // the new thread calls the method on this very ticker.
            Type::ConstructDelegate(start, ticker, method->methodPointer, method);
            auto* thread = static_cast<System_Threading_Thread*>(Object::New(g_CoreClasses.threadClass));
            threading::Thread::CreateThreadLock(thread);
            // The thread must be marked as unstarted before the start; the exact comparison with
            // Stopped below shows that this bit is gone by the end.
            threading::Thread::SetStateBits(thread, Thread::kStateUnstarted);
            // The answer is an os::Thread pointer carried as an integer, with 0 for a failed
            // start. That is why the lines below cast it back.
            intptr_t handle = threading::Thread::StartManagedThread(thread, reinterpret_cast<System_MulticastDelegate*>(start));
            ASSERT_NE(handle, 0);
            // The new thread's own identity is stored before it runs.
            EXPECT_EQ(uint64_t(thread->thread_id), uint64_t(reinterpret_cast<kovra::os::Thread*>(handle)->GetNativeHandle()));
            // Guards against storing the id of the thread that called the start instead of the one
            // that was created.
            EXPECT_NE(uint64_t(thread->thread_id), kovra::os::Thread::CurrentThreadId());
            // Zero means the thread ended within the limit, so a hang turns into a failed check.
            EXPECT_EQ(reinterpret_cast<kovra::os::Thread*>(handle)->Join(palvo_test::kHangGuardMs), 0);
            // the Stopped bit is set just before the thread leaves the runtime
            while (!(Thread::GetState(thread) & Thread::kStateStopped)) std::this_thread::yield();
            // Compared as a whole and not masked, so a leftover bit fails the test too.
            EXPECT_EQ(Thread::GetState(thread), Thread::kStateStopped);
            // The count is checked for Update only, since Fail ends in its exception.
            if (std::string(methodName) == "Update")
            {
                EXPECT_EQ(reinterpret_cast<KovraTests_Ticker*>(ticker)->count, 7);
            }
            // Comes last because the join above still uses the handle.
            threading::Thread::ReleaseNativeParts(thread, handle);
        }
    }
}

namespace
{
    // Ties together the managed thread, the object its start method runs on and the OS handle. It
    // holds plain pointers and frees nothing: whoever starts a waiter joins osThread and passes it
    // to ReleaseNativeParts.
    struct StartedWaiter
    {
        System_Threading_Thread* thread;
        KovraTests_Waiter* waiter;
        intptr_t osThread;
    };

    // A managed thread whose start method waits on the handle; bits are set before it starts.
    StartedWaiter StartWaiter(kovra::os::Handle* handle, int32_t timeout, int32_t stateBits, bool interruptFirst)
    {
        KovraClass* waiterClass = kovra::vm::translated::ClassOf(kovra::ids::kType_KovraTests_Waiter);
        KovraClass* startClass = kovra::vm::translated::ClassOf(kovra::ids::kType_System_Threading_ThreadStart);
        auto* waiter = reinterpret_cast<KovraTests_Waiter*>(Object::New(waiterClass));
        // Kept as a bare integer that owns nothing, so the handle has to outlive the started
        // thread.
        waiter->handle = reinterpret_cast<intptr_t>(handle);
        waiter->timeout = timeout;
        // A wait that runs out of time records 0, so a value still at -1 means the wait never
        // returned normally.
        waiter->result = -1;
        const KovraMethodInfo* run = Class::GetMethodFromName(waiterClass, "Run", 0);
        KovraObject* start = Object::New(startClass);
        Type::ConstructDelegate(start, waiter, run->methodPointer, run);
        auto* thread = static_cast<System_Threading_Thread*>(Object::New(g_CoreClasses.threadClass));
        threading::Thread::CreateThreadLock(thread);
        // Set before the start so that the thread never runs without them; a background thread is
        // one from its first moment.
        threading::Thread::SetStateBits(thread, Thread::kStateUnstarted | stateBits);
        // Made while the thread is still unstarted, so the request is already pending when the
        // thread first waits.
        if (interruptFirst) Thread::RequestInterrupt(thread);
        intptr_t osThread = threading::Thread::StartManagedThread(thread, reinterpret_cast<System_MulticastDelegate*>(start));
        return {thread, waiter, osThread};
    }

    // Gives "Namespace.Name" for an object and "(none)" for null, so a test can compare "no
    // exception was caught" as text as well.
    std::string ClassName(System_Object* object)
    {
        if (!object) return "(none)";
        const KovraClass* klass = static_cast<KovraObject*>(object)->klass;
        return std::string(klass->namespaze) + "." + klass->name;
    }

    // Returns once all the given bits are set together; other bits may be set too. Waiting for
    // 0x10 is satisfied by 0x114, for example, so callers compare the full state separately.
    void AwaitState(KovraObject* thread, int32_t bits)
    {
        while ((Thread::GetState(thread) & bits) != bits) std::this_thread::yield();
    }

    // Until the thread shows any of the bits.
    void AwaitAnyState(KovraObject* thread, int32_t bits)
    {
        while ((Thread::GetState(thread) & bits) == 0) std::this_thread::yield();
    }

    // Asked for before the thread ran, or while it waits: the wait ends in the exception and the
    // request is used up.
    TEST_F(ThreadCalls, InterruptionEndsAnInterruptibleWait)
    {
        for (bool beforeStart : {true, false})
        {
            SCOPED_TRACE(beforeStart ? "before start" : "while waiting");
            // Manual reset and unsignalled. Nothing signals it and the waiter has no time limit,
            // so only the interruption can end the wait.
            kovra::os::EventHandle gate(new kovra::os::Event(true, false));
            StartedWaiter started = StartWaiter(&gate, -1, 0, beforeStart);
            ASSERT_NE(started.osThread, 0);
            if (!beforeStart)
            {
                // The request has to meet a thread that is already waiting; without this step the
                // second round could repeat the first.
                AwaitState(started.thread, Thread::kStateWaitSleepJoin);
                Thread::RequestInterrupt(started.thread);
            }
            auto* osThread = reinterpret_cast<kovra::os::Thread*>(started.osThread);
            ASSERT_EQ(osThread->Join(palvo_test::kHangGuardMs), 0);
            EXPECT_EQ(ClassName(started.waiter->caught), "System.Threading.ThreadInterruptedException");
            // Still the starting value: the exception left the wait before a result was stored.
            EXPECT_EQ(started.waiter->result, -1);
            AwaitState(started.thread, Thread::kStateStopped);
            EXPECT_EQ(Thread::GetState(started.thread), Thread::kStateStopped);
            EXPECT_EQ(started.thread->interruption_requested, 0);
            threading::Thread::ReleaseNativeParts(started.thread, started.osThread);
        }
    }

    // Not waiting: the request stays pending until the thread waits and checks.
    TEST_F(ThreadCalls, InterruptionWaitsForTheThreadToWait)
    {
        KovraObject* main = Thread::Current();
        // The calling thread is not waiting, so the check that follows returns without raising and
        // the request stays at 1.
        Thread::RequestInterrupt(main);
        Thread::CheckInterrupt();
        EXPECT_EQ(static_cast<System_Threading_Thread*>(main)->interruption_requested, 1);
        // Setting the bit by hand makes the thread count as waiting, so the same check now
        // delivers the request. Delivery clears both the request and this bit, as the lines below
        // confirm.
        Thread::SetState(main, Thread::kStateWaitSleepJoin);
        Raised r = RaisedBy([] { Thread::CheckInterrupt(); });
        EXPECT_EQ(r.type, "System.Threading.ThreadInterruptedException");
        EXPECT_EQ(static_cast<System_Threading_Thread*>(main)->interruption_requested, 0);
        EXPECT_EQ(Thread::GetState(main) & Thread::kStateWaitSleepJoin, 0);
        // the queued check finds nothing left to deliver
        EXPECT_FALSE(kovra::os::EventHandle(new kovra::os::Event(true, false)).Wait(1));
    }

    // Shutdown waits for a foreground thread to finish its wait and ends a background one blocked
    // without limit; the finalizer and the caller stay listed.
    TEST_F(ThreadCalls, ShutdownWaitsForForegroundAndEndsBackgroundThreads)
    {
        // Nobody signals this event. The foreground wait ends by its own 200 ms, while the
        // background one has no limit and can end only through the shutdown.
        kovra::os::EventHandle never(new kovra::os::Event(true, false));
        // Taken before the two threads start, so an equal count at the end shows that both have
        // left the list.
        int32_t listed = Thread::ListedCount();
        StartedWaiter foreground = StartWaiter(&never, 200, 0, false);
        StartedWaiter background = StartWaiter(&never, -1, Thread::kStateBackground, false);
        // The foreground wait may be over before this thread looks: then the thread has stopped.
        AwaitAnyState(foreground.thread, Thread::kStateWaitSleepJoin | Thread::kStateStopped);
        // Makes sure the shutdown finds this thread blocked and not still on its way to the wait.
        AwaitState(background.thread, Thread::kStateWaitSleepJoin);
        // Returns only after the foreground thread has finished its wait, which is why its result
        // can be read straight away without a join.
        Thread::AbortAllThreads();
        EXPECT_EQ(foreground.waiter->result, 0);  // its 200 ms ran out
        AwaitState(foreground.thread, Thread::kStateStopped);
        AwaitState(background.thread, Thread::kStateStopped);
        EXPECT_EQ(Thread::GetState(foreground.thread), 0x10);
        // The exact sum is 0x114. The thread ended by the shutdown carries 0x100, which the
        // foreground thread that ran to its own end does not.
        EXPECT_EQ(Thread::GetState(background.thread), 0x100 | 0x10 | 0x4);
        // The managed start method never saw an exception it could catch, unlike an interrupted
        // waiter.
        EXPECT_EQ(ClassName(background.waiter->caught), "(none)");
        for (const StartedWaiter& w : {foreground, background})
        {
            EXPECT_EQ(reinterpret_cast<kovra::os::Thread*>(w.osThread)->Join(palvo_test::kHangGuardMs), 0);
            threading::Thread::ReleaseNativeParts(w.thread, w.osThread);
        }
        EXPECT_EQ(Thread::ListedCount(), listed);
        EXPECT_EQ(Thread::Current(), threading::Thread::GetCurrentThreadObject());
    }

    // Translated code reaches its thread-static fields through the calling thread's block.
    TEST_F(ThreadCalls, ThreadStaticFieldsArePerThread)
    {
        KovraClass* shape = kovra::vm::translated::ClassOf(kovra::ids::kType_KovraTests_Shape);
        // Looks the block up on every call, so it answers for whichever thread calls it. A pointer
        // kept from one thread would go on naming that thread's block.
        auto fields = [&] { return kovra::vm::translated::ThreadStaticFields<KovraTests_Shape_ThreadStaticFields>(shape); };
        ASSERT_NE(fields(), nullptr);
        // Written before the other thread starts: if the storage were shared, that thread would
        // see 1 and not 0.
        fields()->t_perThread = 1;
        int32_t seen = -1;
        std::thread([&] {
            KovraObject* thread = Thread::Attach(Domain::Root());
            seen = fields()->t_perThread;
            fields()->t_perThread = 2;
            Thread::Detach(thread);
        }).join();
        EXPECT_EQ(seen, 0);
        // The other thread wrote 2 to its own block, so this one still holds 1.
        EXPECT_EQ(fields()->t_perThread, 1);
    }

    // Four slots per kind: a culture replaces the first occupied one, or goes to the last when all
    // are empty; stored culture bytes come back as a new array.
    TEST_F(ThreadCalls, CachedAndStoredCultures)
    {
        auto* thread = static_cast<System_Threading_Thread*>(Object::New(g_CoreClasses.threadClass));
        threading::Thread::CreateThreadLock(thread);
        // Plain strings serve as cultures here, because the checks only ask for the same reference
        // back.
        System_Object* first = reinterpret_cast<System_Object*>(String::New("en-US"));
        System_Object* second = reinterpret_cast<System_Object*>(String::New("fi-FI"));
        EXPECT_EQ(threading::Thread::GetCachedCulture(thread), nullptr);
        threading::Thread::CacheCulture(thread, first);
        // The first call found all four slots empty and took the last, index 3. This one finds
        // index 3 occupied and replaces it, so the cache still holds a single culture.
        threading::Thread::CacheCulture(thread, second);
        EXPECT_EQ(threading::Thread::GetCachedCulture(thread), second);
        EXPECT_EQ(threading::Thread::GetCachedInterfaceCulture(thread), nullptr);
        auto* slots = reinterpret_cast<KovraArray*>(thread->cached_culture_info);
        ASSERT_NE(slots, nullptr);
        // Both kinds share one array, two times four slots. Filling the culture part must leave
        // the interface part empty, as the null answer above shows.
        ASSERT_EQ(slots->length, 8u);
        EXPECT_EQ(reinterpret_cast<System_Object**>(slots->elements)[3], second);
        threading::Thread::CacheInterfaceCulture(thread, first);
        EXPECT_EQ(threading::Thread::GetCachedInterfaceCulture(thread), first);

        EXPECT_EQ(threading::Thread::GetStoredCultureBytes(thread), nullptr);
        uint8_t stored[3] = {0x01, 0x7f, 0xfe};
        // The fields now point at a local array that the thread object does not own.
        thread->serialized_ui_culture_info = reinterpret_cast<intptr_t>(stored);
        thread->serialized_ui_culture_info_len = 3;
        KovraArray* copy = threading::Thread::GetStoredInterfaceCultureBytes(thread);
        ASSERT_NE(copy, nullptr);
        ASSERT_EQ(copy->length, 3u);
        EXPECT_EQ(std::vector<uint8_t>(copy->elements, copy->elements + 3), (std::vector<uint8_t>{0x01, 0x7f, 0xfe}));
        // Cleared before the release below, so that ReleaseNativeParts is not handed a pointer to
        // stack memory.
        thread->serialized_ui_culture_info = 0;
        threading::Thread::ReleaseNativeParts(thread, 0);
    }
}
