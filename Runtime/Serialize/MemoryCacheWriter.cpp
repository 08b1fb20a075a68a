/*
 * Hands a serializer blocks of memory to fill, either as slices of one contiguous vector or as
 * separate aligned allocations. A lock creates whatever storage the block still lacks, and
 * completing the write cuts that storage to the final size. Growing the single vector can move it,
 * which ends pointers from earlier locks, while the separate blocks stay where they are.
 */
#include "Runtime/Serialize/MemoryCacheWriter.h"

#include <algorithm>

#include "Runtime/Core/Allocator/MemoryManager.h"

MemoryCacheWriter::MemoryCacheWriter(std::vector<uint8_t>& buffer, size_t blockSize) : m_Buffer(buffer), m_BlockSize(blockSize)
{
}

bool MemoryCacheWriter::CompleteWriting(size_t size)
{
    m_Buffer.resize(size);
    // Written once, kept long: no spare capacity.
    m_Buffer.shrink_to_fit();
    return true;
}

void MemoryCacheWriter::LockCacheBlock(int32_t block, uint8_t** begin, uint8_t** end)
{
    // With 256-byte blocks, block 2 needs (2 + 1) * 256 = 768 bytes and spans offsets 512 to 768.
    size_t need = (static_cast<size_t>(block) + 1) * m_BlockSize;
    if (m_Buffer.size() < need)
    {
        if (m_Buffer.capacity() < need)
            m_Buffer.reserve(std::max(m_Buffer.capacity() * 2, need));
        m_Buffer.resize(need);
    }
    *begin = m_Buffer.data() + static_cast<size_t>(block) * m_BlockSize;
    *end = *begin + m_BlockSize;
}

namespace
{
constexpr size_t kBlockAlignment = 16;
}

BlockMemoryCacheWriter::BlockMemoryCacheWriter(int32_t memoryLabel) : m_Label(memoryLabel)
{
    m_Blocks.reserve(256);
}

BlockMemoryCacheWriter::~BlockMemoryCacheWriter()
{
    for (uint8_t* block : m_Blocks)
        FreeLabelled(block, m_Label);
}

void BlockMemoryCacheWriter::CreateBlocksUpTo(size_t count)
{
    while (m_Blocks.size() < count)
        m_Blocks.push_back(static_cast<uint8_t*>(PALVO_MALLOC_ALIGNED(m_Label, kBlockSize, kBlockAlignment)));
}

bool BlockMemoryCacheWriter::CompleteWriting(size_t size)
{
    m_Size = size;
    // 1000 bytes keep 1000 / 256 + 1 = 4 blocks, 512 bytes keep 3, and zero bytes still keep one.
    const size_t keep = size / kBlockSize + 1;
    while (m_Blocks.size() > keep)
    {
        FreeLabelled(m_Blocks.back(), m_Label);
        m_Blocks.pop_back();
    }
    CreateBlocksUpTo(keep);
    return true;
}

void BlockMemoryCacheWriter::LockCacheBlock(int32_t block, uint8_t** begin, uint8_t** end)
{
    CreateBlocksUpTo(static_cast<size_t>(block) + 1);
    *begin = m_Blocks[static_cast<size_t>(block)];
    *end = *begin + kBlockSize;
    ++m_LockCount;
}
