#include "Runtime/Preload/LoadOperation.h"

#include "Platform/System/PlatformSystem.h"
#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Preload/PreloadHooks.h"
#include "Runtime/Serialize/PersistentManager.h"

namespace
{
// Texture, Mesh, AnimationClip: woken while the rest of the load goes on.
constexpr int32_t kEarlyIntegratedClassIDs[] = {27, 43, 74};

double LoadNowMilliseconds()
{
    return PalvoGetTimeSinceStartup() * 1000.0;
}

bool IsUploadComplete(const LoadOperation::UploadItem& item)
{
    // A fence of two zero words stands for no upload.
    const void* command = reinterpret_cast<const void*>(static_cast<uintptr_t>(item.fence[0]));
    const PreloadHooks& hooks = GetPreloadHooks();
    return hooks.isUploadDone == nullptr || hooks.isUploadDone(command, static_cast<uint32_t>(item.fence[1]));
}
}

LoadOperation::LoadOperation()
    : m_IDQueue(kIDQueueFirstChunkBytes, kMemSerialization), m_UploadQueue(kUploadQueueFirstChunkBytes, kMemSerialization)
{
}

void LoadOperation::PrepareProgress(LoadProgress& record)
{
    m_LoadedFraction = 0.0f;
    record.destination = &m_LoadedFraction;
    record.weight = 0.9f;
    record.callbacks.emplace_back(&LoadOperation::ObjectLoadedCallback, this);
}

void LoadOperation::ObjectLoadedCallback(Object& object, void* operation)
{
    LoadOperation& self = *static_cast<LoadOperation*>(operation);
    // Each load adds its count to the total as it starts, so the fraction can dip: the
    // operation's progress only ever rises.
    if (self.m_LoadedFraction > self.GetProgress())
        self.SetProgress(self.m_LoadedFraction);
    self.OnObjectLoaded(object);
}

void LoadOperation::OnObjectLoaded(Object& object)
{
    // A texture whose pixels are uploaded in the background is woken again once they are up.
    uint32_t completionValue = 0;
    const PreloadHooks& hooks = GetPreloadHooks();
    if (const void* command = hooks.textureUploadCommand != nullptr ? hooks.textureUploadCommand(&object, completionValue) : nullptr)
        m_UploadQueue.Push(UploadItem{{static_cast<uint64_t>(reinterpret_cast<uintptr_t>(command)), completionValue}, object.GetInstanceID()});
    for (int32_t classID : kEarlyIntegratedClassIDs)
    {
        if (object.IsDerivedFromClassID(classID))
        {
            m_IDQueue.Push(object.GetInstanceID());
            return;
        }
    }
}

void LoadOperation::PublishLoadedObjects()
{
    std::vector<int32_t> published;
    GetPersistentManager().PublishLoadingInstanceIDs(published);
    for (int32_t id : published)
        m_IDQueue.Push(id);
}

void LoadOperation::Perform()
{
    if (GetPreloadHooks().incrementSubstanceLoadCount != nullptr)
        GetPreloadHooks().incrementSubstanceLoadCount();
    PersistentManager& pm = GetPersistentManager();
    LoadProgress record;
    PrepareProgress(record);
    pm.Lock();
    if (!m_InstanceIDs.empty())
        pm.LoadObjectsThreaded(m_InstanceIDs.data(), static_cast<int>(m_InstanceIDs.size()), &record);
    PublishLoadedObjects();
    pm.Unlock();
    std::vector<int32_t>().swap(m_InstanceIDs);
    SetProgress(1.0f);
}

bool LoadOperation::IntegrateMainThread(int budgetMilliseconds)
{
    PersistentManager& pm = GetPersistentManager();
    const double start = LoadNowMilliseconds();
    const auto timeLeft = [&] { return LoadNowMilliseconds() - start <= budgetMilliseconds; };

    // Objects that were never read completely are skipped by the activation.
    while (const int32_t* id = m_IDQueue.Front())
    {
        if (!timeLeft() || !pm.TryLockIntegration())
            return false;
        pm.ActivateLoadedObject(*id);
        m_IDQueue.Pop();
    }
    while (const UploadItem* item = m_UploadQueue.Front())
    {
        // Later items wait behind a texture whose upload is still running.
        if (!timeLeft() || !IsUploadComplete(*item) || !pm.TryLockIntegration())
            return false;
        pm.ActivateLoadedObject(item->instanceID);
        m_UploadQueue.Pop();
    }
    // Loaded procedural materials finish generating before the load reports done.
    const PreloadHooks& hooks = GetPreloadHooks();
    return m_IDQueue.IsEmpty() && m_UploadQueue.IsEmpty() && !(hooks.substancesBusy != nullptr && hooks.substancesBusy());
}

void LoadOperation::FreeQueues()
{
    m_IDQueue.FreeChunks();
    m_UploadQueue.FreeChunks();
}

void LoadOperation::IntegrationFinished()
{
    FreeQueues();
}
