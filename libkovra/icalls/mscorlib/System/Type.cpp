// System.Type's questions about the type a type object stands for.
#include "KovraSet/InternalCalls.h"
#include "libkovra/icalls/mscorlib/ReflectionSupport.h"
#include "libkovra/vm/Generics.h"
#include "libkovra/vm/MetadataCache.h"

using namespace kovra::icalls::reflection;

namespace kovra::icalls::mscorlib::System::Type
{
    namespace
    {
        // A type object without a type record counts as not by-reference, so callers still have to
        // deal with a null class afterwards.
        bool IsByRef(System_Type* type) { return TypeOf(type) && TypeOf(type)->IsByRef(); }
    }

    // Compares the addresses of the two type records, not their contents. A null other answers 0
    // before its record is asked for.
    int32_t SameTypeRecord(System_Type* type, System_Type* other) { return other && TypeOf(type) == TypeOf(other); }

    // Answers 1 both for an open definition such as List<> and for an instance such as List<int>;
    // TestGenericDefinition accepts just the former. A by-reference type answers 0 before its
    // class is looked up.
    int32_t TestGenericType(System_Type* type)
    {
        if (IsByRef(type)) return 0;
        KovraClass* klass = ClassOf(type);
        return klass && (vm::Class::IsInflated(klass) || vm::Class::IsGeneric(klass));
    }

    int32_t TestGenericDefinition(System_Type* type)
    {
        if (IsByRef(type)) return 0;
        KovraClass* klass = ClassOf(type);
        return klass && vm::Class::IsGeneric(klass);
    }

    // A definition is its own answer. An instance such as List<int> leads through its generic
    // class to the index of List<>, and the type object of that definition is returned; a class
    // that is neither gives null.
    System_Type* GetGenericDefinitionOf(System_Type* type)
    {
        if (IsByRef(type)) return nullptr;
        KovraClass* klass = ClassOf(type);
        if (!klass) return nullptr;
        if (vm::Class::IsGeneric(klass)) return type;
        if (!klass->genericClass) return nullptr;
        KovraClass* definition = vm::MetadataCache::ClassForDefinition(klass->genericClass->typeDefinitionIndex);
        return As<System_Type>(TypeObjectOf(definition));
    }

    int32_t TestArrayType(System_Type* type)
    {
        KovraClass* klass = ClassOf(type);
        return klass && klass->rank != 0;
    }

    int32_t TestInstance(System_Type* type, System_Object* object)
    {
        KovraClass* klass = ClassOf(type);
        return klass && object && vm::Object::IsInst(object, klass) != nullptr;
    }

    // The first type is the target and the second the source. A by-reference target refuses a
    // source that is not by-reference; this has to be tested on the type records, before the
    // comparison moves on to classes.
    int32_t TestAssignable(System_Type* type, System_Type* other)
    {
        if (!other) return 0;
        if (IsByRef(type) && !IsByRef(other)) return 0;
        KovraClass* a = ClassOf(type);
        KovraClass* b = ClassOf(other);
        return a && b && vm::Class::IsAssignableFrom(a, b);
    }

    int32_t TestSubclass(System_Type* type, System_Type* other, int32_t checkInterfaces)
    {
        if (!other) return 0;
        KovraClass* a = ClassOf(type);
        KovraClass* b = ClassOf(other);
        return a && b && vm::Class::IsSubclassOf(a, b, checkInterfaces != 0);
    }

    // A zero handle gives null. The class's type object is preferred, and the record itself is
    // used when no class comes back for it.
    System_Type* FromTypeRecord(intptr_t handle)
    {
        const auto* type = reinterpret_cast<const KovraType*>(handle);
        if (!type) return nullptr;
        KovraClass* klass = vm::Class::FromType(type);
        return As<System_Type>(klass ? TypeObjectOf(klass) : vm::Reflection::GetTypeObject(type));
    }

    // Fails in two stages with different exceptions: text that does not parse raises an argument
    // error, while a well-formed name that resolves to nothing raises a type load error. With
    // throwOnError zero, both stages return null instead.
    System_Type* FromTypeNameText(System_String* name, int32_t throwOnError, int32_t ignoreCase)
    {
        std::string text = Utf8(name);
        vm::TypeNameParseInfo info;
        vm::TypeNameParser parser(&info, text, false);
        if (!name || !parser.Parse(true))
        {
            if (throwOnError) RaiseArgument("typeName", "Invalid type name");
            return nullptr;
        }
        const KovraType* type = vm::Class::ResolveParsedTypeName(info, throwOnError != 0, ignoreCase != 0);
        if (!type)
        {
            if (throwOnError) vm::Exception::Raise(vm::Exception::GetTypeLoadException());
            return nullptr;
        }
        return As<System_Type>(vm::Reflection::GetTypeObject(type));
    }

    // Maps the element code of the type record to a library type code. A missing record and a
    // by-reference type answer 1, the same as Object.
    int32_t GetLibraryTypeCode(System_Type* typeObject)
    {
        const KovraType* type = TypeOf(typeObject);
        if (!type || type->IsByRef()) return 1;
        // The loop exists for enumerations, which are answered by their underlying type: one built
        // on element code 0x08 starts at case 0x11, goes round once more and returns 9. Every
        // other path returns in the first round.
        for (;;)
        {
            switch (type->ElementType())
            {
            case 0x02: return 3;
            case 0x03: return 4;
            case 0x04: return 5;
            case 0x05: return 6;
            case 0x06: return 7;
            case 0x07: return 8;
            case 0x08: return 9;
            case 0x09: return 10;
            case 0x0A: return 11;
            case 0x0B: return 12;
            case 0x0C: return 13;
            case 0x0D: return 14;
            case 0x0E: return 18;
            case 0x11:
            {
                KovraClass* klass = vm::Class::FromType(type);
                if (klass && vm::Class::IsEnum(klass))
                {
                    const KovraType* underlying = vm::Class::GetEnumBaseType(klass);
                    if (!underlying) return 1;
                    type = underlying;
                    // Continues the outer loop, not the switch, so the underlying type is
                    // classified from the top.
                    continue;
                }
                if (vm::Type::IsSystemDecimal(type)) return 15;
                if (vm::Type::IsSystemDateTime(type)) return 16;
                return 1;
            }
            case 0x12: return vm::Type::IsSystemDBNull(type) ? 2 : 1;
            // Every other code, those no type record carries included, answers Object.
            default: return 1;
            }
        }
    }

    // Collects the argument types, looks for a registered instance of the definition with those
    // arguments, and builds the class just when one is found. Every failure on the way leaves made
    // null and ends in the one exception below. A null argument array counts as an empty list.
    System_Type* BuildGenericInstance(System_Type* definition, KovraArray* arguments)
    {
        KovraClass* klass = ClassOf(definition);
        std::vector<const KovraType*> types;
        auto** items = reinterpret_cast<KovraObject**>(arguments ? arguments->elements : nullptr);
        for (uint32_t i = 0; arguments && i < arguments->length; ++i) types.push_back(TypeOf(items[i]));
        KovraClass* made = nullptr;
        bool complete = klass && vm::Class::IsGeneric(klass) && klass->typeDefinition;
        // One argument without a type record is enough to refuse the whole request, so the lookups
        // below do not see null entries.
        for (const KovraType* t : types) complete = complete && t;
        if (complete)
        {
            const int32_t definitionIndex = vm::MetadataCache::TypeDefinitionIndexOf(klass->typeDefinition);
            // Interning comes first because the search below compares argument lists by address,
            // not element by element.
            const KovraTypeArgumentList* list = vm::MetadataCache::InternTypeArguments(types.data(), uint32_t(types.size()));
            const KovraTypeArgumentList* shared = vm::MetadataCache::ShareTypeArguments(list);
            // Generic instances are fixed when the application is translated: one without code is refused.
            const KovraMetadataTables* tables = vm::MetadataCache::MetadataRegistration();
            bool translated = false;
            for (uint32_t i = 0; tables && i < tables->genericClassesCount && !translated; ++i)
            {
                const KovraGenericClassInstance* g = tables->genericClasses[i];
                // An instance counts when it was registered with exactly these arguments or with
                // the list that ShareTypeArguments gives for them.
                translated = g->typeDefinitionIndex == definitionIndex && (g->context.classArguments == list || g->context.classArguments == shared);
            }
            if (translated) made = vm::MetadataCache::ClassForTypeArguments(klass, types.data(), uint32_t(types.size()));
        }
        if (!made)
        {
            std::string text = "Failed to construct generic type '";
            text += klass ? FullName(klass) : std::string();
            text += "' with generic arguments [";
            for (size_t i = 0; i < types.size(); ++i)
            {
                // An argument without a type record keeps its place in the message as an empty
                // entry: a first argument A and a missing second one read as [A, ].
                if (i) text += ", ";
                if (types[i]) text += FullName(types[i]);
            }
            text += "] at runtime.";
            vm::Exception::Raise(vm::Exception::GetNotSupportedException(text.c_str()));
        }
        return As<System_Type>(TypeObjectOf(made));
    }
}
