#pragma once

// Lock-free stack and queue. Every change of a stack's top or a queue's head is one 16-byte
// compare-and-swap of the pointer and a tag that grows by one, so that a node taken and put back
// in between is noticed. Nodes must stay valid memory while any thread may still read their link:
// users keep them in free lists and never give them back to the system while the structure lives.

#include <cstdint>

#include "Runtime/Threads/TaggedPair.h"

struct AtomicStackNode
{
    AtomicStackNode* next;
};

// A queue node: the link, then three words of payload.
struct AtomicNode
{
    AtomicNode* next;
    void* data[3];
};

// Links are read by threads that may have lost a race for the node, so they are always accessed
// atomically.
template<class Node>
inline Node* AtomicNodeLink(const Node* node)
{
    return __atomic_load_n(&node->next, __ATOMIC_ACQUIRE);
}

template<class Node>
inline void SetAtomicNodeLink(Node* node, Node* next)
{
    __atomic_store_n(&node->next, next, __ATOMIC_RELEASE);
}

class alignas(16) AtomicStack
{
public:
    AtomicStack() { m_Top.pointer = nullptr; m_Top.tag = 0; }

    bool IsEmpty() const { return TaggedPairPointer(m_Top) == nullptr; }
    void Push(AtomicStackNode* node) { PushAll(node, node); }
    void PushAll(AtomicStackNode* first, AtomicStackNode* last);
    AtomicStackNode* Pop();
    AtomicStackNode* PopAll();
    uint64_t GetTag() const { return TaggedPairTag(m_Top); }

private:
    TaggedPair m_Top;
};

class alignas(16) AtomicQueue
{
public:
    // The queue starts with its dummy node.
    explicit AtomicQueue(AtomicNode* dummy);

    bool IsEmpty() const;
    void Enqueue(AtomicNode* node) { EnqueueAll(node, node); }
    void EnqueueAll(AtomicNode* first, AtomicNode* last);
    // Hands out the former head node carrying the payload of the node that was dequeued; that node
    // stays in the queue as the new dummy.
    AtomicNode* Dequeue();
    AtomicNode* GetDummy() const { return static_cast<AtomicNode*>(TaggedPairPointer(m_Head)); }

private:
    TaggedPair m_Head;
    AtomicNode* m_Tail;
};

// 16 bytes under the label Thread, zeroed.
AtomicStack* CreateAtomicStack();
void DestroyAtomicStack(AtomicStack* stack);
// The queue and its first dummy node, under the label Thread; destroying frees the dummy, then the queue.
AtomicQueue* CreateAtomicQueue();
void DestroyAtomicQueue(AtomicQueue* queue);
