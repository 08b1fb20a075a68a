// Events handed to managed code as wait handles. Only unnamed ones exist here.
#include "KovraSet/InternalCalls.h"
#include "libkovra/os/Threading.h"
#include "libkovra/vm/Exception.h"

namespace kovra::icalls::mscorlib::System::Threading::NativeEventCalls
{
    namespace
    {
        os::EventHandle* EventOf(intptr_t handle) { return static_cast<os::EventHandle*>(reinterpret_cast<os::Handle*>(handle)); }
    }

    intptr_t CreateEvent_internal(int32_t manual, int32_t initialState, System_String* name, bool* created)
    {
        *created = true;
        // The unit and line are part of the fixed text callers see, not this file's position.
        if (name)
            vm::Exception::RaiseUnsupportedCall("libkovra/icalls/mscorlib/System.Threading/NativeEventCalls.cpp", 44,
                                                "NativeEventCalls::CreateEvent_internal", "Named events are not supported.",
                                                vm::Exception::Reason::kQuoted);
        auto* event = new os::Event(manual != 0, initialState != 0);
        return reinterpret_cast<intptr_t>(static_cast<os::Handle*>(new os::EventHandle(event)));
    }

    int32_t SetSignalled(intptr_t handle)
    {
        EventOf(handle)->Get()->Set();
        return 1;
    }

    int32_t ClearSignalled(intptr_t handle)
    {
        EventOf(handle)->Get()->Reset();
        return 1;
    }

    // Serves every handle kind: the class library deletes mutexes through it too.
    void DeleteHandle(intptr_t handle) { delete reinterpret_cast<os::Handle*>(handle); }
}
