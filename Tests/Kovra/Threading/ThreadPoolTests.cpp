/*
 * Queues delegates on the runtime's thread pool and checks which thread runs them, how their
 * results or exceptions come back, and when socket calls go through the polling thread. Queue
 * answers an async result at once, and ThreadPool::Wait plays the part of EndInvoke: it blocks
 * until the call has ended, then hands out the return value or raises the call's exception. Tests
 * that need a call to stay unfinished let it wait on an unsignalled gate event. The pool's limits,
 * worker lists and polling thread are shared state, so several tests depend on the order of their
 * steps.
 */
#include <gtest/gtest.h>

#include <thread>

#include "KovraSet/Ids.h"
#include "KovraSet/Layouts.h"
#include "KovraSet/Methods.h"
#include "Tests/Kovra/Vm/VmTestSupport.h"
#include "libkovra/os/Threading.h"
#include "libkovra/vm/Class.h"
#include "libkovra/vm/Domain.h"
#include "libkovra/vm/Monitor.h"
#include "libkovra/vm/Object.h"
#include "libkovra/vm/Thread.h"
#include "libkovra/vm/ThreadPool.h"
#include "libkovra/vm/TranslatedCode.h"
#include "libkovra/vm/Type.h"
#include "libkovra/vm/WaitHandle.h"

using namespace kovra::vm;
using kovra_vm_tests::Raised;
using kovra_vm_tests::RaisedBy;

namespace
{
    class ThreadPoolCalls : public kovra_vm_tests::VmTest
    {
    };

    KovraClass* ClassOf(int32_t id) { return kovra::vm::translated::ClassOf(id); }

    // Finds the method by name and parameter count, then builds a delegate of the given type on
    // it. The owner must have such a method, because its info is used directly. The target may be
    // null, as it is for Bump and Nothing.
    KovraObject* Bind(int32_t delegateType, KovraObject* target, KovraClass* owner, const char* method, int32_t parameters)
    {
        const KovraMethodInfo* info = Class::GetMethodFromName(owner, method, parameters);
        KovraObject* delegate = Object::New(ClassOf(delegateType));
        Type::ConstructDelegate(delegate, target, info->methodPointer, info);
        return delegate;
    }

    // A two-argument delegate on a new ticker that answers the sum of its arguments: 2 and 3 give
    // 5.
    KovraObject* Adder()
    {
        KovraClass* ticker = ClassOf(kovra::ids::kType_KovraTests_Ticker);
        return Bind(kovra::ids::kType_KovraTests_Combine, Object::New(ticker), ticker, "Add", 2);
    }

    // Unbox answers the address of the value inside the box, so the object must be a boxed int32;
    // the number is copied out.
    int32_t Int(KovraObject* boxed) { return *static_cast<int32_t*>(Object::Unbox(boxed)); }

    // A call that waits on the gate (no limit) on its pool thread.
    KovraObject* Blocked(kovra::os::Handle* gate)
    {
        KovraClass* waiterClass = ClassOf(kovra::ids::kType_KovraTests_Waiter);
        auto* waiter = reinterpret_cast<KovraTests_Waiter*>(Object::New(waiterClass));
        // Only the address is stored, so the gate must stay alive until the queued call has ended.
        waiter->handle = reinterpret_cast<intptr_t>(gate);
        waiter->timeout = -1;
        KovraObject* start = Bind(kovra::ids::kType_System_Threading_ThreadStart, waiter, waiterClass, "Run", 0);
        return ThreadPool::Queue(start, nullptr, nullptr, nullptr);
    }

    TEST_F(ThreadPoolCalls, CallRunsOnTheFirstNamedWorker)
    {
        int32_t a = 2, b = 3;
        // Each entry is a boxed object, not the address of a local, so the call does not depend on
        // a and b.
        void* arguments[] = {Object::Box(g_CoreClasses.int32Class, &a), Object::Box(g_CoreClasses.int32Class, &b)};
        KovraObject* result = ThreadPool::Queue(Adder(), arguments, nullptr, nullptr);
        EXPECT_EQ(Int(ThreadPool::Wait(result, nullptr)), 5);
        // Checked first because WorkerAt(false, 0) needs at least one entry. False selects the
        // ordinary workers; the socket test passes true for the I/O ones.
        ASSERT_GE(ThreadPool::WorkerCount(false), 1);
        KovraObject* worker = ThreadPool::WorkerAt(false, 0);
        EXPECT_EQ(Thread::GetName(worker), u"Worker Pool Thread #0");
        EXPECT_EQ(Thread::GetState(worker) & Thread::kStateBackground, Thread::kStateBackground);
        EXPECT_TRUE(Thread::IsPoolThread(worker));
    }

    // Completed before EndInvoke: no wait handle is made. Still running: one ManualResetEvent is
    // made and signalled when the call ends.
    TEST_F(ThreadPoolCalls, EndInvokeMakesAWaitHandleOnlyForARunningCall)
    {
        int32_t a = 2, b = 3;
        void* arguments[] = {Object::Box(g_CoreClasses.int32Class, &a), Object::Box(g_CoreClasses.int32Class, &b)};
        // Seen through its generated layout, so the test can look at the handle field itself.
        auto* done = reinterpret_cast<System_Runtime_Remoting_Messaging_AsyncResult*>(ThreadPool::Queue(Adder(), arguments, nullptr, nullptr));
        while (!ThreadPool::IsCompleted(done)) std::this_thread::yield();
        EXPECT_EQ(Int(ThreadPool::Wait(done, nullptr)), 5);
        // Waiting on a finished call has nothing to block on, so the field is still null.
        EXPECT_EQ(done->handle, nullptr);

        kovra::os::EventHandle gate(new kovra::os::Event(true, false));
        auto* running = reinterpret_cast<System_Runtime_Remoting_Messaging_AsyncResult*>(Blocked(&gate));
        // Has to be another thread, since this one blocks in Wait below. It opens the gate only
        // after the handle has appeared; opening it earlier could let the call finish first, and
        // then no handle would be made.
        std::thread opener([&] {
            // Attached because the loop below takes the managed lock of the result.
            KovraObject* self = Thread::Attach(Domain::Root());
            // the handle appears, under the result's lock, once EndInvoke waits
            for (bool made = false; !made; std::this_thread::yield())
            {
                Monitor::Enter(running);
                made = running->handle != nullptr;
                Monitor::Exit(running);
            }
            gate.Signal();
            Thread::Detach(self);
        });
        ThreadPool::Wait(running, nullptr);
        // The opener uses the gate and the result by reference, so it must end before they are
        // examined and go out of scope.
        opener.join();
        ASSERT_NE(running->handle, nullptr);
        EXPECT_EQ(static_cast<KovraObject*>(running->handle)->klass, g_CoreClasses.manualResetEventClass);
        EXPECT_TRUE(ThreadPool::IsCompleted(running));
        // nothing can reach the event's OS part after EndInvoke: it is gone
        EXPECT_EQ(WaitHandle::GetPlatformHandle(running->handle), nullptr);
    }

    // At the maximum a request from an ordinary thread only posts the work semaphore; one made on
    // a pool thread starts a worker anyway.
    TEST_F(ThreadPoolCalls, AtTheMaximumOnlyPoolThreadsStartWorkers)
    {
        // At most one ordinary worker, so the first blocked call already fills the pool.
        ThreadPool::SetLimits(false, 0, 1);
        kovra::os::EventHandle gate(new kovra::os::Event(true, false));
        // The loop after it waits for the worker to be counted; before that the pool is not at its
        // maximum and the next request could start one normally.
        KovraObject* first = Blocked(&gate);
        while (!ThreadPool::WorkerCount(false)) std::this_thread::yield();
        KovraObject* posted = Blocked(&gate);
        // Gives a wrongly started worker time to show up before the count is checked.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(ThreadPool::WorkerCount(false), 1);
        KovraObject* main = Thread::Current();
        // Makes this thread pass for a pool thread during one request. That request raises the
        // count from 1 to 2 although the maximum is 1.
        Thread::SetPoolThread(main, true);
        KovraObject* started = Blocked(&gate);
        // Taken back right after the request, so later requests from this thread count as ordinary
        // ones again.
        Thread::SetPoolThread(main, false);
        while (ThreadPool::WorkerCount(false) < 2) std::this_thread::yield();
        EXPECT_EQ(Thread::GetName(ThreadPool::WorkerAt(false, 1)), u"Worker Pool Thread #1");
        // The event is manual reset and stays signalled, so this one signal frees the calls
        // already blocked and also any that gets a worker only now.
        gate.Signal();
        for (KovraObject* result : {first, posted, started}) ThreadPool::Wait(result, nullptr);
    }

    // Through the generated BeginInvoke/EndInvoke: a returned int, and a by-reference int the
    // delegate changed.
    TEST_F(ThreadPoolCalls, GeneratedBeginAndEndInvoke)
    {
        using kovra::vm::translated::MethodOf;
        auto* adder = reinterpret_cast<KovraTests_Combine*>(Adder());
        // The generated methods take plain ints, with the method's metadata as the last argument;
        // here the test boxes nothing itself.
        KovraObject* sum = KovraTests_Combine_BeginInvoke(adder, 2, 3, nullptr, nullptr, MethodOf(kovra::ids::kMethod_KovraTests_Combine_BeginInvoke));
        EXPECT_EQ(KovraTests_Combine_EndInvoke(adder, sum, MethodOf(kovra::ids::kMethod_KovraTests_Combine_EndInvoke)), 5);

        KovraClass* ticker = ClassOf(kovra::ids::kType_KovraTests_Ticker);
        auto* bumper = reinterpret_cast<KovraTests_Bumper*>(Bind(kovra::ids::kType_KovraTests_Bumper, nullptr, ticker, "Bump", 1));
        // The address goes to both generated calls, and the value is read only after EndInvoke: 7
        // has then become 8.
        int32_t value = 7;
        KovraObject* bumped = KovraTests_Bumper_BeginInvoke(bumper, &value, nullptr, nullptr, MethodOf(kovra::ids::kMethod_KovraTests_Bumper_BeginInvoke));
        KovraTests_Bumper_EndInvoke(bumper, &value, bumped, MethodOf(kovra::ids::kMethod_KovraTests_Bumper_EndInvoke));
        EXPECT_EQ(value, 8);
    }

    // The delegate's exception comes out of EndInvoke; a second EndInvoke is refused.
    TEST_F(ThreadPoolCalls, EndInvokeRaisesTheCallsExceptionAndRefusesASecondCall)
    {
        KovraClass* ticker = ClassOf(kovra::ids::kType_KovraTests_Ticker);
        KovraObject* failing = Bind(kovra::ids::kType_System_Threading_ThreadStart, Object::New(ticker), ticker, "Fail", 0);
        // Queueing a method that throws raises nothing here; the exception is kept until the
        // result is waited for.
        KovraObject* result = ThreadPool::Queue(failing, nullptr, nullptr, nullptr);
        Raised first = RaisedBy([&] { ThreadPool::Wait(result, nullptr); });
        EXPECT_EQ(first.type, "System.InvalidOperationException");
        EXPECT_EQ(first.message, "ticker failed");
        // Both calls raise the same exception type, so only the message tells the refusal from the
        // delegate's own failure.
        Raised second = RaisedBy([&] { ThreadPool::Wait(result, nullptr); });
        EXPECT_EQ(second.type, "System.InvalidOperationException");
        EXPECT_EQ(second.message, "Cannot call EndInvoke() repeatedly or concurrently on the same AsyncResult!");
    }
}

#include <sys/socket.h>
#include <unistd.h>

#include "libkovra/os/Socket.h"
#include "libkovra/vm/Array.h"

namespace
{
    // The result is what the test waits on; the state is where the pool leaves the error, the byte
    // total and the received data.
    struct SocketCall
    {
        KovraObject* result;
        System_Net_Sockets_Socket_SocketAsyncResult* state;
    };

    // A receive (operation 2) of up to 8 bytes on the socket table's handle.
    SocketCall QueueReceive(uint32_t socketHandle, int32_t operation)
    {
        auto* state = reinterpret_cast<System_Net_Sockets_Socket_SocketAsyncResult*>(
            Object::New(ClassOf(kovra::ids::kType_System_Net_Sockets_Socket_SocketAsyncResult)));
        // This is the number from the socket table, not the file descriptor.
        state->handle = intptr_t(socketHandle);
        state->buffer = Array::New(g_CoreClasses.byteClass, 8);
        state->size = 8;
        // Decides the route: 2 goes through the polling thread, 10 does not.
        state->operation = operation;
        KovraClass* ticker = ClassOf(kovra::ids::kType_KovraTests_Ticker);
        KovraObject* call = Bind(kovra::ids::kType_System_Net_Sockets_Socket_SocketAsyncCall, nullptr, ticker, "Nothing", 0);
        // The state goes in as the last argument, and the pool links it back: its ares field later
        // holds this result.
        return {ThreadPool::Queue(call, nullptr, nullptr, state), state};
    }

    // The receive waits in the polling thread until the peer writes; shutdown ends that thread.
    TEST_F(ThreadPoolCalls, ReceiveWaitsForDataInThePollingThread)
    {
        int ends[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
        // Only the first end goes into the socket table; the second stays a plain descriptor that
        // the test writes to and closes itself.
        uint32_t handle = kovra::os::SocketHandleTable::Insert(new kovra::os::Socket(ends[0], AF_UNIX, SOCK_STREAM, 0));
        SocketCall call = QueueReceive(handle, 2);
        EXPECT_TRUE(ThreadPool::PollingThreadRuns());
        // Time in which the call could finish by mistake. Nothing has been written yet, so it must
        // still be open afterwards.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_FALSE(ThreadPool::IsCompleted(call.result));
        // Two bytes against room for eight: the receive ends with a total of 2 and does not wait
        // for a full buffer.
        ASSERT_EQ(::write(ends[1], "hi", 2), 2);
        ThreadPool::Wait(call.result, nullptr);
        EXPECT_EQ(call.state->error, 0);
        EXPECT_EQ(call.state->total, 2);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(call.state->buffer->elements), 2), "hi");
        EXPECT_EQ(call.state->ares, call.result);
        // I/O workers have a list and a name of their own, and their numbers start from 0 as well.
        EXPECT_EQ(Thread::GetName(ThreadPool::WorkerAt(true, 0)), u"Async I/O Pool Thread #0");
        // Ends the polling thread before the handle is released, so no poll is running when the
        // socket goes.
        ThreadPool::Shutdown();
        EXPECT_FALSE(ThreadPool::PollingThreadRuns());
        kovra::os::SocketHandleTable::Release(handle);
        ::close(ends[1]);
    }

    // A handle that names no socket (closed before the call) is not polled: the call ends at once
    // with the handle error; operations from 10 on never go to the polling thread.
    TEST_F(ThreadPoolCalls, ClosedSocketEndsItsCallWithTheHandleError)
    {
        int ends[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
        uint32_t closed = kovra::os::SocketHandleTable::Insert(new kovra::os::Socket(ends[0], AF_UNIX, SOCK_STREAM, 0));
        // Released at once, so the number was valid but no longer names a socket.
        kovra::os::SocketHandleTable::Release(closed);
        struct Case
        {
            int32_t operation;
            int32_t error;
            bool polled;
        };
        // The order matters. Operation 10 must find no polling thread; operation 2 starts one that
        // runs on until Shutdown, so with the cases swapped the first check of operation 10 would
        // fail.
        for (const Case& c : {Case{10, 0, false}, Case{2, 6, true}})
        {
            SCOPED_TRACE(c.operation);
            SocketCall call = QueueReceive(closed, c.operation);
            EXPECT_EQ(ThreadPool::PollingThreadRuns(), c.polled);
            ThreadPool::Wait(call.result, nullptr);
            // Operation 10 is not checked against the socket table here and ends with 0; operation
            // 2 ends with 6. Neither transfers a byte.
            EXPECT_EQ(call.state->error, c.error);
            EXPECT_EQ(call.state->total, 0);
        }
        ThreadPool::Shutdown();
        ::close(ends[1]);
    }

    TEST_F(ThreadPoolCalls, ProcessReadHandlerIsNotSupported)
    {
        KovraClass* ticker = ClassOf(kovra::ids::kType_KovraTests_Ticker);
        KovraObject* reader = Bind(kovra::ids::kType_System_Diagnostics_Process_AsyncReadHandler, nullptr, ticker, "Nothing", 0);
        // The refusal comes from Queue itself, so there is no result to wait for.
        Raised r = RaisedBy([&] { ThreadPool::Queue(reader, nullptr, nullptr, nullptr); });
        EXPECT_EQ(r.type, "System.NotSupportedException");
        EXPECT_EQ(r.message, "libkovra/vm/ThreadPool(904) : Unsupported internal call for KOVRA:AsyncReadHandler - "
                             "\"Async Process operations are not supported by Kovra\"");
    }
}
