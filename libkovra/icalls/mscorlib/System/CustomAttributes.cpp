// The custom-attribute reader's native half: attribute objects and attribute data of a member.
#include "KovraSet/InternalCalls.h"
#include "libkovra/icalls/mscorlib/ReflectionSupport.h"
#include "libkovra/vm/Invocation.h"

using namespace kovra::icalls::reflection;

namespace kovra::icalls::mscorlib::System::CustomAttributes
{
    KovraArray* CreateAttributeObjects(System_Object* member, System_Type* attributeType)
    {
        const KovraAttributeCache* attributes = vm::Reflection::GetCustomAttributesOf(member);
        KovraClass* wanted = attributeType ? ClassOf(attributeType) : nullptr;
        std::vector<KovraObject*> items;
        for (int32_t i = 0; attributes && i < attributes->count; ++i)
        {
            KovraObject* attribute = attributes->attributes[i];
            if (!attribute) continue;
            if (!attributeType || (wanted && vm::Class::IsAssignableFrom(wanted, attribute->klass))) items.push_back(attribute);
        }
        return ArrayOf(g_CoreClasses.objectClass, items);
    }

    int32_t TestDefined(System_Object* member, System_Type* attributeType)
    {
        const KovraAttributeCache* attributes = vm::Reflection::GetCustomAttributesOf(member);
        KovraClass* wanted = ClassOf(attributeType);
        for (int32_t i = 0; attributes && wanted && i < attributes->count; ++i)
            if (attributes->attributes[i] && vm::Class::IsAssignableFrom(wanted, attributes->attributes[i]->klass)) return 1;
        return 0;
    }

    // The data carry the attribute's parameterless constructor only: no argument values.
    KovraArray* CreateAttributeData(System_Object* member)
    {
        KovraClass* dataClass = g_CoreClasses.customAttributeDataClass ? g_CoreClasses.customAttributeDataClass
                                                                        : LibraryClass("System.Reflection", "CustomAttributeData");
        const KovraAttributeCache* attributes = vm::Reflection::GetCustomAttributesOf(member);
        std::vector<KovraObject*> items;
        const KovraMethodInfo* dataCtor = vm::Class::GetMethodFromName(dataClass, ".ctor", 3);
        for (int32_t i = 0; attributes && i < attributes->count; ++i)
        {
            KovraObject* attribute = attributes->attributes[i];
            if (!attribute) continue;
            KovraObject* data = vm::Object::New(dataClass);
            KovraObject* ctorObject = vm::Reflection::GetMethodObject(vm::Class::GetMethodFromName(attribute->klass, ".ctor", 0), nullptr);
            if (dataCtor)
            {
                void* arguments[] = {ctorObject, nullptr, nullptr};
                KovraObject* exception = nullptr;
                vm::Runtime::CallMethod(dataCtor, data, arguments, &exception);
                if (exception) vm::Exception::Raise(exception);
            }
            else if (void* at = vm::Reflection::FieldAddress(data, "ctorInfo"))
                std::memcpy(at, &ctorObject, sizeof ctorObject);
            items.push_back(data);
        }
        return ArrayOf(dataClass, items);
    }
}
