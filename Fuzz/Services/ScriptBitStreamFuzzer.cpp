// The stream a view's state is read from, over any bytes: byte 0 is the count of values, the next
// that many bytes their kinds (bool, char, short, int, float, quaternion, vector, view ID, text,
// by the byte modulo 9), the rest the stream, read from an exact heap copy so that a read past it
// is caught. A failed read leaves the stream failed and its read position within the bits.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Networking/ScriptBitStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t count = data[0] < size - 1 ? data[0] : size - 1;
    const uint8_t* kinds = data + 1;
    const size_t length = size - 1 - count;
    std::unique_ptr<uint8_t[]> copy(new uint8_t[length == 0 ? 1 : length]);
    for (size_t i = 0; i < length; ++i)
        copy[i] = data[1 + count + i];
    BitStream stream(copy.get(), length);
    for (size_t i = 0; i < count; ++i)
    {
        bool read = true;
        switch (kinds[i] % 9)
        {
            case 0: { uint8_t v = 0; read = stream.SerializeBool(v); break; }
            case 1: { uint8_t v = 0; read = stream.SerializeChar(v); break; }
            case 2: { int16_t v = 0; read = stream.SerializeShort(v); break; }
            case 3: { int32_t v = 0; read = stream.SerializeInt(v); break; }
            case 4: { float v = 0; read = stream.SerializeFloat(v, 0.0f); break; }
            case 5: { Quaternionf v; read = stream.SerializeQuaternion(v, 0.0f); break; }
            case 6: { Vector3f v; read = stream.SerializeVector3(v, 0.0f); break; }
            case 7: { NetworkViewID v; read = stream.SerializeViewID(v); break; }
            default:
            {
                std::string v = "kept";
                read = stream.SerializeString(v);
                if (!read && !v.empty())
                    __builtin_trap();
                if (v.size() > length)
                    __builtin_trap();
                break;
            }
        }
        if (!read && stream.ReadOK())
            __builtin_trap();
        if (stream.Stream().GetReadOffset() > stream.Stream().GetNumberOfBitsUsed())
            __builtin_trap();
    }
    return 0;
}
