// System.MonoType: names, relatives and members of the type a type object stands for, members
// selected by binding flags.
#include <algorithm>
#include <cstring>

#include "KovraSet/InternalCalls.h"
#include "libkovra/icalls/mscorlib/ReflectionSupport.h"
#include "libkovra/utils/StringUtils.h"
#include "libkovra/vm/Generics.h"
#include "libkovra/vm/Image.h"

using namespace kovra::icalls::reflection;

namespace kovra::icalls::mscorlib::System::MonoType
{
    namespace
    {
        enum BindingFlags : int32_t
        {
            kIgnoreCase = 1,
            kDeclaredOnly = 2,
            kInstance = 4,
            kStatic = 8,
            kPublic = 16,
            kNonPublic = 32,
            kFlattenHierarchy = 64,
        };

        bool ByRef(System_MonoType* type) { return TypeOf(type) && TypeOf(type)->IsByRef(); }

        int32_t Visibility(uint32_t attributes) { return (attributes & 7) == 6 ? kPublic : kNonPublic; }
        bool IsPrivate(uint32_t attributes) { return (attributes & 7) == 1; }

        // Whether a member of `owner` qualifies, C being the class the walk started from.
        bool Qualifies(int32_t flags, uint32_t attributes, bool isStatic, bool inParent)
        {
            if (!(flags & Visibility(attributes))) return false;
            if (isStatic ? !(flags & kStatic) : !(flags & kInstance)) return false;
            if (inParent && IsPrivate(attributes)) return false;
            if (inParent && isStatic && !(flags & kFlattenHierarchy)) return false;
            return true;
        }

        bool NameMatches(const char* memberName, const std::string& name, bool hasName, bool ignoreCase)
        {
            if (!hasName) return true;
            return ignoreCase ? utils::EqualsIgnoringCase(memberName, name.c_str()) : name == memberName;
        }

        KovraClass* LibraryArrayClass(const char* name) { return LibraryClass("System.Reflection", name); }

        uint32_t MethodAccessOf(const KovraMethodInfo* method) { return method ? method->flags : 0; }

        // A property's accessor that decides its visibility and whether it is static.
        const KovraMethodInfo* DecidingAccessor(const KovraPropertyInfo* property)
        {
            if (property->get && (property->get->flags & 7) == 6) return property->get;
            if (property->set && (property->set->flags & 7) == 6) return property->set;
            return property->get ? property->get : property->set;
        }

        const KovraMethodInfo* EventAccessor(const KovraEventInfo* event)
        {
            return event->add ? event->add : event->remove ? event->remove : event->raise;
        }

        // Same count and, pairwise, the same class and by-reference flag (a setter without its value).
        bool SameParameters(const KovraPropertyInfo* a, const KovraPropertyInfo* b)
        {
            auto parameters = [](const KovraPropertyInfo* p, const KovraParameterInfo*& list) -> int32_t {
                if (p->get)
                {
                    list = p->get->parameters;
                    return p->get->parameterCount;
                }
                list = p->set ? p->set->parameters : nullptr;
                return p->set && p->set->parameterCount ? p->set->parameterCount - 1 : 0;
            };
            const KovraParameterInfo* pa;
            const KovraParameterInfo* pb;
            const int32_t na = parameters(a, pa), nb = parameters(b, pb);
            if (na != nb) return false;
            for (int32_t i = 0; i < na; ++i)
                if (vm::Class::FromType(pa[i].parameterType) != vm::Class::FromType(pb[i].parameterType) ||
                    pa[i].parameterType->IsByRef() != pb[i].parameterType->IsByRef())
                    return false;
            return true;
        }
    }

    System_String* GetTypeName(System_MonoType* typeObject)
    {
        const KovraType* type = TypeOf(typeObject);
        KovraClass* klass = ClassOf(typeObject);
        if (!type || !klass) return nullptr;
        std::string name = klass->name;
        if (type->IsByRef()) name += "&";
        return reinterpret_cast<System_String*>(vm::String::New(name.c_str()));
    }

    System_String* GetTypeNamespace(System_MonoType* typeObject)
    {
        KovraClass* klass = ClassOf(typeObject);
        if (!klass) return nullptr;
        while (klass->declaringType) klass = klass->declaringType;
        if (!klass->namespaze || !*klass->namespaze) return nullptr;
        return reinterpret_cast<System_String*>(vm::String::New(klass->namespaze));
    }

    System_String* FormatTypeName(System_MonoType* typeObject, int32_t fullName, int32_t assemblyQualified)
    {
        const KovraType* type = TypeOf(typeObject);
        if (!type) return nullptr;
        const uint8_t code = type->ElementType();
        if (fullName && (code == 0x13 || code == 0x1E)) return nullptr;
        const int form = !fullName ? 1 : assemblyQualified ? 3 : 2;
        std::string text = vm::Type::GetName(type, form);
        return text.empty() ? nullptr : reinterpret_cast<System_String*>(vm::String::New(text.c_str()));
    }

    System_Type* GetParentType(System_MonoType* typeObject)
    {
        KovraClass* klass = ClassOf(typeObject);
        return klass && klass->parent ? As<System_Type>(TypeObjectOf(klass->parent)) : nullptr;
    }

    System_Type* GetEnclosingType(System_MonoType* typeObject)
    {
        const KovraType* type = TypeOf(typeObject);
        if (!type || type->IsByRef()) return nullptr;
        KovraClass* klass = ClassOf(typeObject);
        if (!klass) return nullptr;
        const uint8_t code = type->ElementType();
        if (code == 0x13 || code == 0x1E)
            return klass->declaringType ? As<System_Type>(TypeObjectOf(klass->declaringType)) : nullptr;
        return klass->declaringType ? As<System_Type>(TypeObjectOf(klass->declaringType)) : nullptr;
    }

    System_Reflection_Assembly* GetOwningAssembly(System_MonoType* typeObject)
    {
        KovraClass* klass = ClassOf(typeObject);
        if (!klass || !klass->image) return nullptr;
        return As<System_Reflection_Assembly>(
            vm::Reflection::GetAssemblyObject(vm::MetadataCache::AssemblyDefinitionAt(klass->image->assemblyIndex)));
    }

    System_Reflection_Module* GetOwningModule(System_MonoType* typeObject)
    {
        KovraClass* klass = ClassOf(typeObject);
        return klass ? As<System_Reflection_Module>(vm::Reflection::GetModuleObject(klass->image)) : nullptr;
    }

    int32_t GetTypeAttributes(System_MonoType* typeObject)
    {
        KovraClass* klass = ClassOf(typeObject);
        return klass ? int32_t(klass->typeAttributes) : 0;
    }

    System_Type* GetElementTypeOf(System_MonoType* typeObject)
    {
        const KovraType* type = TypeOf(typeObject);
        KovraClass* klass = ClassOf(typeObject);
        if (!type || !klass) return nullptr;
        if (type->IsByRef()) return As<System_Type>(TypeObjectOf(klass));
        if ((klass->rank || type->ElementType() == 0x0F) && klass->elementClass) return As<System_Type>(TypeObjectOf(klass->elementClass));
        return nullptr;
    }

    int32_t TestByReference(System_MonoType* typeObject) { return ByRef(typeObject); }
    int32_t TestPointer(System_MonoType* typeObject) { return TypeOf(typeObject) && TypeOf(typeObject)->ElementType() == 0x0F; }

    int32_t TestPrimitive(System_MonoType* typeObject)
    {
        const KovraType* type = TypeOf(typeObject);
        if (!type || type->IsByRef()) return 0;
        const uint8_t code = type->ElementType();
        return (code >= 0x02 && code <= 0x0D) || code == 0x18 || code == 0x19;
    }

    KovraArray* ListGenericArguments(System_MonoType* typeObject)
    {
        KovraClass* klass = ClassOf(typeObject);
        std::vector<KovraObject*> items;
        if (klass && vm::Class::IsGeneric(klass) && klass->genericContainerIndex >= 0)
        {
            const KovraGenericContainerRecord* container = vm::MetadataCache::GenericContainerAt(klass->genericContainerIndex);
            for (int32_t i = 0; container && i < container->typeArgc; ++i)
            {
                KovraClass* parameter =
                    vm::Class::GetGenericParameterClass(vm::MetadataCache::GenericParameterAt(container->genericParameterStart + i));
                items.push_back(TypeObjectOf(parameter));
            }
        }
        else if (klass && klass->genericClass && klass->genericClass->context.classArguments)
        {
            const KovraTypeArgumentList* list = klass->genericClass->context.classArguments;
            for (uint32_t i = 0; i < list->count; ++i) items.push_back(vm::Reflection::GetTypeObject(list->arguments[i]));
        }
        return ArrayOf(TypeClass(), items);
    }

    System_Reflection_FieldInfo* FindFieldByName(System_MonoType* typeObject, System_String* name, int32_t flags)
    {
        KovraClass* start = ClassOf(typeObject);
        if (!start || !name || ByRef(typeObject)) return nullptr;
        const std::string text = Utf8(name);
        const bool ignoreCase = flags & kIgnoreCase;
        for (KovraClass* klass = start; klass; klass = (flags & kDeclaredOnly) ? nullptr : klass->parent)
        {
            vm::Class::Init(klass);
            for (uint16_t i = 0; i < klass->fieldCount; ++i)
            {
                const KovraFieldInfo* field = &klass->fields[i];
                const uint32_t attributes = field->type->Attributes();
                if (!Qualifies(flags, attributes, attributes & 0x10, klass != start)) continue;
                if (!NameMatches(field->name, text, true, ignoreCase)) continue;
                return As<System_Reflection_FieldInfo>(vm::Reflection::GetFieldObject(start, field));
            }
        }
        return nullptr;
    }

    KovraArray* ListFields(System_MonoType* typeObject, int32_t flags, System_Type* reflectedType)
    {
        KovraClass* fieldInfo = LibraryArrayClass("FieldInfo");
        std::vector<KovraObject*> items;
        KovraClass* start = ClassOf(reflectedType ? static_cast<void*>(reflectedType) : static_cast<void*>(typeObject));
        if (start && !ByRef(typeObject) && (flags & (kInstance | kStatic)))
            for (KovraClass* klass = start; klass; klass = (flags & kDeclaredOnly) ? nullptr : klass->parent)
            {
                vm::Class::Init(klass);
                for (uint16_t i = 0; i < klass->fieldCount; ++i)
                {
                    const KovraFieldInfo* field = &klass->fields[i];
                    const uint32_t attributes = field->type->Attributes();
                    if (Qualifies(flags, attributes, attributes & 0x10, klass != start))
                        items.push_back(vm::Reflection::GetFieldObject(start, field));
                }
            }
        return ArrayOf(fieldInfo, items);
    }

    KovraArray* ListConstructors(System_MonoType* typeObject, int32_t flags, System_Type* reflectedType)
    {
        KovraClass* constructorInfo = LibraryArrayClass("ConstructorInfo");
        std::vector<KovraObject*> items;
        KovraClass* klass = ClassOf(typeObject);
        KovraClass* reflected = reflectedType ? ClassOf(reflectedType) : klass;
        if (klass && !ByRef(typeObject))
        {
            vm::Class::SetupMethods(klass);
            for (uint16_t i = 0; i < klass->methodCount; ++i)
            {
                const KovraMethodInfo* method = klass->methods[i];
                if (std::strcmp(method->name, ".ctor") && std::strcmp(method->name, ".cctor")) continue;
                if (Qualifies(flags, method->flags, method->flags & 0x10, false))
                    items.push_back(vm::Reflection::GetMethodObject(method, reflected));
            }
        }
        return ArrayOf(constructorInfo, items);
    }

    KovraArray* ListMethods(System_MonoType* typeObject, System_String* name, int32_t flags, int32_t ignoreCase, System_Type* reflectedType)
    {
        KovraClass* methodInfo = LibraryArrayClass("MethodInfo");
        std::vector<KovraObject*> items;
        KovraClass* start = ClassOf(reflectedType ? static_cast<void*>(reflectedType) : static_cast<void*>(typeObject));
        if (start && !ByRef(typeObject) && (flags & (kInstance | kStatic)))
        {
            const std::string text = Utf8(name);
            const bool caseless = ignoreCase || (flags & kIgnoreCase);
            std::vector<uint8_t> slotTaken(65535, 0);
            for (KovraClass* klass = start; klass; klass = (flags & kDeclaredOnly) ? nullptr : klass->parent)
            {
                vm::Class::Init(klass);
                vm::Class::SetupMethods(klass);
                for (uint16_t i = 0; i < klass->methodCount; ++i)
                {
                    const KovraMethodInfo* method = klass->methods[i];
                    if (!std::strcmp(method->name, ".ctor") || !std::strcmp(method->name, ".cctor")) continue;
                    if (!Qualifies(flags, method->flags, method->flags & 0x10, klass != start)) continue;
                    if (!NameMatches(method->name, text, name != nullptr, caseless)) continue;
                    if (method->flags & 0x40)
                    {
                        if (method->slot != 0xFFFF && slotTaken[method->slot]) continue;
                        if (method->slot != 0xFFFF) slotTaken[method->slot] = 1;
                    }
                    items.push_back(vm::Reflection::GetMethodObject(method, start));
                }
            }
        }
        return ArrayOf(methodInfo, items);
    }

    KovraArray* ListProperties(System_MonoType* typeObject, System_String* name, int32_t flags, int32_t ignoreCase, System_Type* reflectedType)
    {
        KovraClass* propertyInfo = LibraryArrayClass("PropertyInfo");
        std::vector<KovraObject*> items;
        std::vector<const KovraPropertyInfo*> taken;
        KovraClass* start = ClassOf(reflectedType ? static_cast<void*>(reflectedType) : static_cast<void*>(typeObject));
        if (start && !ByRef(typeObject))
        {
            const std::string text = Utf8(name);
            const bool caseless = ignoreCase || (flags & kIgnoreCase);
            for (KovraClass* klass = start; klass; klass = (flags & kDeclaredOnly) ? nullptr : klass->parent)
            {
                vm::Class::Init(klass);
                void* iterator = nullptr;
                while (const KovraPropertyInfo* property = vm::Class::GetProperties(klass, &iterator))
                {
                    const KovraMethodInfo* accessor = DecidingAccessor(property);
                    if (!accessor) continue;
                    const bool inParent = klass != start;
                    if (inParent && (!property->get || IsPrivate(property->get->flags)) && (!property->set || IsPrivate(property->set->flags)))
                        continue;
                    const bool isStatic = (property->get ? property->get : property->set)->flags & 0x10;
                    if (!Qualifies(flags, MethodAccessOf(accessor), isStatic, false)) continue;
                    if (inParent && isStatic && !(flags & kFlattenHierarchy)) continue;
                    if (!NameMatches(property->name, text, name != nullptr, caseless)) continue;
                    bool hidden = false;
                    for (const KovraPropertyInfo* other : taken)
                        hidden = hidden || (!std::strcmp(other->name, property->name) && SameParameters(other, property));
                    if (hidden) continue;
                    taken.push_back(property);
                    items.push_back(vm::Reflection::GetPropertyObject(start, property));
                }
            }
        }
        return ArrayOf(propertyInfo, items);
    }

    System_Reflection_EventInfo* FindEventByName(System_MonoType* typeObject, System_String* name, int32_t flags)
    {
        KovraClass* start = ClassOf(typeObject);
        if (!start || !name || ByRef(typeObject)) return nullptr;
        const std::string text = Utf8(name);
        for (KovraClass* klass = start; klass; klass = (flags & kDeclaredOnly) ? nullptr : klass->parent)
        {
            vm::Class::Init(klass);
            void* iterator = nullptr;
            while (const KovraEventInfo* event = vm::Class::GetEvents(klass, &iterator))
            {
                const KovraMethodInfo* accessor = EventAccessor(event);
                if (!accessor || !Qualifies(flags, accessor->flags, accessor->flags & 0x10, klass != start)) continue;
                if (!NameMatches(event->name, text, true, flags & kIgnoreCase)) continue;
                return As<System_Reflection_EventInfo>(vm::Reflection::GetEventObject(start, event));
            }
        }
        return nullptr;
    }

    KovraArray* ListInterfaces(System_MonoType* typeObject)
    {
        std::vector<KovraClass*> found;
        for (KovraClass* klass = ClassOf(typeObject); klass; klass = klass->parent)
        {
            vm::Class::Init(klass);
            void* iterator = nullptr;
            while (KovraClass* i = vm::Class::GetInterfaces(klass, &iterator))
                if (std::find(found.begin(), found.end(), i) == found.end()) found.push_back(i);
        }
        std::sort(found.begin(), found.end());
        std::vector<KovraObject*> items;
        for (KovraClass* i : found) items.push_back(TypeObjectOf(i));
        return ArrayOf(TypeClass(), items);
    }
}
