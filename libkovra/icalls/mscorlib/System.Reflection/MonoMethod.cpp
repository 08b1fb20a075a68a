// System.Reflection.MonoMethod: names, base definitions, generic arguments, parameters and
// invocation of method objects (constructors included).
#include "KovraSet/InternalCalls.h"
#include "libkovra/icalls/mscorlib/ReflectionSupport.h"
#include "libkovra/vm/Generics.h"
#include "libkovra/vm/Invocation.h"
#include "libkovra/vm/MetadataCache.h"

using namespace kovra::icalls::reflection;

namespace kovra::icalls::mscorlib::System::Reflection::MonoMethod
{
    namespace
    {
        // Answers the class library's queries about method objects, which vm::Reflection::MethodOf
        // maps to runtime method records; calls that receive a raw record cast it instead. A
        // record's genericData has two readings: an instance when isInflated is set, a parameter
        // container when isGeneric is set, and the helpers here keep the two apart. Lookups and
        // instantiation go back through GetMethodObject, so callers receive objects and not
        // records. Invocation picks the override and the receiver first, then either allocates an
        // array or runs the method through vm::Runtime::CallWithObjectArray.
        const KovraGenericMethodInstance* InstanceOf(const KovraMethodInfo* method)
        {
            return method->isInflated ? static_cast<const KovraGenericMethodInstance*>(method->genericData) : nullptr;
        }

        // Reduces an inflated class to its generic type definition, so that two instances of one
        // generic type compare equal. Other classes, and null, come back unchanged.
        KovraClass* DefinitionOf(KovraClass* klass)
        {
            return klass && klass->genericClass ? vm::MetadataCache::ClassForDefinition(klass->genericClass->typeDefinitionIndex) : klass;
        }

        // A null type adds no name but keeps its separator: A, null, B gives "A, , B".
        // BuildGenericMethod relies on this, since it reports argument lists that contain nulls.
        std::string JoinedNames(const std::vector<const KovraType*>& types)
        {
            std::string text;
            for (size_t i = 0; i < types.size(); ++i)
            {
                if (i) text += ", ";
                if (types[i]) text += FullName(types[i]);
            }
            return text;
        }

        // A null array gives an empty list, so callers need no check of their own. The order of
        // the elements is kept, because type arguments are matched by position.
        std::vector<const KovraType*> TypesOf(KovraArray* array)
        {
            std::vector<const KovraType*> types;
            auto** items = array ? reinterpret_cast<KovraObject**>(array->elements) : nullptr;
            for (uint32_t i = 0; array && i < array->length; ++i) types.push_back(TypeOf(items[i]));
            return types;
        }

        // The generic parameters of a generic method definition as type objects.
        void AppendParameters(std::vector<KovraObject*>& items, const KovraMethodInfo* definition)
        {
            // The isGeneric test must come before the cast below: on an inflated method
            // genericData points to an instance, not to a container. A method that isn't generic
            // adds nothing.
            if (!definition->isGeneric || !definition->genericData) return;
            const auto* container = static_cast<const KovraGenericContainerRecord*>(definition->genericData);
            // The parameters of one method lie side by side in the metadata table: with a start of
            // 12 and a typeArgc of 2, entries 12 and 13 are appended in that order.
            for (int32_t i = 0; i < container->typeArgc; ++i)
                items.push_back(TypeObjectOf(vm::Class::GetGenericParameterClass(vm::MetadataCache::GenericParameterAt(container->genericParameterStart + i))));
        }
    }

    // Turns a method record, with an optional type record, into a method object. Without a type
    // the object carries no reflected class; with one, the type must share the method's declaring
    // definition or the answer is null.
    System_Reflection_MethodBase* FromMethodRecord(intptr_t methodRecord, intptr_t typeRecord)
    {
        const auto* method = reinterpret_cast<const KovraMethodInfo*>(methodRecord);
        if (!method) return nullptr;
        const auto* type = reinterpret_cast<const KovraType*>(typeRecord);
        if (!type) return As<System_Reflection_MethodBase>(vm::Reflection::GetMethodObject(method, nullptr));
        KovraClass* klass = vm::Class::FromType(type);
        // Definitions are compared, not the classes themselves, so a method found on one instance
        // of a generic type is accepted for another instance of the same type.
        if (!klass || DefinitionOf(method->declaringClass) != DefinitionOf(klass)) return nullptr;
        return As<System_Reflection_MethodBase>(vm::Reflection::GetMethodObject(method, klass));
    }

    System_Object* QueryNull(System_Object*) { return nullptr; }

    System_String* GetMethodName(System_Reflection_MonoMethod* methodObject)
    {
        // The name is made on first request and kept in the object's name field, so later calls
        // return the same string. If no method record is found, the field stays null and null is
        // returned.
        if (!methodObject->name)
            if (const KovraMethodInfo* method = vm::Reflection::MethodOf(methodObject))
                methodObject->name = reinterpret_cast<System_String*>(vm::String::New(method->name));
        return methodObject->name;
    }

    // Finds the topmost ancestor whose vtable still has the method's slot and returns the method
    // held there. Whenever there is nothing further up to find, the object itself is returned,
    // never null in its place.
    System_Reflection_MethodInfo* GetBaseDefinition(System_Reflection_MonoMethod* methodObject)
    {
        const KovraMethodInfo* method = vm::Reflection::MethodOf(methodObject);
        auto* self = As<System_Reflection_MethodInfo>(methodObject);
        if (!method || !method->declaringClass || !(method->flags & 0x40) || vm::Class::IsInterface(method->declaringClass) ||
            (method->flags & 0x100))
            return self;
        KovraClass* klass = method->declaringClass;
        // Each class is initialised before its vtableCount or vtable is read, here and for every
        // parent in the loop.
        vm::Class::Init(klass);
        while (klass->parent)
        {
            vm::Class::Init(klass->parent);
            // A parent whose table is too short cannot hold the slot, so the climb ends below it.
            // For slot 5 and parents with 6 and then 4 entries, the first parent is taken (6 > 5)
            // and the second stops the loop (4 <= 5).
            if (klass->parent->vtableCount <= method->slot) break;
            klass = klass->parent;
        }
        if (klass == method->declaringClass) return self;
        const KovraMethodInfo* base = klass->vtable ? klass->vtable[method->slot] : nullptr;
        // With no vtable, or an empty entry in it, the class's own methods are searched for one
        // with the same slot. SetupMethods has to run first, as the loop reads klass->methods.
        if (!base)
        {
            vm::Class::SetupMethods(klass);
            for (uint16_t i = 0; i < klass->methodCount && !base; ++i)
                if (klass->methods[i]->slot == method->slot) base = klass->methods[i];
        }
        return base ? As<System_Reflection_MethodInfo>(vm::Reflection::GetMethodObject(base, klass)) : self;
    }

    int32_t TestGenericMethod(System_Reflection_MonoMethod* methodObject)
    {
        const KovraMethodInfo* method = vm::Reflection::MethodOf(methodObject);
        if (!method) return 0;
        if (method->isGeneric) return 1;
        const KovraGenericMethodInstance* instance = InstanceOf(method);
        // An instance can exist only because its declaring class is inflated; it then has no
        // method arguments and doesn't count as a generic method.
        return instance && instance->context.methodArguments;
    }

    // Unlike TestGenericMethod, this answers 0 for a method whose type arguments are already
    // filled in, unless its record itself has isGeneric set.
    int32_t TestGenericMethodDefinition(System_Reflection_MonoMethod* methodObject)
    {
        const KovraMethodInfo* method = vm::Reflection::MethodOf(methodObject);
        return method && method->isGeneric;
    }

    KovraArray* ListGenericArguments(System_Reflection_MonoMethod* methodObject)
    {
        const KovraMethodInfo* method = vm::Reflection::MethodOf(methodObject);
        std::vector<KovraObject*> items;
        if (method)
        {
            // Three cases follow: an instance with method arguments lists those actual types; an
            // instance without them lists the parameters of its definition; a plain record lists
            // its own parameters. The last two add nothing if the method isn't generic.
            const KovraGenericMethodInstance* instance = InstanceOf(method);
            if (instance && instance->context.methodArguments)
                for (uint32_t i = 0; i < instance->context.methodArguments->count; ++i)
                    items.push_back(vm::Reflection::GetTypeObject(instance->context.methodArguments->arguments[i]));
            else if (instance)
                AppendParameters(items, instance->methodDefinition);
            else
                AppendParameters(items, method);
        }
        // An array is handed back in every case, with no elements when the record is null or the
        // method has no generic arguments.
        return ArrayOf(TypeClass(), items);
    }

    System_Object* MakeEmptyImportAttribute(intptr_t)
    {
        // Only the object is allocated here; no constructor is called and no field is set. Null
        // means that the class was not found.
        KovraClass* klass = LibraryClass("System.Runtime.InteropServices", "DllImportAttribute");
        return klass ? static_cast<System_Object*>(vm::Object::New(klass)) : nullptr;
    }

    System_Object* InvokeReflected(System_Reflection_MonoMethod* methodObject, System_Object* target, KovraArray* arguments,
                                   System_Exception** exception)
    {
        *exception = nullptr;
        const KovraMethodInfo* method = vm::Reflection::MethodOf(methodObject);
        if (!method) return nullptr;
        // Constructors are told apart by name, because they may be invoked without a target and,
        // on array classes, take the allocation path below.
        const bool isCtor = !std::strcmp(method->name, ".ctor");
        void* receiver = nullptr;
        if (vm::Method::IsInstance(method))
        {
            if (target)
            {
                if (!vm::Object::IsInst(target, method->declaringClass)) return nullptr;
                // The target's type check comes first; then the record is replaced by the one the
                // target's class really runs. The parameter count and declaring class used below
                // are therefore those of the override.
                method = vm::Object::GetVirtualMethod(target, method);
                // A value type's method works on the data inside the box, a reference type's on
                // the object itself.
                receiver = vm::Class::IsValueType(target->klass) ? vm::Object::Unbox(target) : static_cast<void*>(target);
            }
            else if (!isCtor)
                vm::Exception::Raise(vm::Exception::GetTargetException("Non-static method requires a target"));
        }
        // A missing argument array counts as zero arguments, which suits a method without
        // parameters. Any mismatch in the count ends the call with null before anything runs.
        const int32_t count = arguments ? int32_t(arguments->length) : 0;
        if (count != method->parameterCount) return nullptr;
        KovraClass* klass = method->declaringClass;
        if (isCtor && klass && klass->rank)
        {
            // Array constructors have no body to call, so the boxed integers are unpacked and the
            // array is allocated directly; a null item counts as 0. For a rank of 2 and arguments
            // 3 and 4, both values go in as lengths, with no lower bounds.
            std::vector<int32_t> values(static_cast<size_t>(count));
            auto** items = reinterpret_cast<KovraObject**>(arguments->elements);
            for (int32_t i = 0; i < count; ++i)
                values[size_t(i)] = items[i] ? *static_cast<int32_t*>(vm::Object::Unbox(items[i])) : 0;
            if (count == klass->rank) return reinterpret_cast<System_Object*>(vm::Array::NewWithBounds(klass, values.data(), nullptr));
            return reinterpret_cast<System_Object*>(vm::Array::NewWithBounds(klass, values.data() + klass->rank, values.data()));
        }
        KovraObject* raised = nullptr;
        KovraObject* result = vm::Runtime::CallWithObjectArray(method, receiver, arguments, &raised);
        // An exception thrown by the invoked method is caught by the call, returned in raised, and
        // raised again from here, so it reaches the caller as an exception and not through the
        // exception parameter.
        if (raised) vm::Exception::Raise(raised);
        return static_cast<System_Object*>(result);
    }

    System_Reflection_MethodInfo* BuildGenericMethod(System_Reflection_MonoMethod* methodObject, KovraArray* arguments)
    {
        const KovraMethodInfo* method = vm::Reflection::MethodOf(methodObject);
        if (!method || !method->isGeneric) vm::Exception::Raise(vm::Exception::GetInvalidOperationException(""));
        std::vector<const KovraType*> types = TypesOf(arguments);
        bool complete = true;
        // One null type argument makes the list incomplete; the lookup is then skipped and the
        // error below is raised.
        for (const KovraType* t : types) complete = complete && t;
        const KovraMethodInfo* made = complete ? vm::MetadataCache::MethodForTypeArguments(method, types.data(), uint32_t(types.size())) : nullptr;
        // A record alone isn't enough: without a methodPointer the instance has no code to run, so
        // it is refused here and not at its first call.
        if (!made || !made->methodPointer)
        {
            std::string text = "Failed to construct generic method '";
            text += FullName(method->declaringClass);
            text += "::";
            text += method->name;
            text += "' with generic arguments [";
            text += JoinedNames(types);
            text += "] at runtime.";
            vm::Exception::Raise(vm::Exception::GetNotSupportedException(text.c_str()));
        }
        return As<System_Reflection_MethodInfo>(vm::Reflection::GetMethodObject(made, nullptr));
    }

    // A null record leaves info untouched, and a method without a return type leaves ret as the
    // caller set it.
    void DescribeMethod(intptr_t methodRecord, System_Reflection_MonoMethodInfo* info)
    {
        const auto* method = reinterpret_cast<const KovraMethodInfo*>(methodRecord);
        if (!method) return;
        info->parent = As<System_Type>(TypeObjectOf(method->declaringClass));
        if (method->returnType) info->ret = As<System_Type>(vm::Reflection::GetTypeObject(method->returnType));
        info->attrs = method->flags;
        info->iattrs = method->iflags;
    }

    KovraArray* ListParameters(intptr_t methodRecord, System_Reflection_MemberInfo* member)
    {
        const auto* method = reinterpret_cast<const KovraMethodInfo*>(methodRecord);
        // The member supplies the reflected class for the parameter objects; without a member that
        // class is null.
        KovraClass* reflected = member ? vm::Reflection::ReflectedClassOfMethod(member) : nullptr;
        return vm::Reflection::GetParamObjects(method, reflected);
    }
}
