// Property records: custom modifiers of a property's type are not kept by the runtime.
#include "KovraSet/InternalCalls.h"
#include "libkovra/vm/Exception.h"

namespace kovra::icalls::mscorlib::System::Reflection::MonoPropertyInfo
{
    KovraArray* GetTypeModifiers(System_Reflection_PropertyInfo*, int32_t)
    {
        vm::Exception::RaiseUnsupportedCall("libkovra/icalls/mscorlib/System.Reflection/MonoPropertyInfo.cpp", 52, "MonoPropertyInfo::GetTypeModifiers",
                                            "This icall is not supported by kovra.", vm::Exception::Reason::kQuoted);
    }
}
