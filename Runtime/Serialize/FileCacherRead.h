#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Serialize/CacheStream.h"

class File;

// A block source over a file opened through the file system. Blocks are read on first lock and
// kept while locked; a few unlocked ones stay cached for the next reads.
class FileCacherRead : public CacheReaderBase
{
public:
    FileCacherRead(const std::string& path, size_t blockSize, int cacheSetting);
    ~FileCacherRead() override;

    bool IsOpen() const;
    void DirectRead(void* destination, size_t position, size_t size) override;
    void LockCacheBlock(int32_t block, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(int32_t block) override;
    size_t GetCacheSize() const override { return m_BlockSize; }
    std::string GetPathName() const override { return m_Path; }
    size_t GetFileLength() const override { return m_Length; }

private:
    struct Block
    {
        std::vector<uint8_t> bytes;
        int locks = 0;
    };
    std::unique_ptr<File> m_File;
    std::string m_Path;
    size_t m_BlockSize;
    size_t m_Length = 0;
    size_t m_KeepUnlocked;
    std::map<int32_t, Block> m_Blocks;
};
