#include "Runtime/BaseClasses/CacheStream.h"

#include <algorithm>

#include "Runtime/Core/Logging/LogAssert.h"

namespace
{
void LogError(const std::string& message)
{
    LogDebugMessage(message.c_str(), 0, "", 0, kLogError, 0, 0);
}
}

void* CacheReaderBase::GetAddressOfMemory()
{
    LogError("GetAddressOfMemory called on CacheReaderBase which does not support it");
    return nullptr;
}

void* CacheWriterBase::GetAddressOfMemory()
{
    LogError("GetAddressOfMemory called on CacheWriterBase which does not support it");
    return nullptr;
}

// ---- reader ----

void CacheStreamReader::InitRead(CacheReaderBase& source, size_t position, size_t size)
{
    End();
    m_Source = &source;
    m_BlockSize = source.GetCacheSize();
    m_RangeStart = position;
    m_RangeEnd = position + size;
    m_OutOfBounds = false;
    m_FailedAt = position;
    if (m_BlockSize == 0)
    {
        m_OutOfBounds = true;
        return;
    }
    SetPosition(position);
}

void CacheStreamReader::LockBlock(int32_t block)
{
    if (m_Block != -1)
        m_Source->UnlockCacheBlock(m_Block);
    m_Block = block;
    m_Source->LockCacheBlock(block, &m_BlockBegin, &m_BlockEnd);
    // The fast paths never see bytes past the readable range.
    size_t blockStart = static_cast<size_t>(block) * m_BlockSize;
    size_t available = static_cast<size_t>(m_BlockEnd - m_BlockBegin);
    if (blockStart + available > m_RangeEnd)
        m_BlockEnd = m_BlockBegin + (m_RangeEnd > blockStart ? m_RangeEnd - blockStart : 0);
    if (m_OutOfBounds)
        m_BlockEnd = m_BlockBegin;
}

bool CacheStreamReader::CheckBounds(size_t position, size_t size)
{
    if (m_OutOfBounds)
        return false;
    // The message is made only for a read that fails: this runs for every read across a block.
    const auto message = [this] {
        return "The file '" + (m_Source != nullptr ? m_Source->GetPathName() : std::string()) +
               "' is corrupted! Remove it and launch palvo again!\n[Position out of bounds!]";
    };
    bool overflow = position + size < position;
    if (m_Source == nullptr || overflow || m_Source->GetFileLength() < position + size)
    {
        LogError(message());
        m_OutOfBounds = true;
    }
    if (overflow || m_RangeEnd < position + size)
    {
        LogError(message());
        m_OutOfBounds = true;
    }
    if (position < m_RangeStart)
    {
        LogError(message());
        m_OutOfBounds = true;
    }
    if (m_OutOfBounds)
    {
        m_FailedAt = position;
        // Later reads inside the current block take the slow path and get zeros too.
        m_BlockEnd = m_Cursor;
        return false;
    }
    return true;
}

void CacheStreamReader::MarkCorrupted()
{
    if (m_OutOfBounds)
        return;
    LogError("The file '" + (m_Source != nullptr ? m_Source->GetPathName() : std::string()) +
             "' is corrupted! Remove it and launch palvo again!\n[Position out of bounds!]");
    m_OutOfBounds = true;
    m_FailedAt = m_Block >= 0 ? GetPosition() : m_RangeStart;
    m_BlockEnd = m_Cursor;
}

void CacheStreamReader::SetPosition(size_t position)
{
    if (!CheckBounds(position, 0))
        return;
    int32_t block = static_cast<int32_t>(position / m_BlockSize);
    if (block != m_Block)
        LockBlock(block);
    m_Cursor = m_BlockBegin + (position - static_cast<size_t>(block) * m_BlockSize);
    if (m_Cursor > m_BlockEnd)
        m_Cursor = m_BlockEnd;
}

size_t CacheStreamReader::End()
{
    if (m_Source == nullptr || m_Block == -1)
        return 0;
    size_t position = GetPosition();
    m_Source->UnlockCacheBlock(m_Block);
    m_Block = -1;
    m_Cursor = m_BlockBegin = m_BlockEnd = nullptr;
    return position;
}

void CacheStreamRead(CacheStreamReader& reader, void* destination, size_t size)
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    if (reader.m_Block == -1 || !reader.CheckBounds(reader.GetPosition(), size))
    {
        std::memset(out, 0, size);
        return;
    }
    size_t position = reader.GetPosition();
    while (size > 0)
    {
        reader.SetPosition(position);
        size_t inBlock = std::min(size, static_cast<size_t>(reader.m_BlockEnd - reader.m_Cursor));
        if (inBlock == 0)
        {
            // The source gave a short block: nothing more can be read.
            reader.MarkCorrupted();
            std::memset(out, 0, size);
            return;
        }
        std::memcpy(out, reader.m_Cursor, inBlock);
        reader.m_Cursor += inBlock;
        out += inBlock;
        size -= inBlock;
        position += inBlock;
    }
}

void CacheStreamReader::ReadSlow(void* destination, size_t size)
{
    CacheStreamRead(*this, destination, size);
}

void CacheStreamReader::ReadAt(void* destination, size_t position, size_t size)
{
    if (m_Block != -1)
    {
        size_t blockStart = static_cast<size_t>(m_Block) * m_BlockSize;
        size_t available = static_cast<size_t>(m_BlockEnd - m_BlockBegin);
        if (position >= blockStart && position - blockStart <= available && available - (position - blockStart) >= size)
        {
            m_Cursor = m_BlockBegin + (position - blockStart);
            std::memcpy(destination, m_Cursor, size);
            m_Cursor += size;
            return;
        }
    }
    if (m_Block == -1 || !CheckBounds(position, size))
    {
        std::memset(destination, 0, size);
        return;
    }
    SetPosition(position);
    CacheStreamRead(*this, destination, size);
}

void CacheStreamReader::ReadSwapped64(void* out)
{
    uint8_t bytes[8];
    Read(bytes, 8);
    uint8_t* o = static_cast<uint8_t*>(out);
    for (int i = 0; i < 8; ++i)
        o[i] = bytes[7 - i];
}

void CacheStreamReader::ReadDirect(void* destination, size_t size)
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    if (static_cast<size_t>(m_BlockEnd - m_Cursor) >= size)
    {
        std::memcpy(out, m_Cursor, size);
        m_Cursor += size;
        return;
    }
    size_t position = GetPosition();
    if (m_Block == -1 || !CheckBounds(position, size))
    {
        std::memset(out, 0, size);
        return;
    }
    // Up to the next block boundary through the cache.
    size_t offset = position % m_BlockSize;
    if (offset != 0)
    {
        size_t head = std::min(size, m_BlockSize - offset);
        CacheStreamRead(*this, out, head);
        out += head;
        size -= head;
        position += head;
    }
    // Whole blocks straight from the source.
    size_t end = std::min(m_Source->GetFileLength(), position + size);
    size_t blocks = end > position ? (end - position) / m_BlockSize : 0;
    if (blocks != 0)
    {
        size_t bytes = blocks * m_BlockSize;
        m_Source->DirectRead(out, position, bytes);
        out += bytes;
        size -= bytes;
        position += bytes;
        SetPosition(position);
    }
    while (size > 0)
    {
        size_t piece = std::min(size, m_BlockSize);
        CacheStreamRead(*this, out, piece);
        out += piece;
        size -= piece;
    }
}

void CacheStreamReader::Skip(size_t count)
{
    if (static_cast<size_t>(m_BlockEnd - m_Cursor) > count)
        m_Cursor += count;
    else
        SetPosition(GetPosition() + count);
}

void CacheStreamReader::Align()
{
    size_t offset = static_cast<size_t>(m_Cursor - m_BlockBegin);
    size_t aligned = (offset + 3) & ~size_t(3);
    if (aligned <= static_cast<size_t>(m_BlockEnd - m_BlockBegin))
        m_Cursor = m_BlockBegin + aligned;
    else
        SetPosition(GetPosition() + (aligned - offset));
}

// ---- writer ----

void CacheStreamWriter::InitWrite(CacheWriterBase& sink)
{
    m_Sink = &sink;
    m_Block = 0;
    sink.LockCacheBlock(0, &m_BlockBegin, &m_BlockEnd);
    m_Cursor = m_BlockBegin;
}

void CacheStreamWrite(CacheStreamWriter& writer, const void* source, size_t size)
{
    size_t blockSize = writer.m_Sink->GetCacheSize();
    if (size > blockSize)
        return;
    const uint8_t* in = static_cast<const uint8_t*>(source);
    size_t position = writer.GetPosition();
    size_t inBlock = std::min(size, static_cast<size_t>(writer.m_BlockEnd - writer.m_Cursor));
    std::memcpy(writer.m_Cursor, in, inBlock);
    writer.m_Cursor += inBlock;
    writer.SetPosition(position + size);
    if (inBlock < size)
    {
        std::memcpy(writer.m_BlockBegin, in + inBlock, size - inBlock);
    }
}

void CacheStreamWriter::WriteSlow(const void* source, size_t size)
{
    const uint8_t* in = static_cast<const uint8_t*>(source);
    size_t blockSize = m_Sink->GetCacheSize();
    while (size > 0)
    {
        size_t piece = std::min(size, blockSize);
        CacheStreamWrite(*this, in, piece);
        in += piece;
        size -= piece;
    }
}

void CacheStreamWriter::SetPosition(size_t position)
{
    size_t blockSize = m_Sink->GetCacheSize();
    int32_t block = static_cast<int32_t>(position / blockSize);
    if (block == m_Block)
    {
        m_Cursor = m_BlockBegin + (position - static_cast<size_t>(block) * blockSize);
    }
    else if (block == m_Block + 1)
    {
        m_Sink->UnlockCacheBlock(m_Block);
        m_Block = block;
        m_Sink->LockCacheBlock(block, &m_BlockBegin, &m_BlockEnd);
        m_Cursor = m_BlockBegin + (position - static_cast<size_t>(block) * blockSize);
    }
}

void CacheStreamWriter::Align()
{
    static const uint8_t kZeros[4] = {0, 0, 0, 0};
    size_t pad = (4 - GetPosition() % 4) % 4;
    if (pad != 0)
        Write(kZeros, pad);
}

bool CacheStreamWriter::CompleteWriting()
{
    size_t position = GetPosition();
    m_Sink->UnlockCacheBlock(m_Block);
    m_Block = -1;
    return m_Sink->CompleteWriting(position);
}

// ---- memory sources ----

MemoryCacheReader::MemoryCacheReader(const void* data, size_t size, size_t blockSize)
    : m_Data(static_cast<uint8_t*>(const_cast<void*>(data))), m_Size(size), m_BlockSize(blockSize)
{
}

void MemoryCacheReader::DirectRead(void* destination, size_t position, size_t size)
{
    if (position > m_Size)
        position = m_Size;
    size_t n = std::min(size, m_Size - position);
    if (n != 0)
        std::memcpy(destination, m_Data + position, n);
    if (n < size)
        std::memset(static_cast<uint8_t*>(destination) + n, 0, size - n);
}

void MemoryCacheReader::LockCacheBlock(int32_t block, uint8_t** begin, uint8_t** end)
{
    size_t start = std::min(static_cast<size_t>(block) * m_BlockSize, m_Size);
    *begin = m_Data + start;
    *end = m_Data + std::min(start + m_BlockSize, m_Size);
}

MemoryCacherReadBlocks::MemoryCacherReadBlocks(uint8_t** blocks, int32_t length, size_t blockSize)
    : m_Blocks(blocks), m_Length(length), m_BlockSize(blockSize)
{
}

void MemoryCacherReadBlocks::LockCacheBlock(int32_t block, uint8_t** begin, uint8_t** end)
{
    size_t start = static_cast<size_t>(block) * m_BlockSize;
    size_t length = static_cast<size_t>(m_Length);
    if (start >= length)
    {
        // The end of the data: an empty block.
        static uint8_t s_Empty;
        *begin = *end = &s_Empty;
        return;
    }
    *begin = m_Blocks[block];
    *end = *begin + std::min(m_BlockSize, length - start);
}

void MemoryCacherReadBlocks::DirectRead(void* destination, size_t position, size_t size)
{
    if (size == 0)
        return;
    uint8_t* out = static_cast<uint8_t*>(destination);
    size_t first = position / m_BlockSize;
    size_t last = (position + size - 1) / m_BlockSize;
    for (size_t b = first; b <= last; ++b)
    {
        size_t blockStart = b * m_BlockSize;
        size_t from = std::max(position, blockStart);
        size_t to = std::min(position + size, blockStart + m_BlockSize);
        std::memcpy(out + (from - position), m_Blocks[b] + (from - blockStart), to - from);
    }
}
