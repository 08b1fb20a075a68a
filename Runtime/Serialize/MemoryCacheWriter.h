#pragma once

#include <vector>

#include "Runtime/Serialize/CacheStream.h"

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

// A sink of separately allocated 256-byte blocks, read back with MemoryCacherReadBlocks.
class BlockMemoryCacheWriter : public CacheWriterBase
{
public:
    static constexpr size_t kBlockSize = 256;
    explicit BlockMemoryCacheWriter(int32_t memoryLabel);
    ~BlockMemoryCacheWriter() override;
    bool CompleteWriting(size_t size) override;
    void LockCacheBlock(int32_t block, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(int32_t) override {}
    size_t GetCacheSize() const override { return kBlockSize; }
    std::string GetPathName() const override { return "MemoryStream"; }
    size_t GetFileLength() const override { return m_Size; }

    uint8_t** GetBlocks() { return m_Blocks.data(); }

private:
    int32_t m_Label;
    std::vector<uint8_t*> m_Blocks;
    size_t m_Size = 0;
};
