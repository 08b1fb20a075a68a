#pragma once
// Managed arrays: the header, the bounds pointer, the 32-bit total length and the elements from
// byte 32; arrays of rank above one (or with bounds) keep one bounds record per dimension after
// the elements, in the same allocation.
#include <cstdint>

#include "libkovra/metadata/Records.h"

namespace kovra::vm::Array
{
    constexpr const char* kOverflowMessage = "Arithmetic operation resulted in an overflow.";

    // A negative length raises System.OverflowException, a size the collector refuses
    // System.OutOfMemoryException, both before anything is allocated.
    KovraArray* New(KovraClass* elementClass, int32_t length);
    KovraArray* NewOfClass(KovraClass* arrayClass, int32_t length);
    KovraArray* NewWithBounds(KovraClass* arrayClass, const int32_t* lengths, const int32_t* lowerBounds);
    KovraArray* NewRankTwo(KovraClass* arrayClass, int32_t length1, int32_t length2);

    inline uint32_t GetLength(const KovraArray* array) { return array->length; }
    inline uint32_t GetElementSize(const KovraClass* arrayClass) { return arrayClass->elementSize; }
    uint64_t GetByteLength(const KovraArray* array);
    inline uint8_t* GetElementAddress(KovraArray* array, uint32_t elementSize, uint64_t index)
    {
        return array->elements + index * elementSize;
    }
}
