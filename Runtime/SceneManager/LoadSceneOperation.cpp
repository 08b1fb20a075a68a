/*
 * Loads a scene file and its shared assets, then activates the scene on the main thread. Perform
 * checks that each file is of the expected kind, reads preload assets, shared assets and scene
 * objects in that order, and parks the scene objects in an awake queue. IntegrateMainThread holds
 * activation back by one call, and IntegrationFinished then registers and wakes the queue in a way
 * that depends on the load mode. A single load also unloads the previous level in between, with
 * surviving objects shielded from it.
 */
#include "Runtime/SceneManager/LoadSceneOperation.h"

#include <algorithm>
#include <set>

#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Transform/RuntimeScene.h"
#include "Runtime/Hooks/GlobalCallbacks.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Hooks/ApplicationHooks.h"
#include "Runtime/SceneManager/LevelTransitionHooks.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Utilities/Word.h"

namespace
{
constexpr int32_t kGlobalGameManagerClassID = 6;
constexpr int32_t kAssetClassIDs[] = {21, 213, 27, 43, 74};  // Material, Sprite, Texture, Mesh, AnimationClip
constexpr uint32_t kLoadPreallocatedNonPersistent = 1;

// Derived classes count as well, so any kind of texture matches through Texture. Perform uses this
// to keep assets stored in a scene file out of the scene's awake queue.
bool IsAssetClass(int32_t classID)
{
    for (int32_t assetClass : kAssetClassIDs)
    {
        if (Object::IsDerivedFrom(classID, assetClass))
            return true;
    }
    return false;
}

// The assets the shared-assets file lists in its PreloadData (local ID 1), completed with what
// the bundles it depends on list, in load order. A missing PreloadData gives none.
void CollectPreloadAssets(PersistentManager& pm, const std::string& sharedAssetsPath, std::vector<int32_t>& assets)
{
    const int32_t id = pm.LookupInstanceIDByPath(sharedAssetsPath, 1);
    if (id == 0)
        return;
    Object* object = nullptr;
    {
        // The lock covers the lookup alone and is released before the object may have to be read
        // from the file.
        ObjectRegistryLock lock;
        object = InstanceIDMapFind(id);
    }
    if (object == nullptr)
    {
        // Read now, woken with the rest of the shared assets.
        pm.LoadObjectsThreaded(&id, 1, nullptr);
        object = pm.FindLoadingObject(id);
    }
    // The object with local ID 1 may be of another class, so its class is checked before the cast.
    // Leaving here just means an empty preload list.
    if (object == nullptr || !object->IsDerivedFromClassID(PreloadData::kClassID))
        return;
    PreloadData& preload = static_cast<PreloadData&>(*object);
    for (const PPtr<Object>& asset : preload.m_Assets)
        assets.push_back(asset.GetInstanceID());
    if (AssetBundleManager* bundles = GetAssetBundleManagerPtr())
        bundles->CollectPreloadData(preload.m_Dependencies, assets, false);
}

// A scene holds its objects' transforms; a shared-assets file holds the PreloadData list and no
// scene objects. A file of the other kind where one is expected (files swapped or renamed) is
// refused by its kind rather than loaded into an empty or broken scene.
constexpr int32_t kTransformClassID = 4;
bool HoldsClass(const std::vector<int32_t>& classIDs, int32_t classID)
{
    return std::find(classIDs.begin(), classIDs.end(), classID) != classIDs.end();
}
}

LoadSceneOperation::LoadSceneOperation(RuntimeScene* scene, const std::string& levelPath, int32_t mode, bool mustCompleteNextFrame)
    : m_Scene(scene), m_LevelPath(levelPath), m_Mode(mode), m_MustCompleteNextFrame(mustCompleteNextFrame), m_AwakeQueue(kMemSerialization)
{
}

// Problems with the files are reported but do not stop the operation; it goes on with whatever
// could be read. Waking the objects is left to IntegrationFinished.
void LoadSceneOperation::Perform()
{
    PersistentManager& pm = GetPersistentManager();

    std::vector<int64_t> localIDs;
    std::vector<int32_t> classIDs;
    pm.GetLocalIDsAndClassIDsOfFile(m_LevelPath, localIDs, classIDs);
    // Both conditions are needed: a file holding PreloadData together with transforms, or neither
    // of them, is still accepted.
    if (HoldsClass(classIDs, PreloadData::kClassID) && !HoldsClass(classIDs, kTransformClassID))
    {
        ErrorString(FormatString("The scene file '%s' is a shared-assets file (it holds a PreloadData and no scene objects): it is not "
                                 "loaded as a scene.",
                                 m_LevelPath.c_str())
                        .c_str());
        // With empty lists no scene object is requested below, while the shared assets and the
        // activation still proceed.
        localIDs.clear();
        classIDs.clear();
    }
    std::string sharedAssetsPath = m_Scene->GetAssetPath();
    if (!sharedAssetsPath.empty())
    {
        std::vector<int64_t> sharedIDs;
        std::vector<int32_t> sharedClasses;
        pm.GetLocalIDsAndClassIDsOfFile(sharedAssetsPath, sharedIDs, sharedClasses);
        if (HoldsClass(sharedClasses, kTransformClassID) && !HoldsClass(sharedClasses, PreloadData::kClassID))
        {
            ErrorString(FormatString("The shared-assets file '%s' is a scene file (it holds scene objects and no PreloadData): its "
                                     "assets are not loaded.",
                                     sharedAssetsPath.c_str())
                            .c_str());
            // An empty path turns off every later step for the shared assets, from the preload
            // list to the unload.
            sharedAssetsPath.clear();
        }
        else if (!sharedIDs.empty())
        {
            // The preload list is the object at path ID 1; without it the assets load unlisted.
            const auto first = std::find(sharedIDs.begin(), sharedIDs.end(), int64_t(1));
            // The two lists run in parallel, so a position in one is valid in the other. With IDs
            // {5, 1} the match is at position 1 and the class is read from sharedClasses[1].
            if (first == sharedIDs.end() || sharedClasses[size_t(first - sharedIDs.begin())] != PreloadData::kClassID)
                WarningString(FormatString("The shared-assets file '%s' holds no PreloadData at path ID 1: its assets load without their "
                                           "preload list.",
                                           sharedAssetsPath.c_str())
                                  .c_str());
        }
    }

    std::vector<int32_t> preloadAssets;
    if (!sharedAssetsPath.empty())
        CollectPreloadAssets(pm, sharedAssetsPath, preloadAssets);

    std::string error = pm.GetLoadError(m_LevelPath);
    // A missing file gives no load error, yet the scene cannot be what the build named.
    if (error.empty())
        error = pm.DescribeMissingFile(m_LevelPath);
    if (!error.empty())
        ErrorString(error.c_str());
    if (!sharedAssetsPath.empty())
    {
        const std::string sharedError = pm.DescribeMissingFile(sharedAssetsPath);
        if (!sharedError.empty())
            ErrorString(sharedError.c_str());
    }

    // Global managers are loaded once at start-up, never from a level.
    std::vector<int64_t> wanted;
    // Positions within wanted, not within localIDs, because instanceIDs is filled parallel to
    // wanted. For a global manager, a Material and a Transform with local IDs 3, 7 and 9, wanted
    // becomes {7, 9} and this becomes {1}.
    std::vector<size_t> sceneObjectPositions;
    for (size_t i = 0; i < localIDs.size(); ++i)
    {
        if (Object::IsDerivedFrom(classIDs[i], kGlobalGameManagerClassID))
            continue;
        if (!IsAssetClass(classIDs[i]))
            sceneObjectPositions.push_back(wanted.size());
        wanted.push_back(localIDs[i]);
    }

    // The persistent manager adds each load's object count to the total as it starts it, so the
    // total ends as the preload assets plus the shared assets plus the scene objects.
    LoadProgress record;
    PrepareProgress(record);

    if (!preloadAssets.empty())
        pm.LoadObjectsThreaded(preloadAssets.data(), static_cast<int>(preloadAssets.size()), &record);
    if (!sharedAssetsPath.empty())
    {
        // Null lists with a count of -1 ask for the whole file.
        pm.LoadFileCompletelyThreaded(sharedAssetsPath, nullptr, nullptr, -1, 0, &record);
        PublishLoadedObjects();
    }

    // Held until both files are unloaded, so another thread that takes this lock cannot come
    // between reading the scene objects and moving them to the awake queue.
    pm.Lock();
    // Starts as zeros, one per wanted object; an entry still 0 after the load means that object
    // was not created, and it is left out below.
    std::vector<int32_t> instanceIDs(wanted.size(), 0);
    // An empty list is not passed on, as its data pointer may be null, the form that asks for a
    // complete file above.
    if (!wanted.empty())
        pm.LoadFileCompletelyThreaded(m_LevelPath, wanted.data(), instanceIDs.data(), static_cast<int>(wanted.size()),
                                      kLoadPreallocatedNonPersistent, &record);
    std::vector<int32_t> sceneObjects;
    m_SceneObjectPathIDs.clear();
    for (size_t position : sceneObjectPositions)
    {
        if (instanceIDs[position] != 0)
        {
            sceneObjects.push_back(instanceIDs[position]);
            // Pairs the instance ID with the path ID in the file, so that a later warning can name
            // the damaged object's place.
            m_SceneObjectPathIDs.emplace_back(instanceIDs[position], wanted[position]);
        }
    }
    // Only the scene's own objects go to this queue, which AwakeScene wakes. Assets found in the
    // scene file are not moved there.
    pm.MoveObjectsToAwakeQueue(sceneObjects.data(), static_cast<int>(sceneObjects.size()), m_AwakeQueue);
    PublishLoadedObjects();

    // A file served from an external stream is left loaded here.
    if (!pm.IsExternalStream(m_LevelPath))
        pm.UnloadSerializedFile(m_LevelPath, true);
    if (!sharedAssetsPath.empty() && !pm.IsExternalStream(sharedAssetsPath))
        pm.UnloadSerializedFile(sharedAssetsPath, true);
    pm.Unlock();

    // The remaining tenth is set at the end of IntegrationFinished, after activation.
    SetProgress(0.9f);
}

// Returns true when integration is complete. In the performed state the first call on which the
// base has finished returns false and sets the flag, and the next one returns true.
bool LoadSceneOperation::IntegrateMainThread(int budgetMilliseconds)
{
    if (!LoadOperation::IntegrateMainThread(budgetMilliseconds))
        return false;
    // The scene activates one frame after its assets are integrated.
    if (m_ActivationDelayTaken || GetState() != kPerformed)
        return true;
    m_ActivationDelayTaken = true;
    return false;
}

namespace
{
// A scene component always sits on a game object; one whose reference is damaged would drop out
// without a word.
void ReportComponentsWithoutGameObject(const AwakeFromLoadQueue& queue, const std::string& levelPath,
                                       const std::vector<std::pair<int32_t, int64_t>>& pathIDs)
{
    for (int b = 0; b < AwakeFromLoadQueue::kBucketCount; ++b)
    {
        for (const AwakeFromLoadQueue::Item& item : queue.GetBucket(b))
        {
            if (!Object::IsDerivedFrom(item.classID, Palvo::Component::kClassID))
                continue;
            // The cast relies on the class test above. An ID without a live object is passed over,
            // as is a component that has its game object.
            const Palvo::Component* component = static_cast<const Palvo::Component*>(Object::IDToPointer(item.instanceID));
            if (component == nullptr || component->GetGameObjectPtr() != nullptr)
                continue;
            auto found = std::find_if(pathIDs.begin(), pathIDs.end(), [&item](const auto& entry) { return entry.first == item.instanceID; });
            if (found == pathIDs.end())
                continue;  // not read from the level file
            WarningStringObject(FormatString("The %s at path ID %lld of '%s' has a broken game-object reference: it belongs to no game "
                                             "object and is left out of the scene.",
                                             Object::GetClassNameByID(item.classID), static_cast<long long>(found->second), levelPath.c_str())
                                    .c_str(),
                                item.instanceID);
        }
    }
}
}

// Shared by all load modes and called after the queue was registered. The report comes first,
// before the managers are collected and the consistency check may repair or change objects.
void LoadSceneOperation::AwakeScene()
{
    ReportComponentsWithoutGameObject(m_AwakeQueue, m_LevelPath, m_SceneObjectPathIDs);
    m_Scene->CollectLevelManagers(m_AwakeQueue);
    // An additive scene leaves the current level managers in place. For the other modes they are
    // switched before anything wakes, so waking code already finds the new scene's managers.
    if (m_Mode != kLoadAdditive && m_Mode != kLoadAdditiveNoPlayerStep)
        m_Scene->MakeLevelManagersCurrent();
    GetGlobalCallbacks().beforeSceneAwake.Invoke(m_Scene, &m_AwakeQueue, m_Mode);
    // Repairs after loading, run by the object model before the objects wake.
    m_AwakeQueue.CheckConsistencyAll();
    m_AwakeQueue.AwakeAll(kDidLoadFromDisk);
    GetGlobalCallbacks().afterSceneAwake.Invoke(m_Scene, &m_AwakeQueue, m_Mode);
}

// Replaces the current level in a fixed order: shield the survivors, unload, lift the shield,
// register and wake the new objects, then run the player's closing steps and tell the game
// objects.
void LoadSceneOperation::ActivateSingle()
{
    RuntimeSceneManager* scenes = GetRuntimeSceneManager();
    // What must survive is hidden from the unload with the don't-save flag; only the marks set
    // here are taken off again.
    std::set<int32_t> survivors;
    scenes->CollectDontDestroyOnLoadObjects(survivors);
    std::vector<int32_t> marked;
    for (int32_t id : survivors)
    {
        Object* object = ResolveInstanceID(id);
        // An object that already had the flag is not recorded, so it still has it after the
        // unload.
        if (object != nullptr && (object->GetHideFlags() & kHideFlagsDontSave) == 0)
        {
            object->SetHideFlags(object->GetHideFlags() | kHideFlagsDontSave);
            marked.push_back(id);
        }
    }
    PALVO_CALL_APPLICATION_HOOK(sceneWillActivate);
    const LevelTransitionHooks& transition = GetLevelTransitionHooks();
    if (transition.unloadPreviousLevel != nullptr)
        transition.unloadPreviousLevel();
    for (int32_t id : marked)
    {
        // Resolved again by ID, since a pointer kept from before the unload might refer to an
        // object that is gone.
        if (Object* object = ResolveInstanceID(id))
            object->SetHideFlags(object->GetHideFlags() & ~kHideFlagsDontSave);
    }

    // The new objects are registered after the old level's unload step, which keeps them out of
    // its reach.
    m_AwakeQueue.RegisterAll();
    AwakeScene();
    if (transition.finishLevelLoad != nullptr)
        transition.finishLevelLoad();
    if (transition.cleanupAfterSceneLoad != nullptr)
        transition.cleanupAfterSceneLoad();

    int32_t buildIndex = m_Scene->GetBuildIndex();
    MessageData data(kMessageDataInt, &buildIndex);
    // Sent after the new objects woke and cleanup ran, so receivers see the finished scene; the
    // message carries the scene's build index.
    Palvo::SendMessageToEveryActiveGameObject(kOnLevelWasLoaded, data);
    if (TimeManager* time = GetTimeManagerPtr())
        time->ResetLevelLoadTime();
}

// Wraps the activation in a push and pop of the activating scene, so both have to be reached on
// every path; the switch therefore breaks and never returns.
void LoadSceneOperation::IntegrationFinished()
{
    RuntimeSceneManager* scenes = GetRuntimeSceneManager();
    scenes->PushActivatingScene(m_Scene);
    FreeQueues();
    switch (m_Mode)
    {
        case kLoadSingle:
            ActivateSingle();
            break;
        case kLoadFirstScene:
            ActivateSingle();
            // Only the first scene gives the physics manager this extra call, once that scene is
            // awake; a missing manager is skipped.
            if (Object* physics = GetManagerPtrFromContext(kPhysicsManager))
                physics->OnAfterLoad(kDefaultAwakeFromLoad);
            break;
        case kLoadAdditive:
        case kLoadAdditiveNoPlayerStep:
            m_AwakeQueue.RegisterAll();
            AwakeScene();
            // The two additive modes differ only here: kLoadAdditiveNoPlayerStep skips the
            // player's finishing step. Neither unloads the previous level.
            if (m_Mode == kLoadAdditive && GetLevelTransitionHooks().finishLevelLoad != nullptr)
                GetLevelTransitionHooks().finishLevelLoad();
            break;
        // An unknown mode wakes nothing, yet its path is still recorded and its queue cleared.
        default:
            break;
    }
    if (GetLevelTransitionHooks().recordLoadedLevelPath != nullptr)
        GetLevelTransitionHooks().recordLoadedLevelPath(m_LevelPath);
    scenes->PopActivatingScene();
    // Cleared after waking, when no later step needs the queued items.
    m_AwakeQueue.Clear();
    SetProgress(1.0f);
}

// Static storage begins as null pointers, so every caller tests a step before calling it.
LevelTransitionHooks& GetLevelTransitionHooks()
{
    static LevelTransitionHooks s_Hooks;
    return s_Hooks;
}
