/*
 * Converts between 32-bit and 16-bit floats. Going down, the sign and exponent pick a base and a
 * mantissa shift from tables indexed by the eight exponent bits, and the first call fills those
 * tables. Going up, the bits are rebuilt directly without tables.
 */
#include "Runtime/Math/Half.h"

#include <atomic>
#include <cstring>

namespace
{
    FloatToHalfTables g_Tables;
    // Release/acquire so that a thread that sees the flag also sees the filled tables.
    std::atomic<uint8_t> g_Ready{0};
}

void InitFloatToHalfTables()
{
    for (int e = 0; e < 256; ++e)
    {
        const int exponent = e - 127;
        uint16_t base;
        uint8_t shift;
        // Magnitudes below 2^-24 become signed zero; a shift of 24 clears the whole 23-bit
        // mantissa.
        if (exponent <= -25)
        {
            base = 0;
            shift = 24;
        }
        else if (exponent <= -15)
        {
            // Half denormals: base carries the implicit leading one. Exponent -15 gives base 0x200
            // and shift 14, and -24 gives base 1.
            base = static_cast<uint16_t>(0x400 >> (-exponent - 14));
            shift = static_cast<uint8_t>(-exponent - 1);
        }
        else if (exponent <= 15)
        {
            base = static_cast<uint16_t>((exponent + 15) << 10);
            shift = 13;
        }
        else if (exponent <= 127)
        {
            // Too large for a half, so the result is infinity with an empty mantissa.
            base = 0x7C00;
            shift = 24;
        }
        else
        {
            base = 0x7C00;
            shift = 13;
        }
        g_Tables.base[e] = base;
        g_Tables.shift[e] = shift;
    }
    g_Ready.store(1, std::memory_order_release);
}

uint16_t FloatToHalf(float value)
{
    if (g_Ready.load(std::memory_order_acquire) == 0)
        InitFloatToHalfTables();
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    const uint32_t e = (bits >> 23) & 255;
    return static_cast<uint16_t>(g_Tables.base[e] | ((bits >> 16) & 0x8000) | ((bits & 0x7FFFFF) >> g_Tables.shift[e]));
}

float HalfToFloat(uint16_t half)
{
    const uint32_t sign = static_cast<uint32_t>(half & 0x8000u) << 16;
    const uint32_t exponent = (half >> 10) & 0x1Fu;
    uint32_t mantissa = half & 0x3FFu;
    uint32_t bits;
    if (exponent == 0x1F)
        bits = sign | 0x7F800000u | (mantissa << 13);  // infinity or NaN
    else if (exponent != 0)
        bits = sign | ((exponent + 112u) << 23) | (mantissa << 13);
    else if (mantissa == 0)
        bits = sign;
    else
    {
        // A denormal: normalise it, which the wider exponent allows exactly.
        uint32_t e = 113;
        // Ends because mantissa is nonzero here. Mantissa 1 shifts ten times, leaving e at 103,
        // which is 2^-24.
        while ((mantissa & 0x400u) == 0)
        {
            mantissa <<= 1;
            --e;
        }
        bits = sign | (e << 23) | ((mantissa & 0x3FFu) << 13);
    }
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}
