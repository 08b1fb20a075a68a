#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/Threads/ThreadSharedObject.h"
#include "Platform/Threads/PlatformSemaphore.h"

// An open file that is no local file: a memory file, or a file inside an archive.
class IFile
{
public:
    IFile() {}
    virtual ~IFile() {}
    IFile(const IFile&) = delete;
    IFile& operator=(const IFile&) = delete;

    virtual bool IsOpen() = 0;
    virtual bool Close() = 0;
    virtual bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) = 0;
    virtual bool Read(uint64_t size, void* buffer, uint64_t* bytesRead) = 0;
    virtual bool WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten) = 0;
    virtual bool Write(uint64_t size, const void* data, uint64_t* bytesWritten) = 0;
    virtual bool Seek(int64_t offset, FileOrigin origin) = 0;
    virtual uint64_t Tell() = 0;
    virtual bool SetLength(uint64_t length) = 0;
    virtual uint64_t Size() = 0;
    virtual bool QueryExtraCapability() { return true; }
};

// The bytes of a memory file, shared by its record and its open files.
class MemoryFileData : public ThreadSharedObject
{
public:
    explicit MemoryFileData(int32_t label) : ThreadSharedObject(label) {}

    // Direct access to the whole content; the data stays locked until UnlockData.
    virtual bool LockData(void** data) = 0;
    virtual void UnlockData(void* data) = 0;
    virtual uint64_t Read(uint64_t position, uint64_t size, void* buffer) = 0;
    virtual uint64_t Write(uint64_t position, uint64_t size, const void* data) = 0;
    virtual void SetSize(uint64_t size) = 0;
    virtual uint64_t GetSize() = 0;
};

// One growable block, or a caller's buffer used in place.
class SingleBlockMemoryFileData : public MemoryFileData
{
public:
    SingleBlockMemoryFileData(int32_t label, void* buffer, uint64_t size, bool takeOwnership);
    ~SingleBlockMemoryFileData() override;

    bool LockData(void** data) override;
    void UnlockData(void* data) override;
    uint64_t Read(uint64_t position, uint64_t size, void* buffer) override;
    uint64_t Write(uint64_t position, uint64_t size, const void* data) override;
    void SetSize(uint64_t size) override;
    uint64_t GetSize() override;

private:
    void Grow(uint64_t capacity);

    std::recursive_mutex m_Mutex;
    uint8_t* m_Data = nullptr;
    uint64_t m_Size = 0;
    uint64_t m_Capacity = 0;
    bool m_Owned = true;
};

// Fixed-size blocks allocated on first write; unwritten blocks read as zeros.
class MultiBlocksMemoryFileData : public MemoryFileData
{
public:
    static constexpr uint64_t kDefaultBlockSize = 8192;

    MultiBlocksMemoryFileData(int32_t label, uint64_t blockSize = kDefaultBlockSize);
    ~MultiBlocksMemoryFileData() override;

    bool LockData(void** data) override;
    void UnlockData(void* data) override;
    uint64_t Read(uint64_t position, uint64_t size, void* buffer) override;
    uint64_t Write(uint64_t position, uint64_t size, const void* data) override;
    void SetSize(uint64_t size) override;
    uint64_t GetSize() override;

private:
    std::recursive_mutex m_Mutex;
    uint64_t m_BlockSize;
    std::vector<uint8_t*> m_Blocks;
    uint64_t m_Size = 0;
};

// One producer thread writes sequentially while one consumer thread reads and discards what it
// has read. With blocking on, the producer waits while more than seven blocks are unread.
class RingBufferMemoryFileData : public MemoryFileData
{
public:
    RingBufferMemoryFileData(int32_t label, uint64_t blockSize);
    ~RingBufferMemoryFileData() override;

    bool LockData(void**) override { return false; }
    void UnlockData(void*) override {}
    uint64_t Read(uint64_t position, uint64_t size, void* buffer) override;
    uint64_t Write(uint64_t position, uint64_t size, const void* data) override;
    void SetSize(uint64_t) override {}
    uint64_t GetSize() override;

    void SetBlocking(bool blocking);
    // Releases the blocks that end before the position.
    void Discard(uint64_t position);

private:
    uint8_t* GetWriteWindow(uint64_t position, uint64_t& length);

    std::mutex m_Mutex;
    std::condition_variable m_WritersGone;
    uint64_t m_BlockSize;
    std::vector<uint8_t*> m_Active;
    std::vector<uint8_t*> m_Free;
    uint64_t m_Discarded = 0;
    uint64_t m_Available = 0;
    bool m_Closing = false;
    bool m_NonBlocking = true;
    int m_Writers = 0;
    PlatformSemaphore m_Semaphore;
};

// An open memory file over shared data, with its own position.
class MemoryFile : public IFile
{
public:
    // Without data, a new multi-block file is made under the label.
    MemoryFile(int32_t label, MemoryFileData* data, FilePermission permission);
    ~MemoryFile() override;

    bool IsOpen() override { return m_Data != nullptr; }
    bool Close() override;
    bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Write(uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Seek(int64_t offset, FileOrigin origin) override;
    uint64_t Tell() override { return m_Position; }
    bool SetLength(uint64_t length) override;
    uint64_t Size() override;

    MemoryFileData* GetData() const { return m_Data; }

private:
    MemoryFileData* m_Data;
    FilePermission m_Permission;
    int32_t m_Label;
    uint64_t m_Position = 0;
};

// An entry over a caller's buffer (not copied; freed under the label when owned) that any file
// code can open. The entry serves one open and one close.
FileEntry CreateMemoryFileEntry(int32_t label, FilePermission permission, void* buffer, uint64_t size, bool takeOwnership);
