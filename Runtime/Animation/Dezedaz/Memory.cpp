/*
 * Serves memory in two ways: straight from the engine's labelled heap, or by moving a cursor
 * through a chain of blocks. The chain hands out memory from its last block, and a request that
 * doesn't fit opens a new block and abandons the old one's remainder. Its pointers stay valid
 * until Release or the destructor frees the whole chain.
 */
#include "Runtime/Animation/Dezedaz/Memory.h"

#include <algorithm>

#include "Runtime/Core/Allocator/MemoryManager.h"

namespace dezedaz
{
namespace memory
{
void* DezedazAllocator::Allocate(size_t size, size_t alignment)
{
    return AllocateLabelled(size, alignment, m_Label, kAllocateOptionNone, __FILE__, __LINE__);
}

void DezedazAllocator::Deallocate(void* pointer)
{
    if (pointer != nullptr)
        FreeLabelled(pointer, m_Label);
}

ChainedAllocator::Block* ChainedAllocator::NewBlock(size_t capacity)
{
    // Every block is asked for with the header and the alignment slack beyond its capacity, so
    // what is handed out never passes the block.
    if (capacity > SIZE_MAX - kBlockOverhead)
        return nullptr;
    void* memory = AllocateLabelled(capacity + kBlockOverhead, 16, kMemAnimation, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
    if (memory == nullptr)
        return nullptr;
    Block* block = static_cast<Block*>(memory);
    block->next = nullptr;
    const uintptr_t afterHeader = reinterpret_cast<uintptr_t>(block) + sizeof(Block);
    // With a 24-byte header and a block at address 4096, the header ends at 4120 and data starts
    // at 4128.
    block->data = reinterpret_cast<uint8_t*>((afterHeader + 15) & ~uintptr_t(15));
    block->capacity = capacity;
    if (m_Last != nullptr)
        m_Last->next = block;
    else
        m_First = block;
    m_Last = block;
    m_Cursor = block->data;
    return block;
}

void* ChainedAllocator::Allocate(size_t size, size_t alignment)
{
    if (m_First == nullptr && NewBlock(m_BlockSize) == nullptr)
        return nullptr;
    const size_t slack = alignment - 1;
    const size_t used = static_cast<size_t>(m_Cursor - m_Last->data);
    if (size > SIZE_MAX - slack || m_Last->capacity < used || m_Last->capacity - used < size + slack)
    {
        if (NewBlock(std::max(m_BlockSize, size + slack)) == nullptr)
            return nullptr;
    }
    // Negating the unsigned address gives the padding to the next boundary: a cursor ending in 4
    // at alignment 16 gives (0 - 4) & 15 = 12.
    const uintptr_t cursor = reinterpret_cast<uintptr_t>(m_Cursor);
    uint8_t* aligned = reinterpret_cast<uint8_t*>(cursor + ((0 - cursor) & slack));
    m_Cursor = aligned + size;
    return aligned;
}

void ChainedAllocator::Reserve(size_t size)
{
    if (size == 0)
        return;
    NewBlock(m_First == nullptr ? size : std::max(size, m_BlockSize));
}

void ChainedAllocator::Release()
{
    for (Block* block = m_First; block != nullptr;)
    {
        // Read before the free, because the link lives inside the block.
        Block* next = block->next;
        FreeLabelled(block, kMemAnimation);
        block = next;
    }
    // Back to the empty state, so the next Allocate starts a fresh chain.
    m_First = m_Last = nullptr;
    m_Cursor = nullptr;
}
}  // namespace memory
}  // namespace dezedaz
