#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Standard CRC-32 (reflected polynomial 0xEDB88320), table driven.
uint32_t CRC32Begin();
uint32_t CRC32Update(uint32_t crc, const void* bytes, size_t length);
uint32_t CRC32End(uint32_t crc);

// String hash of the input manager's axis names.
uint32_t HashStringFNVMixed(const char* text);

struct GUID
{
    uint32_t data[4] = {0, 0, 0, 0};
};

GUID NewGUID();
// 32 lowercase hex digits: each word's nibbles from least to most significant.
std::string GUIDToString(const GUID& guid);
