// Code generation at run time does not exist in a runtime whose code is translated ahead of time.
#include "KovraSet/InternalCalls.h"
#include "libkovra/vm/Exception.h"

namespace kovra::icalls::mscorlib::System::Reflection::Emit::TypeBuilder
{
    namespace
    {
        constexpr const char* kUnit = "libkovra/icalls/mscorlib/System.Reflection.Emit/TypeBuilder.cpp";
        constexpr const char* kReason = "System.Reflection.Emit is not supported.";
    }

    System_Type* create_generic_class(System_Reflection_Emit_TypeBuilder*)
    {
        vm::Exception::RaiseUnsupportedCall(kUnit, 21, "TypeBuilder::create_generic_class", kReason, vm::Exception::Reason::kPlain);
    }

    System_Type* create_runtime_class(System_Reflection_Emit_TypeBuilder*, System_Reflection_Emit_TypeBuilder*)
    {
        vm::Exception::RaiseUnsupportedCall(kUnit, 26, "TypeBuilder::create_runtime_class", kReason, vm::Exception::Reason::kPlain);
    }

    int32_t get_IsGenericParameter(System_Reflection_Emit_TypeBuilder*)
    {
        vm::Exception::RaiseUnsupportedCall(kUnit, 38, "TypeBuilder::get_IsGenericParameter", kReason, vm::Exception::Reason::kPlain);
    }

    void setup_internal_class(System_Reflection_Emit_TypeBuilder*, System_Reflection_Emit_TypeBuilder*)
    {
        vm::Exception::RaiseUnsupportedCall(kUnit, 44, "TypeBuilder::setup_internal_class", kReason, vm::Exception::Reason::kPlain);
    }
}
