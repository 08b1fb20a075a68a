// System.Reflection.MonoPropertyInfo: what the class library asks of a property object.
#include "KovraSet/InternalCalls.h"
#include "libkovra/icalls/mscorlib/ReflectionSupport.h"

using namespace kovra::icalls::reflection;

namespace kovra::icalls::mscorlib::System::Reflection::MonoPropertyInfo
{
    // Fills only those fields of info that the request bits ask for, so a caller pays for no
    // objects it doesn't need. A request of 35 (32 + 2 + 1) sets the name, the getter and the
    // attributes and leaves the rest alone.
    void DescribeProperty(System_Reflection_MonoProperty* propertyObject, System_Reflection_MonoPropertyInfo* info, int32_t request)
    {
        const KovraPropertyInfo* property = vm::Reflection::PropertyOf(propertyObject);
        KovraClass* reflected = vm::Reflection::ReflectedClassOfProperty(propertyObject);
        if (!property) return;
        // Bit 8 wins over bit 16: a request of 24 yields the reflected class, not the declaring
        // one.
        if (request & 8) info->parent = As<System_Type>(TypeObjectOf(reflected));
        else if (request & 16) info->parent = As<System_Type>(TypeObjectOf(property->parent));
        if (request & 32) info->name = reinterpret_cast<System_String*>(vm::String::New(property->name));
        if (request & 1) info->attrs = int32_t(property->attrs);
        // Accessors are created with the property's reflected class, so they agree with the
        // property object they came from. A missing accessor is written as null.
        if (request & 2)
            info->get_method = property->get ? As<System_Reflection_MethodInfo>(vm::Reflection::GetMethodObject(property->get, reflected)) : nullptr;
        if (request & 4)
            info->set_method = property->set ? As<System_Reflection_MethodInfo>(vm::Reflection::GetMethodObject(property->set, reflected)) : nullptr;
    }
}
