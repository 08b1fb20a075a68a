/*
 * Runs one array of slots as both handle table and free list. A slot in use holds its own handle;
 * a free slot keeps its generation in the top byte and the next free index below, which Allocate
 * follows from m_FreeHead.
 */
#include "Runtime/Utilities/HandleAllocator.h"

#include "Runtime/Core/Allocator/MemoryManager.h"

HandleAllocator::HandleAllocator(int32_t label) : m_Label(label)
{
    m_Slots = static_cast<uint32_t*>(AllocateLabelled(sizeof(uint32_t), 16, m_Label, kAllocateOptionNone, __FILE__, __LINE__));
    m_Capacity = 1;
    m_Slots[0] = kIndexMask;  // reserved: index 0 is never handed out
    m_Count = 1;
    m_FreeHead = 1;
}

uint32_t HandleAllocator::Allocate()
{
    // A head equal to m_Count marks the end of the list, so one slot is appended, linked to the
    // new m_Count.
    if (m_FreeHead == m_Count)
    {
        if (m_Count == m_Capacity)
        {
            m_Capacity *= 2;
            m_Slots = static_cast<uint32_t*>(ReallocateLabelled(m_Slots, m_Capacity * sizeof(uint32_t), 16, m_Label, kAllocateOptionNone, __FILE__, __LINE__));
        }
        m_Slots[m_Count] = (m_Count + 1) & kIndexMask;
        ++m_Count;
    }
    const uint32_t index = m_FreeHead;
    const uint32_t slot = m_Slots[index];
    m_FreeHead = slot & kIndexMask;
    // Slot 1 first gives 0x01000001; freed and reused, it gives 0x02000001.
    const uint32_t generation = ((slot >> 24) + 1) & 0xFF;
    m_Slots[index] = generation << 24 | index;
    return m_Slots[index];
}

void HandleAllocator::FreeIndex(uint32_t index)
{
    m_Slots[index] = (m_Slots[index] & ~kIndexMask) | m_FreeHead;
    m_FreeHead = index;
}

bool HandleAllocator::IsValid(uint32_t handle) const
{
    const uint32_t index = handle & kIndexMask;
    return index < m_Count && m_Slots[index] == handle;
}

void HandleAllocator::FreeAll()
{
    // A free slot links to another index, so a slot holding its own index is in use.
    for (uint32_t i = 1; i < m_Count; ++i)
        if ((m_Slots[i] & kIndexMask) == i)
            FreeIndex(i);
}

void HandleAllocator::Release()
{
    if (m_Slots != nullptr)
        FreeLabelled(m_Slots, m_Label);
    m_Slots = nullptr;
    m_Count = 0;
    m_Capacity = 0;
    m_FreeHead = 0;
}
