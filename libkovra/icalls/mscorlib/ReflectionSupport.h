/*
 * Small inline helpers turn the untyped pointers that a library call receives into runtime
 * records, and turn records back into managed objects. A type object goes through TypeOf to its
 * type record and then through ClassOf to an initialised class, while TypeObjectOf makes the way
 * back from a class. The two Raise helpers do not return, so a caller needs no result path after
 * them.
 */
#pragma once
// What the class library's reflection calls share: records behind reflection objects, managed
// strings and arrays of reflection objects, and the exceptions they raise.
#include <cstring>
#include <string>
#include <vector>

#include "libkovra/utils/StringUtils.h"
#include "libkovra/vm/Array.h"
#include "libkovra/vm/Class.h"
#include "libkovra/vm/Exception.h"
#include "libkovra/vm/Invocation.h"
#include "libkovra/vm/Object.h"
#include "libkovra/vm/Reflection.h"
#include "libkovra/vm/Runtime.h"
#include "libkovra/vm/String.h"
#include "libkovra/vm/Type.h"
#include "libkovra/vm/TypeName.h"

namespace kovra::icalls::reflection
{
    using vm::g_CoreClasses;

    inline KovraObject* Obj(const void* p) { return static_cast<KovraObject*>(const_cast<void*>(p)); }
    // The cast is unchecked: the caller must already know that the object has the layout of T.
    template <typename T>
    T* As(KovraObject* o)
    {
        return reinterpret_cast<T*>(o);
    }

    inline const KovraType* TypeOf(const void* typeObject) { return vm::Reflection::TypeOf(Obj(typeObject)); }
    // A type object without a type record gives null. Otherwise the class is initialised before it
    // is handed out, so callers need no Init of their own.
    inline KovraClass* ClassOf(const void* typeObject)
    {
        const KovraType* type = TypeOf(typeObject);
        KovraClass* klass = type ? vm::Class::FromType(type) : nullptr;
        if (klass) vm::Class::Init(klass);
        return klass;
    }
    inline KovraObject* TypeObjectOf(const KovraClass* klass) { return klass ? vm::Reflection::GetTypeObject(klass->byvalType) : nullptr; }

    // A null string gives an empty one, so callers that must tell the two apart have to test the
    // pointer first.
    inline std::string Utf8(const void* string)
    {
        const auto* s = static_cast<const KovraString*>(string);
        return s ? utils::ConvertUtf16ToUtf8(s->chars) : std::string();
    }

    // A reference array of the class, filled from the list.
    inline KovraArray* ArrayOf(KovraClass* elementClass, const std::vector<KovraObject*>& items)
    {
        // The slots are written directly, since a reference store needs no barrier with this
        // collector.
        KovraArray* array = vm::Array::New(elementClass, int32_t(items.size()));
        auto** slots = reinterpret_cast<KovraObject**>(array->elements);
        for (size_t i = 0; i < items.size(); ++i) slots[i] = items[i];
        return array;
    }

    inline KovraClass* TypeClass() { return g_CoreClasses.typeClass; }
    inline KovraClass* LibraryClass(const char* namespaze, const char* name) { return vm::Reflection::CoreClass(namespaze, name); }

    [[noreturn]] inline void RaiseArgument(const char* parameter, const std::string& message)
    {
        vm::Exception::Raise(vm::Exception::GetArgumentException(parameter, message.c_str()));
    }
    [[noreturn]] inline void RaiseArgumentNull(const char* parameter) { vm::Exception::Raise(vm::Exception::GetArgumentNullException(parameter)); }

    inline std::string FullName(const KovraType* type) { return vm::Type::GetName(type, 2); }
    inline std::string FullName(const KovraClass* klass) { return FullName(klass->byvalType); }
}
