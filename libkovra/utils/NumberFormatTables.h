#pragma once
// Binary-to-decimal tables of the number formatter, generated at build time: for each biased
// exponent i of a double, the leading decimal digits of 2^(i - 1011) as an integer below 2^64 and
// the power of ten that scales them back.
#include <cstdint>

namespace kovra::utils
{
extern const uint64_t kDoubleMantissaDigits[2048];
extern const int32_t kDoubleMantissaExponents[2048];
}
