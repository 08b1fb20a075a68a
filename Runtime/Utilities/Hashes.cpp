#include "Runtime/Utilities/Hashes.h"

#include <cstring>

#include "Platform/System/PlatformSystem.h"

namespace
{
struct CRCTable
{
    uint32_t entries[256];
    constexpr CRCTable() : entries()
    {
        for (uint32_t i = 0; i < 256; ++i)
        {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
            entries[i] = c;
        }
    }
};
constexpr CRCTable kCRCTable;
}

uint32_t CRC32Begin()
{
    return 0xFFFFFFFFu;
}

uint32_t CRC32Update(uint32_t crc, const void* bytes, size_t length)
{
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < length; ++i)
        crc = kCRCTable.entries[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return crc;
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
    for (int w = 0; w < 4; ++w)
        for (int n = 0; n < 8; ++n)
            text[w * 8 + n] = kHex[(guid.data[w] >> (4 * n)) & 0xF];
    return text;
}
