#include "Runtime/Serialize/FileCacherRead.h"

#include <cstring>

#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

FileCacherRead::FileCacherRead(const std::string& path, size_t blockSize, int cacheSetting)
    : m_File(new File()), m_Path(path), m_BlockSize(blockSize), m_KeepUnlocked(cacheSetting > 0 ? static_cast<size_t>(cacheSetting) : 2)
{
    if (m_File->Open(path, kReadPermission))
        m_Length = static_cast<size_t>(m_File->GetFileLength());
}

FileCacherRead::~FileCacherRead()
{
    if (m_File->IsOpen())
        m_File->Close();
}

bool FileCacherRead::IsOpen() const
{
    return m_File->IsOpen();
}

void FileCacherRead::DirectRead(void* destination, size_t position, size_t size)
{
    uint64_t got = position < m_Length ? m_File->Read(position, destination, size) : 0;
    if (got < size)
        std::memset(static_cast<uint8_t*>(destination) + got, 0, size - static_cast<size_t>(got));
}

void FileCacherRead::LockCacheBlock(int32_t block, uint8_t** begin, uint8_t** end)
{
    size_t start = static_cast<size_t>(block) * m_BlockSize;
    if (block < 0 || start >= m_Length)
    {
        *begin = *end = nullptr;
        return;
    }
    auto it = m_Blocks.find(block);
    if (it == m_Blocks.end())
    {
        it = m_Blocks.emplace(block, Block{}).first;
        size_t size = std::min(m_BlockSize, m_Length - start);
        it->second.bytes.resize(size);
        DirectRead(it->second.bytes.data(), start, size);
    }
    it->second.locks++;
    *begin = it->second.bytes.data();
    *end = *begin + it->second.bytes.size();
}

void FileCacherRead::UnlockCacheBlock(int32_t block)
{
    auto it = m_Blocks.find(block);
    if (it == m_Blocks.end() || --it->second.locks > 0)
        return;
    if (m_Blocks.size() > m_KeepUnlocked)
        m_Blocks.erase(it);
}

// Opening by path lives with the file reader, so the format code needs no file system.
int SerializedFile::Open(const std::string& path, const ResourceImageSlots& slots, size_t cacheBlockSize, int cacheSetting,
                         uint32_t options, uint32_t startOffset, int64_t size)
{
    return OpenFromReader(std::unique_ptr<CacheReaderBase>(new FileCacherRead(path, cacheBlockSize, cacheSetting)), slots, options,
                          startOffset, size);
}
