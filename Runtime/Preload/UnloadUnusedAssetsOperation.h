#pragma once

#include "Runtime/Preload/PreloadManager.h"

// Closes the files nothing needs on the loading thread, then collects the unused objects on the
// main thread; the loading thread waits for that before it takes the next operation.
class UnloadUnusedAssetsOperation : public PreloadManagerOperation
{
public:
    explicit UnloadUnusedAssetsOperation(bool includeManaged) : m_IncludeManaged(includeManaged) {}

    void Perform() override;
    void IntegrationFinished() override;
    bool CanFinishWithoutWaiting() override { return false; }

private:
    bool m_IncludeManaged;
};

// Queues an unused-asset collection; the caller owns one reference to it.
UnloadUnusedAssetsOperation* StartUnloadUnusedAssets(bool includeManaged);
