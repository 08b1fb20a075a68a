// The script host's part of unused-asset collection: engine objects stay loaded while managed code
// references their wrappers, from a static field, from a script's instance or from a running
// coroutine's enumerator.
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingApi.h"

namespace
{
// The other managed threads stop and restart around the walk; the engine's memory needs nothing then.
void LivenessWorldStarted() {}
void LivenessWorldStopping() {}

// Runs with the other managed threads stopped: reads fields only, allocates nothing managed.
void MarkReportedWrappers(void** objects, int32_t count, void* state)
{
    for (int32_t i = 0; i < count; ++i)
        MarkInstanceIDAsLive(ScriptingObjectGetInstanceID(static_cast<ScriptingObject*>(objects[i])),
                             static_cast<GarbageCollectorMarkingState*>(state));
}

void* BeginLiveness(int32_t maxCount, GarbageCollectorMarkingState* state)
{
    MonoManager* manager = GetMonoManagerPtr();
    // Entry 0 of the class table: the managed class of every engine object's wrapper.
    ScriptingClass* wrappers = manager != nullptr && manager->GetClassIDTableSize() > 0 ? manager->GetScriptingClassForClassID(0) : nullptr;
    if (wrappers == nullptr)
        return nullptr;
    return ScriptingLivenessBegin(wrappers, maxCount, &MarkReportedWrappers, state, &LivenessWorldStarted, &LivenessWorldStopping);
}

void MarkFromStatics(void* liveness)
{
    ScriptingLivenessFromStatics(static_cast<ScriptingLivenessState*>(liveness));
}

void MarkScriptBehaviour(Object& object, void* liveness, GarbageCollectorMarkingState* state)
{
    MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(object);
    ScriptingLivenessState* walk = static_cast<ScriptingLivenessState*>(liveness);
    MarkInstanceIDAsLive(behaviour.GetScriptInstanceID(), state);
    if (ScriptingObject* instance = behaviour.GetInstance())
        ScriptingLivenessFromRoot(instance, walk);
    CoroutineListNode& head = behaviour.GetCoroutineList();
    for (CoroutineListNode* node = head.next; node != nullptr && node != &head; node = node->next)
        if (ScriptingObject* enumerator = Coroutine::FromLinks(node)->enumerator)
            ScriptingLivenessFromRoot(enumerator, walk);
}

void EndLiveness(void* liveness)
{
    ScriptingLivenessEnd(static_cast<ScriptingLivenessState*>(liveness));
}

void DisableForUnload(Object& behaviour)
{
    static_cast<MonoBehaviour&>(behaviour).CallOnDisableForUnload();
}

const UnusedAssetScriptingHooks kUnusedAssetHooks = {&BeginLiveness, &MarkFromStatics, &MarkScriptBehaviour, &EndLiveness, &DisableForUnload};
}

void InstallUnusedAssetScriptingHooks()
{
    SetUnusedAssetScriptingHooks(&kUnusedAssetHooks);
}

void UninstallUnusedAssetScriptingHooks()
{
    SetUnusedAssetScriptingHooks(nullptr);
}
