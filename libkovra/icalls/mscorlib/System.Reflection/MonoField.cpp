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
        bool Literal(const KovraFieldInfo* field) { return field->type->Attributes() & 0x40; }

        KovraObject* BoxAt(const KovraFieldInfo* field, const uint8_t* at)
        {
            if (vm::Type::IsReference(field->type) || field->type->ElementType() == 0x12)
            {
                KovraObject* value;
                std::memcpy(&value, at, sizeof value);
                return value;
            }
            KovraClass* klass = vm::Class::FromType(field->type);
            if (!klass) return nullptr;
            vm::Class::Init(klass);
            if (vm::Class::IsNullable(klass)) return vm::Object::BoxNullable(klass, at);
            return vm::Object::Box(klass, at);
        }

        KovraObject* LiteralValue(const KovraFieldInfo* field)
        {
            const KovraFieldDefaultValue* record = vm::MetadataCache::FieldDefaultRecordFor(field);
            if (!record || record->dataIndex < 0) return nullptr;
            const uint8_t* data = vm::MetadataCache::FieldDefaultDataAt(record->dataIndex);
            if (!data) return nullptr;
            if (field->type->ElementType() == 0x0E)
            {
                int32_t length;
                std::memcpy(&length, data, 4);
                return reinterpret_cast<KovraObject*>(vm::String::NewFromUtf8(reinterpret_cast<const char*>(data + 4), uint32_t(length)));
            }
            return BoxAt(field, data);
        }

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
        if (!field) return nullptr;
        if (Literal(field)) return static_cast<System_Object*>(LiteralValue(field));
        if (vm::Field::IsThreadStatic(field)) return nullptr;
        const uint8_t* at = StorageOf(field, object);
        return at ? static_cast<System_Object*>(BoxAt(field, at)) : nullptr;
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
        if (vm::Type::IsReference(field->type) || !fieldClass || !vm::Class::IsValueType(fieldClass))
        {
            std::memcpy(at, &value, sizeof value);
            return;
        }
        vm::Class::Init(fieldClass);
        if (vm::Class::IsNullable(fieldClass))
        {
            // The value's bytes, then the has-value byte; a null value only clears that byte.
            vm::Object::UnboxNullable(value, fieldClass, at);
            return;
        }
        const int32_t size = vm::Class::GetValueSize(fieldClass, nullptr);
        if (value) std::memcpy(at, vm::Object::Unbox(value), size_t(size));
        else std::memset(at, 0, size_t(size));
    }
}
