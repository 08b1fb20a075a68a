#pragma once

#include <cstddef>
#include <cstdint>

// Lenient conversions between UTF-8 and 16-bit code units. UTF-8 to 16-bit writes one unit per
// character (characters above U+FFFF and surrogate values become U+FFFD); 16-bit to UTF-8 joins
// surrogate pairs and encodes lone surrogates as they are.
enum ConversionResult
{
    kConversionOK = 0,
    kSourceExhausted = 1,
    kTargetExhausted = 2,
    kSourceIllegal = 3,
};

// The destination holds at least one unit per source byte. False (count 0) on illegal input;
// an incomplete sequence at the end is dropped.
bool ConvertUTF8toUTF16(const char* source, int sourceBytes, uint16_t* destination, int& unitCount);

// The destination holds 4 bytes per source unit.
bool ConvertUTF16toUTF8(const uint16_t* source, int unitCount, char* destination, int& byteCount);

// Same conversions with an explicit destination capacity (in units / bytes); they stop with
// kTargetExhausted rather than write past it.
ConversionResult ConvertUTF8toUTF16Bounded(const char* source, size_t sourceBytes, uint16_t* destination, size_t capacity, size_t& written);
ConversionResult ConvertUTF16toUTF8Bounded(const uint16_t* source, size_t unitCount, char* destination, size_t capacity, size_t& written);
