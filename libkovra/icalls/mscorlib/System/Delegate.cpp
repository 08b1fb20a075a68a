// Delegates the class library makes from a method object.
#include "KovraSet/InternalCalls.h"
#include "libkovra/icalls/mscorlib/ReflectionSupport.h"

using namespace kovra::icalls::reflection;

namespace kovra::icalls::mscorlib::System::Delegate
{
    namespace
    {
        void StoreInvoker(KovraObject* delegate, const KovraMethodInfo* method)
        {
            const int32_t offset = vm::Delegate::FieldOffsets().invokeCode;
            const void* invoker = method ? reinterpret_cast<const void*>(method->invoker) : nullptr;
            if (offset > 0) std::memcpy(reinterpret_cast<uint8_t*>(delegate) + offset, &invoker, sizeof invoker);
        }
    }

    // No signature check: the class library has made it.
    System_Delegate* CreateForTarget(System_Type* type, System_Object* target, System_Reflection_MethodInfo* methodObject)
    {
        KovraClass* klass = ClassOf(type);
        const KovraMethodInfo* method = vm::Reflection::MethodOf(methodObject);
        if (!klass || !method) return nullptr;
        KovraObject* delegate = vm::Object::New(klass);
        vm::Type::ConstructDelegate(delegate, target, method->methodPointer, method);
        StoreInvoker(delegate, method);
        return As<System_Delegate>(delegate);
    }

    void SetInvokeEntry(System_Delegate* delegate)
    {
        StoreInvoker(delegate, vm::Class::GetMethodFromName(delegate->klass, "Invoke", -1));
    }
}
