// System.Reflection.MonoField: a field object's owner, offset, and reads and writes of its value.
#include "KovraSet/InternalCalls.h"
#include "libkovra/icalls/mscorlib/ReflectionSupport.h"
#include "libkovra/vm/Invocation.h"
#include "libkovra/vm/MetadataCache.h"

using namespace kovra::icalls::reflection;

namespace kovra::icalls::mscorlib::System::Reflection::MonoField
{
    namespace
    {
        // A static field's storage after its class's static constructor ran, an instance field's
        // in the object (null raises System.NullReferenceException).
        uint8_t* StorageOf(const KovraFieldInfo* field, KovraObject* object)
        {
            if (!vm::Field::IsInstance(field))
            {
                vm::Runtime::RunStaticConstructor(field->parent);
                return field->parent->staticFields ? static_cast<uint8_t*>(field->parent->staticFields) + field->offset : nullptr;
            }
            if (!object) vm::Exception::RaiseNullReferenceException();
            return reinterpret_cast<uint8_t*>(object) + field->offset;
        }
    }

    System_Reflection_FieldInfo* FromFieldRecord(intptr_t fieldRecord, intptr_t typeRecord)
    {
        const auto* field = reinterpret_cast<const KovraFieldInfo*>(fieldRecord);
        if (!field) return nullptr;
        const auto* type = reinterpret_cast<const KovraType*>(typeRecord);
        if (!type) return As<System_Reflection_FieldInfo>(vm::Reflection::GetFieldObject(field->parent, field));
        for (KovraClass* klass = vm::Class::FromType(type); klass; klass = klass->parent)
            if (klass == field->parent) return As<System_Reflection_FieldInfo>(vm::Reflection::GetFieldObject(klass, field));
        return nullptr;
    }

    System_Type* GetOwnerType(System_Reflection_MonoField* fieldObject, int32_t declaring)
    {
        const KovraFieldInfo* field = vm::Reflection::FieldOf(fieldObject);
        KovraClass* klass = declaring ? (field ? field->parent : nullptr) : vm::Reflection::ReflectedClassOfField(fieldObject);
        return As<System_Type>(TypeObjectOf(klass));
    }

    int32_t GetDataOffset(System_Reflection_MonoField* fieldObject)
    {
        const KovraFieldInfo* field = vm::Reflection::FieldOf(fieldObject);
        return field ? field->offset - int32_t(sizeof(KovraObject)) : 0;
    }

    System_Object* ReadValue(System_Reflection_MonoField* fieldObject, System_Object* object)
    {
        const KovraFieldInfo* field = vm::Reflection::FieldOf(fieldObject);
        return field ? static_cast<System_Object*>(vm::Field::BoxedValue(field, object)) : nullptr;
    }

    void WriteValue(System_Reflection_MonoField* fieldObject, System_Object* object, System_Object* value)
    {
        const KovraFieldInfo* field = vm::Reflection::FieldOf(fieldObject);
        if (!field) return;
        KovraClass* fieldClass = vm::Class::FromType(field->type);
        if (value && fieldClass && !vm::Class::IsAssignableFrom(fieldClass, value->klass))
        {
            std::string message = "Object of type '";
            message += FullName(value->klass);
            message += "' cannot be converted to type '";
            message += FullName(field->type);
            message += "'.";
            RaiseArgument("value", message);
        }
        if (vm::Field::IsThreadStatic(field)) return;
        uint8_t* at = StorageOf(field, object);
        if (!at) return;
        // A reference is stored as itself, a value from its box (zeros for null).
        const bool byValue = !vm::Type::IsReference(field->type) && fieldClass && vm::Class::IsValueType(fieldClass);
        const void* source = value;
        if (byValue)
        {
            vm::Class::Init(fieldClass);
            if (vm::Class::IsNullable(fieldClass))
            {
                // The value's bytes, then the has-value byte; a null value only clears that byte.
                vm::Object::UnboxNullable(value, fieldClass, at);
                return;
            }
            source = value ? vm::Object::Unbox(value) : nullptr;
        }
        if (vm::Field::IsInstance(field)) vm::Field::WriteValue(object, field, source);
        else vm::Field::CopyValue(field->type, at, source, false);
    }
}
