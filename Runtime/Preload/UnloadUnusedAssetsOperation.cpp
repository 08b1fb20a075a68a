/*
 * Builds and queues the operation that closes the persistent manager's streams on the loading
 * thread and then collects unused assets on the main thread.
 */
#include "Runtime/Preload/UnloadUnusedAssetsOperation.h"

#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Serialize/PersistentManager.h"

void UnloadUnusedAssetsOperation::Perform()
{
    if (PersistentManager* pm = GetPersistentManagerPtr())
        pm->UnloadStreams();
}

void UnloadUnusedAssetsOperation::IntegrationFinished()
{
    CollectUnusedAssets(m_IncludeManaged);
    SetProgress(1.0f);
}

UnloadUnusedAssetsOperation* StartUnloadUnusedAssets(bool includeManaged)
{
    UnloadUnusedAssetsOperation* operation = new UnloadUnusedAssetsOperation(includeManaged);
    // The queue retains its own reference, so the caller's stays valid after the operation has
    // finished.
    GetPreloadManager().AddToQueue(operation);
    return operation;
}
