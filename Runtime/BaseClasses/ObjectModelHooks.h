#pragma once

#include <cstdint>

#include "Runtime/Hooks/ScriptingTypes.h"

// Services of modules that the object model calls but does not own. Each module installs its
// table when it starts; a table or entry that is null is an absent module and its step is skipped.

class Object;
namespace Palvo
{
class GameObject;
class Component;
}

struct LocalSerializedObjectIdentifier
{
    int32_t fileID;
    int64_t pathID;
};

// The persistent manager (serialized files).
struct PersistentManagerHooks
{
    void (*makeObjectUnpersistent)(int32_t instanceID, bool recordAsDestroyed);
    Object* (*loadObject)(int32_t instanceID);
    Object* (*loadObjectThreadSafe)(int32_t instanceID);
    Object* (*findObjectBeingLoaded)(int32_t instanceID);
    bool (*isObjectLoadable)(int32_t instanceID);
    LocalSerializedObjectIdentifier (*instanceIDToLocalIdentifier)(int32_t instanceID);
    int32_t (*localIdentifierToInstanceID)(LocalSerializedObjectIdentifier identifier);
};

// The script host.
struct ScriptingHooks
{
    uint32_t (*gcHandleNewPinned)(ScriptingObject* object);
    void (*gcHandleFree)(uint32_t handle);
    void (*setCachedPtr)(ScriptingObject* wrapper, Object* native);
    int (*getScriptExecutionOrder)(Object* monoBehaviour);
    // Runs the managed camera class's static event method (0 "FireOnPreCull", 1 "FireOnPreRender",
    // 2 "FireOnPostRender") with the camera.
    void (*fireCameraEvent)(Object* camera, int event);
    // Calls "OnRenderObject" of every enabled script behaviour that has one.
    void (*callRenderObjectBehaviours)();
    // Hands a culling group's events (8-byte records) to the managed "CullingGroup"."SendEvents"
    // with the script object the GC handle holds.
    void (*sendCullingGroupEvents)(uint32_t scriptHandle, const void* events, int32_t count);
    // Runs the managed "RectTransform"."SendReapplyDrivenProperties" with the rectangle transform.
    void (*sendReapplyDrivenProperties)(Object* rectTransform);
    // Runs the managed "SendMouseEvents"."DoSendMouseEvents" with the argument.
    void (*sendMouseEvents)(int skipTextureCameras);
    // Runs the managed "Canvas"."SendWillRenderCanvases" (the canvases' will-render event).
    void (*sendWillRenderCanvases)();
};

// The transform hierarchy: a game object's place in it, through its transform component.
struct TransformHierarchyHooks
{
    Palvo::GameObject* (*getParentGameObject)(Palvo::Component& transform);
    int (*getChildCount)(Palvo::Component& transform);
    Palvo::GameObject* (*getChildGameObject)(Palvo::Component& transform, int index);
    // Merges transform `from` into `into` (children, scene place, and local values when asked).
    void (*mergeTransform)(Palvo::Component& from, Palvo::Component& into, bool withValues);
};

// Game-object operations under the engine's rules.
struct GameObjectOperationHooks
{
    Palvo::Component* (*addComponent)(Palvo::GameObject& gameObject, int32_t classID);
    void (*destroyObjectImmediate)(Object* object);
};

void SetPersistentManagerHooks(const PersistentManagerHooks* hooks);
void SetScriptingHooks(const ScriptingHooks* hooks);
void SetTransformHierarchyHooks(const TransformHierarchyHooks* hooks);
void SetGameObjectOperationHooks(const GameObjectOperationHooks* hooks);

const PersistentManagerHooks* GetPersistentManagerHooks();
const ScriptingHooks* GetScriptingHooks();
const TransformHierarchyHooks* GetTransformHierarchyHooks();
const GameObjectOperationHooks* GetGameObjectOperationHooks();
