/*
 * Owns the scene records and moves them through loading, activation and unloading. A scene is
 * appended to m_Scenes when its load is queued, with loading state 1; PopActivatingScene raises it
 * to 2, and unloading sets 0 and deletes the record. The other lists and m_ActiveScene point at
 * the same records without owning them, so a removal has to keep them in step. Static start-up and
 * clean-up hooks create and destroy the one manager, and further hooks let asset collection and
 * transforms reach its scenes.
 */
#include "Runtime/SceneManager/RuntimeSceneManager.h"

#include <algorithm>
#include <cstdio>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/InitCleanup.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Hooks/GlobalCallbacks.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/SceneManager/LoadSceneOperation.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Preload/UnloadUnusedAssetsOperation.h"
#include "Runtime/Serialize/MemoryStreams.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Transform/SceneRootHooks.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Null before CreateSceneManager has run and after DestroySceneManager, so the hooks below test
// what GetRuntimeSceneManager returns before using it.
RuntimeSceneManager* s_SceneManager;

void CreateSceneManager(void*)
{
    s_SceneManager = PalvoNewObject<RuntimeSceneManager>(kMemSceneManager, 16, __FILE__, __LINE__);
}

void DestroySceneManager(void*)
{
    if (s_SceneManager != nullptr)
        PalvoDeleteObject(s_SceneManager, kMemSceneManager);
    // Cleared so that later calls to GetRuntimeSceneManager see null instead of a deleted manager.
    s_SceneManager = nullptr;
}

InitCleanupRegistrar s_SceneManagerRegistration(&CreateSceneManager, &DestroySceneManager, 0, nullptr);

// The unused-asset collection keeps the level managers of every loaded scene alive.
void MarkSceneLevelManagers(void* markingState)
{
    GarbageCollectorMarkingState* state = static_cast<GarbageCollectorMarkingState*>(markingState);
    RuntimeSceneManager* scenes = GetRuntimeSceneManager();
    if (scenes == nullptr)
        return;
    for (int s = 0; s < scenes->GetSceneCount(); ++s)
    {
        for (int i = 0; i < RuntimeScene::kLevelManagerCount; ++i)
            MarkInstanceIDAsLive(scenes->GetSceneAt(s)->GetLevelManagerID(i), state);
    }
}

void RegisterSceneMarking(void*) { GetGlobalCallbacks().unusedAssetMarking.Register(&MarkSceneLevelManagers); }
void UnregisterSceneMarking(void*) { GetGlobalCallbacks().unusedAssetMarking.Unregister(&MarkSceneLevelManagers); }
InitCleanupRegistrar s_SceneMarkingRegistration(&RegisterSceneMarking, &UnregisterSceneMarking, 0, nullptr);
}

RuntimeSceneManager::~RuntimeSceneManager()
{
    ClearScenes();
}

// Sets m_ActiveScene directly instead of going through SetActiveScene, so no level managers are
// installed and no active-scene callbacks run. The build index -1 marks a scene that comes from no
// build settings entry.
RuntimeScene* RuntimeSceneManager::CreateInitialScene()
{
    static const uint8_t kNoIdentifier[16] = {};
    // The NoLock call does not take the registry lock itself, so it is held around the call to
    // keep two threads from drawing the same ID. Scene handles come from the same sequence as
    // runtime instance IDs.
    LockObjectRegistry();
    const int32_t handle = Object::NextRuntimeInstanceIDNoLock();
    UnlockObjectRegistry();
    RuntimeScene* scene = new RuntimeScene(handle, std::string(), std::string(), kNoIdentifier, -1);
    m_Scenes.push_back(scene);
    m_ActiveScene = scene;
    return scene;
}

// Falls back in order: the active scene, the innermost scene being activated, then the last one
// added. Code that runs during activation therefore gets a scene even when none is active yet;
// null is left only when all three are absent.
RuntimeScene* RuntimeSceneManager::GetActiveScene() const
{
    if (m_ActiveScene != nullptr)
        return m_ActiveScene;
    if (!m_ActivatingScenes.empty())
        return m_ActivatingScenes.back();
    return m_Scenes.empty() ? nullptr : m_Scenes.back();
}

LoadSceneOperation* RuntimeSceneManager::CreateAndLoadScene(const std::string& scenePath, const std::string& levelPath,
                                                            const std::string& sharedAssetsPath, const uint8_t identifier[16],
                                                            int32_t buildIndex, int32_t loadMode, bool mustCompleteNextFrame,
                                                            RuntimeScene** outScene)
{
    LockObjectRegistry();
    const int32_t handle = Object::NextRuntimeInstanceIDNoLock();
    UnlockObjectRegistry();
    RuntimeScene* scene = new RuntimeScene(handle, scenePath, sharedAssetsPath, identifier, buildIndex);
    m_Scenes.push_back(scene);
    LoadSceneOperation* operation = new LoadSceneOperation(scene, levelPath, loadMode, mustCompleteNextFrame);
    // Set before the operation is queued, so that the scene already counts as loading when the
    // operation starts. State 1 is also what makes UnloadScene refuse it and ClearLoadedScenes
    // keep it.
    scene->SetLoadingState(1);
    GetPreloadManager().AddToQueue(operation);
    if (loadMode == LoadSceneOperation::kLoadSingle || loadMode == LoadSceneOperation::kLoadAssetsOnly)
    {
        // Video textures stop advancing before the unload may take their clips away.
        if (IAudio* audio = GetIAudio())
            audio->PauseVideoTextures();
        // Nothing here waits for the unload, so the reference that came with the returned
        // operation is given back at once.
        StartUnloadUnusedAssets(true)->Release();
    }
    if (outScene != nullptr)
        *outScene = scene;
    return operation;
}

// Blocks until the whole preload queue is done, not just this load, so operations queued earlier
// finish here too. The reference from CreateAndLoadScene is held across the wait and released
// after it.
RuntimeScene* RuntimeSceneManager::LoadSceneSynchronously(const std::string& scenePath, const std::string& levelPath,
                                                          const std::string& sharedAssetsPath, const uint8_t identifier[16],
                                                          int32_t buildIndex, int32_t loadMode)
{
    RuntimeScene* scene = nullptr;
    LoadSceneOperation* operation =
        CreateAndLoadScene(scenePath, levelPath, sharedAssetsPath, identifier, buildIndex, loadMode, true, &scene);
    GetPreloadManager().WaitForAllOperations();
    operation->Release();
    return scene;
}

bool RuntimeSceneManager::SetActiveScene(RuntimeScene* scene)
{
    // State 2 means fully loaded. A scene that is already active also gives false, so a false
    // result does not always mean that another scene is active.
    if (scene == nullptr || scene->GetLoadingState() != 2 || scene == m_ActiveScene)
        return false;
    if (std::find(m_Scenes.begin(), m_Scenes.end(), scene) == m_Scenes.end())
        return false;
    RuntimeScene* previous = m_ActiveScene;
    // The pointer and the level managers are switched before the callbacks run, so a callback that
    // asks for the active scene gets the new one. The previous scene may be null.
    m_ActiveScene = scene;
    scene->MakeLevelManagersCurrent();
    for (int i = 0; i < m_ActiveSceneChanged.count; ++i)
        m_ActiveSceneChanged.functions[i](previous, scene);
    return true;
}

RuntimeScene* RuntimeSceneManager::GetSceneByHandle(int32_t handle) const
{
    for (RuntimeScene* scene : m_Scenes)
    {
        if (scene->GetHandle() == handle)
            return scene;
    }
    return nullptr;
}

RuntimeScene* RuntimeSceneManager::CreateScene()
{
    static const uint8_t kNoIdentifier[16] = {};
    LockObjectRegistry();
    const int32_t handle = Object::NextRuntimeInstanceIDNoLock();
    UnlockObjectRegistry();
    RuntimeScene* scene = new RuntimeScene(handle, std::string(), std::string(), kNoIdentifier, -1);
    // Collecting the level managers, setting state 2 and appending to m_Scenes all have to come
    // before SetActiveScene, which refuses a scene that is not loaded or not listed and then
    // installs those managers.
    scene->CollectLevelManagers();
    scene->SetLoadingState(2);
    m_Scenes.push_back(scene);
    SetActiveScene(scene);
    return scene;
}

// A loaded scene goes through the full teardown; one that is neither loading nor loaded just loses
// its record. On true the pointer is dead, so callers must not use it again.
bool RuntimeSceneManager::UnloadScene(RuntimeScene* scene)
{
    auto position = std::find(m_Scenes.begin(), m_Scenes.end(), scene);
    if (position == m_Scenes.end() || scene->GetLoadingState() == 1)
        return false;
    if (scene->GetLoadingState() == 2)
    {
        RuntimeScene* otherLoaded = nullptr;
        for (RuntimeScene* other : m_Scenes)
        {
            if (other != scene && other->GetLoadingState() == 2)
            {
                otherLoaded = other;
                break;
            }
        }
        if (otherLoaded == nullptr)
        {
            char text[512];
            std::snprintf(text, sizeof(text),
                          "Unloading the last scene %s(index: %d), is not supported. Please use SceneManager.LoadScene()/EditorSceneManager.OpenScene() to switch to another scene.",
                          scene->GetPath().c_str(), scene->GetBuildIndex());
            WarningString(text);
            return false;
        }
        // Activity passes to another loaded scene while this one is still whole, so its level
        // managers are replaced before they are destroyed further down.
        if (scene == m_ActiveScene)
            SetActiveScene(otherLoaded);
        // Destroying an object changes the root list and may take other roots with it. Instance
        // IDs are collected first and resolved one at a time, so a root that is already gone
        // resolves to null and is skipped.
        std::vector<int32_t> roots;
        const SceneRootNode& sentinel = scene->GetRootListSentinel();
        for (SceneRootNode* node = sentinel.next; node != nullptr && node != &sentinel; node = node->next)
        {
            if (Palvo::GameObject* go = node->owner->GetGameObjectPtr())
                roots.push_back(go->GetInstanceID());
        }
        for (int32_t id : roots)
        {
            if (Object* object = ResolveInstanceID(id))
                DestroyObjectImmediate(object);
        }
        // Runs after the objects are destroyed but before the record is deleted; callbacks get the
        // handle, not the pointer.
        for (int i = 0; i < m_SceneUnloaded.count; ++i)
            m_SceneUnloaded.functions[i](scene->GetHandle());
        scene->DestroyLevelManagers();
        scene->DetachAllRoots();
        scene->SetLoadingState(0);
    }
    // Looked up again instead of reusing position, because object destruction and the callbacks
    // run other code that may have changed m_Scenes and invalidated the iterator.
    m_Scenes.erase(std::find(m_Scenes.begin(), m_Scenes.end(), scene));
    if (m_ActiveScene == scene)
        m_ActiveScene = nullptr;
    delete scene;
    return true;
}

// Unlike UnloadScene, this has no last-scene rule and detaches the roots without destroying their
// game objects. All unloaded callbacks run in a first pass, while every record still exists;
// deletion follows in a second.
void RuntimeSceneManager::UnloadAllScenes()
{
    for (RuntimeScene* scene : m_Scenes)
    {
        if (scene->GetLoadingState() != 2)
            continue;
        for (int i = 0; i < m_SceneUnloaded.count; ++i)
            m_SceneUnloaded.functions[i](scene->GetHandle());
    }
    std::vector<RuntimeScene*> loading;
    for (RuntimeScene* scene : m_Scenes)
    {
        if (scene->GetLoadingState() == 1)
        {
            loading.push_back(scene);
            continue;
        }
        if (scene->GetLoadingState() == 2)
        {
            scene->DestroyLevelManagers();
            scene->DetachAllRoots();
        }
        delete scene;
    }
    // Scenes still loading keep their relative order, and their operations keep valid scene
    // pointers.
    m_Scenes.swap(loading);
    m_ActiveScene = nullptr;
}

void RuntimeSceneManager::MergeScenes(RuntimeScene* source, RuntimeScene* destination)
{
    if (source == nullptr || destination == nullptr || source == destination)
        return;
    // A scene adds roots at the front of its list: rebuild the destination's list back to front so
    // that the source's roots follow its own, in their order.
    std::vector<Transform*> order;
    // With destination roots A, B and source roots C, D, order becomes A, B, C, D. Adding D, C, B,
    // A at the front then yields the list A, B, C, D.
    for (RuntimeScene* scene : {destination, source})
    {
        const SceneRootNode& sentinel = scene->GetRootListSentinel();
        for (SceneRootNode* node = sentinel.next; node != nullptr && node != &sentinel; node = node->next)
            order.push_back(node->owner);
    }
    for (Transform* root : order)
        RuntimeScene::RemoveRoot(*root);
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        destination->AddRoot(**it);
    // The source has no roots left by now, so unloading it destroys none of the moved objects. If
    // it was the active scene, UnloadScene hands activity to another loaded one.
    UnloadScene(source);
}

// An index of -1 means look up by name, and then a scene in a loaded bundle wins over a build
// settings entry of the same name. Any other index is used directly and has to lie within the
// build list. The outputs are cleared first, so nothing from an earlier call survives.
bool RuntimeSceneManager::ResolveScenePath(const std::string& nameOrPath, int32_t index, std::string& scenePath, std::string& levelPath,
                                           std::string& sharedAssetsPath, int32_t& buildIndex) const
{
    scenePath.clear();
    levelPath.clear();
    sharedAssetsPath.clear();
    buildIndex = -1;
    std::string bundleLevel;
    if (index == -1 && IsSceneInLoadedBundle(nameOrPath, &bundleLevel))
    {
        scenePath = bundleLevel;
        levelPath = bundleLevel;
        sharedAssetsPath = bundleLevel + ".sharedAssets";
        return true;
    }
    const BuildSettings* build = GetBuildSettingsPtr();
    if (build != nullptr)
    {
        const int count = static_cast<int>(build->scenes.size());
        int found = -1;
        if (index == -1)
        {
            for (int i = 0; i < count && found < 0; ++i)
            {
                const std::string& path = build->scenes[i];
                // Accepts the full path or the bare file name: "Levels/Intro.scene" is found by
                // "Intro" as well. The first match in build order wins when two folders hold
                // scenes of the same name.
                if (path == nameOrPath || GetLastPathComponent(RemoveFileExtension(path)) == nameOrPath)
                    found = i;
            }
        }
        else if (index >= 0 && index < count)
        {
            found = index;
        }
        if (found >= 0)
        {
            scenePath = build->scenes[found];
            levelPath = build->GetLevelName(found);
            buildIndex = found;
        }
    }
    if (!levelPath.empty())
    {
        char shared[64];
        // The number is the build index, so entry 3 gives "sharedassets3.assets". Bundled scenes
        // returned earlier with a name built from their level path instead.
        std::snprintf(shared, sizeof(shared), "sharedassets%d.assets", buildIndex);
        sharedAssetsPath = shared;
        return true;
    }
    char text[1024];
    std::snprintf(text, sizeof(text),
                  "Scene '%s' (%d) couldn't be loaded because it has not been added to the build settings or the AssetBundle has not been loaded.\nTo add a scene to the build settings use the menu File->Build Settings...",
                  nameOrPath.c_str(), index);
    ErrorString(text);
    return false;
}

// Kept out of the header so that the RegisterCallback template can report a full list without
// pulling in the logging header.
void LogSceneCallbackRegistrationFailed()
{
    ErrorString("Callback registration failed. Increase kMaxCallback.");
}

void RuntimeSceneManager::PopActivatingScene()
{
    if (m_ActivatingScenes.empty())
        return;
    RuntimeScene* scene = m_ActivatingScenes.back();
    m_ActivatingScenes.pop_back();
    // Has to precede SetActiveScene, which accepts only state 2.
    scene->SetLoadingState(2);
    // A loaded scene that becomes active because none was is an active-scene change: its level
    // managers (the render settings) take effect through the callbacks.
    if (m_ActiveScene == nullptr && !SetActiveScene(scene))
        m_ActiveScene = scene;
}

// Runs no unloaded callbacks and destroys no game objects; it only drops the records and their
// level managers.
void RuntimeSceneManager::ClearLoadedScenes()
{
    std::vector<RuntimeScene*> kept;
    for (RuntimeScene* scene : m_Scenes)
    {
        // A scene being activated has to survive, because PopActivatingScene still writes its
        // loading state afterwards.
        const bool activating = std::find(m_ActivatingScenes.begin(), m_ActivatingScenes.end(), scene) != m_ActivatingScenes.end();
        if (activating || scene->GetLoadingState() == 1)
        {
            kept.push_back(scene);
            continue;
        }
        scene->DestroyLevelManagers();
        scene->DetachAllRoots();
        if (m_ActiveScene == scene)
            m_ActiveScene = nullptr;
        delete scene;
    }
    m_Scenes.swap(kept);
}

// Both halves are required: the bundle manager must know a level path for the name, and the
// persistent manager must have that path registered as an external stream. levelPath is written
// only on success.
bool RuntimeSceneManager::IsSceneInLoadedBundle(const std::string& nameOrPath, std::string* levelPath) const
{
    AssetBundleManager* bundles = GetAssetBundleManagerPtr();
    PersistentManager* pm = GetPersistentManagerPtr();
    if (bundles == nullptr || pm == nullptr)
        return false;
    const std::string path = bundles->GetLevelPath(nameOrPath);
    if (path.empty() || !pm->IsExternalStream(path))
        return false;
    if (levelPath != nullptr)
        *levelPath = path;
    return true;
}

// Accepts a game object or a component, which stands for its game object. One whose transform has
// a parent is refused, since it lives and dies with that parent; a game object without a transform
// is accepted.
bool RuntimeSceneManager::DontDestroyOnLoad(Object& object)
{
    Palvo::GameObject* go = nullptr;
    if (object.IsDerivedFromClassID(Palvo::GameObject::kClassID))
        go = static_cast<Palvo::GameObject*>(&object);
    else if (object.IsDerivedFromClassID(Palvo::Component::kClassID))
        go = static_cast<Palvo::Component&>(object).GetGameObjectPtr();
    Transform* transform = go != nullptr ? GetTransformOf(*go) : nullptr;
    if (go == nullptr || (transform != nullptr && transform->GetParent() != nullptr))
    {
        WarningString("DontDestroyOnLoad only work for root GameObjects or components on root GameObjects.");
        return false;
    }
    m_DontDestroyOnLoad.push_back(go->GetInstanceID());
    // Taken off its scene's root list, so UnloadScene, which destroys what that list holds, no
    // longer reaches it.
    if (transform != nullptr)
        RuntimeScene::RemoveRoot(*transform);
    return true;
}

// Fills out with what the kept objects reference and prunes the entries whose object no longer
// exists.
void RuntimeSceneManager::CollectDontDestroyOnLoadObjects(std::set<int32_t>& out)
{
    out.clear();
    for (size_t i = 0; i < m_DontDestroyOnLoad.size();)
    {
        Object* object = ResolveInstanceID(m_DontDestroyOnLoad[i]);
        if (object == nullptr)
        {
            // The last entry fills the gap and i stays put so that it is checked next. With IDs
            // 10, 11, 12 and 10 gone, the list becomes 12, 11 and index 0 is examined again. Order
            // is not preserved.
            m_DontDestroyOnLoad[i] = m_DontDestroyOnLoad.back();
            m_DontDestroyOnLoad.pop_back();
            continue;
        }
        CollectReferencedObjects(*object, out);
        ++i;
    }
}

// Only m_Scenes owns the records. The other containers and m_ActiveScene are reset with it because
// they would otherwise point at deleted scenes.
void RuntimeSceneManager::ClearScenes()
{
    for (RuntimeScene* scene : m_Scenes)
        delete scene;
    m_Scenes.clear();
    m_ScenesToUnload.clear();
    m_ActivatingScenes.clear();
    m_ActiveScene = nullptr;
}

RuntimeSceneManager* GetRuntimeSceneManager()
{
    return s_SceneManager;
}

namespace
{
// Loaded roots join the last scene in the list, where CreateAndLoadScene appends the one it
// starts, and not the active scene. With scenes A and B, and A active, a loaded root goes to B.
RuntimeScene* SceneForLoadedRoot()
{
    RuntimeSceneManager* scenes = GetRuntimeSceneManager();
    if (scenes == nullptr)
        return nullptr;
    return scenes->GetSceneCount() > 0 ? scenes->GetSceneAt(scenes->GetSceneCount() - 1) : scenes->GetActiveScene();
}

// Used for roots that do not come from loading; gives null when there is no manager, so the caller
// has to cope with having no scene.
RuntimeScene* ActiveSceneForRoot()
{
    RuntimeSceneManager* scenes = GetRuntimeSceneManager();
    return scenes != nullptr ? scenes->GetActiveScene() : nullptr;
}

// Transforms sit below the scene manager and find the scene a new root joins through these.
struct SceneRootRegistrar
{
    // Runs during static initialisation, possibly before the manager exists. That works because
    // only function addresses are stored and each function looks the manager up when called.
    SceneRootRegistrar()
    {
        SceneRootHooks& hooks = GetSceneRootHooks();
        hooks.sceneForLoadedRoot = &SceneForLoadedRoot;
        hooks.activeScene = &ActiveSceneForRoot;
    }
} s_SceneRootRegistrar;
}
