/*
 * Wraps zlib's CRC-32 as begin, update and end steps, hashes strings, and makes and prints GUIDs.
 * The running CRC is the raw register, so updates can be chained over pieces of data, and CRC32End
 * must come last, once.
 */
#include "Runtime/Utilities/Hashes.h"

#include <cstring>
#include <zlib.h>

#include "Platform/System/PlatformSystem.h"

uint32_t CRC32Begin()
{
    return 0xFFFFFFFFu;
}

uint32_t CRC32Update(uint32_t crc, const void* bytes, size_t length)
{
    // zlib's CRC conditions its value on the way in and out; ours is kept unconditioned.
    if (length == 0)
        return crc;
    // Complementing both sides cancels zlib's own; the start value 0xFFFFFFFF reaches it as 0.
    return ~static_cast<uint32_t>(crc32_z(~crc & 0xFFFFFFFFu, static_cast<const Bytef*>(bytes), length));
}

uint32_t CRC32End(uint32_t crc)
{
    return ~crc;
}

uint32_t HashStringFNVMixed(const char* text)
{
    uint32_t h = 0x811C9DC5u;
    for (const char* p = text; *p != '\0'; ++p)
    {
        // Bytes are taken as signed characters widened to 32 bits.
        const uint32_t byte = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)));
        // The byte 0xE9 enters as 0xFFFFFFE9, flipping the upper bits too; an unsigned read would
        // change such hashes.
        h = (h ^ byte) * 16777619u;
    }
    h += h << 13;
    h ^= h >> 7;
    h += h << 3;
    h ^= h >> 17;
    h += h << 5;
    return h;
}

GUID NewGUID()
{
    uint8_t bytes[16];
    PalvoCreateUUID(bytes);
    GUID guid;
    std::memcpy(guid.data, bytes, sizeof(bytes));
    return guid;
}

std::string GUIDToString(const GUID& guid)
{
    static const char kHex[] = "0123456789abcdef";
    std::string text(32, '0');
    // A word of 0x12345678 prints as "87654321".
    for (int w = 0; w < 4; ++w)
        for (int n = 0; n < 8; ++n)
            text[w * 8 + n] = kHex[(guid.data[w] >> (4 * n)) & 0xF];
    return text;
}
