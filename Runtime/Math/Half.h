#pragma once

#include <cstdint>

// Float to 16-bit float by two table look-ups, truncating. The tables are built on first use.
struct FloatToHalfTables
{
    uint16_t base[256];
    uint8_t shift[256];
};

void InitFloatToHalfTables();
uint16_t FloatToHalf(float value);
// 16-bit float to float, exactly (denormals, infinities and NaNs included).
float HalfToFloat(uint16_t half);
