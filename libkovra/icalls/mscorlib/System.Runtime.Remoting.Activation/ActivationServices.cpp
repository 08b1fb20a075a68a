// Remoting does not exist in a runtime with one application domain.
#include "KovraSet/InternalCalls.h"
#include "libkovra/vm/Exception.h"

namespace kovra::icalls::mscorlib::System::Runtime::Remoting::Activation::ActivationServices
{
    // Raises an unsupported-call exception whatever the type and number passed, so that a program
    // asking for proxy activation fails at once with a clear message instead of carrying on
    // without a proxy.
    void EnableProxyActivation(System_Type*, int32_t)
    {
        vm::Exception::RaiseUnsupportedCall("libkovra/icalls/mscorlib/System.Runtime.Remoting.Activation/ActivationServices.cpp", 28,
                                            "ActivationServices::EnableProxyActivation", "System.Runtime.Remoting is not supported.",
                                            vm::Exception::Reason::kPlain);
    }
}
