#include "KovraSet/InternalCalls.h"
#include "libkovra/os/Threading.h"
#include "libkovra/vm/Thread.h"

namespace kovra::icalls::mscorlib::System::Threading::WaitHandle
{
    // The caller's WaitSleepJoin bit is set for the whole call, also when an exception leaves it;
    // an interruption that is already pending raises before the wait.
    int32_t WaitForHandle(System_Threading_WaitHandle*, intptr_t handle, int32_t ms, int32_t)
    {
        constexpr int32_t kWaitSleepJoin = 32;
        struct Flag
        {
            KovraObject* thread = vm::Thread::Current();
            Flag() { vm::Thread::SetState(thread, kWaitSleepJoin); }
            ~Flag() { vm::Thread::ClearState(thread, kWaitSleepJoin); }
        } flag;
        vm::Thread::CheckInterrupt();
        auto* h = reinterpret_cast<os::Handle*>(handle);
        return (ms == -1 ? h->Wait() : h->Wait(uint32_t(ms))) ? 1 : 0;
    }
}
