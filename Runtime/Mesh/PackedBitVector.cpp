/*
 * Packs floats, unsigned integers and quaternions into byte arrays with a few bits per value, and
 * expands them again. Packing sizes m_Data as zeroed bytes and streams codes into it through a
 * PackedBitCursor; unpacking walks the same bits in the same order. No width is stored beside a
 * value, so both directions must derive identical widths from m_BitSize or, for quaternions, from
 * the 3-bit code. Floats become steps across m_Range above m_Start, and a quaternion's largest
 * component is dropped and rebuilt from unit length.
 */
#include "Runtime/Mesh/PackedBitVector.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

namespace
{
// Sequential bit access over a byte array in the vectors' bit order.
class PackedBitCursor
{
public:
    explicit PackedBitCursor(uint64_t bitPosition) : m_Bit(bitPosition) {}

    // Only ORs in set bits and checks no bounds, so the array must already be sized and zeroed. A
    // value may straddle bytes: 5 (binary 101) in 3 bits at position 6 sets bit 6 of byte 0 and
    // bit 0 of byte 1.
    void Write(std::vector<uint8_t>& data, uint32_t value, uint32_t bits)
    {
        for (uint32_t i = 0; i < bits; ++i, ++m_Bit)
        {
            if ((value >> i) & 1u)
                data[static_cast<size_t>(m_Bit >> 3)] |= static_cast<uint8_t>(1u << (m_Bit & 7));
        }
    }
    // False, reading nothing, when the value's bits pass the end of the data.
    bool Read(const std::vector<uint8_t>& data, uint32_t bits, uint32_t& value)
    {
        // The whole value is checked before the first bit, so a failed read leaves the cursor
        // where it was. A width of 0 succeeds even on empty data and yields 0.
        if (m_Bit + bits > static_cast<uint64_t>(data.size()) * 8)
            return false;
        value = 0;
        for (uint32_t i = 0; i < bits; ++i, ++m_Bit)
            value |= static_cast<uint32_t>((data[static_cast<size_t>(m_Bit >> 3)] >> (m_Bit & 7)) & 1u) << i;
        return true;
    }

private:
    uint64_t m_Bit;
};

// Clamped to [0, 1]; a value that is not a number (from stored NaNs) packs as 0.
float PackedUnitClamp(float t)
{
    return t >= 0.0f ? std::min(t, 1.0f) : 0.0f;
}

uint32_t PackedMaxCode(uint32_t bits)
{
    // Shifting a 32-bit number by 32 is undefined, hence the separate case. 3 bits give 7, and 0
    // bits give 0.
    return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1u;
}

template<class T>
void PackIntValues(PackedBitVectorInt& vector, const T* values, uint32_t count)
{
    uint32_t largest = 0;
    for (uint32_t i = 0; i < count; ++i)
        largest = std::max<uint32_t>(largest, values[i]);
    // A largest value of 5 needs 3 bits, since 5 >> 2 is 1 and 5 >> 3 is 0. If all values are 0,
    // or there are none, the size stays 0 and m_Data ends up empty.
    uint32_t bits = 0;
    while (bits < 32 && (largest >> bits) != 0)
        ++bits;
    vector.m_NumItems = count;
    vector.m_BitSize = static_cast<uint8_t>(bits);
    // Rounds up to whole bytes: three 3-bit values take 9 bits, so 2 bytes. The zero fill is what
    // Write relies on.
    vector.m_Data.assign((static_cast<size_t>(count) * bits + 7) / 8, 0);
    PackedBitCursor cursor(0);
    for (uint32_t i = 0; i < count; ++i)
        cursor.Write(vector.m_Data, values[i], bits);
}

template<class T>
void UnpackIntValues(const PackedBitVectorInt& vector, T* dest)
{
    const uint32_t bits = vector.m_BitSize;
    // Transfer can load any byte into m_BitSize, and a width above 32 would not fit the cursor's
    // 32-bit values. dest is then left untouched.
    if (bits > 32)
        return;
    PackedBitCursor cursor(0);
    for (uint32_t i = 0; i < vector.m_NumItems; ++i)
    {
        uint32_t value = 0;
        if (!cursor.Read(vector.m_Data, bits, value))
            return;
        dest[i] = static_cast<T>(value & PackedMaxCode(bits));
    }
}
}

// Finds the range in a first pass and quantizes in a second. For values from 0 to 10 with bitSize
// 8 and adjustBitSize, ceil(log2(10)) = 4 makes 12 bits, so codes run to 4095. The value 5 gives t
// = 0.5 and code 2048, which unpacks to about 5.0012.
void PackedBitVectorFloat::PackFloats(const float* values, int componentsPerItem, int itemStride, int itemCount, int bitSize, bool adjustBitSize)
{
    const auto item = [&](int i) {
        return reinterpret_cast<const float*>(reinterpret_cast<const uint8_t*>(values) + static_cast<ptrdiff_t>(i) * itemStride);
    };
    float smallest = std::numeric_limits<float>::infinity();
    float largest = -std::numeric_limits<float>::infinity();
    for (int i = 0; i < itemCount; ++i)
    {
        for (int c = 0; c < componentsPerItem; ++c)
        {
            // The running value is the first argument, so a NaN component compares false and
            // leaves the range as it was.
            smallest = std::min(smallest, item(i)[c]);
            largest = std::max(largest, item(i)[c]);
        }
    }
    m_Range = largest - smallest;
    m_Start = smallest;
    // Scales the size with the range so that the step stays near 1/2^bitSize: a range of 0.25
    // takes 2 bits off. A zero range must not get here, as its logarithm is minus infinity.
    if (adjustBitSize && m_Range > 0.0f)
    {
        // Values at both float limits give an infinite range: the most bits, not an undefined conversion.
        const float extra = std::ceil(std::log2(m_Range));
        bitSize += extra >= 32.0f ? 32 : static_cast<int>(extra);
    }
    // A tiny range can take the adjusted size below zero; no code can have fewer than 0 bits.
    bitSize = std::clamp(bitSize, 0, 32);
    // Equal values need no codes at all; UnpackFloats then returns m_Start for each of them.
    if (largest == smallest)
        bitSize = 0;
    m_BitSize = static_cast<uint8_t>(bitSize);
    m_NumItems = static_cast<uint32_t>(std::max(itemCount, 0) * std::max(componentsPerItem, 0));
    m_Data.assign((static_cast<size_t>(bitSize) * m_NumItems + 7) / 8, 0);
    if (bitSize == 0)
        return;
    const float scale = m_Range > 0.0f ? 1.0f / m_Range : 0.0f;
    const float maxCode = static_cast<float>(PackedMaxCode(static_cast<uint32_t>(bitSize)));
    PackedBitCursor cursor(0);
    for (int i = 0; i < itemCount; ++i)
    {
        for (int c = 0; c < componentsPerItem; ++c)
        {
            const float t = PackedUnitClamp((item(i)[c] - m_Start) * scale);
            const float code = maxCode * t + 0.5f;
            // With 32 bits the largest code rounds up to 2^32 as a float.
            const uint32_t value = code >= 4294967296.0f ? 0xFFFFFFFFu : static_cast<uint32_t>(code);
            cursor.Write(m_Data, value, static_cast<uint32_t>(bitSize));
        }
    }
}

// startIndex counts single floats, not chunks, and a negative one counts as 0. chunkStride is in
// bytes, so dest can point into interleaved vertices.
void PackedBitVectorFloat::UnpackFloats(float* dest, int componentsPerChunk, int chunkStride, int startIndex, int chunkCount) const
{
    const uint32_t bits = m_BitSize;
    if (bits > 32 || componentsPerChunk <= 0)
        return;
    // With 0 bits the largest code is 0, so dividing by it has to be avoided; the code read is 0
    // too, which makes the step irrelevant. Doubles hold a 32-bit code exactly, where a float has
    // only 24 bits of precision.
    const double step = bits == 0 ? static_cast<double>(m_Range) : static_cast<double>(m_Range) / static_cast<double>(PackedMaxCode(bits));
    if (chunkCount < 0)
        chunkCount = static_cast<int>(m_NumItems / static_cast<uint32_t>(componentsPerChunk));
    PackedBitCursor cursor(static_cast<uint64_t>(std::max(startIndex, 0)) * bits);
    for (int i = 0; i < chunkCount; ++i)
    {
        float* chunk = reinterpret_cast<float*>(reinterpret_cast<uint8_t*>(dest) + static_cast<ptrdiff_t>(i) * chunkStride);
        for (int c = 0; c < componentsPerChunk; ++c)
        {
            uint32_t code = 0;
            if (bits != 0 && !cursor.Read(m_Data, bits, code))
                return;
            chunk[c] = static_cast<float>(step * static_cast<double>(code & PackedMaxCode(bits)) + static_cast<double>(m_Start));
        }
    }
}

void PackedBitVectorInt::PackInts(const uint32_t* values, uint32_t count)
{
    PackIntValues(*this, values, count);
}

void PackedBitVectorInt::PackInts(const uint16_t* values, uint32_t count)
{
    PackIntValues(*this, values, count);
}

void PackedBitVectorInt::UnpackInts(uint32_t* dest) const
{
    UnpackIntValues(*this, dest);
}

void PackedBitVectorInt::UnpackInts(uint16_t* dest) const
{
    UnpackIntValues(*this, dest);
}

namespace
{
// The component after the largest gets 9 bits, the other two 10.
uint32_t QuaternionComponentBits(int component, int largest)
{
    // Together with the 3-bit code this makes 3 + 9 + 10 + 10 = 32 bits, so quaternion i starts at
    // byte 4 * i. When component 3 is the largest, the index wraps and component 0 gets the 9
    // bits.
    return component == (largest + 1) % 4 ? 9u : 10u;
}
}

void PackedBitVectorQuaternion::PackQuaternions(const float* rotations, uint32_t count)
{
    m_NumItems = count;
    m_Data.assign(static_cast<size_t>(count) * 4, 0);
    PackedBitCursor cursor(0);
    for (uint32_t i = 0; i < count; ++i)
    {
        const float* q = rotations + static_cast<size_t>(i) * 4;
        int largest = 0;
        for (int c = 1; c < 4; ++c)
        {
            if (std::fabs(q[c]) > std::fabs(q[largest]))
                largest = c;
        }
        // The sign has to be kept because the square root in UnpackQuaternions yields only the
        // magnitude. (0, 0, 0, -1) gives 3 + 4 = 7.
        const uint32_t code = static_cast<uint32_t>(largest) + (q[largest] < 0.0f ? 4u : 0u);
        cursor.Write(m_Data, code, 3);
        for (int c = 0; c < 4; ++c)
        {
            if (c == largest)
                continue;
            const uint32_t bits = QuaternionComponentBits(c, largest);
            const float t = PackedUnitClamp((q[c] + 1.0f) * 0.5f);
            // This cast truncates, unlike the rounding in PackFloats: a 10-bit component of 0
            // becomes 511 (from 511.5) and unpacks to about -0.001.
            cursor.Write(m_Data, static_cast<uint32_t>(static_cast<float>(PackedMaxCode(bits)) * t), bits);
        }
    }
}

void PackedBitVectorQuaternion::UnpackQuaternions(float* dest) const
{
    PackedBitCursor cursor(0);
    for (uint32_t i = 0; i < m_NumItems; ++i)
    {
        uint32_t code = 0;
        if (!cursor.Read(m_Data, 3, code))
            return;
        const int largest = static_cast<int>(code & 3u);
        float* q = dest + static_cast<size_t>(i) * 4;
        float sum = 0.0f;
        for (int c = 0; c < 4; ++c)
        {
            if (c == largest)
                continue;
            const uint32_t bits = QuaternionComponentBits(c, largest);
            uint32_t value = 0;
            if (!cursor.Read(m_Data, bits, value))
                return;
            q[c] = static_cast<float>(static_cast<double>(value) / (static_cast<double>(PackedMaxCode(bits)) * 0.5) - 1.0);
            sum += q[c] * q[c];
        }
        // Quantization can push the sum of squares slightly above 1; the clamp keeps the square
        // root from returning NaN.
        q[largest] = std::sqrt(std::max(0.0f, 1.0f - sum));
        if (code & 4u)
            q[largest] = -q[largest];
    }
}
