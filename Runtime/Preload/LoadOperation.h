#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Preload/ChunkedQueue.h"
#include "Runtime/Preload/PreloadManager.h"

class Object;
struct LoadProgress;

// Loads a list of stored objects on the loading thread and hands them to the main thread, which
// registers and wakes them a time budget at a time. Textures, meshes and animation clips are
// handed over as soon as each is read; the rest when the load ends.
class LoadOperation : public PreloadManagerOperation
{
public:
    // An asynchronous texture upload to wait for before the texture is woken.
    struct UploadItem
    {
        uint64_t fence[2];
        int32_t instanceID;
    };
    static constexpr size_t kIDQueueFirstChunkBytes = 4096;
    static constexpr size_t kUploadQueueFirstChunkBytes = 16384;

    LoadOperation();

    // Filled by the caller before the operation is queued.
    std::vector<int32_t>& GetInstanceIDs() { return m_InstanceIDs; }

    void Perform() override;
    bool IntegrateMainThread(int budgetMilliseconds) override;
    void IntegrationFinished() override;

    // Runs on the loading thread for each object read.
    void OnObjectLoaded(Object& object);

    TypedChunkedQueue<int32_t>& GetIDQueue() { return m_IDQueue; }
    TypedChunkedQueue<UploadItem>& GetUploadQueue() { return m_UploadQueue; }

protected:
    // Points a progress record at this operation: weight 0.9, OnObjectLoaded for every object.
    // The persistent manager adds each load's object count to the total itself.
    void PrepareProgress(LoadProgress& record);
    // Hands the objects the persistent manager holds read but not yet registered to the main thread.
    void PublishLoadedObjects();
    void FreeQueues();

private:
    static void ObjectLoadedCallback(Object& object, void* operation);

    std::vector<int32_t> m_InstanceIDs;
    TypedChunkedQueue<int32_t> m_IDQueue;
    TypedChunkedQueue<UploadItem> m_UploadQueue;
    float m_LoadedFraction = 0.0f;  // written by the persistent manager on the loading thread
};

static_assert(sizeof(LoadOperation::UploadItem) == 24, "upload items are 24 bytes");
