/*
 * Loads a level in two stages: the loading thread reads its objects, and the main thread brings
 * them to life. Perform reads the shared assets and the level file, then splits the outcome in
 * two: scene objects go into m_AwakeQueue, and the other published IDs into m_ReadyIDs.
 * IntegrateMainThread works through m_ReadyIDs within a time budget, and IntegrationFinished then
 * registers and awakens the queue, after unloading the other scenes when the mode is a single
 * load. m_ReadyLock guards m_ReadyIDs and m_NextReady, which the two stages share.
 */
#include "Runtime/Preload/LoadSceneOperation.h"

#include <chrono>
#include <set>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/RuntimeScene.h"
#include "Runtime/Graphics/GlobalCallbacks.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Time/TimeManager.h"

namespace
{
constexpr int32_t kGlobalGameManagerClassID = 6;
constexpr int32_t kAssetClassIDs[] = {21, 213, 27, 43, 74};  // Material, Sprite, Texture, Mesh, AnimationClip
constexpr uint32_t kLoadPreallocatedNonPersistent = 1;

bool IsAssetClass(int32_t classID)
{
    for (int32_t assetClass : kAssetClassIDs)
    {
        if (Object::IsDerivedFrom(classID, assetClass))
            return true;
    }
    return false;
}

// A steady clock never goes back, so a change of the system time cannot stretch or cut short the
// integration budget.
double NowMilliseconds()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}
}

LoadSceneOperation::LoadSceneOperation(RuntimeScene* scene, const std::string& levelPath, int32_t mode, bool mustCompleteNextFrame)
    : m_Scene(scene), m_LevelPath(levelPath), m_Mode(mode), m_MustCompleteNextFrame(mustCompleteNextFrame), m_AwakeQueue(kMemSerialization)
{
}

void LoadSceneOperation::Perform()
{
    PersistentManager& pm = GetPersistentManager();
    const std::string& sharedAssetsPath = m_Scene->GetAssetPath();

    // An error is only logged; the load goes on with whatever the file still yields.
    const std::string error = pm.GetLoadError(m_LevelPath);
    if (!error.empty())
        ErrorString(error.c_str());

    std::vector<int64_t> localIDs;
    std::vector<int32_t> classIDs;
    pm.GetLocalIDsAndClassIDsOfFile(m_LevelPath, localIDs, classIDs);
    // Global managers are loaded once at start-up, never from a level.
    std::vector<int64_t> wanted;
    // These index `wanted`, not `localIDs`, because the loader's instance IDs come back parallel
    // to `wanted`. For a file holding a global manager, a scene object and a texture, `wanted` has
    // two entries and the only position is 0.
    std::vector<size_t> sceneObjectPositions;
    for (size_t i = 0; i < localIDs.size(); ++i)
    {
        if (Object::IsDerivedFrom(classIDs[i], kGlobalGameManagerClassID))
            continue;
        if (!IsAssetClass(classIDs[i]))
            sceneObjectPositions.push_back(wanted.size());
        wanted.push_back(localIDs[i]);
    }

    float progress = 0.0f;
    LoadProgress record;
    record.destination = &progress;
    record.weight = 0.9f;
    record.total = static_cast<float>(wanted.size());

    std::vector<int32_t> published;
    if (!sharedAssetsPath.empty())
    {
        pm.LoadFileCompletelyThreaded(sharedAssetsPath, nullptr, nullptr, -1, 0, &record);
        pm.PublishLoadingInstanceIDs(published);
    }

    // An entry that is still 0 after the load has no object and is left out of the awake queue
    // below.
    std::vector<int32_t> instanceIDs(wanted.size(), 0);
    if (!wanted.empty())
        pm.LoadFileCompletelyThreaded(m_LevelPath, wanted.data(), instanceIDs.data(), static_cast<int>(wanted.size()),
                                      kLoadPreallocatedNonPersistent, &record);
    std::vector<int32_t> sceneObjects;
    for (size_t position : sceneObjectPositions)
    {
        if (instanceIDs[position] != 0)
            sceneObjects.push_back(instanceIDs[position]);
    }
    // Scene objects are moved before the publish below, which keeps them for AwakeScene instead of
    // the asset-by-asset integration.
    pm.MoveObjectsToAwakeQueue(sceneObjects.data(), static_cast<int>(sceneObjects.size()), m_AwakeQueue);
    pm.PublishLoadingInstanceIDs(published);

    if (!pm.IsExternalStream(m_LevelPath))
        pm.UnloadSerializedFile(m_LevelPath, true);
    if (!sharedAssetsPath.empty() && !pm.IsExternalStream(sharedAssetsPath))
        pm.UnloadSerializedFile(sharedAssetsPath, true);

    {
        Mutex::AutoLock lock(m_ReadyLock);
        m_ReadyIDs.insert(m_ReadyIDs.end(), published.begin(), published.end());
    }
    SetProgress(0.9f);
}

bool LoadSceneOperation::IntegrateMainThread(int budgetMilliseconds)
{
    PersistentManager& pm = GetPersistentManager();
    const double start = NowMilliseconds();
    // The lock is held only to copy an ID and to advance the index, not while an object is
    // activated, so Perform can append meanwhile. The budget is checked before each object: with 5
    // ms, one started at 4.9 ms still runs to its end.
    for (;;)
    {
        int32_t id = 0;
        {
            Mutex::AutoLock lock(m_ReadyLock);
            if (m_NextReady == m_ReadyIDs.size())
                break;
            id = m_ReadyIDs[m_NextReady];
        }
        if (NowMilliseconds() - start > budgetMilliseconds)
            return false;
        // Objects that could not be produced were never read: skipped.
        if (pm.FindLoadingObject(id) != nullptr)
            pm.ReadAndActivateObject(id);
        Mutex::AutoLock lock(m_ReadyLock);
        // Advanced only once the object is dealt with, so a call that ran out of time resumes at
        // the same ID.
        ++m_NextReady;
    }
    // The scene activates one frame after its assets are integrated.
    if (m_ActivationDelayTaken || GetState() != kPerformed)
        return true;
    // With Perform done and the list drained, the first call returns false here and the next one
    // returns true.
    m_ActivationDelayTaken = true;
    return false;
}

// Expects the queue to be registered already; both callers do so first. Additive modes leave the
// current level managers in place.
void LoadSceneOperation::AwakeScene()
{
    m_Scene->CollectLevelManagers(m_AwakeQueue);
    if (m_Mode != kLoadAdditive && m_Mode != kLoadAdditiveNoPlayerStep)
        m_Scene->MakeLevelManagersCurrent();
    GetGlobalCallbacks().beforeSceneAwake.Invoke(m_Scene, &m_AwakeQueue, m_Mode);
    m_AwakeQueue.AwakeAll(kDidLoadFromDisk);
    GetGlobalCallbacks().afterSceneAwake.Invoke(m_Scene, &m_AwakeQueue, m_Mode);
}

void LoadSceneOperation::ActivateSingle()
{
    RuntimeSceneManager* scenes = GetRuntimeSceneManager();
    // Objects that must survive are hidden from the unload with the don't-save flag.
    std::set<int32_t> survivors;
    scenes->CollectDontDestroyOnLoadObjects(survivors);
    std::vector<int32_t> marked;
    for (int32_t id : survivors)
    {
        Object* object = ResolveInstanceID(id);
        if (object != nullptr && (object->GetHideFlags() & kHideFlagsDontSave) == 0)
        {
            object->SetHideFlags(object->GetHideFlags() | kHideFlagsDontSave);
            // Only objects flagged here are recorded, so one that already carried the flag keeps
            // it afterwards.
            marked.push_back(id);
        }
    }
    scenes->UnloadScenesExcept(m_Scene);
    for (int32_t id : marked)
    {
        // Looked up again by ID, since the object may no longer exist after the unload.
        if (Object* object = ResolveInstanceID(id))
            object->SetHideFlags(object->GetHideFlags() & ~kHideFlagsDontSave);
    }

    m_AwakeQueue.RegisterAll();
    AwakeScene();

    int32_t buildIndex = m_Scene->GetBuildIndex();
    MessageData data(kMessageDataInt, &buildIndex);
    // Sent after the awakening, so the new scene's active objects can receive it as well as the
    // survivors.
    Palvo::SendMessageToEveryActiveGameObject(kOnLevelWasLoaded, data);
    if (TimeManager* time = GetTimeManagerPtr())
        time->ResetLevelLoadTime();
}

void LoadSceneOperation::IntegrationFinished()
{
    RuntimeSceneManager* scenes = GetRuntimeSceneManager();
    scenes->PushActivatingScene(m_Scene);
    {
        Mutex::AutoLock lock(m_ReadyLock);
        std::vector<int32_t>().swap(m_ReadyIDs);
        // Reset together with the list, as the index is compared with its size.
        m_NextReady = 0;
    }
    switch (m_Mode)
    {
        case kLoadSingle:
        case kLoadFirstScene:
            ActivateSingle();
            break;
        case kLoadAdditive:
        case kLoadAdditiveNoPlayerStep:
            m_AwakeQueue.RegisterAll();
            AwakeScene();
            break;
        // An unknown mode activates nothing, yet the scene is still popped, the queue cleared and
        // the progress completed.
        default:
            break;
    }
    scenes->PopActivatingScene();
    m_AwakeQueue.Clear();
    SetProgress(1.0f);
}
