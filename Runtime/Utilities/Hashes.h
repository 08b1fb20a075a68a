#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Standard CRC-32 (reflected polynomial 0xEDB88320), table driven.
uint32_t CRC32Begin();
uint32_t CRC32Update(uint32_t crc, const void* bytes, size_t length);
uint32_t CRC32End(uint32_t crc);

// Robert Jenkins' 32-bit integer mix: the instance-ID map and the graphics id maps hash with it.
inline uint32_t JenkinsIntegerHash(uint32_t a)
{
    a = (a + 0x7ed55d16u) + (a << 12);
    a = (a ^ 0xc761c23cu) ^ (a >> 19);
    a = (a + 0x165667b1u) + (a << 5);
    a = (a + 0xd3a2646cu) ^ (a << 9);
    a = (a + 0xfd7046c5u) + (a << 3);
    a = (a ^ 0xb55a4f09u) ^ (a >> 16);
    return a;
}

// String hash of the input manager's axis names.
uint32_t HashStringFNVMixed(const char* text);

struct GUID
{
    uint32_t data[4] = {0, 0, 0, 0};
};

GUID NewGUID();
// 32 lowercase hex digits: each word's nibbles from least to most significant.
std::string GUIDToString(const GUID& guid);
