// Objects made without running a constructor.
#include "KovraSet/InternalCalls.h"
#include "libkovra/icalls/mscorlib/ReflectionSupport.h"
#include "libkovra/vm/Invocation.h"

using namespace kovra::icalls::reflection;

namespace kovra::icalls::mscorlib::System::Runtime::Remoting::RemotingServices
{
    // Allocates an object after running its class's static constructor, without calling an
    // instance constructor. A type without a class gives null.
    System_Object* CreateUninitialisedObject(System_Type* type)
    {
        KovraClass* klass = ClassOf(type);
        if (!klass) return nullptr;
        try
        {
            // Static state must be ready before an instance exists. A managed exception from
            // either step becomes a null result.
            vm::Runtime::RunStaticConstructor(klass);
            return static_cast<System_Object*>(vm::Object::New(klass));
        }
        catch (const KovraExceptionWrapper&)
        {
            return nullptr;
        }
    }
}
