#pragma once
// The one field-layout rule. The runtime lays classes out with it at class set-up, and kovragen
// computes the layouts it checks the generated C++ structs against with the very same code, so a
// generated layout that compiles is the layout the runtime computes.
#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace kovra::vm::FieldPlacement
{
    struct SizeAndAlignment
    {
        int32_t size;
        int32_t alignment;
    };

    struct Result
    {
        int32_t size;        // running size rounded up to the alignment of the whole
        int32_t actualSize;  // end of the last field
        int32_t alignment;   // largest alignment met, at least the start alignment
    };

    // A value type that has fields but no instance fields still occupies one byte after the header.
    constexpr int32_t kStaticOnlyValueTypeSize = 17;
    constexpr int32_t kObjectHeaderSize = 16;

    constexpr int32_t RoundUp(int32_t value, int32_t alignment) { return (value + alignment - 1) / alignment * alignment; }

    // Size and alignment of a field of a plain element type (ECMA-335 codes). A structure (by-value
    // VALUETYPE that is not an enumeration, or GENERICINST of a value type) is its class's value size
    // and minimum alignment, which only the caller knows; enumerations come here as their underlying type.
    constexpr SizeAndAlignment OfElementType(uint8_t elementType, bool byRef)
    {
        if (byRef) return {8, 8};
        switch (elementType)
        {
        case 0x02: case 0x04: case 0x05: return {1, 1};  // BOOLEAN, I1, U1
        case 0x03: case 0x06: case 0x07: return {2, 2};  // CHAR, I2, U2
        case 0x08: case 0x09: case 0x0C: return {4, 4};  // I4, U4, R4
        default: return {8, 8};  // I8, U8, R8, I, U, references, pointers, function pointers
        }
    }

    // Each field at the running size rounded up to its alignment; offsets are written in list order.
    inline Result PlaceFields(int32_t startActualSize, int32_t startAlignment, const SizeAndAlignment* fields, size_t count,
                              int32_t* offsets)
    {
        int32_t running = startActualSize;
        int32_t alignment = startAlignment;
        for (size_t i = 0; i < count; ++i)
        {
            int32_t offset = RoundUp(running, fields[i].alignment);
            offsets[i] = offset;
            running = offset + fields[i].size;
            alignment = std::max(alignment, fields[i].alignment);
        }
        return {RoundUp(running, alignment), running, alignment};
    }
}
