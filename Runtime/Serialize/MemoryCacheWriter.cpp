#include "Runtime/Serialize/MemoryCacheWriter.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryManager.h"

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

BlockMemoryCacheWriter::BlockMemoryCacheWriter(int32_t memoryLabel) : m_Label(memoryLabel)
{
}

BlockMemoryCacheWriter::~BlockMemoryCacheWriter()
{
    for (uint8_t* block : m_Blocks)
        FreeLabelled(block, m_Label);
}

bool BlockMemoryCacheWriter::CompleteWriting(size_t size)
{
    m_Size = size;
    return true;
}

void BlockMemoryCacheWriter::LockCacheBlock(int32_t block, uint8_t** begin, uint8_t** end)
{
    while (m_Blocks.size() <= static_cast<size_t>(block))
        m_Blocks.push_back(static_cast<uint8_t*>(PALVO_MALLOC(m_Label, kBlockSize)));
    *begin = m_Blocks[block];
    *end = *begin + kBlockSize;
}
