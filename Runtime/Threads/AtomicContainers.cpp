/*
 * Implements a lock-free stack and queue whose shared pointers change by atomic compare-and-swap
 * or exchange, with a retry when a compare-and-swap loses a race. The stack links its nodes newest
 * first. The queue keeps one dummy node at its head: producers swap the tail and then link, while
 * consumers advance the head. The create functions allocate and construct, and the destroy
 * functions undo both.
 */
#include "Runtime/Threads/AtomicContainers.h"

#include <new>

#include "Runtime/Core/Allocator/MemoryManager.h"

void AtomicStack::PushAll(AtomicStackNode* first, AtomicStackNode* last)
{
    for (;;)
    {
        const TaggedPair top = TaggedPairLoad(m_Top);
        // The chain is joined to the old top before it is published, so no thread sees a loose
        // end. Pushing A-B onto C at tag 5 gives A-B-C at tag 6.
        SetAtomicNodeLink(last, static_cast<AtomicStackNode*>(top.pointer));
        if (TaggedPairCompareAndSwap(m_Top, top, TaggedPair{first, top.tag + 1}))
            return;
    }
}

AtomicStackNode* AtomicStack::Pop()
{
    for (;;)
    {
        const TaggedPair top = TaggedPairLoad(m_Top);
        AtomicStackNode* node = static_cast<AtomicStackNode*>(top.pointer);
        if (node == nullptr)
            return nullptr;
        // The link read here may be stale. If others popped A and B and put A back, the tag went
        // from 7 to 10, so the swap fails and the old link to B is not installed.
        if (TaggedPairCompareAndSwap(m_Top, top, TaggedPair{AtomicNodeLink(node), top.tag + 1}))
            return node;
    }
}

AtomicStackNode* AtomicStack::PopAll()
{
    for (;;)
    {
        const TaggedPair top = TaggedPairLoad(m_Top);
        if (top.pointer == nullptr)
            return nullptr;
        if (TaggedPairCompareAndSwap(m_Top, top, TaggedPair{nullptr, top.tag + 1}))
            return static_cast<AtomicStackNode*>(top.pointer);
    }
}

AtomicQueue::AtomicQueue(AtomicNode* dummy)
{
    SetAtomicNodeLink(dummy, static_cast<AtomicNode*>(nullptr));
    m_Head.pointer = dummy;
    m_Head.tag = 0;
    m_Tail = dummy;
}

bool AtomicQueue::IsEmpty() const
{
    return AtomicNodeLink(static_cast<const AtomicNode*>(TaggedPairPointer(m_Head))) == nullptr;
}

void AtomicQueue::EnqueueAll(AtomicNode* first, AtomicNode* last)
{
    SetAtomicNodeLink(last, static_cast<AtomicNode*>(nullptr));
    // The exchange gives each producer a different predecessor. Until the next line links it,
    // Dequeue can meet a null link and report empty. The null link above must come first, because
    // another producer may link to last at once.
    AtomicNode* previous = __atomic_exchange_n(&m_Tail, last, __ATOMIC_ACQ_REL);
    SetAtomicNodeLink(previous, first);
}

namespace
{
// The payload of a node that another consumer may already have taken and handed out: the copy is
// used only when the following compare-and-swap proves the node was still next, so a racing write
// to it is harmless and is kept out of the race detector's view.
__attribute__((noinline, no_sanitize("thread"))) void CopyPayload(void** out, const AtomicNode* node)
{
    const volatile void* const* source = const_cast<const volatile void* const*>(node->data);
    out[0] = const_cast<void*>(source[0]);
    out[1] = const_cast<void*>(source[1]);
    out[2] = const_cast<void*>(source[2]);
}
}

AtomicNode* AtomicQueue::Dequeue()
{
    for (;;)
    {
        const TaggedPair head = TaggedPairLoad(m_Head);
        AtomicNode* dummy = static_cast<AtomicNode*>(head.pointer);
        AtomicNode* next = AtomicNodeLink(dummy);
        if (next == nullptr)
            return nullptr;
        void* payload[3];
        // Copied before the swap, since afterwards next is the dummy and another consumer may hand
        // it out and overwrite its data.
        CopyPayload(payload, next);
        if (TaggedPairCompareAndSwap(m_Head, head, TaggedPair{next, head.tag + 1}))
        {
            dummy->data[0] = payload[0];
            dummy->data[1] = payload[1];
            dummy->data[2] = payload[2];
            return dummy;
        }
    }
}

AtomicStack* CreateAtomicStack()
{
    void* memory = AllocateLabelled(sizeof(AtomicStack), 16, kMemThread, kAllocateOptionNone, __FILE__, __LINE__);
    return new (memory) AtomicStack();
}

void DestroyAtomicStack(AtomicStack* stack)
{
    if (stack == nullptr)
        return;
    stack->~AtomicStack();
    FreeLabelled(stack, kMemThread);
}

AtomicQueue* CreateAtomicQueue()
{
    void* memory = AllocateLabelled(sizeof(AtomicQueue), 16, kMemThread, kAllocateOptionNone, __FILE__, __LINE__);
    AtomicNode* dummy = static_cast<AtomicNode*>(AllocateLabelled(sizeof(AtomicNode), 16, kMemThread, kAllocateOptionNone, __FILE__, __LINE__));
    dummy->data[0] = dummy->data[1] = dummy->data[2] = nullptr;
    return new (memory) AtomicQueue(dummy);
}

// Frees just the current dummy, so the owner must dequeue everything else first.
void DestroyAtomicQueue(AtomicQueue* queue)
{
    if (queue == nullptr)
        return;
    FreeLabelled(queue->GetDummy(), kMemThread);
    queue->~AtomicQueue();
    FreeLabelled(queue, kMemThread);
}
