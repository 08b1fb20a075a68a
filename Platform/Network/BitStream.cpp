/*
 * Packs and unpacks fields at arbitrary bit positions in a growable byte buffer, with a
 * length-prefixed text format on top. Writes append at the count of used bits, and reads advance a
 * separate offset that stays at or below that count. The bytes are either the stream's own or
 * borrowed from the caller, and the first write turns borrowed bytes into an own copy. Writers
 * rely on the unused low bits of the last byte being zero, since they merge new bits with OR.
 */
#include "Platform/Network/BitStream.h"

#include <algorithm>
#include <cstring>

namespace RakNet
{
BitStream::BitStream(const unsigned char* data, size_t lengthInBytes, bool copyData)
{
    if (copyData)
    {
        if (lengthInBytes != 0)
        {
            Reserve(lengthInBytes);
            std::memcpy(m_Bytes, data, lengthInBytes);
        }
    }
    else
        m_Borrowed = lengthInBytes != 0 ? data : nullptr;
    m_BitsUsed = lengthInBytes * 8;
}

BitStream::~BitStream()
{
    if (m_Bytes != m_Inline)
        delete[] m_Bytes;
}

// Grows by doubling: from 256 bytes, a request for 1500 passes 512 and 1024 and allocates 2048.
void BitStream::Reserve(size_t bytes)
{
    if (bytes <= m_Capacity)
        return;
    size_t capacity = m_Capacity * 2;
    while (capacity < bytes)
        capacity *= 2;
    unsigned char* grown = new unsigned char[capacity];
    // While bytes are borrowed, the used count describes them and not m_Bytes, so copying that
    // many from m_Bytes could read past its end.
    if (m_Borrowed == nullptr)
        std::memcpy(grown, m_Bytes, GetNumberOfBytesUsed());
    if (m_Bytes != m_Inline)
        delete[] m_Bytes;
    m_Bytes = grown;
    m_Capacity = capacity;
}

// The buffer is kept for the next message.
void BitStream::Reset()
{
    m_Borrowed = nullptr;
    m_BitsUsed = 0;
    m_ReadOffset = 0;
}

void BitStream::MakeWritable()
{
    if (m_Borrowed == nullptr)
        return;
    const unsigned char* borrowed = m_Borrowed;
    // m_Borrowed stays set during this call so that Reserve skips its copy; the borrowed bytes are
    // copied afterwards.
    Reserve(GetNumberOfBytesUsed());
    m_Borrowed = nullptr;
    std::memcpy(m_Bytes, borrowed, GetNumberOfBytesUsed());
}

// Change bits are most of what delta packing writes: one bit goes without the general path.
void BitStream::Write0()
{
    MakeWritable();
    // A multiple of eight means the next bit opens a new byte. It may hold leftovers from an
    // earlier message or fresh heap memory, so it is cleared first; within a started byte, a zero
    // bit needs only the count raised.
    if ((m_BitsUsed & 7) == 0)
    {
        Reserve(m_BitsUsed / 8 + 1);
        m_Bytes[m_BitsUsed / 8] = 0;
    }
    ++m_BitsUsed;
}

void BitStream::Write1()
{
    MakeWritable();
    if ((m_BitsUsed & 7) == 0)
    {
        Reserve(m_BitsUsed / 8 + 1);
        m_Bytes[m_BitsUsed / 8] = 0;
    }
    // With 10 bits used, this sets 0x80 >> 2 = 0x20 in byte 1.
    m_Bytes[m_BitsUsed / 8] |= static_cast<unsigned char>(0x80u >> (m_BitsUsed & 7));
    ++m_BitsUsed;
}

void BitStream::WriteBits(const unsigned char* input, size_t bitCount, bool rightAlignedBits)
{
    if (bitCount == 0)
        return;
    MakeWritable();
    // Unused bits of the buffer are always clear (new bytes are cleared as they come into use),
    // so each byte is merged in with OR.
    const size_t usedBytes = GetNumberOfBytesUsed();
    // With 3 bits used and 12 to write, usedBytes is 1 and neededBytes 2, so only the second byte
    // is cleared and the partly filled first one survives. Then offset is 3, whole 1 and rest 4.
    const size_t neededBytes = (m_BitsUsed + bitCount + 7) / 8;
    Reserve(neededBytes);
    std::memset(m_Bytes + usedBytes, 0, neededBytes - usedBytes);
    const size_t offset = m_BitsUsed & 7;
    const size_t at = m_BitsUsed >> 3;
    const size_t whole = bitCount / 8;
    const size_t rest = bitCount % 8;
    unsigned char* out = m_Bytes + at;
    if (offset == 0)
        std::memcpy(out, input, whole);
    else
    {
        for (size_t i = 0; i < whole; ++i)
        {
            // Each input byte straddles two output bytes: at offset 3 its top 5 bits finish the
            // current byte and its low 3 bits start the next.
            out[i] |= static_cast<unsigned char>(input[i] >> offset);
            out[i + 1] |= static_cast<unsigned char>(input[i] << (8 - offset));
        }
    }
    if (rest != 0)
    {
        // The field's last bits, moved to the top of a byte.
        unsigned char last = input[whole];
        // Either way only the wanted bits remain, at the top, with zeros below. For rest 3, a
        // right-aligned 00000101 becomes 10100000.
        if (rightAlignedBits)
            last = static_cast<unsigned char>(last << (8 - rest));
        else
            last = static_cast<unsigned char>(last & (0xFF << (8 - rest)));
        out[whole] |= static_cast<unsigned char>(last >> offset);
        // Spills only when the bits cross a byte boundary; otherwise the next byte may lie outside
        // the reserved room.
        if (offset + rest > 8)
            out[whole + 1] |= static_cast<unsigned char>(last << (8 - offset));
    }
    m_BitsUsed += bitCount;
}

void BitStream::WriteBitsFrom(const BitStream& other, size_t bitCount)
{
    bitCount = std::min(bitCount, other.GetNumberOfBitsUsed());
    // Writing may reallocate the buffer and free the source, so appending a stream to itself goes
    // through a copy.
    if (&other == this)
    {
        std::vector<unsigned char> copy(GetData(), GetData() + GetNumberOfBytesUsed());
        WriteBits(copy.data(), bitCount, false);
        return;
    }
    WriteBits(other.GetData(), bitCount, false);
}

void BitStream::AlignWriteToByteBoundary()
{
    // 13 bits become 16, while 16 stay 16. The skipped bits read as zeros because unused bits are
    // kept clear, and no room is needed as the count stays within the last byte.
    m_BitsUsed = (m_BitsUsed + 7) & ~static_cast<size_t>(7);
}

bool BitStream::ReadBits(unsigned char* output, size_t bitCount, bool alignRight)
{
    if (bitCount > GetNumberOfUnreadBits())
        return false;
    if (bitCount == 0)
        return true;
    const unsigned char* data = GetData();
    const size_t offset = m_ReadOffset & 7;
    const size_t at = m_ReadOffset >> 3;
    const size_t whole = bitCount / 8;
    const size_t rest = bitCount % 8;
    const unsigned char* in = data + at;
    if (offset == 0)
        std::memcpy(output, in, whole);
    else
    {
        for (size_t i = 0; i < whole; ++i)
            output[i] = static_cast<unsigned char>((in[i] << offset) | (in[i + 1] >> (8 - offset)));
    }
    if (rest != 0)
    {
        unsigned value = static_cast<unsigned>(in[whole] << offset) & 0xFFu;
        // For offset 6 and rest 4, two bits come from this byte and two from the next. Without a
        // crossing the next byte is left alone, as it may lie past the data.
        if (offset + rest > 8)
            value |= in[whole + 1] >> (8 - offset);
        // Drops bits that belong to the following field.
        value &= (0xFFu << (8 - rest)) & 0xFFu;
        if (alignRight)
            value >>= (8 - rest);
        output[whole] = static_cast<unsigned char>(value);
    }
    m_ReadOffset += bitCount;
    return true;
}

bool BitStream::IgnoreBits(size_t bitCount)
{
    if (bitCount > GetNumberOfUnreadBits())
        return false;
    m_ReadOffset += bitCount;
    return true;
}

void BitStream::AlignReadToByteBoundary()
{
    // Rounding up can pass the end of a stream that stops inside a byte: with 13 bits used, offset
    // 10 rounds to 16 and is held at 13.
    SetReadOffset((m_ReadOffset + 7) & ~static_cast<size_t>(7));
}

void StringCompressor::EncodeString(const std::string& text, size_t maxBytes, BitStream& output)
{
    // The fixed maximum applies even when the caller allows more: 5000 bytes with a limit of 6000
    // are cut to 4096.
    const uint32_t count = static_cast<uint32_t>(std::min({text.size(), maxBytes, kMaximumBytes}));
    output.Write(count);
    output.Write(text.data(), count);
}

bool StringCompressor::DecodeString(std::string& text, size_t maxBytes, BitStream& input)
{
    const size_t start = input.GetReadOffset();
    uint32_t count = 0;
    if (!input.Read(count))
        return false;
    // Checked before the string is allocated, so a bad count cannot cause a large allocation. It
    // also guarantees that the read below succeeds.
    if (count > std::min(maxBytes, kMaximumBytes) || static_cast<size_t>(count) * 8 > input.GetNumberOfUnreadBits())
    {
        input.SetReadOffset(start);
        return false;
    }
    std::string read(count, '\0');
    input.Read(read.data(), count);
    text.swap(read);
    return true;
}
}  // namespace RakNet
