/*
 * Moves bytes between a writing and a reading side that each keep a private position, lap and end,
 * so a reservation or read that stays within its cached end touches no shared atomic. Crossing
 * that end leads to an overflow handler, which wraps, grows or waits and refreshes the end.
 * WriteReserve and ReadData move only the private position; WriteSubmitData and ReadReleaseData
 * publish it and wake the other side. ReadData takes no sizes from the stream, so the reader must
 * ask for the same sizes and alignments in the same order as the writer, or the two wrap at
 * different places.
 */
#include "Runtime/Threads/StreamingRingBuffer.h"

#include <chrono>
#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Logging/LogAssert.h"

namespace
{
constexpr uint32_t kChunkMarker = 1234;

// The alignment must be a power of two, since the mask clears the low bits: 13 with 4 gives 16 &
// ~3 = 16, and 16 stays 16.
uint32_t AlignUp(uint32_t value, uint32_t alignment)
{
    return (value + alignment - 1) & ~(alignment - 1);
}

void CpuPause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

double NowSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Positions are 32-bit byte counts since creation; differences are taken modulo 2^32, so the
// arithmetic stays right after 4 GiB of traffic.
uint32_t Clamp(int64_t value, uint32_t bufferSize)
{
    // A reader that wraps before the writer does gets a negative count: on lap 1024 with 1000
    // published it sees -24, which must read as nothing available.
    if (value < 0)
        return 0;
    return value > static_cast<int64_t>(bufferSize) ? bufferSize : static_cast<uint32_t>(value);
}

// Wakes the other side if it sleeps: only the thread that clears its flag signals. The flag is
// read first: it is raised only before a sleep, so a submit that finds it down leaves its cache
// line shared instead of taking it over with a locked exchange.
void WakeIfWaiting(std::atomic<int32_t>& waiting, PlatformSemaphore& semaphore)
{
    // A publisher stores its position before this load, while a sleeper raises its flag and then
    // rereads that position. Both use sequentially consistent operations, so at least one notices
    // the other and no wake-up is lost.
    if (waiting.load() != 1)
        return;
    int32_t expected = 1;
    if (waiting.compare_exchange_strong(expected, 0))
        semaphore.Signal();
}
}

void StreamingRingBuffer::Create(Mode mode, uint32_t size)
{
    Destroy();
    m_Mode = mode;
    if (size > 0)
    {
        m_Buffer = static_cast<uint8_t*>(AllocateLabelled(size, 64, kMemUtility, kAllocateOptionNone, "", __LINE__));
        m_BufferSize = m_Buffer != nullptr ? size : 0;
        m_OwnsBuffer = true;
    }
    ResetPositions();
    if (mode == kModeRing)
    {
        m_WriterSemaphore.Create();
        m_ReaderSemaphore.Create();
    }
}

void StreamingRingBuffer::CreateReadOnly(const void* memory, uint32_t size)
{
    Destroy();
    m_Mode = kModeReadOnly;
    // The const goes only to fit the member: WriteReserve refuses this mode, and m_OwnsBuffer
    // stays false so that Destroy leaves the memory to the caller, who must keep it alive.
    m_Buffer = static_cast<uint8_t*>(const_cast<void*>(memory));
    m_BufferSize = size;
    m_OwnsBuffer = false;
    ResetPositions();
}

void StreamingRingBuffer::ResetGrowable()
{
    ResetPositions();
}

void StreamingRingBuffer::Destroy()
{
    if (m_OwnsBuffer)
        FreeLabelled(m_Buffer, kMemUtility);
    m_Buffer = nullptr;
    m_BufferSize = 0;
    m_OwnsBuffer = false;
    m_WriterSemaphore.Destroy();
    m_ReaderSemaphore.Destroy();
    m_Mode = kModeReadOnly;
    ResetPositions();
}

void StreamingRingBuffer::ResetPositions()
{
    m_ReaderPublished.store(0);
    m_WriterPublished.store(0);
    m_WriterWaiting.store(0);
    m_ReaderWaiting.store(0);
    m_Reader = Side{};
    m_Writer = Side{};
    m_ReaderBoundary = 0;
    m_Writer.end = m_BufferSize;
    if (m_Mode == kModeReadOnly)
        m_Reader.end = m_BufferSize;
}

uint32_t StreamingRingBuffer::WritableEnd() const
{
    // On a 1024-byte ring with the writer on lap 1024, a reader that published 100 gives 100 -
    // 1024 + 1024, so writing may go up to offset 100. One that published 1100 is on the same lap,
    // and 1100 is cut to 1024.
    const int32_t ahead = static_cast<int32_t>(m_ReaderPublished.load() - m_Writer.lap);
    return Clamp(static_cast<int64_t>(ahead) + m_BufferSize, m_BufferSize);
}

uint32_t StreamingRingBuffer::ReadableEnd() const
{
    const int32_t ahead = static_cast<int32_t>(m_WriterPublished.load() - m_Reader.lap);
    return Clamp(ahead, m_BufferSize);
}

void StreamingRingBuffer::HandleWriteOverflow(uint32_t& start, uint32_t& end, uint32_t size)
{
    if (m_Mode == kModeGrowable)
    {
        // Alignment padding can push end past this first guess: with 18192 bytes, position 18180,
        // alignment 64 and size 10048, start is 18240 and end 28288, but newSize is 28240, so one
        // more step is added.
        uint32_t newSize = m_BufferSize + (size > m_GrowStep ? size : m_GrowStep);
        while (newSize < end)
            newSize += m_GrowStep;
        void* grown = ReallocateLabelled(m_Buffer, newSize, 16, kMemUtility, kAllocateOptionNone, "", __LINE__);
        if (grown == nullptr)
            return;
        m_Buffer = static_cast<uint8_t*>(grown);
        m_BufferSize = newSize;
        m_OwnsBuffer = true;
        m_Writer.end = newSize;
        return;
    }
    // What was written so far becomes visible first: a reader waiting for it must be able to
    // run on and free the room this writer needs.
    if (m_WriterPublished.load(std::memory_order_relaxed) != m_Writer.lap + m_Writer.position)
        WriteSubmitData();
    // A block stays in one piece, so the tail it would cross is left unused. With 1024 bytes,
    // start 1000 and size 64, end goes from 1064 to 64 and the lap grows by 1024.
    if (end > m_BufferSize)
    {
        start = 0;
        end = size;
        m_Writer.lap += m_BufferSize;
    }
    // Loaded before the end is worked out. A release that falls between the two costs a needless
    // wake at worst; in the opposite order it could go unnoticed and the writer would sleep
    // through it.
    uint32_t seen = m_ReaderPublished.load();
    m_Writer.end = WritableEnd();
    uint32_t spins = 0;
    while (m_Writer.end < end)
    {
        if (spins < m_SpinCount)
        {
            ++spins;
            CpuPause();
        }
        else
        {
            m_WriterWaiting.store(1);
            if (m_ReaderPublished.load() != seen)
                WakeIfWaiting(m_WriterWaiting, m_WriterSemaphore);  // the reader moved meanwhile: do not sleep
            WakeIfWaiting(m_ReaderWaiting, m_ReaderSemaphore);
            if (m_WriterWaitCallback != nullptr)
                m_WriterWaitCallback(1, m_WriterWaitTime, m_WriterWaitUserData);
            const double began = NowSeconds();
            m_WriterSemaphore.WaitForSignal();
            m_WriterWaitTime += NowSeconds() - began;
            if (m_WriterWaitCallback != nullptr)
                m_WriterWaitCallback(0, m_WriterWaitTime, m_WriterWaitUserData);
            spins = 0;
        }
        seen = m_ReaderPublished.load();
        m_Writer.end = WritableEnd();
    }
}

bool StreamingRingBuffer::HandleReadOverflow(uint32_t& start, uint32_t& end, uint32_t size)
{
    if (m_Mode != kModeRing)
    {
        // A finished stream: what the writer wrote (growable) or the whole view (read-only).
        m_Reader.end = m_Mode == kModeGrowable ? m_Writer.position : m_BufferSize;
        // A failed read leaves the position where it was, so a shorter read can still succeed.
        return end <= m_Reader.end;
    }
    // Mirrors the writer's wrap. If the writer has not wrapped yet, ReadableEnd gives 0 and the
    // reader waits.
    if (end > m_BufferSize)
    {
        start = 0;
        end = size;
        m_Reader.lap += m_BufferSize;
    }
    uint32_t seen = m_WriterPublished.load();
    m_Reader.end = ReadableEnd();
    uint32_t spins = 0;
    while (m_Reader.end < end)
    {
        if (spins < m_SpinCount)
        {
            ++spins;
            if (m_ReaderPollCallback != nullptr && m_ReaderPollCallback(m_ReaderPollUserData))
                spins = 0;
            else
                CpuPause();
        }
        else
        {
            // The reader alone advances this atomic while streaming, so a relaxed load is enough.
            // Data past the boundary is held back because the caller may still be using it.
            if (m_ReaderPublished.load(std::memory_order_relaxed) != m_ReaderBoundary)
            {
                m_ReaderPublished.store(m_ReaderBoundary);
                WakeIfWaiting(m_WriterWaiting, m_WriterSemaphore);
            }
            m_ReaderWaiting.store(1);
            if (m_WriterPublished.load() != seen)
                WakeIfWaiting(m_ReaderWaiting, m_ReaderSemaphore);
            WakeIfWaiting(m_WriterWaiting, m_WriterSemaphore);
            if (m_ReaderWaitCallback != nullptr)
                m_ReaderWaitCallback(1, m_ReaderWaitTime, m_ReaderWaitUserData);
            const double began = NowSeconds();
            m_ReaderSemaphore.WaitForSignal();
            m_ReaderWaitTime += NowSeconds() - began;
            if (m_ReaderWaitCallback != nullptr)
                m_ReaderWaitCallback(0, m_ReaderWaitTime, m_ReaderWaitUserData);
            spins = 0;
        }
        seen = m_WriterPublished.load();
        m_Reader.end = ReadableEnd();
    }
    return true;
}

void* StreamingRingBuffer::WriteReserve(uint32_t size, uint32_t alignment)
{
    if (alignment < 4)
        alignment = 4;
    const uint32_t alignedSize = AlignUp(size, alignment);
    // An oversized ring write is refused at once, since WritableEnd is capped at the buffer size
    // and waiting could not help.
    if (m_Mode == kModeReadOnly || (m_Mode == kModeRing && alignedSize > m_BufferSize))
    {
        ErrorString("StreamingRingBuffer: the write does not fit the buffer");
        return nullptr;
    }
    uint32_t start = AlignUp(m_Writer.position, alignment);
    uint32_t end = start + alignedSize;
    if (end > m_Writer.end)
        HandleWriteOverflow(start, end, alignedSize);
    if (end > m_BufferSize)
        return nullptr;  // a growable buffer that could not grow
    m_Writer.position = end;
    return m_Buffer + start;
}

void StreamingRingBuffer::WriteSubmitData()
{
    m_WriterPublished.store(m_Writer.lap + m_Writer.position);
    WakeIfWaiting(m_ReaderWaiting, m_ReaderSemaphore);
}

void StreamingRingBuffer::WakeReader()
{
    WakeIfWaiting(m_ReaderWaiting, m_ReaderSemaphore);
}

const void* StreamingRingBuffer::ReadData(uint32_t size, uint32_t alignment)
{
    if (alignment < 4)
        alignment = 4;
    const uint32_t alignedSize = AlignUp(size, alignment);
    if (alignedSize > m_BufferSize && m_Mode == kModeRing)
        return nullptr;
    uint32_t start = AlignUp(m_Reader.position, alignment);
    uint32_t end = start + alignedSize;
    if (end > m_Reader.end && !HandleReadOverflow(start, end, alignedSize))
        return nullptr;
    m_Reader.position = end;
    return m_Buffer + start;
}

void StreamingRingBuffer::ReadReleaseData()
{
    // The writer may overwrite everything read so far from here on, so copy out of ReadData's
    // pointers first.
    m_ReaderBoundary = m_Reader.lap + m_Reader.position;
    m_ReaderPublished.store(m_ReaderBoundary);
    WakeIfWaiting(m_WriterWaiting, m_WriterSemaphore);
}

void StreamingRingBuffer::WriteStreamingData(const void* data, uint32_t size, uint32_t alignment, uint32_t chunkSize)
{
    // A size of 10000 in chunks of 4096 goes out as 4096, 4096 and 1808 bytes, each followed by a
    // marker.
    if (chunkSize == 0)
        chunkSize = size;
    WriteValue<uint32_t>(size);
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    for (uint32_t done = 0; done < size;)
    {
        const uint32_t n = size - done < chunkSize ? size - done : chunkSize;
        void* room = WriteReserve(n, alignment);
        if (room == nullptr)
            return;
        std::memcpy(room, bytes + done, n);
        WriteValue<uint32_t>(kChunkMarker);
        // Submitting per chunk lets a block larger than the ring pass through, as the reader can
        // free one chunk while the next waits for room.
        WriteSubmitData();
        done += n;
    }
    WriteSubmitData();
}

bool StreamingRingBuffer::ReadStreamingData(void* destination, uint32_t size, uint32_t alignment, uint32_t chunkSize)
{
    if (chunkSize == 0)
        chunkSize = size;
    // Steps over the size word. The count comes from the caller, who must pass the size, alignment
    // and chunkSize used for writing.
    if (ReadData(sizeof(uint32_t)) == nullptr)
        return false;
    uint8_t* out = static_cast<uint8_t*>(destination);
    for (uint32_t done = 0; done < size;)
    {
        const uint32_t n = size - done < chunkSize ? size - done : chunkSize;
        const void* chunk = ReadData(n, alignment);
        if (chunk == nullptr)
            return false;
        if (out != nullptr)
            std::memcpy(out + done, chunk, n);
        const void* marker = ReadData(sizeof(uint32_t));
        if (marker == nullptr || *static_cast<const uint32_t*>(marker) != kChunkMarker)
            return false;
        ReadReleaseData();
        done += n;
    }
    return true;
}

uint32_t StreamingRingBuffer::GetAllocatedSize() const
{
    // For a growable buffer this is the bytes used, alignment padding included, not the capacity.
    return m_Mode == kModeGrowable ? m_Writer.position : m_BufferSize;
}

void StreamingRingBuffer::SetWriterWaitCallback(WaitCallback callback, void* userData)
{
    m_WriterWaitCallback = callback;
    m_WriterWaitUserData = userData;
}

void StreamingRingBuffer::SetReaderWaitCallback(WaitCallback callback, void* userData)
{
    m_ReaderWaitCallback = callback;
    m_ReaderWaitUserData = userData;
}

void StreamingRingBuffer::SetReaderPollCallback(PollCallback callback, void* userData)
{
    m_ReaderPollCallback = callback;
    m_ReaderPollUserData = userData;
}
