#pragma once
// Type records: structural equality and hash (the keys of the array-class caches, and later of the
// generic-instance caches), and the queries other parts ask of a type.
#include <cstdint>

#include "libkovra/vm/Records.h"

namespace kovra::vm
{
    bool TypeCompare(const KovraType* a, const KovraType* b);
    uint64_t TypeHash(const KovraType* type);

    constexpr uint64_t kTypeHashMultiplier = 486187739;
}

namespace kovra::vm::Type
{
    inline uint8_t GetTypeCode(const KovraType* type) { return type->ElementType(); }
    // STRING, CLASS, ARRAY, OBJECT, SZARRAY, and GENERICINST of a reference type.
    bool IsReference(const KovraType* type);
    // A by-value structure: VALUETYPE that is not an enumeration, TYPEDBYREF, GENERICINST of a value type.
    bool IsStruct(const KovraType* type);
    bool IsEnum(const KovraType* type);
    bool IsGenericInstanceOfValueType(const KovraType* type);
    // The class of the type-definition index in the data word.
    KovraClass* GetClass(const KovraType* type);
    KovraClass* GetClassOrElementClass(const KovraType* type);
    // An enumeration's underlying type, else the type itself.
    const KovraType* GetUnderlyingType(const KovraType* type);
}
