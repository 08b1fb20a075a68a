#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Threads/Semaphore.h"

// Streams values and data blocks from one producer thread to one consumer thread through a fixed
// ring, without locks: each side publishes how far it has got, spins briefly when the other is
// behind, then sleeps on a semaphore the other side signals. The same interface also serves a
// growable buffer that is filled first and read later, and a read-only view over a finished stream.
class StreamingRingBuffer
{
public:
    enum Mode : int32_t
    {
        kModeRing = 0,
        kModeReadOnly = 1,
        kModeGrowable = 2,
    };

    // Called with 1 before a side blocks, then with 0 and its total wait time after.
    typedef void (*WaitCallback)(int starting, double totalWaitSeconds, void* userData);
    // Called while the reader spins; answering true restarts the spin count.
    typedef bool (*PollCallback)(void* userData);

    StreamingRingBuffer() = default;
    StreamingRingBuffer(Mode mode, uint32_t size) { Create(mode, size); }
    ~StreamingRingBuffer() { Destroy(); }
    StreamingRingBuffer(const StreamingRingBuffer&) = delete;
    StreamingRingBuffer& operator=(const StreamingRingBuffer&) = delete;

    void Create(Mode mode, uint32_t size);
    void CreateReadOnly(const void* memory, uint32_t size);
    void ResetGrowable();
    void Destroy();

    // Reserves room for the writer (alignment at least 4); publish with WriteSubmitData.
    void* WriteReserve(uint32_t size, uint32_t alignment = 4);
    template<class T>
    void WriteValue(const T& value)
    {
        *static_cast<T*>(WriteReserve(sizeof(T), alignof(T) < 4 ? 4 : alignof(T))) = value;
    }
    void WriteSubmitData();
    // Wakes a sleeping reader without publishing anything.
    void WakeReader();
    void WriteStreamingData(const void* data, uint32_t size, uint32_t alignment, uint32_t chunkSize);

    // Takes the next value or block (alignment at least 4); null past the end of a finished stream.
    const void* ReadData(uint32_t size, uint32_t alignment = 4);
    template<class T>
    T ReadValue()
    {
        const void* p = ReadData(sizeof(T), alignof(T) < 4 ? 4 : alignof(T));
        return p != nullptr ? *static_cast<const T*>(p) : T();
    }
    void ReadReleaseData();
    // Marks the reader's current position as a boundary: everything before it is done with. A
    // reader that must sleep for data first publishes up to there, so a writer waiting for room
    // can never wait on a reader that waits for it.
    void ReadMarkBoundary() { m_ReaderBoundary = m_Reader.lap + m_Reader.position; }
    // Copies the stream's block to destination (or skips it when none); false on a damaged stream.
    bool ReadStreamingData(void* destination, uint32_t size, uint32_t alignment, uint32_t chunkSize);

    uint32_t GetAllocatedSize() const;
    const void* GetBuffer() const { return m_Buffer; }
    uint32_t GetHalfSize() const { return m_BufferSize / 2; }
    double GetReaderWaitTime() const { return m_ReaderWaitTime; }
    double GetWriterWaitTime() const { return m_WriterWaitTime; }
    void SetReaderWaitTime(double seconds) { m_ReaderWaitTime = seconds; }
    void SetWriterWaitTime(double seconds) { m_WriterWaitTime = seconds; }
    uint32_t GetBufferSize() const { return m_BufferSize; }
    int32_t GetMode() const { return m_Mode; }
    uint32_t GetWritePosition() const { return m_Writer.position; }
    uint32_t GetReadPosition() const { return m_Reader.position; }

    void SetWriterWaitCallback(WaitCallback callback, void* userData);
    void SetReaderWaitCallback(WaitCallback callback, void* userData);
    void SetReaderPollCallback(PollCallback callback, void* userData);

private:
    struct Side
    {
        uint32_t position = 0;
        uint32_t end = 0;
        uint32_t lap = 0;
    };

    void ResetPositions();
    void HandleWriteOverflow(uint32_t& start, uint32_t& end, uint32_t size);
    bool HandleReadOverflow(uint32_t& start, uint32_t& end, uint32_t size);
    uint32_t WritableEnd() const;
    uint32_t ReadableEnd() const;

    int32_t m_Mode = kModeReadOnly;
    uint8_t* m_Buffer = nullptr;
    uint32_t m_BufferSize = 0;
    uint32_t m_GrowStep = 8192;
    uint32_t m_SpinCount = 10000;
    PlatformSemaphore m_WriterSemaphore;
    PlatformSemaphore m_ReaderSemaphore;
    std::atomic<int32_t> m_WriterWaiting{0};
    std::atomic<int32_t> m_ReaderWaiting{0};
    double m_ReaderWaitTime = 0.0;
    double m_WriterWaitTime = 0.0;
    alignas(64) std::atomic<uint32_t> m_ReaderPublished{0};
    alignas(64) std::atomic<uint32_t> m_WriterPublished{0};
    alignas(64) Side m_Reader;
    alignas(64) Side m_Writer;
    WaitCallback m_WriterWaitCallback = nullptr;
    void* m_WriterWaitUserData = nullptr;
    WaitCallback m_ReaderWaitCallback = nullptr;
    void* m_ReaderWaitUserData = nullptr;
    PollCallback m_ReaderPollCallback = nullptr;
    void* m_ReaderPollUserData = nullptr;
    bool m_OwnsBuffer = false;
    uint32_t m_ReaderBoundary = 0;
};
