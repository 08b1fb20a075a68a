// Code generation at run time does not exist in a runtime whose code is translated ahead of time.
#include "KovraSet/InternalCalls.h"
#include "libkovra/vm/Exception.h"

namespace kovra::icalls::mscorlib::System::Reflection::Emit::ModuleBuilder
{
    namespace
    {
        constexpr const char* kUnit = "libkovra/icalls/mscorlib/System.Reflection.Emit/ModuleBuilder.cpp";
        constexpr const char* kReason = "System.Reflection.Emit is not supported.";
    }

    void RegisterToken(System_Reflection_Emit_ModuleBuilder*, System_Object*, int32_t)
    {
        vm::Exception::RaiseUnsupportedCall(kUnit, 26, "ModuleBuilder::RegisterToken", kReason, vm::Exception::Reason::kPlain);
    }

    int32_t getToken(System_Reflection_Emit_ModuleBuilder*, System_Object*)
    {
        vm::Exception::RaiseUnsupportedCall(kUnit, 48, "ModuleBuilder::getToken", kReason, vm::Exception::Reason::kPlain);
    }
}
