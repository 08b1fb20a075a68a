/*
 * Checks the internal calls behind atomics, mutexes and events by creating real handles and
 * waiting on them. A wait answers whether the handle was obtained in time: 0 ms only tries, and -1
 * has no limit. Because a mutex belongs to a thread, some waits are made from a second, briefly
 * attached thread. Handles made here are given back with DeleteHandle.
 */
#include <gtest/gtest.h>

#include <thread>

#include "KovraSet/InternalCalls.h"
#include "Tests/Kovra/Vm/VmTestSupport.h"
#include "libkovra/vm/Domain.h"
#include "libkovra/vm/String.h"
#include "libkovra/vm/Thread.h"

using namespace kovra::vm;
using kovra_vm_tests::Raised;
using kovra_vm_tests::RaisedBy;
namespace threading = kovra::icalls::mscorlib::System::Threading;

namespace
{
    class WaitHandles : public kovra_vm_tests::VmTest
    {
    protected:
        static bool WaitFor(intptr_t handle, int32_t ms) { return threading::WaitHandle::WaitForHandle(nullptr, handle, ms, 0) != 0; }
        // Uses a new thread for each call, attached for the length of the wait. The join comes
        // before the return, so the result is complete when it is read.
        static bool WaitFromAnotherThread(intptr_t handle, int32_t ms)
        {
            bool result = false;
            std::thread([&] {
                KovraObject* self = Thread::Attach(Domain::Root());
                result = WaitFor(handle, ms);
                Thread::Detach(self);
            }).join();
            return result;
        }
    };

    // The new value comes second and the expected one third. With 5 stored and 5 expected, 7 is
    // written; with 6 expected, nothing is. Both calls answer 5, so a caller learns of success by
    // comparing the answer with the expected value.
    TEST(Atomics, CompareExchangeAnswersThePreviousValue)
    {
        int32_t location = 5;
        EXPECT_EQ(threading::Atomics::CompareExchange32(&location, 7, 5), 5);
        EXPECT_EQ(location, 7);
        location = 5;
        EXPECT_EQ(threading::Atomics::CompareExchange32(&location, 7, 6), 5);
        EXPECT_EQ(location, 5);
    }

    TEST_F(WaitHandles, NamedOnesAreUnsupportedAfterTheCreatedFlag)
    {
        // A non-null name is what leads to the refusal; the tests below pass null and get working
        // handles.
        auto* name = reinterpret_cast<System_String*>(String::New("Global\\shared"));
        bool created = false;
        Raised mutex = RaisedBy([&] { threading::Mutex::CreateMutex_internal(0, name, &created); });
        EXPECT_TRUE(created);
        EXPECT_EQ(mutex.type, "System.NotSupportedException");
        EXPECT_EQ(mutex.message, "libkovra/icalls/mscorlib/System.Threading/Mutex.cpp(26) : Unsupported internal call for "
                                 "KOVRA:Mutex::CreateMutex_internal - \"Named mutexes are not supported\"");
        // Reset, or the true left by the mutex call would hide an event call that never sets the
        // flag.
        created = false;
        Raised event = RaisedBy([&] { threading::NativeEventCalls::CreateEvent_internal(1, 0, name, &created); });
        EXPECT_TRUE(created);
        EXPECT_EQ(event.type, "System.NotSupportedException");
        EXPECT_EQ(event.message, "libkovra/icalls/mscorlib/System.Threading/NativeEventCalls.cpp(44) : Unsupported internal call for "
                                 "KOVRA:NativeEventCalls::CreateEvent_internal - \"Named events are not supported.\"");
    }

    // An owned mutex is not obtained by another thread until its owner unlocks it.
    TEST_F(WaitHandles, UnnamedMutex)
    {
        bool created = false;
        // The 1 makes the calling thread the owner from the start, so the attempt from another
        // thread fails.
        intptr_t handle = threading::Mutex::CreateMutex_internal(1, nullptr, &created);
        ASSERT_NE(handle, 0);
        EXPECT_TRUE(created);
        EXPECT_FALSE(WaitFromAnotherThread(handle, 0));
        EXPECT_TRUE(WaitFor(handle, 0));  // recursive for its owner
        // The mutex is now held twice, by its creation and by the wait above. The first unlock
        // leaves it held once; only the second frees it for the other thread.
        EXPECT_EQ(threading::Mutex::UnlockHandle(handle), 1);
        EXPECT_EQ(threading::Mutex::UnlockHandle(handle), 1);
        EXPECT_TRUE(WaitFromAnotherThread(handle, 0));
        threading::NativeEventCalls::DeleteHandle(handle);
        // A zero handle is accepted as well.
        threading::NativeEventCalls::DeleteHandle(0);
    }

    TEST_F(WaitHandles, UnnamedEvents)
    {
        bool created = false;
        // The first argument chooses manual reset and the second the initial state: this event
        // resets itself and starts unsignalled.
        intptr_t automatic = threading::NativeEventCalls::CreateEvent_internal(0, 0, nullptr, &created);
        EXPECT_FALSE(WaitFor(automatic, 0));
        // A wait that timed out must not leave bit 32 set in the thread's state.
        EXPECT_EQ(Thread::GetState(Thread::Current()) & 32, 0);
        EXPECT_EQ(threading::NativeEventCalls::SetSignalled(automatic), 1);
        // Waiting without a limit cannot hang here, because the event was signalled just before.
        EXPECT_TRUE(WaitFor(automatic, -1));
        EXPECT_FALSE(WaitFor(automatic, 10));  // reset by the wait that took it

        // Manual reset and signalled from the start, so both waits below succeed: neither uses the
        // signal up, and it lasts until ClearSignalled.
        intptr_t manual = threading::NativeEventCalls::CreateEvent_internal(1, 1, nullptr, &created);
        EXPECT_TRUE(WaitFor(manual, 0));
        EXPECT_TRUE(WaitFromAnotherThread(manual, 0));
        EXPECT_EQ(threading::NativeEventCalls::ClearSignalled(manual), 1);
        EXPECT_FALSE(WaitFor(manual, 0));
        threading::NativeEventCalls::DeleteHandle(automatic);
        threading::NativeEventCalls::DeleteHandle(manual);
    }
}
