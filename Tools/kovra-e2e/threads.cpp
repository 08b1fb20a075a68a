// kovra-e2e-threads --data DIR: drives KovraTests.ThreadChecks: two managed threads counting under
// one monitor, a value a third thread hands to the waiting main thread through Wait/Pulse, and a
// delegate's BeginInvoke/EndInvoke on the thread pool. Prints each result.
#include <sched.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "KovraSet/InternalCalls.h"
#include "KovraSet/Ids.h"
#include "libkovra/os/Threading.h"
#include "libkovra/utils/StringUtils.h"
#include "libkovra/vm/EmbeddingApi.h"
#include "libkovra/vm/Exception.h"
#include "libkovra/vm/Object.h"
#include "libkovra/vm/Thread.h"
#include "libkovra/vm/TranslatedCode.h"
#include "libkovra/vm/Type.h"
#include "Tools/kovra-e2e/TestHost.h"

using namespace kovra::vm;

namespace
{
    namespace threading = kovra::icalls::mscorlib::System::Threading;

    KovraClass* g_Checks = nullptr;

    const KovraMethodInfo* MethodNamed(const char* name)
    {
        void* iterator = nullptr;
        const KovraMethodInfo* method = nullptr;
        while (const KovraMethodInfo* m = kovra_class_get_methods(g_Checks, &iterator))
            if (!std::strcmp(kovra_method_get_name(m), name)) method = m;
        if (!method)
        {
            std::fprintf(stderr, "kovra-e2e-threads: KovraTests.ThreadChecks::%s missing\n", name);
            std::exit(1);
        }
        return method;
    }

    KovraObject* Bind(int32_t delegateType, KovraObject* target, const char* name)
    {
        const KovraMethodInfo* method = MethodNamed(name);
        KovraObject* bound = kovra_object_new(kovra::vm::translated::ClassOf(delegateType));
        Type::ConstructDelegate(bound, target, method->methodPointer, method);
        return bound;
    }

    struct Started
    {
        System_Threading_Thread* thread;
        intptr_t handle;
    };

    // new Thread(target.name).Start()
    Started Start(KovraObject* target, const char* name)
    {
        KovraObject* start = Bind(kovra::ids::kType_System_Threading_ThreadStart, target, name);
        auto* thread = static_cast<System_Threading_Thread*>(kovra_object_new(kovra::vm::translated::ClassOf(kovra::ids::kType_System_Threading_Thread)));
        threading::Thread::CreateThreadLock(thread);
        threading::Thread::SetStateBits(thread, Thread::kStateUnstarted);
        return {thread, threading::Thread::StartManagedThread(thread, reinterpret_cast<System_MulticastDelegate*>(start))};
    }

    // Join, then what the thread's finalizer does: its lock and OS record are freed once it stopped.
    bool Join(Started started)
    {
        auto* os = reinterpret_cast<kovra::os::Thread*>(started.handle);
        if (!os || os->Join() != 0) return false;
        // the Stopped bit is set just before the thread leaves the runtime
        while (!(Thread::GetState(started.thread) & Thread::kStateStopped)) sched_yield();
        threading::Thread::ReleaseNativeParts(started.thread, started.handle);
        return true;
    }

    // The unboxed result, or nullptr after printing the exception the call ended with.
    void* Call(const char* name, KovraObject* target, void** arguments)
    {
        const KovraMethodInfo* method = MethodNamed(name);
        KovraObject* result = InvokePrintingException(method, target, arguments);
        return result ? kovra_object_unbox(result) : nullptr;
    }

    int32_t Int32Of(void* value) { return value ? *static_cast<int32_t*>(value) : -1; }
}

int main(int argc, char** argv)
{
    if (const int code = StartTestHost(argc, argv, "kovra-e2e-threads", "ThreadChecks", &g_Checks))
        return code;

    // Objects live in locals here: the collector scans the stacks.
    auto* counter = static_cast<KovraTests_ThreadChecks*>(kovra_object_new(g_Checks));
    counter->perThread = 5000;
    Started first = Start(counter, "CountUp");
    Started second = Start(counter, "CountUp");
    if (!Join(first) || !Join(second)) return 1;
    std::printf("two threads, %d each under one monitor: %d\n", counter->perThread, Int32Of(Call("Total", counter, nullptr)));

    KovraObject* handOver = kovra_object_new(g_Checks);
    Started producer = Start(handOver, "Produce");
    int32_t item = Int32Of(Call("WaitForItem", handOver, nullptr));
    if (!Join(producer)) return 1;
    std::printf("handed over through Wait/Pulse: %d\n", item);

    KovraObject* adder = Bind(kovra::ids::kType_KovraTests_Combine, kovra_object_new(g_Checks), "Add");
    int32_t a = 2, b = 3;
    void* addArguments[] = {adder, &a, &b};
    std::printf("BeginInvoke/EndInvoke: %d + %d = %d\n", a, b, Int32Of(Call("AddInPool", nullptr, addArguments)));
    void* pooled = Call("RanOnPoolThread", nullptr, nullptr);
    std::printf("ran on a pool thread: %s\n", pooled && *static_cast<bool*>(pooled) ? "yes" : "no");
    kovra_shutdown();
    return 0;
}
