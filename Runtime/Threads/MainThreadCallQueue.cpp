/*
 * Carries calls from other threads to the main thread through a lock-free queue, reusing nodes
 * through a stack of spares. Enqueue takes a spare node or allocates one; RunMainThreadCalls makes
 * and destroys each call, then returns the node to the spares.
 */
#include "Runtime/Threads/MainThreadCallQueue.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/InitCleanup.h"
#include "Runtime/Threads/AtomicContainers.h"

namespace
{
constexpr int kSpareNodes = 8;

AtomicNode* NewNode()
{
    return static_cast<AtomicNode*>(AllocateLabelled(sizeof(AtomicNode), 16, kMemMessageLoop, kAllocateOptionNone, __FILE__, __LINE__));
}

void DestroyCall(void* call)
{
    PALVO_DELETE(static_cast<MainThreadCall*>(call), kMemMessageLoop);
}

StaticObject<MainThreadCallQueue> s_MainThreadCallQueue("", "", kMemMessageLoop, 16, kStaticObjectCreateAtStartup);
}

MainThreadCallQueue::MainThreadCallQueue()
    : m_Queue(CreateAtomicQueue()), m_Spare(CreateAtomicStack())
{
    // The cast works because both node types begin with their link.
    for (int i = 0; i < kSpareNodes; ++i)
        m_Spare->Push(reinterpret_cast<AtomicStackNode*>(NewNode()));
}

MainThreadCallQueue::~MainThreadCallQueue()
{
    while (AtomicNode* node = m_Queue->Dequeue())
    {
        DestroyCall(node->data[0]);
        FreeLabelled(node, kMemMessageLoop);
    }
    while (AtomicStackNode* node = m_Spare->Pop())
        FreeLabelled(node, kMemMessageLoop);
    DestroyAtomicQueue(m_Queue);
    DestroyAtomicStack(m_Spare);
}

void MainThreadCallQueue::Enqueue(MainThreadCall* call)
{
    AtomicNode* node = reinterpret_cast<AtomicNode*>(m_Spare->Pop());
    if (node == nullptr)
        node = NewNode();
    node->data[0] = call;
    node->data[1] = nullptr;
    node->data[2] = nullptr;
    m_Queue->Enqueue(node);
}

bool MainThreadCallQueue::IsEmpty() const
{
    return m_Queue->IsEmpty();
}

void RunMainThreadCalls(MainThreadCallQueue& queue)
{
    // Runs until the queue looks empty, so a call queued by a running call is made in the same
    // pass.
    while (AtomicNode* node = queue.m_Queue->Dequeue())
    {
        MainThreadCall* call = static_cast<MainThreadCall*>(node->data[0]);
        call->Call();
        DestroyCall(call);
        // Nodes are not freed here, so the spares can grow past the initial eight after a backlog.
        queue.m_Spare->Push(reinterpret_cast<AtomicStackNode*>(node));
    }
}

MainThreadCallQueue* GetMainThreadCallQueue()
{
    return s_MainThreadCallQueue.Peek();
}
