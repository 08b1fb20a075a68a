// The runtime's display name, fixed when the runtime was named; callers get a new string each time.
#include "KovraSet/InternalCalls.h"
#include "libkovra/vm/String.h"

namespace kovra::icalls::mscorlib::System::RuntimeInfo
{
    System_String* GetDisplayName()
    {
        return reinterpret_cast<System_String*>(vm::String::New("Palvo KOVRA (Dec 17 2015 15:19:33)"));
    }
}
