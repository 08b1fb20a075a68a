/*
 * Computes non-cryptographic hashes that do not depend on the machine's byte order, because input
 * is read byte by byte. Hash128 sends messages under 192 bytes to Short, which mixes four lanes;
 * longer ones go through twelve lanes, a 96-byte block at a time, then a padded last block. Both
 * write their result over the seeds, which lets SpookyHashInto chain calls. MurmurHash2A is
 * separate and shares just the 32-bit reader.
 */
#include "Runtime/Utilities/Hash128.h"

#include "Runtime/Utilities/Word.h"

namespace
{
constexpr uint64_t kConst = 0xdeadbeefdeadbeefull;
constexpr size_t kNumVars = 12;
constexpr size_t kBlockSize = kNumVars * 8;  // 96
constexpr size_t kBufSize = 2 * kBlockSize;  // 192

// k must stay between 1 and 63: at 0 the right shift would be by 64, which is undefined.
inline uint64_t Rot64(uint64_t x, int k)
{
    return (x << k) | (x >> (64 - k));
}

// Starts at p[7] so that p[0] ends up lowest; p needs no alignment. Bytes 01 02 followed by six
// zeros give 0x0201.
inline uint64_t Read64(const uint8_t* p)
{
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}

inline uint32_t Read32(const uint8_t* p)
{
    // Widened before shifting: a byte promotes to int, and one of 0x80 or more shifted by 24 would
    // not fit.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// Row i adds word i to lane i and works it into lane i+11, while lane i+10 is xored into lane i+2,
// all modulo 12. Rows read lanes that earlier rows changed, so their order is part of the result.
inline void Mix(const uint64_t* d, uint64_t* s)
{
    s[0] += d[0];   s[2] ^= s[10];  s[11] ^= s[0];  s[0] = Rot64(s[0], 11);   s[11] += s[1];
    s[1] += d[1];   s[3] ^= s[11];  s[0] ^= s[1];   s[1] = Rot64(s[1], 32);   s[0] += s[2];
    s[2] += d[2];   s[4] ^= s[0];   s[1] ^= s[2];   s[2] = Rot64(s[2], 43);   s[1] += s[3];
    s[3] += d[3];   s[5] ^= s[1];   s[2] ^= s[3];   s[3] = Rot64(s[3], 31);   s[2] += s[4];
    s[4] += d[4];   s[6] ^= s[2];   s[3] ^= s[4];   s[4] = Rot64(s[4], 17);   s[3] += s[5];
    s[5] += d[5];   s[7] ^= s[3];   s[4] ^= s[5];   s[5] = Rot64(s[5], 28);   s[4] += s[6];
    s[6] += d[6];   s[8] ^= s[4];   s[5] ^= s[6];   s[6] = Rot64(s[6], 39);   s[5] += s[7];
    s[7] += d[7];   s[9] ^= s[5];   s[6] ^= s[7];   s[7] = Rot64(s[7], 57);   s[6] += s[8];
    s[8] += d[8];   s[10] ^= s[6];  s[7] ^= s[8];   s[8] = Rot64(s[8], 55);   s[7] += s[9];
    s[9] += d[9];   s[11] ^= s[7];  s[8] ^= s[9];   s[9] = Rot64(s[9], 54);   s[8] += s[10];
    s[10] += d[10]; s[0] ^= s[8];   s[9] ^= s[10];  s[10] = Rot64(s[10], 22); s[9] += s[11];
    s[11] += d[11]; s[1] ^= s[9];   s[10] ^= s[11]; s[11] = Rot64(s[11], 46); s[10] += s[0];
}

inline void EndPartial(uint64_t* h)
{
    h[11] += h[1];  h[2] ^= h[11];  h[1] = Rot64(h[1], 44);
    h[0] += h[2];   h[3] ^= h[0];   h[2] = Rot64(h[2], 15);
    h[1] += h[3];   h[4] ^= h[1];   h[3] = Rot64(h[3], 34);
    h[2] += h[4];   h[5] ^= h[2];   h[4] = Rot64(h[4], 21);
    h[3] += h[5];   h[6] ^= h[3];   h[5] = Rot64(h[5], 38);
    h[4] += h[6];   h[7] ^= h[4];   h[6] = Rot64(h[6], 33);
    h[5] += h[7];   h[8] ^= h[5];   h[7] = Rot64(h[7], 10);
    h[6] += h[8];   h[9] ^= h[6];   h[8] = Rot64(h[8], 13);
    h[7] += h[9];   h[10] ^= h[7];  h[9] = Rot64(h[9], 38);
    h[8] += h[10];  h[11] ^= h[8];  h[10] = Rot64(h[10], 53);
    h[9] += h[11];  h[0] ^= h[9];   h[11] = Rot64(h[11], 42);
    h[10] += h[0];  h[1] ^= h[10];  h[0] = Rot64(h[0], 54);
}

inline void ShortMix(uint64_t& h0, uint64_t& h1, uint64_t& h2, uint64_t& h3)
{
    h2 = Rot64(h2, 50); h2 += h3; h0 ^= h2;
    h3 = Rot64(h3, 52); h3 += h0; h1 ^= h3;
    h0 = Rot64(h0, 30); h0 += h1; h2 ^= h0;
    h1 = Rot64(h1, 41); h1 += h2; h3 ^= h1;
    h2 = Rot64(h2, 54); h2 += h3; h0 ^= h2;
    h3 = Rot64(h3, 48); h3 += h0; h1 ^= h3;
    h0 = Rot64(h0, 38); h0 += h1; h2 ^= h0;
    h1 = Rot64(h1, 37); h1 += h2; h3 ^= h1;
    h2 = Rot64(h2, 62); h2 += h3; h0 ^= h2;
    h3 = Rot64(h3, 34); h3 += h0; h1 ^= h3;
    h0 = Rot64(h0, 5);  h0 += h1; h2 ^= h0;
    h1 = Rot64(h1, 36); h1 += h2; h3 ^= h1;
}

// Short keeps only h0 and h1, so the last steps fold h3 into h0 and h0 into h1.
inline void ShortEnd(uint64_t& h0, uint64_t& h1, uint64_t& h2, uint64_t& h3)
{
    h3 ^= h2; h2 = Rot64(h2, 15); h3 += h2;
    h0 ^= h3; h3 = Rot64(h3, 52); h0 += h3;
    h1 ^= h0; h0 = Rot64(h0, 26); h1 += h0;
    h2 ^= h1; h1 = Rot64(h1, 51); h2 += h1;
    h3 ^= h2; h2 = Rot64(h2, 28); h3 += h2;
    h0 ^= h3; h3 = Rot64(h3, 9);  h0 += h3;
    h1 ^= h0; h0 = Rot64(h0, 47); h1 += h0;
    h2 ^= h1; h1 = Rot64(h1, 54); h2 += h1;
    h3 ^= h2; h2 = Rot64(h2, 32); h3 += h2;
    h0 ^= h3; h3 = Rot64(h3, 25); h0 += h3;
    h1 ^= h0; h0 = Rot64(h0, 63); h1 += h0;
}
}

void SpookyHash::Short(const void* message, size_t length, uint64_t* hash1, uint64_t* hash2)
{
    const uint8_t* p = static_cast<const uint8_t*>(message);
    size_t remainder = length % 32;
    uint64_t a = *hash1, b = *hash2, c = kConst, d = kConst;
    // With 50 bytes, the loop takes 32, the next step 16, and the switch the last 2. Lengths of 16
    // to 31 skip the loop.
    if (length > 15)
    {
        const uint8_t* end = p + (length / 32) * 32;
        for (; p < end; p += 32)
        {
            c += Read64(p);
            d += Read64(p + 8);
            ShortMix(a, b, c, d);
            a += Read64(p + 16);
            b += Read64(p + 24);
        }
        if (remainder >= 16)
        {
            c += Read64(p);
            d += Read64(p + 8);
            ShortMix(a, b, c, d);
            p += 16;
            remainder -= 16;
        }
    }
    // The length takes the top byte of d, which the tail leaves free: p[14], the highest tail
    // byte, ends at bit 55. It tells apart messages that differ just in trailing zero bytes.
    d += static_cast<uint64_t>(length) << 56;
    // Each group falls through to one wide read, so bytes 0-7 go to c and 8-14 to d without
    // reading past the message. A tail of 13 adds p[12], then p[8] to p[11], then p[0] to p[7].
    switch (remainder)
    {
        case 15: d += static_cast<uint64_t>(p[14]) << 48; [[fallthrough]];
        case 14: d += static_cast<uint64_t>(p[13]) << 40; [[fallthrough]];
        case 13: d += static_cast<uint64_t>(p[12]) << 32; [[fallthrough]];
        case 12: d += Read32(p + 8); c += Read64(p); break;
        case 11: d += static_cast<uint64_t>(p[10]) << 16; [[fallthrough]];
        case 10: d += static_cast<uint64_t>(p[9]) << 8; [[fallthrough]];
        case 9: d += p[8]; [[fallthrough]];
        case 8: c += Read64(p); break;
        case 7: c += static_cast<uint64_t>(p[6]) << 48; [[fallthrough]];
        case 6: c += static_cast<uint64_t>(p[5]) << 40; [[fallthrough]];
        case 5: c += static_cast<uint64_t>(p[4]) << 32; [[fallthrough]];
        case 4: c += Read32(p); break;
        case 3: c += static_cast<uint64_t>(p[2]) << 16; [[fallthrough]];
        case 2: c += static_cast<uint64_t>(p[1]) << 8; [[fallthrough]];
        case 1: c += p[0]; break;
        case 0: c += kConst; d += kConst; break;
    }
    ShortEnd(a, b, c, d);
    *hash1 = a;
    *hash2 = b;
}

void SpookyHash::Hash128(const void* message, size_t length, uint64_t* hash1, uint64_t* hash2)
{
    if (length < kBufSize)
    {
        Short(message, length, hash1, hash2);
        return;
    }
    uint64_t h[kNumVars];
    h[0] = h[3] = h[6] = h[9] = *hash1;
    h[1] = h[4] = h[7] = h[10] = *hash2;
    h[2] = h[5] = h[8] = h[11] = kConst;
    const uint8_t* p = static_cast<const uint8_t*>(message);
    const uint8_t* end = p + (length / kBlockSize) * kBlockSize;
    uint64_t words[kNumVars];
    for (; p < end; p += kBlockSize)
    {
        for (size_t i = 0; i < kNumVars; ++i)
            words[i] = Read64(p + 8 * i);
        Mix(words, h);
    }
    // The last partial block, zero-padded, with its length in the final byte.
    const size_t remainder = length - static_cast<size_t>(end - static_cast<const uint8_t*>(message));
    uint8_t last[kBlockSize] = {};
    std::memcpy(last, end, remainder);
    // The remainder is at most 95, so index 95 never holds data. 200 bytes make two blocks and a
    // remainder of 8.
    last[kBlockSize - 1] = static_cast<uint8_t>(remainder);
    for (size_t i = 0; i < kNumVars; ++i)
        h[i] += Read64(last + 8 * i);
    // Repeated so that the last input words spread through the lanes before h[0] and h[1] are
    // taken; another number of passes would change the hashes.
    EndPartial(h);
    EndPartial(h);
    EndPartial(h);
    *hash1 = h[0];
    *hash2 = h[1];
}

// Calls chain, so both their order and where the data is split count: hashing two halves in turn
// is not the same as one call over the whole.
void SpookyHashInto(Hash128& hash, const void* data, size_t length)
{
    uint64_t first = hash.GetHalf(0), second = hash.GetHalf(1);
    SpookyHash::Hash128(data, length, &first, &second);
    hash.SetHalves(first, second);
}

uint32_t MurmurHash2A(const void* data, uint32_t length, uint32_t seed)
{
    constexpr uint32_t m = 0x5bd1e995;
    constexpr int r = 24;
    // k is scrambled on its own copy before it joins h; h is multiplied first so that word order
    // matters.
    auto mix = [](uint32_t& h, uint32_t k) {
        k *= m;
        k ^= k >> r;
        k *= m;
        h *= m;
        h ^= k;
    };
    const uint8_t* p = static_cast<const uint8_t*>(data);
    uint32_t h = seed;
    uint32_t left = length;
    for (; left >= 4; left -= 4, p += 4)
        mix(h, Read32(p));
    uint32_t t = 0;
    switch (left)
    {
        case 3: t ^= static_cast<uint32_t>(p[2]) << 16; [[fallthrough]];
        case 2: t ^= static_cast<uint32_t>(p[1]) << 8; [[fallthrough]];
        case 1: t ^= p[0]; break;
        default: break;
    }
    // Runs even with no tail, where t is 0 and h is just multiplied by m; skipping it would change
    // the hashes of lengths divisible by four.
    mix(h, t);
    mix(h, length);
    // Lets the high bits of h reach the low ones.
    h ^= h >> 13;
    h *= m;
    h ^= h >> 15;
    return h;
}

std::string Hash128ToString(const Hash128& hash)
{
    return BytesToHexString(hash.bytes, sizeof(hash.bytes));
}
