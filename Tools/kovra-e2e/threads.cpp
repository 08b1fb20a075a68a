// kovra-e2e-threads --data DIR: runs KovraTests.ThreadChecks::Run through kovra_runtime_invoke.
// The managed code makes its checks (monitors, Wait/Pulse, thread statics, interruption, the
// thread pool, platform calls, named mutexes) and prints one line each through the internal call
// Print registered here; joining and interrupting its threads are internal calls of this host too.
#include <sched.h>

#include "KovraSet/InternalCalls.h"
#include "libkovra/os/Threading.h"
#include "libkovra/vm/EmbeddingApi.h"
#include "libkovra/vm/Thread.h"
#include "Tools/kovra-e2e/TestHost.h"

namespace
{
    void Print(System_String* format, KovraArray* values) { PrintFormatted(reinterpret_cast<KovraString*>(format), values); }

    // The OS thread has ended and the managed thread has stopped; then what the thread object's
    // finalizer would do: its lock and OS record freed.
    void JoinThread(System_Threading_Thread* thread, intptr_t handle)
    {
        auto* os = reinterpret_cast<kovra::os::Thread*>(handle);
        if (!os) return;
        os->Join();
        // the Stopped bit is set just before the thread leaves the runtime
        while (!(kovra::vm::Thread::GetState(thread) & kovra::vm::Thread::kStateStopped)) sched_yield();
        kovra::icalls::mscorlib::System::Threading::Thread::ReleaseNativeParts(thread, handle);
    }

    void InterruptThread(System_Threading_Thread* thread) { kovra::vm::Thread::RequestInterrupt(thread); }
}

int main(int argc, char** argv)
{
    const kovra::icalls::KovraTests_ThreadChecks_Print_ftn print = &Print;
    const kovra::icalls::KovraTests_ThreadChecks_JoinThread_ftn join = &JoinThread;
    const kovra::icalls::KovraTests_ThreadChecks_InterruptThread_ftn interrupt = &InterruptThread;
    kovra_add_internal_call("KovraTests.ThreadChecks::Print", reinterpret_cast<const void*>(print));
    kovra_add_internal_call("KovraTests.ThreadChecks::JoinThread", reinterpret_cast<const void*>(join));
    kovra_add_internal_call("KovraTests.ThreadChecks::InterruptThread", reinterpret_cast<const void*>(interrupt));
    KovraClass* checks = nullptr;
    if (const int code = StartTestHost(argc, argv, "kovra-e2e-threads", "ThreadChecks", &checks))
        return code;
    return RunManagedChecks("kovra-e2e-threads", checks);
}
