/*
 * Keeps file content in memory behind one interface, in three storage forms, and gives it the
 * behaviour of an open file. MemoryFile holds a counted reference to the storage and a position of
 * its own, checks the permission and passes the work on. The single-block and multi-block forms
 * guard their content with a recursive mutex, which LockData leaves held until UnlockData. The
 * ring form is a stream between two threads: Write appends blocks, Read copies out of them, and
 * Discard recycles them and wakes a producer waiting for room.
 */
#include "Runtime/VirtualFileSystem/MemoryFile.h"

#include <algorithm>
#include <cstring>

#include "Runtime/VirtualFileSystem/IFileAdapter.h"

namespace
{
constexpr size_t kBlockAlignment = 16;
constexpr uint64_t kRingBufferBlocksAhead = 7;
}

// ---------------------------------------------------------------------------------------------
// SingleBlockMemoryFileData

SingleBlockMemoryFileData::SingleBlockMemoryFileData(int32_t label, void* buffer, uint64_t size, bool takeOwnership)
    : MemoryFileData(label)
{
    // Without a buffer the size is a mere reservation: the capacity is made ready, but m_Size
    // stays 0 and the file starts empty.
    if (buffer != nullptr && size != 0)
    {
        m_Data = static_cast<uint8_t*>(buffer);
        m_Size = size;
        m_Capacity = size;
        m_Owned = takeOwnership;
    }
    else if (size != 0)
    {
        Grow(size);
    }
}

SingleBlockMemoryFileData::~SingleBlockMemoryFileData()
{
    if (m_Owned)
        FreeLabelled(m_Data, GetMemoryLabel());
}

// Needs a capacity of at least m_Size. The added bytes are not cleared, so Write and SetSize must
// zero any gap they expose.
void SingleBlockMemoryFileData::Grow(uint64_t capacity)
{
    if (m_Owned)
    {
        m_Data = static_cast<uint8_t*>(ReallocateLabelled(m_Data, capacity, kBlockAlignment, GetMemoryLabel(), kAllocateOptionNone, __FILE__, __LINE__));
    }
    else
    {
        // A caller's buffer is never reallocated: the content moves to memory of our own.
        uint8_t* copy = static_cast<uint8_t*>(AllocateLabelled(capacity, kBlockAlignment, GetMemoryLabel(), kAllocateOptionNone, __FILE__, __LINE__));
        if (m_Size != 0)
            std::memcpy(copy, m_Data, m_Size);
        // From here on the caller's buffer no longer follows changes to the file, and with m_Owned
        // set later writes may grow the block.
        m_Data = copy;
        m_Owned = true;
    }
    m_Capacity = capacity;
}

bool SingleBlockMemoryFileData::LockData(void** data)
{
    // The mutex is recursive, so the locking thread can still call Read or Write, but a call that
    // grows the block may move it and leave the handed-out pointer stale. The same thread must
    // unlock.
    m_Mutex.lock();
    *data = m_Size != 0 ? m_Data : nullptr;
    return true;
}

void SingleBlockMemoryFileData::UnlockData(void*)
{
    m_Mutex.unlock();
}

uint64_t SingleBlockMemoryFileData::Read(uint64_t position, uint64_t size, void* buffer)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    // A read of nothing may come with no buffer at all.
    if (position >= m_Size || size == 0)
        return 0;
    const uint64_t n = std::min(size, m_Size - position);
    std::memcpy(buffer, m_Data + position, n);
    return n;
}

uint64_t SingleBlockMemoryFileData::Write(uint64_t position, uint64_t size, const void* data)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    uint64_t n = size;
    // A borrowed buffer takes what fits: with a capacity of 16, writing 10 bytes at position 12
    // stores 4 and returns 4.
    if (!m_Owned)
    {
        if (position >= m_Capacity)
            return 0;
        n = std::min(size, m_Capacity - position);
    }
    else if (position + size > m_Capacity)
    {
        // Doubling keeps a run of small appends from reallocating each time. From a capacity of
        // 100, 10 bytes at 95 grow it to 200, while 500 bytes at 95 grow it to 595.
        Grow(std::max(2 * m_Capacity, position + size));
    }
    // Bytes skipped over by a write past the end read as zeros, never as stale memory.
    if (position > m_Size)
        std::memset(m_Data + m_Size, 0, position - m_Size);
    if (n != 0)
        std::memcpy(m_Data + position, data, n);
    m_Size = std::max(m_Size, position + n);
    return n;
}

void SingleBlockMemoryFileData::SetSize(uint64_t size)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    // Unlike Write, this can outgrow a borrowed buffer; Grow then moves the content to owned
    // memory. Shrinking keeps the capacity.
    if (size > m_Capacity)
        Grow(size);
    if (size > m_Size)
        std::memset(m_Data + m_Size, 0, size - m_Size);
    m_Size = size;
}

uint64_t SingleBlockMemoryFileData::GetSize()
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    return m_Size;
}

// ---------------------------------------------------------------------------------------------
// MultiBlocksMemoryFileData

MultiBlocksMemoryFileData::MultiBlocksMemoryFileData(int32_t label, uint64_t blockSize)
    : MemoryFileData(label), m_BlockSize(blockSize)
{
    m_Blocks.reserve(64);
}

MultiBlocksMemoryFileData::~MultiBlocksMemoryFileData()
{
    for (uint8_t* block : m_Blocks)
        FreeLabelled(block, GetMemoryLabel());
}

uint64_t MultiBlocksMemoryFileData::Read(uint64_t position, uint64_t size, void* buffer)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    if (position >= m_Size)
        return 0;
    size = std::min(size, m_Size - position);
    uint8_t* out = static_cast<uint8_t*>(buffer);
    uint64_t done = 0;
    while (done < size)
    {
        const uint64_t index = (position + done) / m_BlockSize;
        if (index >= m_Blocks.size())
            break;
        const uint64_t offset = (position + done) % m_BlockSize;
        const uint64_t n = std::min(size - done, m_BlockSize - offset);
        if (m_Blocks[index] != nullptr)
            std::memcpy(out + done, m_Blocks[index] + offset, n);
        else
            std::memset(out + done, 0, n);
        done += n;
    }
    return done;
}

uint64_t MultiBlocksMemoryFileData::Write(uint64_t position, uint64_t size, const void* data)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    // The extra slot covers a partly filled last block; a write ending exactly on a boundary just
    // leaves a spare null slot. With 8192-byte blocks, 400 bytes at 8000 need 8400 / 8192 + 1 = 2
    // slots: 192 bytes end block 0 and 208 start block 1.
    const uint64_t blocksNeeded = (position + size) / m_BlockSize + 1;
    if (m_Blocks.size() < blocksNeeded)
        m_Blocks.resize(blocksNeeded, nullptr);
    const uint8_t* in = static_cast<const uint8_t*>(data);
    uint64_t done = 0;
    while (done < size)
    {
        const uint64_t index = (position + done) / m_BlockSize;
        const uint64_t offset = (position + done) % m_BlockSize;
        const uint64_t n = std::min(size - done, m_BlockSize - offset);
        if (m_Blocks[index] == nullptr)
        {
            m_Blocks[index] = static_cast<uint8_t*>(AllocateLabelled(m_BlockSize, kBlockAlignment, GetMemoryLabel(), kAllocateOptionNone, __FILE__, __LINE__));
            // The write may cover just part of the block, and the rest must read as zeros once the
            // size reaches it.
            std::memset(m_Blocks[index], 0, m_BlockSize);
        }
        std::memcpy(m_Blocks[index] + offset, in + done, n);
        done += n;
    }
    m_Size = std::max(m_Size, position + done);
    return done;
}

void MultiBlocksMemoryFileData::SetSize(uint64_t size)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    // Rounds up: 10000 bytes in 8192-byte blocks keep 18191 / 8192 = 2 blocks, and when shrinking,
    // the second is cleared from offset 1808. Growing adds null slots without allocating blocks.
    const uint64_t keep = (size + m_BlockSize - 1) / m_BlockSize;
    for (uint64_t i = keep; i < m_Blocks.size(); ++i)
        FreeLabelled(m_Blocks[i], GetMemoryLabel());
    m_Blocks.resize(keep, nullptr);
    // The kept last block may hold bytes past the new end: they must read as zeros if it grows again.
    if (keep != 0 && m_Blocks[keep - 1] != nullptr && size % m_BlockSize != 0 && size < m_Size)
        std::memset(m_Blocks[keep - 1] + size % m_BlockSize, 0, m_BlockSize - size % m_BlockSize);
    m_Size = size;
}

uint64_t MultiBlocksMemoryFileData::GetSize()
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    return m_Size;
}

bool MultiBlocksMemoryFileData::LockData(void** data)
{
    m_Mutex.lock();
    if (m_Size == 0)
    {
        *data = nullptr;
        return true;
    }
    // Content within one allocated block is handed out in place, so changes through the pointer
    // reach the file. Otherwise the caller gets a contiguous copy, and changes to it are lost when
    // UnlockData frees it.
    if (m_Size <= m_BlockSize && !m_Blocks.empty() && m_Blocks[0] != nullptr)
    {
        *data = m_Blocks[0];
        return true;
    }
    uint8_t* copy = static_cast<uint8_t*>(AllocateLabelled(m_Size, kBlockAlignment, GetMemoryLabel(), kAllocateOptionNone, __FILE__, __LINE__));
    Read(0, m_Size, copy);
    *data = copy;
    return true;
}

void MultiBlocksMemoryFileData::UnlockData(void* data)
{
    // The address tells LockData's cases apart: a non-null pointer other than block 0 is a
    // temporary copy. Callers must pass back exactly the pointer they got.
    if (data != nullptr && (m_Blocks.empty() || data != m_Blocks[0]))
        FreeLabelled(data, GetMemoryLabel());
    m_Mutex.unlock();
}

// ---------------------------------------------------------------------------------------------
// RingBufferMemoryFileData

RingBufferMemoryFileData::RingBufferMemoryFileData(int32_t label, uint64_t blockSize)
    : MemoryFileData(label), m_BlockSize(blockSize)
{
    m_Active.reserve(8);
    m_Free.reserve(8);
    m_Semaphore.Create();
}

RingBufferMemoryFileData::~RingBufferMemoryFileData()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    // Set before the signal, so a woken producer gets no window and leaves Write, and a new Write
    // returns 0 at once. The wait below gives up m_Mutex, which the producer needs to count itself
    // out.
    m_Closing = true;
    m_NonBlocking = true;
    m_Semaphore.Signal();
    // A producer released from its wait must be out of Write before the blocks go.
    m_WritersGone.wait(lock, [this] { return m_Writers == 0; });
    for (uint8_t* block : m_Active)
        FreeLabelled(block, GetMemoryLabel());
    for (uint8_t* block : m_Free)
        FreeLabelled(block, GetMemoryLabel());
}

// m_Discarded is the file position where m_Active[0] starts and moves in whole blocks, so the
// distance from it gives block and offset. With 1024-byte blocks, m_Discarded 2048 and m_Available
// 1500, position 3548 lies 1500 bytes in: block 1, offset 476, window length 548.
uint8_t* RingBufferMemoryFileData::GetWriteWindow(uint64_t position, uint64_t& length)
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    // m_Available counts bytes not yet discarded, so reading alone makes no room. With 1024-byte
    // blocks, 7168 bytes pass and 7169 wait.
    if (!m_NonBlocking && m_Available > kRingBufferBlocksAhead * m_BlockSize)
    {
        // Discard needs m_Mutex before it can signal, so waiting with it held would block both
        // threads.
        lock.unlock();
        m_Semaphore.WaitForSignal();
        lock.lock();
    }
    length = 0;
    // Writes go on from the end of the written data; anything else gets no window.
    if (m_Closing || position < m_Discarded || position > m_Discarded + m_Available)
        return nullptr;
    const uint64_t index = (position - m_Discarded) / m_BlockSize;
    const uint64_t offset = (position - m_Discarded) % m_BlockSize;
    // The position is at most the end of the data, so one more block is enough.
    if (index >= m_Active.size())
    {
        uint8_t* block;
        if (!m_Free.empty())
        {
            block = m_Free.back();
            m_Free.pop_back();
        }
        else
        {
            block = static_cast<uint8_t*>(AllocateLabelled(m_BlockSize, kBlockAlignment, GetMemoryLabel(), kAllocateOptionNone, __FILE__, __LINE__));
        }
        m_Active.push_back(block);
    }
    length = m_BlockSize - offset;
    return m_Active[index] + offset;
}

uint64_t RingBufferMemoryFileData::Write(uint64_t position, uint64_t size, const void* data)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Closing)
            return 0;
        // Keeps the destructor from freeing blocks while the copy below runs without the lock.
        ++m_Writers;
    }
    const uint8_t* in = static_cast<const uint8_t*>(data);
    uint64_t done = 0;
    while (done < size)
    {
        uint64_t length = 0;
        uint8_t* window = GetWriteWindow(position + done, length);
        if (window == nullptr || length == 0)
            break;
        const uint64_t n = std::min(length, size - done);
        std::memcpy(window, in + done, n);
        done += n;
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Published after the copy, so the consumer cannot reach bytes still being written.
        // m_Discarded is read again because Discard may have moved it meanwhile.
        m_Available = std::max(m_Available, position + done - m_Discarded);
    }
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (--m_Writers == 0)
        m_WritersGone.notify_all();
    return done;
}

uint64_t RingBufferMemoryFileData::Read(uint64_t position, uint64_t size, void* buffer)
{
    uint8_t* out = static_cast<uint8_t*>(buffer);
    uint64_t done = 0;
    while (done < size)
    {
        const uint8_t* source;
        uint64_t n;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            const uint64_t at = position + done;
            // Stops at data already discarded or not yet written; a short count is returned
            // instead of waiting for the producer.
            if (at < m_Discarded || at >= m_Discarded + m_Available)
                break;
            const uint64_t index = (at - m_Discarded) / m_BlockSize;
            const uint64_t offset = (at - m_Discarded) % m_BlockSize;
            n = std::min({size - done, m_BlockSize - offset, m_Discarded + m_Available - at});
            source = m_Active[index] + offset;
        }
        // Copying outside the lock relies on Discard being called by the consumer itself, as a
        // recycled block could be refilled during the copy.
        std::memcpy(out + done, source, n);
        done += n;
    }
    return done;
}

void RingBufferMemoryFileData::Discard(uint64_t position)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    size_t released = 0;
    // Requiring a full block of data spares the tail block the producer may be filling. The
    // position test is strict: with 1024-byte blocks, m_Discarded 0 and 3000 bytes available,
    // Discard(2048) releases one block, not two.
    while (released < m_Active.size() && m_Discarded + m_BlockSize < position && m_Available >= m_BlockSize)
    {
        m_Free.push_back(m_Active[released]);
        ++released;
        m_Discarded += m_BlockSize;
        m_Available -= m_BlockSize;
    }
    if (released == 0)
        return;
    m_Active.erase(m_Active.begin(), m_Active.begin() + static_cast<std::ptrdiff_t>(released));
    if (!m_NonBlocking)
        m_Semaphore.Signal();
}

void RingBufferMemoryFileData::SetBlocking(bool blocking)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (!blocking)
    {
        m_NonBlocking = true;
        m_Semaphore.Signal();
        return;
    }
    m_Semaphore.Reset();
    // Once the destructor has begun, blocking stays off, or a producer could wait with nobody left
    // to signal it.
    if (!m_Closing)
        m_NonBlocking = false;
}

uint64_t RingBufferMemoryFileData::GetSize()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Discard moves bytes from one term to the other, so releasing blocks does not change the
    // size.
    return m_Discarded + m_Available;
}

// ---------------------------------------------------------------------------------------------
// MemoryFile

MemoryFile::MemoryFile(int32_t label, MemoryFileData* data, FilePermission permission)
    : m_Data(data), m_Permission(permission), m_Label(label)
{
    // Shared data gains a reference, while new data keeps the one it was created with; either way
    // Close has one to release.
    if (m_Data != nullptr)
        m_Data->AddRef();
    else
        m_Data = PALVO_NEW(MultiBlocksMemoryFileData, label, label);
}

MemoryFile::~MemoryFile()
{
    Close();
}

bool MemoryFile::Close()
{
    if (m_Data != nullptr)
        m_Data->Release();
    // Cleared so that a second Close, such as the destructor's, releases nothing, and later reads
    // and writes return false.
    m_Data = nullptr;
    return true;
}

bool MemoryFile::ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    if (m_Data == nullptr || (m_Permission != kReadPermission && m_Permission != kReadWritePermission))
        return false;
    if (bytesRead != nullptr)
        *bytesRead = 0;
    // Reading at or past the end succeeds with zero bytes and leaves m_Position alone.
    if (position >= m_Data->GetSize())
        return true;
    const uint64_t n = m_Data->Read(position, size, buffer);
    if (bytesRead != nullptr)
        *bytesRead = n;
    // A positioned read moves the file position too, so a following Read goes on from here.
    m_Position = position + n;
    return true;
}

bool MemoryFile::Read(uint64_t size, void* buffer, uint64_t* bytesRead)
{
    return ReadAt(m_Position, size, buffer, bytesRead);
}

bool MemoryFile::WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    if (m_Data == nullptr || m_Permission == kReadPermission)
        return false;
    // A short write still returns true, so callers must compare bytesWritten with the size they
    // asked for.
    const uint64_t n = m_Data->Write(position, size, data);
    if (bytesWritten != nullptr)
        *bytesWritten = n;
    m_Position = position + n;
    return true;
}

bool MemoryFile::Write(uint64_t size, const void* data, uint64_t* bytesWritten)
{
    return WriteAt(m_Position, size, data, bytesWritten);
}

bool MemoryFile::Seek(int64_t offset, FileOrigin origin)
{
    const uint64_t size = Size();
    uint64_t target;
    // An offset from the end counts backwards: 10 in a file of 100 bytes gives 90.
    if (origin == kEnd)
        target = size - static_cast<uint64_t>(offset);
    else if (origin == kCurrent)
        target = m_Position + static_cast<uint64_t>(offset);
    else
        target = static_cast<uint64_t>(offset);
    // Also catches moves before the start: from position 50, an offset of -60 wraps to a huge
    // unsigned value. The end itself is allowed.
    if (target > size)
        return false;
    m_Position = target;
    return true;
}

bool MemoryFile::SetLength(uint64_t length)
{
    if (m_Data == nullptr || m_Permission == kReadPermission)
        return false;
    // m_Position is not adjusted, so after a cut it may lie past the end, where Read returns no
    // bytes.
    m_Data->SetSize(length);
    return true;
}

uint64_t MemoryFile::Size()
{
    return m_Data != nullptr ? m_Data->GetSize() : 0;
}

FileEntry CreateMemoryFileEntry(int32_t label, FilePermission permission, void* buffer, uint64_t size, bool takeOwnership)
{
    SingleBlockMemoryFileData* data = PALVO_NEW(SingleBlockMemoryFileData, label, label, buffer, size, takeOwnership);
    MemoryFile* file = PALVO_NEW(MemoryFile, label, label, data, permission);
    // The file took its own reference, so dropping this one leaves the storage to live as long as
    // the file holds it.
    data->Release();
    return CreateFileEntryForFile(label, file, true);
}
