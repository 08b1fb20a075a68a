// Generic method instances made at run time: the runtime has none.
#include "KovraSet/InternalCalls.h"
#include "libkovra/vm/Exception.h"

namespace kovra::icalls::mscorlib::System::Reflection::MonoGenericMethod
{
    System_Type* get_ReflectedType(System_Reflection_MonoGenericMethod*)
    {
        vm::Exception::RaiseUnsupportedCall("libkovra/icalls/mscorlib/System.Reflection/MonoGenericMethod.cpp", 22, "MonoGenericMethod::get_ReflectedType",
                                            "This icall is not supported by kovra.", vm::Exception::Reason::kQuoted);
    }
}
