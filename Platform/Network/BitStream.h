#pragma once

// The layer's bit stream: bits are written and read most significant first within each byte;
// numbers go as their whole bytes in little-endian order, whatever the bit position; a field of
// a number of bits that is not a multiple of eight writes its low bytes whole and, of its last
// byte, only the low remaining bits. Reads never go past the bits written: a read that lacks
// bits fails and leaves its output and the read position as they were.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace RakNet
{
class BitStream
{
public:
    BitStream() = default;
    // Reads the given bytes: copied, or (copyData false) read in place, which the caller keeps
    // alive and unchanged while the stream reads.
    BitStream(const unsigned char* data, size_t lengthInBytes, bool copyData);
    BitStream(const BitStream&) = delete;
    BitStream& operator=(const BitStream&) = delete;
    ~BitStream();

    // Empties the stream (bits and read position).
    void Reset();
    void ResetReadPointer() { m_ReadOffset = 0; }
    void ResetWritePointer() { Reset(); }

    void Write(bool value) { value ? Write1() : Write0(); }
    void Write0();
    void Write1();
    template<class T>
        requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>)
    void Write(T value)
    {
        WriteBits(reinterpret_cast<const unsigned char*>(&value), sizeof(T) * 8, true);
    }
    // Whole bytes at the current bit position.
    void Write(const char* bytes, size_t count) { WriteBits(reinterpret_cast<const unsigned char*>(bytes), count * 8, true); }
    void Write(const unsigned char* bytes, size_t count) { WriteBits(bytes, count * 8, true); }
    // The first `bitCount` bits of another stream's data.
    void WriteBitsFrom(const BitStream& other, size_t bitCount);
    void WriteBits(const unsigned char* input, size_t bitCount, bool rightAlignedBits = true);
    void AlignWriteToByteBoundary();

    bool Read(bool& value)
    {
        // Change bits are most of what delta packing reads.
        if (m_ReadOffset >= m_BitsUsed)
            return false;
        value = ((GetData()[m_ReadOffset >> 3] >> (7 - (m_ReadOffset & 7))) & 1) != 0;
        ++m_ReadOffset;
        return true;
    }
    template<class T>
        requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>)
    bool Read(T& value)
    {
        // Inline: numbers are most of what is read.
        if (sizeof(T) * 8 > GetNumberOfUnreadBits())
            return false;
        const unsigned char* in = GetData() + (m_ReadOffset >> 3);
        const unsigned shift = static_cast<unsigned>(m_ReadOffset & 7);
        unsigned char bytes[sizeof(T)];
        if (shift == 0)
            std::memcpy(bytes, in, sizeof(T));
        else
        {
            // The value ends inside the byte after its last whole one, which the bits used hold.
            for (size_t i = 0; i < sizeof(T); ++i)
                bytes[i] = static_cast<unsigned char>((in[i] << shift) | (in[i + 1] >> (8 - shift)));
        }
        std::memcpy(&value, bytes, sizeof(T));
        m_ReadOffset += sizeof(T) * 8;
        return true;
    }
    bool Read(char* bytes, size_t count) { return ReadBits(reinterpret_cast<unsigned char*>(bytes), count * 8, true); }
    bool Read(unsigned char* bytes, size_t count) { return ReadBits(bytes, count * 8, true); }
    // Fills ceil(bitCount / 8) bytes; the last one gets its bits at the low end (alignRight) or
    // the high end.
    bool ReadBits(unsigned char* output, size_t bitCount, bool alignRight = true);
    bool IgnoreBits(size_t bitCount);
    bool IgnoreBytes(size_t byteCount) { return IgnoreBits(byteCount * 8); }
    void AlignReadToByteBoundary();

    // A position past the end is held at the end.
    void SetReadOffset(size_t bits) { m_ReadOffset = bits < m_BitsUsed ? bits : m_BitsUsed; }
    size_t GetReadOffset() const { return m_ReadOffset; }
    size_t GetNumberOfBitsUsed() const { return m_BitsUsed; }
    size_t GetNumberOfBytesUsed() const { return (m_BitsUsed + 7) / 8; }
    size_t GetNumberOfUnreadBits() const { return m_BitsUsed - m_ReadOffset; }
    const unsigned char* GetData() const { return m_Borrowed != nullptr ? m_Borrowed : m_Bytes; }

private:
    // Messages are small: they are written in the stream's own bytes, a heap buffer only beyond.
    static constexpr size_t kInlineBytes = 256;

    void MakeWritable();
    // Room for `bytes` bytes, the used ones kept; the new ones are not cleared.
    void Reserve(size_t bytes);

    unsigned char* m_Bytes = m_Inline;
    size_t m_Capacity = kInlineBytes;
    const unsigned char* m_Borrowed = nullptr;
    size_t m_BitsUsed = 0;
    size_t m_ReadOffset = 0;
    unsigned char m_Inline[kInlineBytes];
};

// Text in a bit stream: a 32-bit byte count, then the bytes. A text longer than the limit is cut
// to it when written; a stored count beyond the limit or beyond the bits left fails the read,
// leaving the read position and the output as they were.
class StringCompressor
{
public:
    static constexpr size_t kMaximumBytes = 4096;

    static void EncodeString(const std::string& text, size_t maxBytes, BitStream& output);
    static bool DecodeString(std::string& text, size_t maxBytes, BitStream& input);
};
}  // namespace RakNet
