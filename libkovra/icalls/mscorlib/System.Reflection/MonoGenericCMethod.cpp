// Generic constructor instances made at run time: the runtime has none.
#include "KovraSet/InternalCalls.h"
#include "libkovra/vm/Exception.h"

namespace kovra::icalls::mscorlib::System::Reflection::MonoGenericCMethod
{
    System_Type* get_ReflectedType(System_Reflection_MonoGenericCMethod*)
    {
        vm::Exception::RaiseUnsupportedCall("libkovra/icalls/mscorlib/System.Reflection/MonoGenericCMethod.cpp", 22, "MonoGenericCMethod::get_ReflectedType",
                                            "This icall is not supported by kovra.", vm::Exception::Reason::kQuoted);
    }
}
