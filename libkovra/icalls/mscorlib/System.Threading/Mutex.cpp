// Mutexes handed to managed code as wait handles. Only unnamed ones exist here.
#include "KovraSet/InternalCalls.h"
#include "libkovra/os/Threading.h"
#include "libkovra/vm/Exception.h"

namespace kovra::icalls::mscorlib::System::Threading::Mutex
{
    namespace
    {
        constexpr const char* kUnit = "libkovra/icalls/mscorlib/System.Threading/Mutex.cpp";
    }

    // The created flag is set before anything can fail; a name is not supported.
    intptr_t CreateMutex_internal(int32_t initiallyOwned, System_String* name, bool* created)
    {
        *created = true;
        if (name)
        {
            // A named mutex would be shared between processes, which the runtime does not offer.
            // The unit and line are part of the fixed text callers see, not this file's position.
            vm::Exception::RaiseUnsupportedCall(kUnit, 26, "Mutex::CreateMutex_internal", "Named mutexes are not supported", vm::Exception::Reason::kQuoted);
        }
        auto* mutex = new os::Mutex(false);
        if (initiallyOwned) mutex->Lock();
        return reinterpret_cast<intptr_t>(static_cast<os::Handle*>(new os::MutexHandle(mutex)));
    }

    int32_t UnlockHandle(intptr_t handle)
    {
        reinterpret_cast<os::Handle*>(handle)->Signal();
        return 1;
    }
}
