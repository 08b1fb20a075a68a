#pragma once
// Method and field records: plain reads, the exact-class custom-attribute tests, and field values
// (copies in and out of objects and static data, literal constants, boxing).
#include <cstdint>
#include <string>

#include "libkovra/metadata/Records.h"

namespace kovra::vm::Method
{
    inline const char* Name(const KovraMethodInfo* method) { return method->name; }
    inline const KovraType* ReturnType(const KovraMethodInfo* method) { return method->returnType; }
    inline KovraClass* DeclaringClass(const KovraMethodInfo* method) { return method->declaringClass; }
    inline uint8_t GetParamCount(const KovraMethodInfo* method) { return method->parameterCount; }
    inline const KovraType* ParameterType(const KovraMethodInfo* method, uint32_t position)
    {
        return position < method->parameterCount ? method->parameters[position].parameterType : nullptr;
    }
    inline bool IsGeneric(const KovraMethodInfo* method) { return method->isGeneric; }
    inline bool IsInflated(const KovraMethodInfo* method) { return method->isInflated; }
    inline bool IsInstance(const KovraMethodInfo* method) { return !(method->flags & 0x10); }
    // The declaring class's full name (form 2), "::" and the method's name.
    std::string QualifiedName(const KovraMethodInfo* method);
    // Whether one of the method's attribute objects is of exactly that class (a derived class or
    // an implemented interface does not count).
    bool HasAttribute(const KovraMethodInfo* method, KovraClass* attributeClass);
}

namespace kovra::vm::Field
{
    inline const char* Name(const KovraFieldInfo* field) { return field->name; }
    inline const KovraType* Type(const KovraFieldInfo* field) { return field->type; }
    inline KovraClass* Parent(const KovraFieldInfo* field) { return field->parent; }
    inline int32_t Offset(const KovraFieldInfo* field) { return field->offset; }
    inline uint16_t Flags(const KovraFieldInfo* field) { return uint16_t(field->type->Attributes()); }
    inline bool IsInstance(const KovraFieldInfo* field) { return !(Flags(field) & 0x10); }
    inline bool IsNormalStatic(const KovraFieldInfo* field) { return (Flags(field) & 0x50) == 0x10 && field->offset != -1; }
    inline bool IsThreadStatic(const KovraFieldInfo* field) { return (Flags(field) & 0x50) == 0x10 && field->offset == -1; }
    inline bool IsLiteral(const KovraFieldInfo* field) { return (Flags(field) & 0x40) != 0; }

    // As for methods, through the field's attribute objects.
    bool HasAttribute(const KovraFieldInfo* field, KovraClass* attributeClass);

    // Copies one value of the type. A by-reference type stores the source address itself. Numbers
    // copy their width (zero for a null source); references copy the reference stored at the source
    // when dereferencing, else the source address itself; a structure copies its value size (zeros
    // for a null source); an enumeration is its underlying type, a generic instance its definition's
    // kind with the instance's size.
    void CopyValue(const KovraType* type, void* destination, const void* source, bool dereference);
    // The value at object + offset into the destination (a reference: the reference).
    void ReadValue(KovraObject* object, const KovraFieldInfo* field, void* destination);
    // Into object + offset: the value is the object itself for a reference-type field, the address
    // of the value for a value-type field.
    void WriteValue(KovraObject* object, const KovraFieldInfo* field, const void* value);
    // A literal constant decoded from its default-value data; any other static field read from the
    // class's static data after the class is set up (its static constructor is not run).
    // Thread-static fields are not read here.
    void ReadStaticValue(const KovraFieldInfo* field, void* destination);
    // The value as an object: a literal decoded (and boxed when a value type), a thread-static field
    // null, a static field after its class's static constructor ran, an instance field from the
    // object. A reference-type value is the reference itself.
    KovraObject* BoxedValue(const KovraFieldInfo* field, KovraObject* object);
    // The default-value data of a field with a default (0x8000) or an initial-data blob (0x100),
    // else null.
    const uint8_t* DefaultValueData(const KovraFieldInfo* field);
}
