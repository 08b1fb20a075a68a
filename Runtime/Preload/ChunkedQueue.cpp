#include "Runtime/Preload/ChunkedQueue.h"

#include <cstring>
#include <new>

#include "Runtime/Core/Allocator/MemoryManager.h"

// The producer writes an item and then publishes it by raising `written`; it links `next` only
// after the chunk is full and the new chunk is ready, and never touches a chunk again once it has
// linked its successor. The consumer alone reads `read`.
struct ChunkedQueue::Chunk
{
    std::atomic<Chunk*> next{nullptr};
    std::atomic<size_t> written{0};
    size_t read = 0;
    size_t capacity = 0;

    uint8_t* Items() { return reinterpret_cast<uint8_t*>(this + 1); }
};

ChunkedQueue::ChunkedQueue(size_t itemSize, size_t firstChunkBytes, int32_t memoryLabel)
    : m_ItemSize(itemSize == 0 ? 1 : itemSize), m_Label(memoryLabel)
{
    m_FirstChunkItems = firstChunkBytes / m_ItemSize;
    if (m_FirstChunkItems == 0)
        m_FirstChunkItems = 1;
    m_Head = m_Tail = NewChunk(m_FirstChunkItems);
}

ChunkedQueue::~ChunkedQueue()
{
    FreeChunks();
}

ChunkedQueue::Chunk* ChunkedQueue::NewChunk(size_t capacity)
{
    // Items follow the header, so the header keeps them aligned.
    static_assert(sizeof(Chunk) % 16 == 0, "chunk header misaligns its items");
    void* memory = PALVO_MALLOC(m_Label, sizeof(Chunk) + capacity * m_ItemSize);
    Chunk* chunk = new (memory) Chunk();
    chunk->capacity = capacity;
    m_ChunkCount.fetch_add(1, std::memory_order_acq_rel);
    m_Capacity.fetch_add(capacity, std::memory_order_acq_rel);
    return chunk;
}

void ChunkedQueue::FreeChunk(Chunk* chunk)
{
    m_ChunkCount.fetch_sub(1, std::memory_order_acq_rel);
    m_Capacity.fetch_sub(chunk->capacity, std::memory_order_acq_rel);
    chunk->~Chunk();
    PALVO_FREE(m_Label, chunk);
}

void ChunkedQueue::Push(const void* item)
{
    if (m_Tail == nullptr)
        m_Head = m_Tail = NewChunk(m_FirstChunkItems);
    Chunk* tail = m_Tail;
    size_t position = tail->written.load(std::memory_order_relaxed);
    if (position == tail->capacity)
    {
        Chunk* grown = NewChunk(m_Capacity.load(std::memory_order_relaxed));
        tail->next.store(grown, std::memory_order_release);
        m_Tail = tail = grown;
        position = 0;
    }
    std::memcpy(tail->Items() + position * m_ItemSize, item, m_ItemSize);
    tail->written.fetch_add(1, std::memory_order_release);
}

const void* ChunkedQueue::Front()
{
    for (;;)
    {
        Chunk* head = m_Head;
        if (head == nullptr)
            return nullptr;
        if (head->read < head->written.load(std::memory_order_acquire))
            return head->Items() + head->read * m_ItemSize;
        // Drained: free it once the producer has moved on, which also makes its writes visible.
        Chunk* next = head->next.load(std::memory_order_acquire);
        if (next == nullptr)
            return nullptr;
        // A successor is linked only to a full chunk; the count read above may predate the last
        // items, which are visible now.
        if (head->read < head->capacity)
            continue;
        m_Head = next;
        FreeChunk(head);
    }
}

void ChunkedQueue::Pop()
{
    if (Front() != nullptr)
        ++m_Head->read;
}

void ChunkedQueue::FreeChunks()
{
    Chunk* chunk = m_Head;
    while (chunk != nullptr)
    {
        Chunk* next = chunk->next.load(std::memory_order_acquire);
        FreeChunk(chunk);
        chunk = next;
    }
    m_Head = m_Tail = nullptr;
}
