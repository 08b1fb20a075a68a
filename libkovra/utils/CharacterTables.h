#pragma once
// Character property tables generated at build time from the Unicode Character Database, one entry
// per UTF-16 code unit: general category (the class library's numbering), numeric value index and
// values, and simple case mappings (the lower-case ranges are those of LowerCaseTables.h).
#include <cstdint>

namespace kovra::utils
{
constexpr uint32_t kNumericIndexSize = 12944;
constexpr uint32_t kNumericValueCount = 58;
constexpr uint8_t kNoNumericValue = 57;
constexpr uint32_t kUpperTableASize = 0x24EA;
constexpr uint32_t kUpperTableBSize = 0x10000 - 0xFF21;
extern const uint8_t kCategoryTable[0x10000];
extern const uint8_t kNumericIndexTable[kNumericIndexSize];
extern const double kNumericValueTable[kNumericValueCount];
extern const uint16_t kUpperTableA[kUpperTableASize];
extern const uint16_t kUpperTableB[kUpperTableBSize];
}
