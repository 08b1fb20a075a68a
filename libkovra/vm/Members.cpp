#include "libkovra/vm/Members.h"

#include <cstring>

#include "libkovra/metadata/MetadataFormat.h"
#include "libkovra/utils/BlobConstant.h"
#include "libkovra/vm/Class.h"
#include "libkovra/vm/Exception.h"
#include "libkovra/vm/Generics.h"
#include "libkovra/vm/Invocation.h"
#include "libkovra/vm/MetadataCache.h"
#include "libkovra/vm/Object.h"
#include "libkovra/vm/Reflection.h"
#include "libkovra/vm/Type.h"

namespace kovra::vm
{
    namespace
    {
        using namespace kovra::metadata;

        // The type whose encoding a literal's default-value data uses: an enumeration's underlying type.
        const KovraType* LiteralType(const KovraFieldInfo* field)
        {
            const KovraFieldDefaultValue* record = MetadataCache::FieldDefaultRecordFor(field);
            const KovraType* type = record && record->typeIndex >= 0 ? MetadataCache::GetTypeFromIndex(record->typeIndex) : nullptr;
            return Type::GetUnderlyingType(type ? type : field->type);
        }

        // Decodes a literal into the destination (a string constant becomes a new string); false
        // when the field has no data of a form the runtime decodes.
        bool DecodeLiteral(const KovraFieldInfo* field, void* destination)
        {
            const uint8_t* data = Field::DefaultValueData(field);
            return data && utils::ReadConstantFromBlob(LiteralType(field)->ElementType(), data, destination) == 0;
        }

        void* StaticAddress(const KovraFieldInfo* field)
        {
            KovraClass* parent = field->parent;
            return parent->staticFields ? static_cast<uint8_t*>(parent->staticFields) + field->offset : nullptr;
        }
    }

    namespace Method
    {
        bool HasAttribute(const KovraMethodInfo* method, KovraClass* attributeClass)
        {
            return method && CustomAttributes::HoldsExactly(Reflection::GetMethodAttributes(method), attributeClass);
        }
    }

    namespace Field
    {
        bool HasAttribute(const KovraFieldInfo* field, KovraClass* attributeClass)
        {
            return field && CustomAttributes::HoldsExactly(Reflection::GetFieldAttributes(field), attributeClass);
        }

        void CopyValue(const KovraType* type, void* destination, const void* source, bool dereference)
        {
            if (type->IsByRef())
            {
                std::memcpy(destination, &source, sizeof source);
                return;
            }
            size_t width = 0;
            switch (type->ElementType())
            {
            case kElementBoolean: case kElementI1: case kElementU1: width = 1; break;
            case kElementChar: case kElementI2: case kElementU2: width = 2; break;
            case kElementI4: case kElementU4: case kElementR4: width = 4; break;
            // Native-sized integers are 64-bit here.
            case kElementI8: case kElementU8: case kElementR8: case kElementI: case kElementU: width = 8; break;
            case kElementString: case kElementClass: case kElementArray: case kElementObject: case kElementSzArray:
            case kElementPtr: case kElementFnPtr:
            {
                const void* value = source;
                if (dereference) value = source ? *static_cast<const void* const*>(source) : nullptr;
                std::memcpy(destination, &value, sizeof value);
                return;
            }
            case kElementValueType:
            {
                KovraClass* klass = Class::FromType(type);
                if (!klass) return;
                if (Class::IsEnum(klass))
                {
                    CopyValue(Class::GetEnumBaseType(klass), destination, source, dereference);
                    return;
                }
                width = size_t(Class::GetValueSize(klass, nullptr));
                break;
            }
            case kElementGenericInst:
            {
                KovraClass* definition = GenericClass::DefinitionClass(type->data.genericClass);
                if (!definition || !Class::IsValueType(definition))
                {
                    KovraType reference = *type;
                    reference.bits = KovraType::MakeBits(type->Attributes(), kElementClass, false);
                    CopyValue(&reference, destination, source, dereference);
                    return;
                }
                // The instance's own size: a generic structure's definition has no layout.
                width = size_t(Class::GetValueSize(Class::FromType(type), nullptr));
                break;
            }
            default: return;
            }
            if (source) std::memcpy(destination, source, width);
            else std::memset(destination, 0, width);
        }

        void ReadValue(KovraObject* object, const KovraFieldInfo* field, void* destination)
        {
            CopyValue(field->type, destination, reinterpret_cast<uint8_t*>(object) + field->offset, true);
        }

        void WriteValue(KovraObject* object, const KovraFieldInfo* field, const void* value)
        {
            CopyValue(field->type, reinterpret_cast<uint8_t*>(object) + field->offset, value, false);
        }

        void ReadStaticValue(const KovraFieldInfo* field, void* destination)
        {
            if (IsLiteral(field))
            {
                DecodeLiteral(field, destination);
                return;
            }
            if (IsThreadStatic(field)) return;
            Class::Init(field->parent);
            if (const void* at = StaticAddress(field)) CopyValue(field->type, destination, at, true);
        }

        KovraObject* BoxedValue(const KovraFieldInfo* field, KovraObject* object)
        {
            KovraClass* klass = Class::FromType(field->type);
            if (IsLiteral(field))
            {
                alignas(8) uint8_t value[16] = {};
                if (!DecodeLiteral(field, value)) return nullptr;
                if (!klass || !Class::IsValueType(klass)) return *reinterpret_cast<KovraObject**>(value);
                return Object::Box(klass, value);
            }
            const void* at;
            if (IsInstance(field))
            {
                if (!object) Exception::RaiseNullReferenceException();
                at = reinterpret_cast<uint8_t*>(object) + field->offset;
            }
            else
            {
                if (IsThreadStatic(field)) return nullptr;
                Runtime::RunStaticConstructor(field->parent);
                at = StaticAddress(field);
                if (!at) return nullptr;
            }
            if (!klass) return nullptr;
            if (Type::IsReference(field->type) || !Class::IsValueType(klass)) return *static_cast<KovraObject* const*>(at);
            return Object::Box(klass, at);
        }

        const uint8_t* DefaultValueData(const KovraFieldInfo* field)
        {
            if (!(Flags(field) & (0x8000 | 0x100))) return nullptr;
            const KovraFieldDefaultValue* record = MetadataCache::FieldDefaultRecordFor(field);
            return record && record->dataIndex >= 0 ? MetadataCache::FieldDefaultDataAt(record->dataIndex) : nullptr;
        }
    }
}
