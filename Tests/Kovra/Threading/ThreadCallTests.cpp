#include <gtest/gtest.h>

#include <thread>

#include "KovraSet/InternalCalls.h"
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

    System_String* Text(const char* utf8) { return reinterpret_cast<System_String*>(String::New(utf8)); }

    TEST_F(ThreadCalls, CurrentBeforeAndAfterAttach)
    {
        KovraObject* main = Thread::Current();
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(threading::Thread::GetCurrentThreadObject(), main);
        KovraObject* before = main;
        KovraObject* attached = nullptr;
        std::thread([&] {
            before = Thread::Current();
            attached = Thread::Attach(Domain::Root());
            EXPECT_EQ(threading::Thread::GetCurrentThreadObject(), attached);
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
        threading::Thread::CreateThreadLock(thread);
        threading::Thread::SetNameOnce(thread, Text(""));
        threading::Thread::SetNameOnce(thread, Text("Worker Pool Thread #0"));
        EXPECT_EQ(Thread::GetName(thread), u"Worker Pool Thread #0");
        Raised r = RaisedBy([&] { threading::Thread::SetNameOnce(thread, Text("Other")); });
        EXPECT_EQ(r.type, "System.InvalidOperationException");
        EXPECT_EQ(r.message, "Thread name can only be set once.");
        EXPECT_EQ(Thread::GetName(thread), u"Worker Pool Thread #0");
        threading::Thread::ReleaseNativeParts(thread, 0);
        EXPECT_EQ(Thread::GetName(thread), u"");
    }

    TEST_F(ThreadCalls, StateBitsAndManagedNumbers)
    {
        auto* thread = static_cast<System_Threading_Thread*>(Object::New(g_CoreClasses.threadClass));
        threading::Thread::SetStateBits(thread, 8 | 32);
        threading::Thread::ClearStateBits(thread, 32);
        EXPECT_EQ(Thread::GetState(thread), 8);
        EXPECT_EQ(threading::Thread::NextManagedThreadNumber(), 1);
        EXPECT_EQ(threading::Thread::NextManagedThreadNumber(), 2);
        EXPECT_EQ(threading::Thread::GetDomainNumber(), Domain::Root()->domainId);
    }
}

namespace
{
    // The delegate runs on the new thread as that managed thread; a throwing one still ends Stopped.
    TEST_F(ThreadCalls, StartedThreadRunsItsDelegateAndStops)
    {
        KovraClass* tickerClass = kovra::vm::translated::ClassOf(kovra::ids::kType_KovraTests_Ticker);
        KovraClass* startClass = kovra::vm::translated::ClassOf(kovra::ids::kType_System_Threading_ThreadStart);
        for (const char* methodName : {"Update", "Fail"})
        {
            SCOPED_TRACE(methodName);
            KovraObject* ticker = Object::New(tickerClass);
            const KovraMethodInfo* method = Class::GetMethodFromName(tickerClass, methodName, 0);
            ASSERT_NE(method, nullptr);
            KovraObject* start = Object::New(startClass);
            Type::ConstructDelegate(start, ticker, method->methodPointer, method);
            auto* thread = static_cast<System_Threading_Thread*>(Object::New(g_CoreClasses.threadClass));
            threading::Thread::CreateThreadLock(thread);
            threading::Thread::SetStateBits(thread, Thread::kStateUnstarted);
            intptr_t handle = threading::Thread::StartManagedThread(thread, reinterpret_cast<System_MulticastDelegate*>(start));
            ASSERT_NE(handle, 0);
            EXPECT_EQ(reinterpret_cast<kovra::os::Thread*>(handle)->Join(5000), 0);
            // the Stopped bit is set just before the thread leaves the runtime
            while (!(Thread::GetState(thread) & Thread::kStateStopped)) std::this_thread::yield();
            EXPECT_EQ(Thread::GetState(thread), Thread::kStateStopped);
            if (std::string(methodName) == "Update")
            {
                EXPECT_EQ(reinterpret_cast<KovraTests_Ticker*>(ticker)->count, 7);
            }
            threading::Thread::ReleaseNativeParts(thread, handle);
        }
    }
}
