#pragma once
// Type records: structural equality and hash (the keys of the array-class caches, and later of the
// generic-instance caches), and the queries other parts ask of a type.
#include <cstdint>

#include "libkovra/metadata/Records.h"

namespace kovra::vm
{
    bool TypeCompare(const KovraType* a, const KovraType* b);
    uint64_t TypeHash(const KovraType* type);

    constexpr uint64_t kTypeHashMultiplier = 486187739;
}

struct KovraGenericParameterRecord;

namespace kovra::vm::Type
{
    inline uint8_t GetTypeCode(const KovraType* type) { return type->ElementType(); }
    inline uint8_t GetType(const KovraType* type) { return type->ElementType(); }
    const KovraGenericParameterRecord* GetGenericParameter(const KovraType* type);
    // STRING, CLASS, ARRAY, OBJECT, SZARRAY, and GENERICINST of a reference type; false for null.
    bool IsReference(const KovraType* type);
    // A by-value structure: VALUETYPE that is not an enumeration, TYPEDBYREF, GENERICINST of a value type.
    bool IsStruct(const KovraType* type);
    bool IsEnum(const KovraType* type);
    bool IsGenericInstanceOfValueType(const KovraType* type);
    inline bool IsGenericInstanceValueType(const KovraType* type) { return IsGenericInstanceOfValueType(type); }
    // A class of the core library in the namespace System with that name.
    bool IsSystemDBNull(const KovraType* type);
    bool IsSystemDateTime(const KovraType* type);
    bool IsSystemDecimal(const KovraType* type);
    // The class of the type-definition index in the data word.
    KovraClass* GetClass(const KovraType* type);
    KovraClass* GetClassOrElementClass(const KovraType* type);
    // An enumeration's underlying type, else the type itself.
    const KovraType* GetUnderlyingType(const KovraType* type);

    // Fills a new delegate: the method record (when given), the code pointer, the target (when
    // given), and the method record's code as the invoke pointer.
    void ConstructDelegate(KovraObject* delegate, KovraObject* target, KovraMethodPointer code, const KovraMethodInfo* method);
}

namespace kovra::vm::Delegate
{
    // The fields a delegate is called through, by role.
    struct Fields
    {
        int32_t methodCode = -1;
        int32_t invokeCode = -1;
        int32_t target = -1;
        int32_t method = -1;
        int32_t earlier = -1;  // System.MulticastDelegate's link to the delegate combined before it
    };
    const Fields& FieldOffsets();
}
