#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

// An unbounded first-in first-out queue of fixed-size items for one producer thread and one
// consumer thread, without a lock. Items live in a linked list of chunks: a push that finds the
// last chunk full appends one as large as the whole capacity so far, and the consumer frees a
// chunk it has drained once the producer has moved on to its successor.
class ChunkedQueue
{
public:
    ChunkedQueue(size_t itemSize, size_t firstChunkBytes, int32_t memoryLabel);
    ~ChunkedQueue();
    ChunkedQueue(const ChunkedQueue&) = delete;
    ChunkedQueue& operator=(const ChunkedQueue&) = delete;

    // Producer side.
    void Push(const void* item);

    // Consumer side: the oldest item (null when none is available), and removing it.
    const void* Front();
    void Pop();
    bool IsEmpty() { return Front() == nullptr; }

    // Frees every chunk; neither side may be running. A later push starts a first chunk again.
    void FreeChunks();

    // Items the chunks held now can take, and how many chunks there are.
    size_t GetCapacity() const { return m_Capacity.load(std::memory_order_acquire); }
    size_t GetChunkCount() const { return m_ChunkCount.load(std::memory_order_acquire); }

private:
    struct Chunk;
    Chunk* NewChunk(size_t capacity);
    void FreeChunk(Chunk* chunk);

    size_t m_ItemSize;
    size_t m_FirstChunkItems;
    int32_t m_Label;
    Chunk* m_Head = nullptr;  // consumer's
    Chunk* m_Tail = nullptr;  // producer's
    std::atomic<size_t> m_Capacity{0};
    std::atomic<size_t> m_ChunkCount{0};
};

// The same queue typed for a trivially copyable item.
template<class T>
class TypedChunkedQueue
{
public:
    TypedChunkedQueue(size_t firstChunkBytes, int32_t memoryLabel) : m_Queue(sizeof(T), firstChunkBytes, memoryLabel) {}

    void Push(const T& item) { m_Queue.Push(&item); }
    const T* Front() { return static_cast<const T*>(m_Queue.Front()); }
    void Pop() { m_Queue.Pop(); }
    bool IsEmpty() { return m_Queue.IsEmpty(); }
    void FreeChunks() { m_Queue.FreeChunks(); }
    size_t GetCapacity() const { return m_Queue.GetCapacity(); }
    size_t GetChunkCount() const { return m_Queue.GetChunkCount(); }

private:
    ChunkedQueue m_Queue;
};
