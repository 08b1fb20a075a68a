// Enumerations: their underlying values, comparison, hash, conversion and their names and values.
#include "KovraSet/InternalCalls.h"
#include "libkovra/icalls/mscorlib/ReflectionSupport.h"
#include "libkovra/vm/MetadataCache.h"

using namespace kovra::icalls::reflection;

namespace kovra::icalls::mscorlib::System::Enum
{
    namespace
    {
        constexpr const char* kNotRuntimeType = "Type must be a type provided by the runtime.";

        const KovraType* Underlying(KovraClass* klass) { return klass ? vm::Class::GetEnumBaseType(klass) : nullptr; }

        // The element code a boxed value is read by: an enumeration's underlying one, else its own.
        uint8_t CodeOf(KovraClass* klass)
        {
            if (vm::Class::IsEnum(klass))
            {
                const KovraType* underlying = Underlying(klass);
                return underlying ? underlying->ElementType() : 0;
            }
            return klass->byvalType->ElementType();
        }

        const uint8_t* ValueOf(KovraObject* object) { return reinterpret_cast<const uint8_t*>(object) + sizeof(KovraObject); }

        template <typename T>
        T Read(const uint8_t* at)
        {
            T value;
            std::memcpy(&value, at, sizeof value);
            return value;
        }
    }

    System_Object* GetBoxedValue(System_Enum* value)
    {
        if (!value) return nullptr;
        const KovraType* underlying = Underlying(value->klass);
        KovraClass* klass = underlying ? vm::Class::FromType(underlying) : nullptr;
        return klass ? static_cast<System_Object*>(vm::Object::Box(klass, ValueOf(value))) : nullptr;
    }

    System_Type* GetUnderlyingType(System_Type* enumType)
    {
        const KovraType* underlying = Underlying(ClassOf(enumType));
        if (!underlying) RaiseArgument("enumType", kNotRuntimeType);
        return As<System_Type>(vm::Reflection::GetTypeObject(underlying));
    }

    System_Object* FromIntegral(System_Type* enumType, System_Object* value)
    {
        if (!enumType) RaiseArgumentNull("enumType");
        if (!value) RaiseArgumentNull("value");
        KovraClass* klass = ClassOf(enumType);
        const KovraType* underlying = Underlying(klass);
        if (!underlying) RaiseArgument("enumType", kNotRuntimeType);
        const uint8_t* at = ValueOf(value);
        uint64_t bits = 0;
        switch (CodeOf(value->klass))
        {
        case 0x04: bits = uint64_t(int64_t(Read<int8_t>(at))); break;
        case 0x05: bits = Read<uint8_t>(at); break;
        case 0x06: bits = uint64_t(int64_t(Read<int16_t>(at))); break;
        case 0x07: bits = Read<uint16_t>(at); break;
        case 0x08: bits = uint64_t(int64_t(Read<int32_t>(at))); break;
        case 0x09: bits = Read<uint32_t>(at); break;
        case 0x0A: case 0x0B: bits = Read<uint64_t>(at); break;
        default: bits = 0; break;
        }
        // Little-endian: the low bytes are the truncated value.
        uint8_t buffer[8] = {};
        std::memcpy(buffer, &bits, 8);
        return static_cast<System_Object*>(vm::Object::Box(klass, buffer));
    }

    int32_t CompareValues(System_Enum* self, System_Object* other)
    {
        if (!other) return 1;
        const uint8_t* a = ValueOf(self);
        const uint8_t* b = ValueOf(other);
        auto order = [](auto x, auto y) { return x < y ? -1 : x > y ? 1 : 0; };
        switch (CodeOf(self->klass))
        {
        case 0x03: case 0x07: return int32_t(Read<uint16_t>(a)) - int32_t(Read<uint16_t>(b));
        case 0x04: return order(Read<int8_t>(a), Read<int8_t>(b));
        case 0x05: return order(Read<uint8_t>(a), Read<uint8_t>(b));
        case 0x06: return order(Read<int16_t>(a), Read<int16_t>(b));
        case 0x08: return order(Read<int32_t>(a), Read<int32_t>(b));
        case 0x09: return order(Read<uint32_t>(a), Read<uint32_t>(b));
        case 0x0A: return order(Read<int64_t>(a), Read<int64_t>(b));
        case 0x0B: return order(Read<uint64_t>(a), Read<uint64_t>(b));
        default: return 0;
        }
    }

    int32_t HashValue(System_Enum* self)
    {
        const uint8_t* a = ValueOf(self);
        switch (CodeOf(self->klass))
        {
        case 0x04: return Read<int8_t>(a);
        case 0x02: case 0x05: return Read<uint8_t>(a);
        case 0x06: return Read<int16_t>(a);
        case 0x03: case 0x07: return Read<uint16_t>(a);
        case 0x08: case 0x09: return Read<int32_t>(a);
        case 0x0A: case 0x0B:
        {
            const uint64_t v = Read<uint64_t>(a);
            return int32_t(uint32_t(v) ^ uint32_t(v >> 32));
        }
        default: return 0;
        }
    }

    void ListNamesAndValues(System_Type* enumType, System_MonoEnumInfo* info)
    {
        KovraClass* klass = ClassOf(enumType);
        const KovraType* underlying = Underlying(klass);
        if (!klass || !underlying) RaiseArgument("enumType", kNotRuntimeType);
        KovraClass* fieldsOf = klass;
        if (klass->genericClass) fieldsOf = vm::MetadataCache::ClassForDefinition(klass->genericClass->typeDefinitionIndex);
        vm::Class::Init(fieldsOf);
        const int32_t count = fieldsOf->fieldCount > 0 ? fieldsOf->fieldCount - 1 : 0;
        info->utype = As<System_Type>(vm::Reflection::GetTypeObject(underlying));
        KovraArray* names = vm::Array::New(g_CoreClasses.stringClass, count);
        KovraArray* values = vm::Array::New(klass, count);
        const uint8_t code = underlying->ElementType();
        const size_t width = (code == 0x04 || code == 0x05) ? 1 : (code == 0x08 || code == 0x09) ? 4 : (code == 0x0A || code == 0x0B) ? 8 : 2;
        int32_t at = 0;
        for (uint16_t i = 0; i < fieldsOf->fieldCount && at < count; ++i)
        {
            const KovraFieldInfo* field = &fieldsOf->fields[i];
            if (!std::strcmp(field->name, "value__")) continue;
            reinterpret_cast<KovraString**>(names->elements)[at] = vm::String::New(field->name);
            if (const uint8_t* data = vm::Field::DefaultValueData(field)) std::memcpy(values->elements + size_t(at) * width, data, width);
            ++at;
        }
        info->names = names;
        info->values = reinterpret_cast<System_Array*>(values);
    }
}
