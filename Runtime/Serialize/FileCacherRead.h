#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Runtime/Files/AsyncReadManager.h"
#include "Runtime/BaseClasses/CacheStream.h"

class File;

// A block source over a file, read through the asynchronous read manager. Two slots of one block
// each: the block a reader locks is read into one while the next block is read ahead into the
// other, so a sequential reader finds its next block read or in flight.
//
// Without a running read manager (tools, tests that start no engine) the same reads run on the
// calling thread and nothing is read ahead.
class FileCacherRead : public CacheReaderBase
{
public:
    // `cacheSetting` is the persistent manager's second cache parameter; the two slots need none.
    FileCacherRead(const std::string& path, size_t blockSize, int cacheSetting = 0);
    ~FileCacherRead() override;

    void DirectRead(void* destination, size_t position, size_t size) override;
    void LockCacheBlock(int32_t block, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(int32_t block) override;
    size_t GetCacheSize() const override { return m_BlockSize; }
    std::string GetPathName() const override { return m_Path; }
    size_t GetFileLength() const override { return m_FileSize; }

    // For tests: the block a slot holds (-1 none), whether its read is in flight, and how many
    // block reads were issued.
    int32_t GetSlotBlock(int slot) const { return m_Slots[slot].block; }
    bool IsSlotReading(int slot) const { return InFlight(m_Slots[slot].command); }
    uint32_t GetIssuedBlockReads() const { return m_IssuedBlockReads; }

private:
    struct Slot
    {
        uint8_t* buffer = nullptr;
        int32_t block = -1;
        size_t size = 0;   // bytes requested for the block
        bool locked = false;
        AsyncReadCommand command;
    };

    static bool InFlight(const AsyncReadCommand& command) { return command.GetStatus() == kAsyncReadInProgress; }
    void IssueBlockRead(Slot& slot, int32_t block);
    void Issue(AsyncReadCommand& command);
    void Wait(AsyncReadCommand& command);

    std::string m_Path;
    size_t m_BlockSize;
    size_t m_FileSize = 0;
    Slot m_Slots[2];
    AsyncReadCommand m_Direct;
    uint32_t m_IssuedBlockReads = 0;
    // The calling thread's handle while no read manager runs.
    std::unique_ptr<File> m_File;
};

// A whole file in one block allocated under the Resource label; empty when the file cannot be
// read whole.
struct WholeFileBuffer
{
    void* data = nullptr;
    uint32_t size = 0;
};
WholeFileBuffer ReadWholeFile(const std::string& path);
void ReleaseWholeFile(WholeFileBuffer& buffer);
