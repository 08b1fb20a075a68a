/*
 * Supplies the scene loader with the steps around a level change: destroying the old level's
 * objects, then refreshing engine services once the new ones are in. A static registrar puts the
 * functions into the loader's hook record, so the loader can call them without depending on the
 * player. Unloading works on a list of instance IDs taken up front, because destroying one object
 * may take others with it.
 */
#include "Runtime/Player/LevelTransition.h"

#include <chrono>
#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/QualitySettings.h"
#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Hooks/GlobalCallbacks.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/SceneManager/LevelTransitionHooks.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Only records IDs, since destroying objects here would change the map while it is being walked.
void CollectUnmarkedGameObject(int32_t instanceID, Object* object, void* userData)
{
    if (object == nullptr || !object->IsDerivedFromClassID(Palvo::GameObject::kClassID))
        return;
    if ((object->GetHideFlags() & kHideFlagsDontSave) != 0 || object->IsPersistent())
        return;
    static_cast<std::vector<int32_t>*>(userData)->push_back(instanceID);
}

bool IsRootGameObject(Object& object)
{
    if (!object.IsDerivedFromClassID(Palvo::GameObject::kClassID))
        return false;
    Transform* transform = GetTransformOf(static_cast<Palvo::GameObject&>(object));
    // An object without a Transform has no parent to be destroyed with, so it counts as a root.
    return transform == nullptr || transform->GetParent() == nullptr;
}
}

void UnloadPreviousLevel()
{
    const auto start = std::chrono::steady_clock::now();

    std::vector<int32_t> doomed;
    InstanceIDMapForEach(&CollectUnmarkedGameObject, &doomed);
    // Roots first: each takes its hierarchy with it. Whatever is left (children of marked roots
    // that lack the mark themselves) goes in the second pass.
    for (int32_t id : doomed)
    {
        // Each ID is looked up again because an earlier destruction may have removed it. With root
        // A, child B and the order B, A, the first pass skips B and destroys A with its hierarchy,
        // and the second finds neither.
        Object* object = InstanceIDMapFind(id);
        if (object != nullptr && IsRootGameObject(*object))
            DestroyObjectImmediate(object, false);
    }
    for (int32_t id : doomed)
    {
        if (Object* object = InstanceIDMapFind(id))
            DestroyObjectImmediate(object, false);
    }

    if (RuntimeSceneManager* scenes = GetRuntimeSceneManager())
        scenes->ClearLoadedScenes();
    // Listeners run after the objects and the scene list are gone, and their time counts in the
    // figure printed below.
    GetGlobalCallbacks().didUnloadLevel.Invoke();

    const int64_t nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
    // For example, 5,000,000 ns becomes 0.005 s and prints as 5 ms.
    const float seconds = static_cast<float>(static_cast<double>(nanoseconds) * 0.000000001);
    ConsolePrintf("UnloadTime: %f ms\n", static_cast<double>(seconds * 1000.0f));
}

// Expects the new level's objects to be loaded already. Load listeners run first and the quality
// level is applied last; a service that does not exist is simply skipped.
void FinishLevelLoad()
{
    GetGlobalCallbacks().didLoadLevel.Invoke();
    if (TempBufferPool* pool = GetTempBufferPool())
        pool->GarbageCollect(0);
    // Makes the device forget its cached state, so later state changes are not skipped as already
    // set.
    if (GfxDevice* device = GetGfxDevicePtr())
        device->InvalidateState();
    ClearLogMessageOnceSet();
    // No managed heap is hooked to the engine yet, so there is nothing to collect; the renderers'
    // per-level refresh belongs to the renderer module, which this player does not have.
    if (Object* physics = GetManagerPtrFromContext(kPhysicsManager))
        physics->OnAfterLoad(kDefaultAwakeFromLoad);
    if (DelayedCallManager* calls = GetDelayedCallManagerInstance())
        calls->Update(kAfterLoadingCompleted);
    if (QualitySettings* quality = GetQualitySettingsPtr())
        quality->ApplyCurrentLevel();
}

// Empty, but it has to exist because the registrar stores its address in the hooks.
void CleanupAfterSceneLoad()
{
}

void RecordLoadedLevelPath(const std::string& levelPath)
{
    (void)levelPath;
}

namespace
{
// The scene loader sits below the player and reaches these steps through its hooks.
struct LevelTransitionRegistrar
{
    // Runs during static initialisation, so it may only fill in the record and must not use engine
    // services, which do not exist yet.
    LevelTransitionRegistrar()
    {
        LevelTransitionHooks& hooks = GetLevelTransitionHooks();
        hooks.unloadPreviousLevel = &UnloadPreviousLevel;
        hooks.finishLevelLoad = &FinishLevelLoad;
        hooks.cleanupAfterSceneLoad = &CleanupAfterSceneLoad;
        hooks.recordLoadedLevelPath = &RecordLoadedLevelPath;
    }
} s_LevelTransitionRegistrar;
}
