#pragma once

#include <vector>

#include "Runtime/BaseClasses/CacheStream.h"

// A sink that writes into a growable byte buffer, block by block; completing it trims the
// buffer to the written size.
class MemoryCacheWriter : public CacheWriterBase
{
public:
    explicit MemoryCacheWriter(std::vector<uint8_t>& buffer, size_t blockSize = 256);
    bool CompleteWriting(size_t size) override;
    void LockCacheBlock(int32_t block, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(int32_t) override {}
    size_t GetCacheSize() const override { return m_BlockSize; }
    std::string GetPathName() const override { return "MemoryStream"; }
    size_t GetFileLength() const override { return m_Buffer.size(); }
    void* GetAddressOfMemory() override { return m_Buffer.data(); }

private:
    std::vector<uint8_t>& m_Buffer;
    size_t m_BlockSize;
};

// A sink of separately allocated 256-byte blocks, read back with MemoryCacherReadBlocks. One
// writer can serve many objects in turn: the blocks stay allocated until it is destroyed.
class BlockMemoryCacheWriter : public CacheWriterBase
{
public:
    static constexpr size_t kBlockSize = 256;
    explicit BlockMemoryCacheWriter(int32_t memoryLabel);
    ~BlockMemoryCacheWriter() override;
    BlockMemoryCacheWriter(const BlockMemoryCacheWriter&) = delete;
    BlockMemoryCacheWriter& operator=(const BlockMemoryCacheWriter&) = delete;
    // Keeps exactly the blocks that hold `size` bytes (size / 256 + 1).
    bool CompleteWriting(size_t size) override;
    void LockCacheBlock(int32_t block, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(int32_t) override { --m_LockCount; }
    size_t GetCacheSize() const override { return kBlockSize; }
    std::string GetPathName() const override { return "MemoryStream"; }
    size_t GetFileLength() const override { return static_cast<size_t>(m_Size); }

    uint8_t** GetBlocks() { return m_Blocks.data(); }
    size_t GetBlockCount() const { return m_Blocks.size(); }

private:
    void CreateBlocksUpTo(size_t count);

    uint64_t m_Size = 0;
    int32_t m_LockCount = 0;
    int32_t m_Label;
    std::vector<uint8_t*> m_Blocks;
};
