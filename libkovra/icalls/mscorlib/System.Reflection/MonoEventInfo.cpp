// System.Reflection.MonoEventInfo: what the class library asks of an event object.
#include "KovraSet/InternalCalls.h"
#include "libkovra/icalls/mscorlib/ReflectionSupport.h"

using namespace kovra::icalls::reflection;

namespace kovra::icalls::mscorlib::System::Reflection::MonoEventInfo
{
    void DescribeEvent(System_Reflection_MonoEvent* eventObject, System_Reflection_MonoEventInfo* info)
    {
        const KovraEventInfo* event = vm::Reflection::EventOf(eventObject);
        KovraClass* reflected = vm::Reflection::ReflectedClassOfEvent(eventObject);
        if (!event || !info) return;
        auto methodObject = [&](const KovraMethodInfo* method) {
            return method ? As<System_Reflection_MethodInfo>(vm::Reflection::GetMethodObject(method, reflected)) : nullptr;
        };
        info->declaring_type = As<System_Type>(TypeObjectOf(event->parent));
        info->reflected_type = As<System_Type>(TypeObjectOf(reflected));
        info->name = reinterpret_cast<System_String*>(vm::String::New(event->name));
        info->add_method = methodObject(event->add);
        info->remove_method = methodObject(event->remove);
        info->raise_method = methodObject(event->raise);
        // Event records keep no attribute word of their own: none are set.
        info->attrs = 0;
        info->other_methods = vm::Array::New(LibraryClass("System.Reflection", "MethodInfo"), 0);
    }
}
