// The class library's monitor calls: the null check, then the runtime's monitor.
#include "KovraSet/InternalCalls.h"
#include "libkovra/vm/Exception.h"
#include "libkovra/vm/Monitor.h"

namespace kovra::icalls::mscorlib::System::Threading::MonitorCalls
{
    namespace
    {
        KovraObject* Checked(System_Object* obj)
        {
            if (!obj) vm::Exception::Raise(vm::Exception::GetArgumentNullException("obj"));
            return obj;
        }
    }

    void EnterLock(System_Object* obj) { vm::Monitor::Enter(Checked(obj)); }
    void ExitLock(System_Object* obj) { vm::Monitor::Exit(Checked(obj)); }
    int32_t TestOwned(System_Object* obj) { return vm::Monitor::IsOwnedByCurrentThread(Checked(obj)) ? 1 : 0; }
    void WakeOneWaiter(System_Object* obj) { vm::Monitor::Pulse(Checked(obj)); }
    int32_t WaitWithTimeout(System_Object* obj, int32_t ms) { return vm::Monitor::Wait(Checked(obj), ms) ? 1 : 0; }
}
