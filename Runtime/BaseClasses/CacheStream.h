#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// The block-cached byte layer under every transfer stream. A reader walks a block source one
// locked block at a time; values that lie inside the current block are copied inline, only
// boundary crossings and positions outside the block go through the out-of-line calls.

class CacheReaderBase
{
public:
    virtual ~CacheReaderBase() {}
    // Copies bytes at an absolute position, bypassing the block cache.
    virtual void DirectRead(void* destination, size_t position, size_t size) = 0;
    virtual void LockCacheBlock(int32_t block, uint8_t** begin, uint8_t** end) = 0;
    virtual void UnlockCacheBlock(int32_t block) = 0;
    virtual size_t GetCacheSize() const = 0;
    virtual std::string GetPathName() const = 0;
    virtual size_t GetFileLength() const = 0;
    // Sources without one memory image log an error and answer null.
    virtual void* GetAddressOfMemory();
};

class CacheWriterBase
{
public:
    virtual ~CacheWriterBase() {}
    virtual bool CompleteWriting(size_t size) = 0;
    virtual void LockCacheBlock(int32_t block, uint8_t** begin, uint8_t** end) = 0;
    virtual void UnlockCacheBlock(int32_t block) = 0;
    virtual size_t GetCacheSize() const = 0;
    virtual std::string GetPathName() const = 0;
    virtual size_t GetFileLength() const = 0;
    virtual void* GetAddressOfMemory();
};

// Readers of a serialized file's resource images (its "resG" and "res" companions), owned by the
// file. The streamed reader of the file's objects receives them, for data kept in an image.
struct ResourceImageSlots
{
    CacheReaderBase* images[3] = {nullptr, nullptr, nullptr};
};

class CacheStreamReader
{
public:
    CacheStreamReader() = default;
    ~CacheStreamReader() { End(); }
    CacheStreamReader(const CacheStreamReader&) = delete;
    CacheStreamReader& operator=(const CacheStreamReader&) = delete;

    // Attaches a source and allows reading in [position, position + size).
    void InitRead(CacheReaderBase& source, size_t position, size_t size);
    void SetPosition(size_t position);
    size_t GetPosition() const { return static_cast<size_t>(m_Cursor - m_BlockBegin) + static_cast<size_t>(m_Block) * m_BlockSize; }
    // Unlocks the current block and answers the final position.
    size_t End();

    size_t GetRangeStart() const { return m_RangeStart; }
    size_t GetRangeEnd() const { return m_RangeEnd; }
    // Bytes between the cursor and the end of the readable range.
    size_t BytesLeft() const
    {
        size_t p = GetPosition();
        return p < m_RangeEnd ? m_RangeEnd - p : 0;
    }
    // Set once a read went outside the range: every later read yields zeros.
    bool HasFailed() const { return m_OutOfBounds; }
    // Where the first read out of bounds was asked for (valid once HasFailed).
    size_t GetFailurePosition() const { return m_FailedAt; }
    // Marks the data corrupt (a size field that cannot fit what is left), with the usual message.
    void MarkCorrupted();
    CacheReaderBase* GetSource() const { return m_Source; }

    // Reads at the cursor and advances (inlined: the in-block case is a few instructions).
    [[gnu::always_inline]] void Read(void* destination, size_t size)
    {
        if (static_cast<size_t>(m_BlockEnd - m_Cursor) >= size)
        {
            std::memcpy(destination, m_Cursor, size);
            m_Cursor += size;
        }
        else
            ReadSlow(destination, size);
    }
    void ReadUInt8(uint8_t& out) { Read(&out, 1); }
    // Reads at an absolute position; the cursor ends just after the value.
    void ReadAt(void* destination, size_t position, size_t size);
    void ReadUInt8At(uint8_t& out, size_t position) { ReadAt(&out, position, 1); }
    void ReadUInt16At(uint16_t& out, size_t position) { ReadAt(&out, position, 2); }
    void ReadInt32At(int32_t& out, size_t position) { ReadAt(&out, position, 4); }
    void ReadUInt32At(uint32_t& out, size_t position) { ReadAt(&out, position, 4); }
    void ReadFloatAt(float& out, size_t position) { ReadAt(&out, position, 4); }
    void ReadInt64At(int64_t& out, size_t position) { ReadAt(&out, position, 8); }
    void Read64At(void* out, size_t position) { ReadAt(out, position, 8); }
    // Reads the next 8 bytes with their byte order reversed.
    void ReadSwapped64(void* out);
    // Reads any amount; whole blocks bypass the cache.
    void ReadDirect(void* destination, size_t size);
    // The resource images of the file being read (none until set).
    void SetImage(const ResourceImageSlots& images) { m_Images = images; }
    void SetResourceImages(const ResourceImageSlots& images) { SetImage(images); }
    const ResourceImageSlots& GetImage() const { return m_Images; }
    void Skip(size_t count);
    // Rounds the offset inside the current block up to a multiple of 4.
    void Align();

private:
    friend void CacheStreamRead(CacheStreamReader& reader, void* destination, size_t size);
    void ReadSlow(void* destination, size_t size);
    bool CheckBounds(size_t position, size_t size);
    void LockBlock(int32_t block);

    uint8_t* m_Cursor = nullptr;
    uint8_t* m_BlockBegin = nullptr;
    uint8_t* m_BlockEnd = nullptr;
    CacheReaderBase* m_Source = nullptr;
    int32_t m_Block = -1;
    size_t m_BlockSize = 0;
    size_t m_RangeStart = 0;
    size_t m_RangeEnd = 0;
    bool m_OutOfBounds = false;
    size_t m_FailedAt = 0;
    ResourceImageSlots m_Images;
};

// The block-crossing read: fetches the bytes from the blocks that hold them, or zero-fills once
// the reader has failed.
void CacheStreamRead(CacheStreamReader& reader, void* destination, size_t size);

class CacheStreamWriter
{
public:
    CacheStreamWriter() = default;
    CacheStreamWriter(const CacheStreamWriter&) = delete;
    CacheStreamWriter& operator=(const CacheStreamWriter&) = delete;

    void InitWrite(CacheWriterBase& sink);
    void Write(const void* source, size_t size)
    {
        if (m_Cursor + size < m_BlockEnd)
        {
            std::memcpy(m_Cursor, source, size);
            m_Cursor += size;
        }
        else
            WriteSlow(source, size);
    }
    void WriteUInt8(uint8_t value) { Write(&value, 1); }
    size_t GetPosition() const { return static_cast<size_t>(m_Cursor - m_BlockBegin) + static_cast<size_t>(m_Block) * m_Sink->GetCacheSize(); }
    // Moves within the current block or into the next one; farther moves are ignored.
    void SetPosition(size_t position);
    // Writes zero bytes up to the next multiple of 4.
    void Align();
    bool CompleteWriting();
    CacheWriterBase* GetSink() const { return m_Sink; }

private:
    friend void CacheStreamWrite(CacheStreamWriter& writer, const void* source, size_t size);
    void WriteSlow(const void* source, size_t size);

    uint8_t* m_Cursor = nullptr;
    uint8_t* m_BlockBegin = nullptr;
    uint8_t* m_BlockEnd = nullptr;
    int32_t m_Block = -1;
    CacheWriterBase* m_Sink = nullptr;
};

// The block-crossing write: fills the current block and continues in the next. A chunk larger
// than one block is dropped.
void CacheStreamWrite(CacheStreamWriter& writer, const void* source, size_t size);

// A source over one contiguous buffer, cut into blocks of the given size.
class MemoryCacheReader : public CacheReaderBase
{
public:
    MemoryCacheReader(const void* data, size_t size, size_t blockSize = 256);
    void DirectRead(void* destination, size_t position, size_t size) override;
    void LockCacheBlock(int32_t block, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(int32_t) override {}
    size_t GetCacheSize() const override { return m_BlockSize; }
    std::string GetPathName() const override { return "MemoryStream"; }
    size_t GetFileLength() const override { return m_Size; }
    void* GetAddressOfMemory() override { return m_Data; }

private:
    uint8_t* m_Data;
    size_t m_Size;
    size_t m_BlockSize;
};

// A source over an array of equally sized memory blocks (the last may be short).
class MemoryCacherReadBlocks : public CacheReaderBase
{
public:
    MemoryCacherReadBlocks(uint8_t** blocks, int32_t length, size_t blockSize);
    void DirectRead(void* destination, size_t position, size_t size) override;
    void LockCacheBlock(int32_t block, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(int32_t) override {}
    size_t GetCacheSize() const override { return m_BlockSize; }
    std::string GetPathName() const override { return "none"; }
    size_t GetFileLength() const override { return static_cast<size_t>(m_Length); }
    void* GetAddressOfMemory() override { return m_Blocks != nullptr ? m_Blocks[0] : nullptr; }

private:
    uint8_t** m_Blocks;
    int32_t m_Length;
    size_t m_BlockSize;
};
