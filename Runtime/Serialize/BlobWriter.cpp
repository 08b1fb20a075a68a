/*
 * Lays records out in one growing byte array. Push appends a zeroed, aligned block, WriteValue and
 * WriteOffsetPtr fill it at the current block's cursor, and Pop returns to the enclosing block,
 * whose cursor has kept its place.
 */
#include "Runtime/Serialize/BlobWriter.h"

#include <cstring>

#include "Runtime/BaseClasses/ObjectTransfer.h"

namespace
{
size_t RoundUp(size_t value, size_t alignment)
{
    // Rounding 13 up to 8 gives 20 / 8 * 8 = 16; alignments 0 and 1 skip the division.
    return alignment > 1 ? (value + alignment - 1) / alignment * alignment : value;
}
}

bool BlobWriter::Uses64BitPointers(int platform)
{
    return platform == -2 || platform == 19 || platform == 20 || platform == 25;
}

BlobWriter::BlobWriter(std::vector<uint8_t>& target, unsigned transferFlags, int targetPlatform)
    : m_Flags(transferFlags), m_Target(target), m_Platform(targetPlatform), m_64BitPointers(Uses64BitPointers(targetPlatform)),
      m_Swap((transferFlags & kTransferSwapBytes) != 0)
{
}

void BlobWriter::Push(size_t size, const void* source, size_t alignment)
{
    size_t position = RoundUp(m_Target.size(), alignment);
    m_Blocks.push_back(Block{position, 0, source, size});
    m_Target.resize(position + size, 0);
    m_NewBlock = false;
}

void BlobWriter::WriteOffsetPtr(bool hasTarget, Placement* out, size_t alignment)
{
    m_NewBlock = hasTarget;
    Block& block = m_Blocks.back();
    // Predicts where the next Push will land, so that Push must come before any other growth and
    // use the same alignment. A field at 24 with 45 bytes used and alignment 16 targets 48 and
    // stores 24.
    size_t target = RoundUp(m_Target.size(), alignment);
    size_t field = block.offset + block.cursor;
    WritePointerAt(field, hasTarget ? static_cast<int64_t>(target) - static_cast<int64_t>(field) : 0);
    if (out != nullptr)
        *out = hasTarget ? Placement{field, target, m_Target.size()} : Placement{kNoPlacement, kNoPlacement, kNoPlacement};
    block.cursor += m_64BitPointers ? 8 : 4;
}

void BlobWriter::WritePointerAt(size_t position, int64_t value)
{
    size_t size = m_64BitPointers ? 8 : 4;
    uint8_t bytes[8];
    if (size == 8)
        std::memcpy(bytes, &value, 8);
    else
    {
        int32_t narrow = static_cast<int32_t>(value);
        std::memcpy(bytes, &narrow, 4);
    }
    // Swapping follows the narrowing, so a 4-byte pointer keeps its low half.
    if (m_Swap)
    {
        for (size_t i = 0; i < size / 2; ++i)
            std::swap(bytes[i], bytes[size - 1 - i]);
    }
    if (position + size <= m_Target.size())
        std::memcpy(m_Target.data() + position, bytes, size);
}

void BlobWriter::WriteValue(const void* value, size_t size)
{
    Block& block = m_Blocks.back();
    size_t position = block.offset + block.cursor;
    if (position + size <= m_Target.size())
        std::memcpy(m_Target.data() + position, value, size);
    block.cursor += size;
}
