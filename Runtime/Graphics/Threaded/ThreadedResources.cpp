/*
 * Makes and destroys the vertex declaration proxies the client hands out, and moves finished
 * streams from a pending to a completed list under a mutex.
 */
#include "Runtime/Graphics/Threaded/ThreadedResources.h"

#include <algorithm>
#include <vector>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/MainThread.h"
#include "Runtime/Core/Mutex.h"

// The layout is not used here: the new proxy starts without a real declaration.
VertexDeclaration* ThreadedVertexDeclarationCache::CreateVertexDeclaration(const VertexChannelLayout&)
{
    return PALVO_NEW(ThreadedVertexDeclaration, kMemGfxThread);
}

void ThreadedVertexDeclarationCache::DestroyVertexDeclaration(VertexDeclaration* declaration)
{
    PALVO_DELETE(static_cast<ThreadedVertexDeclaration*>(declaration), kMemGfxThread);
}

namespace
{
struct CompletionRegistry
{
    Mutex mutex;
    std::vector<const void*> pending;
    std::vector<const void*> completed;
};

CompletionRegistry& GetCompletionRegistry()
{
    static CompletionRegistry registry;
    return registry;
}
}

// Does nothing for a stream that is not pending. One call moves one entry, so a pointer pending
// twice needs two calls.
void CompleteStream(const void* stream)
{
    if (CurrentThreadIsMainThread())
        return;
    CompletionRegistry& registry = GetCompletionRegistry();
    Mutex::AutoLock lock(registry.mutex);
    auto found = std::find(registry.pending.begin(), registry.pending.end(), stream);
    if (found == registry.pending.end())
        return;
    registry.completed.push_back(stream);
    registry.pending.erase(found);
}
