#include "libkovra/vm/Type.h"

#include "libkovra/metadata/MetadataFormat.h"
#include "libkovra/vm/Class.h"
#include "libkovra/vm/MetadataCache.h"
#include "libkovra/vm/Runtime.h"

#include <cstring>

namespace kovra::vm
{
    using namespace kovra::metadata;

    bool TypeCompare(const KovraType* a, const KovraType* b)
    {
        for (;;)
        {
            if (a->ElementType() != b->ElementType() || a->IsByRef() != b->IsByRef()) return false;
            uint8_t code = a->ElementType();
            switch (code)
            {
            case kElementValueType:
            case kElementClass: return a->data.typeDefinitionIndex == b->data.typeDefinitionIndex;
            case kElementVar:
            case kElementMVar: return a->data.genericParameterIndex == b->data.genericParameterIndex;
            case kElementArray:
                if (a->data.array->rank != b->data.array->rank) return false;
                a = a->data.array->elementType;
                b = b->data.array->elementType;
                continue;
            case kElementPtr:
            case kElementSzArray:
                a = a->data.type;
                b = b->data.type;
                continue;
            case kElementGenericInst:
            {
                const KovraGenericClassInstance* x = a->data.genericClass;
                const KovraGenericClassInstance* y = b->data.genericClass;
                if (x->typeDefinitionIndex != y->typeDefinitionIndex) return false;
                const KovraTypeArgumentList* xs = x->context.classArguments;
                const KovraTypeArgumentList* ys = y->context.classArguments;
                if (xs->count != ys->count) return false;
                for (uint32_t i = 0; i < xs->count; ++i)
                    if (!TypeCompare(xs->arguments[i], ys->arguments[i])) return false;
                return true;
            }
            default: return (code >= kElementVoid && code <= kElementString) || code == kElementTypedByRef || code == kElementI ||
                            code == kElementU || code == kElementObject;
            }
        }
    }

    uint64_t TypeHash(const KovraType* type)
    {
        uint64_t h = uint64_t(type->ElementType()) * kTypeHashMultiplier + (type->IsByRef() ? 1 : 0);
        switch (type->ElementType())
        {
        case kElementValueType:
        case kElementClass: return h * kTypeHashMultiplier + uint64_t(int64_t(type->data.typeDefinitionIndex));
        case kElementPtr:
        case kElementSzArray: return h * kTypeHashMultiplier + TypeHash(type->data.type);
        case kElementGenericInst:
        {
            const KovraGenericClassInstance* g = type->data.genericClass;
            h = h * kTypeHashMultiplier + uint64_t(int64_t(g->typeDefinitionIndex));
            const KovraTypeArgumentList* args = g->context.classArguments;
            for (uint32_t i = 0; args && i < args->count; ++i) h = h * kTypeHashMultiplier + TypeHash(args->arguments[i]);
            return h;
        }
        default: return h;
        }
    }
}

namespace kovra::vm::Type
{
    using namespace kovra::metadata;

    KovraClass* GetClass(const KovraType* type) { return MetadataCache::ClassForDefinition(type->data.typeDefinitionIndex); }

    bool IsGenericInstanceOfValueType(const KovraType* type)
    {
        const KovraGenericClassInstance* g = type->data.genericClass;
        KovraClass* definition = MetadataCache::ClassForDefinition(g->typeDefinitionIndex);
        return definition != nullptr && Class::IsValueType(definition);
    }

    bool IsReference(const KovraType* type)
    {
        if (!type) return false;
        switch (type->ElementType())
        {
        case kElementString:
        case kElementClass:
        case kElementArray:
        case kElementObject:
        case kElementSzArray: return true;
        case kElementGenericInst: return !IsGenericInstanceOfValueType(type);
        default: return false;
        }
    }

    bool IsEnum(const KovraType* type)
    {
        return type->ElementType() == kElementValueType && Class::IsEnum(GetClass(type));
    }

    bool IsStruct(const KovraType* type)
    {
        if (type->IsByRef()) return false;
        switch (type->ElementType())
        {
        case kElementValueType: return !Class::IsEnum(GetClass(type));
        case kElementTypedByRef: return true;
        case kElementGenericInst:
        {
            KovraClass* definition = MetadataCache::ClassForDefinition(type->data.genericClass->typeDefinitionIndex);
            return definition && Class::IsValueType(definition) && !Class::IsEnum(definition);
        }
        default: return false;
        }
    }

    KovraClass* GetClassOrElementClass(const KovraType* type)
    {
        if (type->ElementType() == kElementSzArray) return Class::FromType(type->data.type);
        if (type->ElementType() == kElementArray) return Class::FromType(type->data.array->elementType);
        return Class::FromType(type);
    }

    const KovraType* GetUnderlyingType(const KovraType* type)
    {
        if (type->IsByRef()) return type;
        uint8_t code = type->ElementType();
        KovraClass* klass = code == kElementValueType     ? Class::FromType(type)
                            : code == kElementGenericInst ? MetadataCache::ClassForDefinition(type->data.genericClass->typeDefinitionIndex)
                                                          : nullptr;
        if (klass && Class::IsEnum(klass))
        {
            Class::Init(klass);
            return klass->elementClass->byvalType;
        }
        return type;
    }

    const KovraGenericParameterRecord* GetGenericParameter(const KovraType* type)
    {
        return MetadataCache::GenericParameterAt(type->data.genericParameterIndex);
    }

    namespace
    {
        bool IsCoreSystemClass(const KovraType* type, const char* name)
        {
            uint8_t code = type->ElementType();
            if (code != kElementValueType && code != kElementClass) return false;
            KovraClass* klass = GetClass(type);
            return klass && klass->image == g_CoreClasses.corlib && !std::strcmp(klass->namespaze, "System") && !std::strcmp(klass->name, name);
        }
    }

    bool IsSystemDBNull(const KovraType* type) { return IsCoreSystemClass(type, "DBNull"); }
    bool IsSystemDateTime(const KovraType* type) { return IsCoreSystemClass(type, "DateTime"); }
    bool IsSystemDecimal(const KovraType* type) { return IsCoreSystemClass(type, "Decimal"); }

    void ConstructDelegate(KovraObject* delegate, KovraObject* target, KovraMethodPointer code, const KovraMethodInfo* method)
    {
        const Delegate::Fields& f = Delegate::FieldOffsets();
        auto store = [&](int32_t offset, const void* value) {
            if (offset > 0) std::memcpy(reinterpret_cast<uint8_t*>(delegate) + offset, &value, sizeof value);
        };
        if (method) store(f.method, method);
        store(f.methodCode, reinterpret_cast<const void*>(code));
        if (target) store(f.target, target);
        store(f.invokeCode, method ? reinterpret_cast<const void*>(method->methodPointer) : nullptr);
    }
}

namespace kovra::vm::Delegate
{
    const Fields& FieldOffsets()
    {
        static PerStartValue<Fields> s_Fields;
        return s_Fields.Get([] {
            Fields fields;
            if (!g_CoreClasses.delegateClass) return fields;
            auto offset = [](const char* name) {
                const KovraFieldInfo* field = Class::GetFieldFromName(g_CoreClasses.delegateClass, name);
                return field ? field->offset : -1;
            };
            fields = {offset("method_ptr"), offset("invoke_impl"), offset("m_target"), offset("method"), -1};
            if (g_CoreClasses.multicastDelegateClass)
                if (const KovraFieldInfo* field = Class::GetFieldFromName(g_CoreClasses.multicastDelegateClass, "prev"))
                    fields.earlier = field->offset;
            return fields;
        });
    }
}
