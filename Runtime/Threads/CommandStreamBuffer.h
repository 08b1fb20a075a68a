#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Threads/StreamingRingBuffer.h"

// The byte stream between the threaded graphics client and its worker: the ring between the two
// threads, a growable buffer while a display list is recorded, and a read-only view over a
// recorded list. Items are reserved one by one at 4-byte alignment (8 for items that hold
// addresses or 64-bit values); the stream carries no lengths, so both sides must reserve the same.
class CommandStreamBuffer : public StreamingRingBuffer
{
public:
    static constexpr uint32_t kChunkSize = 4096;

    using StreamingRingBuffer::StreamingRingBuffer;

    uint32_t GetHalfCapacity() const { return GetBufferSize() / 2; }

    // Alignment of a stream item of type T: 8 when it holds 8-byte fields, else 4.
    template<class T>
    static constexpr uint32_t ItemAlignment()
    {
        return alignof(T) >= 8 ? 8u : 4u;
    }

    template<class T>
    void WriteItem(const T& value)
    {
        std::memcpy(WriteReserve(sizeof(T), ItemAlignment<T>()), &value, sizeof(T));
    }
    template<class T>
    T ReadItem()
    {
        T value;
        std::memcpy(static_cast<void*>(&value), ReadData(sizeof(T), ItemAlignment<T>()), sizeof(T));
        return value;
    }
    // An array of count elements at the current position (the alignment of one element).
    template<class T>
    void WriteArray(const T* elements, size_t count, uint32_t alignment = ItemAlignment<T>())
    {
        if (count == 0)
            return;
        std::memcpy(WriteReserve(static_cast<uint32_t>(sizeof(T) * count), alignment), elements, sizeof(T) * count);
    }
    template<class T>
    const T* ReadArray(size_t count, uint32_t alignment = ItemAlignment<T>())
    {
        if (count == 0)
            return nullptr;
        return static_cast<const T*>(ReadData(static_cast<uint32_t>(sizeof(T) * count), alignment));
    }

    // Payload in 4,096-byte chunks, each followed by the marker word; submitted chunk by chunk.
    void WriteChunked(const void* data, size_t size) { WriteStreamingData(data, static_cast<uint32_t>(size), 4, kChunkSize); }
    // A null destination consumes the bytes without copying.
    void ReadChunked(void* destination, size_t size) { ReadStreamingData(destination, static_cast<uint32_t>(size), 4, kChunkSize); }
};
