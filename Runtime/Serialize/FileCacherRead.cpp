/*
 * Serves a file to the cache reader interface in blocks, and also holds the opening of serialized
 * files by path and the reading of whole files. LockCacheBlock finds or issues a block's read,
 * starts the next block in the other slot and then waits for its own. Every read goes through
 * Issue and is finished by Wait, whether the read manager or the calling thread performs it.
 */
#include "Runtime/Serialize/FileCacherRead.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

FileCacherRead::FileCacherRead(const std::string& path, size_t blockSize, int)
    : m_Path(ResolveAbsolutePath(path)), m_BlockSize(blockSize)
{
    const int64_t length = ::GetFileLength(m_Path);
    // A failed length query counts as an empty file, so every block lock then yields an empty
    // range.
    m_FileSize = length > 0 ? static_cast<size_t>(length) : 0;
    for (Slot& slot : m_Slots)
    {
        slot.buffer = static_cast<uint8_t*>(PALVO_MALLOC_ALIGNED(kMemFile, std::max<size_t>(blockSize, 1), 16));
        slot.command.path = m_Path;
    }
    m_Direct.path = m_Path;
}

FileCacherRead::~FileCacherRead()
{
    // Reads in flight still write into the slot buffers, so all of them must end before anything
    // is freed.
    for (Slot& slot : m_Slots)
        Wait(slot.command);
    Wait(m_Direct);
    for (Slot& slot : m_Slots)
        PALVO_FREE(kMemFile, slot.buffer);
    // No cached handle of the file outlives its reader.
    AsyncReadCloseFile(m_Path);
}

void FileCacherRead::Issue(AsyncReadCommand& command)
{
    // With a manager the call returns while the read may still be running, so the command and its
    // buffer must stay untouched until Wait. Without one the read is finished on return.
    if (IsAsyncReadManagerRunning())
    {
        AsyncReadRequest(&command);
        return;
    }
    if (m_File == nullptr)
        m_File.reset(new File());
    bool read = m_File->IsOpen() || m_File->Open(m_Path, kReadPermission);
    // A short read counts as failed, so the requested size must already be clipped to the file.
    if (read)
        read = m_File->Read(command.offset, command.buffer, command.size) == command.size;
    // The release store publishes the bytes before the status that announces them.
    command.status.store(read ? kAsyncReadCompleted : kAsyncReadFailed, std::memory_order_release);
}

void FileCacherRead::Wait(AsyncReadCommand& command)
{
    AsyncReadWaitDone(&command);
}

void FileCacherRead::IssueBlockRead(Slot& slot, int32_t block)
{
    const size_t offset = static_cast<size_t>(block) * m_BlockSize;
    // Leaves the slot as it was, which lets read-ahead ask for the block after the last one.
    if (block < 0 || offset >= m_FileSize)
        return;
    // Set before the data arrives: a matching number means requested, not readable.
    slot.block = block;
    // The last block is clipped: with 65536-byte blocks, block 1 of a 100000-byte file has 34464
    // bytes.
    slot.size = std::min(m_BlockSize, m_FileSize - offset);
    slot.command.buffer = slot.buffer;
    slot.command.offset = offset;
    slot.command.size = slot.size;
    ++m_IssuedBlockReads;
    Issue(slot.command);
}

void FileCacherRead::LockCacheBlock(int32_t block, uint8_t** begin, uint8_t** end)
{
    // A block past the end of the file is empty; nothing is read for it.
    if (block < 0 || static_cast<size_t>(block) * m_BlockSize >= m_FileSize)
    {
        *begin = *end = m_Slots[0].buffer;
        return;
    }
    int chosen = -1;
    for (int i = 0; i < 2 && chosen == -1; ++i)
        if (m_Slots[i].block == block)
            chosen = i;
    if (chosen == -1)
    {
        // With both slots idle the later one wins: block 0 goes to slot 1 and block 1 is read
        // ahead into slot 0. Locking block 1 then hits slot 0, and block 2 is read into slot 1.
        for (int i = 0; i < 2; ++i)
            if (!InFlight(m_Slots[i].command))
                chosen = i;
        if (chosen == -1)
        {
            // Both buffers are being written, so one read must end before its slot can take
            // another block.
            Wait(m_Slots[0].command);
            chosen = 0;
        }
        IssueBlockRead(m_Slots[chosen], block);
    }
    // The next block is read while this one is used.
    Slot& other = m_Slots[1 - chosen];
    if (IsAsyncReadManagerRunning() && !InFlight(other.command) && !other.locked && other.block != block + 1)
        IssueBlockRead(other, block + 1);

    Slot& slot = m_Slots[chosen];
    // Needed on a hit too, since the block may be a read-ahead still in flight.
    Wait(slot.command);
    if (slot.command.GetStatus() == kAsyncReadFailed)
    {
        // The reader sees a short block and reports the file as corrupt.
        slot.block = -1;
        *begin = *end = slot.buffer;
        return;
    }
    slot.locked = true;
    *begin = slot.buffer;
    *end = slot.buffer + slot.size;
}

void FileCacherRead::UnlockCacheBlock(int32_t block)
{
    // The lock is a flag, not a count, so one unlock releases the block. Blocks that were handed
    // out empty took no lock and match nothing here.
    for (Slot& slot : m_Slots)
    {
        if (slot.block == block && slot.locked)
        {
            slot.locked = false;
            return;
        }
    }
}

void FileCacherRead::DirectRead(void* destination, size_t position, size_t size)
{
    // Comparing the size first keeps the subtraction from wrapping. For 20 bytes at 90 in a
    // 100-byte file, 80 < 90 reports the error; the read is still issued, and if it fails the last
    // 10 bytes are zeroed.
    if (m_FileSize < size || m_FileSize - size < position)
        ErrorString("m_FileSize - position < size");
    m_Direct.buffer = destination;
    m_Direct.offset = position;
    m_Direct.size = size;
    Issue(m_Direct);
    Wait(m_Direct);
    if (m_Direct.GetStatus() == kAsyncReadFailed)
    {
        // What lies past the end of the file was never read.
        const size_t valid = position < m_FileSize ? std::min(size, m_FileSize - position) : 0;
        std::memset(static_cast<uint8_t*>(destination) + valid, 0, size - valid);
    }
}

// Opening by path lives with the file reader, so the format code needs no file system.
int SerializedFile::Open(const std::string& path, const ResourceImageSlots& slots, size_t cacheBlockSize, int cacheSetting,
                         uint32_t options, uint32_t startOffset, int64_t size)
{
    // A FIFO or device in a data file's place has no length and may block every read.
    struct stat st;
    // A path that cannot be examined passes on to the reader; only an existing non-regular file is
    // refused here.
    if (::stat(ResolveAbsolutePath(path).c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    {
        m_ResourceImages = slots;  // owned from here on, as an opened file owns them
        return Refuse(kSerializedFileInvalid, "'" + path + "' is not a regular file");
    }
    return OpenFromReader(std::unique_ptr<CacheReaderBase>(new FileCacherRead(path, cacheBlockSize, cacheSetting)), slots, options,
                          startOffset, size);
}

WholeFileBuffer ReadWholeFile(const std::string& path)
{
    WholeFileBuffer buffer;
    const int64_t length = ::GetFileLength(path);
    // The size is kept in 32 bits, so longer files are turned away before anything is allocated.
    if (length < 0 || length > int64_t(0xFFFFFFFFu) || !FileExists(path))
        return buffer;
    // At least one byte is allocated, so an empty file gives non-null data with size 0, while a
    // failure leaves data null.
    void* data = PALVO_MALLOC_ALIGNED(kMemResource, std::max<size_t>(size_t(length), 1), 16);
    if (length != 0 && !ReadFromFile(path, data, 0, uint64_t(length)))
    {
        PALVO_FREE(kMemResource, data);
        return buffer;
    }
    buffer.data = data;
    buffer.size = static_cast<uint32_t>(length);
    return buffer;
}

void ReleaseWholeFile(WholeFileBuffer& buffer)
{
    if (buffer.data != nullptr)
        PALVO_FREE(kMemResource, buffer.data);
    // Clearing the pointer makes a second release of the same buffer do nothing.
    buffer = WholeFileBuffer();
}
