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
        if (exponent <= -25)
        {
            base = 0;
            shift = 24;
        }
        else if (exponent <= -15)
        {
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
