// Code generation at run time does not exist in a runtime whose code is translated ahead of time.
#include "KovraSet/InternalCalls.h"
#include "libkovra/vm/Exception.h"

namespace kovra::icalls::mscorlib::System::Reflection::Emit::MethodBuilder
{
    System_Reflection_MethodInfo* MakeGenericMethod(System_Reflection_Emit_MethodBuilder*, KovraArray*)
    {
        vm::Exception::RaiseUnsupportedCall("libkovra/icalls/mscorlib/System.Reflection.Emit/MethodBuilder.cpp", 21, "MethodBuilder::MakeGenericMethod",
                                            "System.Reflection.Emit is not supported.", vm::Exception::Reason::kPlain);
    }
}
