// Remoting does not exist in a runtime with one application domain.
#include "KovraSet/InternalCalls.h"
#include "libkovra/vm/Exception.h"

namespace kovra::icalls::mscorlib::System::Runtime::Remoting::Proxies::RealProxy
{
    namespace
    {
        // Refuses both transparent-proxy requests by raising an unsupported-call exception that
        // shares one unit path and one reason text. The arguments are never looked at.
        constexpr const char* kUnit = "libkovra/icalls/mscorlib/System.Runtime.Remoting.Proxies/RealProxy.cpp";
        constexpr const char* kReason = "System.Runtime.Remoting is not supported.";
    }

    System_Object* InternalGetTransparentProxy(System_Runtime_Remoting_Proxies_RealProxy*, System_String*)
    {
        // No return statement follows: the raise is relied on not to come back.
        vm::Exception::RaiseUnsupportedCall(kUnit, 23, "RealProxy::InternalGetTransparentProxy", kReason, vm::Exception::Reason::kPlain);
    }

    System_Type* InternalGetProxyType(System_Runtime_Remoting_Proxies_RealProxy*, System_Object*)
    {
        vm::Exception::RaiseUnsupportedCall(kUnit, 29, "RealProxy::InternalGetProxyType", kReason, vm::Exception::Reason::kPlain);
    }
}
