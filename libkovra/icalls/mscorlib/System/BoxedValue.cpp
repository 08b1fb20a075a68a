// Equality and hash of boxed values: the fields the runtime can compare itself, the others handed
// back in pairs for the class library's own Equals.
#include <cmath>

#include "KovraSet/InternalCalls.h"
#include "libkovra/icalls/mscorlib/ReflectionSupport.h"

using namespace kovra::icalls::reflection;

namespace kovra::icalls::mscorlib::System::BoxedValue
{
    namespace
    {
        template <typename T>
        T Read(const uint8_t* at)
        {
            T value;
            std::memcpy(&value, at, sizeof value);
            return value;
        }

        KovraObject* BoxField(const KovraFieldInfo* field, const uint8_t* at)
        {
            if (vm::Type::IsReference(field->type)) return Read<KovraObject*>(at);
            KovraClass* klass = vm::Class::FromType(field->type);
            return klass ? vm::Object::Box(klass, at) : nullptr;
        }

        bool StringsEqual(const KovraString* a, const KovraString* b)
        {
            if (a == b) return true;
            if (!a || !b || a->length != b->length) return false;
            return std::memcmp(a->chars, b->chars, size_t(a->length) * 2) == 0;
        }
    }

    int32_t CompareFields(System_Object* self, System_Object* that, KovraArray** fields)
    {
        *fields = nullptr;
        if (!that) RaiseArgumentNull("that");
        KovraClass* klass = self->klass;
        if (that->klass != klass) return 0;
        const auto* a = reinterpret_cast<const uint8_t*>(self);
        const auto* b = reinterpret_cast<const uint8_t*>(that);
        if (vm::Class::IsEnum(klass))
        {
            const KovraType* underlying = vm::Class::GetEnumBaseType(klass);
            if (underlying && underlying->ElementType() == 0x08) return Read<int32_t>(a + 16) == Read<int32_t>(b + 16);
        }
        std::vector<KovraObject*> pairs;
        for (uint16_t i = 0; i < klass->fieldCount; ++i)
        {
            const KovraFieldInfo* field = &klass->fields[i];
            if (!vm::Field::IsInstance(field) || field->offset < 0) continue;
            const uint8_t* x = a + field->offset;
            const uint8_t* y = b + field->offset;
            bool equal = true;
            switch (field->type->IsByRef() ? 0 : field->type->ElementType())
            {
            case 0x02: case 0x04: case 0x05: equal = *x == *y; break;
            case 0x03: case 0x06: case 0x07: equal = Read<uint16_t>(x) == Read<uint16_t>(y); break;
            case 0x08: case 0x09: equal = Read<uint32_t>(x) == Read<uint32_t>(y); break;
            case 0x0A: case 0x0B: equal = Read<uint64_t>(x) == Read<uint64_t>(y); break;
            case 0x0C: equal = Read<float>(x) == Read<float>(y); break;
            case 0x0D: equal = Read<double>(x) == Read<double>(y); break;
            case 0x0E: equal = StringsEqual(Read<KovraString*>(x), Read<KovraString*>(y)); break;
            default:
                pairs.push_back(BoxField(field, x));
                pairs.push_back(BoxField(field, y));
                continue;
            }
            if (!equal) return 0;
        }
        if (pairs.empty()) return 1;
        *fields = ArrayOf(g_CoreClasses.objectClass, pairs);
        return 0;
    }

    int32_t HashFields(System_Object* self, KovraArray** fields)
    {
        *fields = nullptr;
        KovraClass* klass = self->klass;
        const auto* a = reinterpret_cast<const uint8_t*>(self);
        std::vector<KovraObject*> others;
        bool any = false;
        uint32_t hash = 0;
        for (uint16_t i = 0; i < klass->fieldCount; ++i)
        {
            const KovraFieldInfo* field = &klass->fields[i];
            if (!vm::Field::IsInstance(field) || field->offset < 0) continue;
            any = true;
            const uint8_t* x = a + field->offset;
            const uint8_t code = field->type->IsByRef() ? 0 : field->type->ElementType();
            if (code == 0x08) hash ^= Read<uint32_t>(x);
            else if (code == 0x0E)
            {
                if (const auto* s = Read<const KovraString*>(x)) hash ^= vm::String::GetHash(s);
            }
            else others.push_back(BoxField(field, x));
        }
        if (!any) return int32_t(vm::Object::GetHash(self));
        if (!others.empty()) *fields = ArrayOf(g_CoreClasses.objectClass, others);
        return int32_t(hash);
    }
}
