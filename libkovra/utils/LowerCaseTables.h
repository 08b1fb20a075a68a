#pragma once
#include <cstdint>

namespace kovra::utils
{
// Table A covers U+0000..U+24CF, table B U+FF21..U+FFFF; units between map to themselves.
constexpr uint32_t kLowerTableASize = 0x24D0;
constexpr uint32_t kLowerTableBSize = 0x10000 - 0xFF21;
extern const uint16_t kLowerTableA[kLowerTableASize];
extern const uint16_t kLowerTableB[kLowerTableBSize];
}
