#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// A 128-bit hash: sixteen bytes, or two 64-bit halves read little-endian from bytes 0-7 and 8-15.
struct Hash128
{
    uint8_t bytes[16] = {};

    uint64_t GetHalf(int i) const
    {
        uint64_t value = 0;
        for (int b = 7; b >= 0; --b)
            value = value << 8 | bytes[i * 8 + b];
        return value;
    }
    void SetHalves(uint64_t first, uint64_t second)
    {
        for (int b = 0; b < 8; ++b)
        {
            bytes[b] = static_cast<uint8_t>(first >> (8 * b));
            bytes[8 + b] = static_cast<uint8_t>(second >> (8 * b));
        }
    }
    bool IsValid() const { return GetHalf(0) != 0 || GetHalf(1) != 0; }
    bool operator==(const Hash128& other) const { return std::memcmp(bytes, other.bytes, 16) == 0; }
    bool operator!=(const Hash128& other) const { return !(*this == other); }
};

// A Hash128 as stored: its sixteen bytes in order, each a "UInt8" field.
struct StoredHash128
{
    static constexpr const char* kTransferTypeName = "Hash128";

    Hash128 hash;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[16] = {"bytes[0]",  "bytes[1]",  "bytes[2]",  "bytes[3]",  "bytes[4]",  "bytes[5]",
                                               "bytes[6]",  "bytes[7]",  "bytes[8]",  "bytes[9]",  "bytes[10]", "bytes[11]",
                                               "bytes[12]", "bytes[13]", "bytes[14]", "bytes[15]"};
        for (int i = 0; i < 16; ++i)
            transfer.Transfer(hash.bytes[i], kNames[i]);
    }
};

// The sixteen bytes in order, two lowercase hexadecimal digits each.
std::string Hash128ToString(const Hash128& hash);

// SpookyHash V2, 128-bit form. hash1 and hash2 are the seeds on entry and the two halves on return.
struct SpookyHash
{
    static void Hash128(const void* message, size_t length, uint64_t* hash1, uint64_t* hash2);
    // The form for messages under 192 bytes.
    static void Short(const void* message, size_t length, uint64_t* hash1, uint64_t* hash2);
};

// Feeds bytes into a Hash128, its current halves serving as the seeds.
void SpookyHashInto(Hash128& hash, const void* data, size_t length);

// MurmurHash2A, the incremental variant, over length bytes.
uint32_t MurmurHash2A(const void* data, uint32_t length, uint32_t seed);
