#pragma once
// Managed wrappers of engine objects: found or created on first request, bound under the object
// registry lock, and the object API built on them (script destroys, the search by type).
#include <cstdint>
#include <string>

#include "Runtime/Hooks/ScriptingTypes.h"

class Object;
namespace Palvo
{
class GameObject;
}

// Fields of PalvoEngine.Object after the header; null objects read as null and 0.
Object* ScriptingObjectGetCachedPtr(ScriptingObject* object);
void ScriptingObjectSetCachedPtr(ScriptingObject* object, Object* native);
int32_t ScriptingObjectGetInstanceID(ScriptingObject* object);
void ScriptingObjectSetInstanceID(ScriptingObject* object, int32_t instanceID);

// A new object of the class mapped to the ClassID or its nearest base; no constructor runs.
ScriptingObject* ScriptingObjectNewForClassID(int32_t classID);
// Null for null and for a MonoBehaviour without a managed instance.
ScriptingObject* GetOrCreateManagedWrapper(Object* object);
// Binds the wrapper unless another thread bound one first; answers the wrapper that is bound.
ScriptingObject* ConnectManagedWrapper(ScriptingObject* wrapper, Object* object);
ScriptingObject* GetManagedWrapperForInstanceID(int32_t instanceID);
// A managed object whose first field points to `record`; the record's first 64-bit field holds
// the object's GC handle. Recreated when the previous object has been collected.
ScriptingObject* GetOrCreateManagedHandleObject(void* record, ScriptingClass* klass);

void DestroyObjectOnScriptRequest(int32_t instanceID, float delay);
void DestroyObjectImmediateOnScriptRequest(Object* object, bool allowDestroyingAssets);
// Mode 1 leaves out assets and what is inactive in its hierarchy; mode 0 gives every object.
ScriptingArray* FindObjectsOfTypeImplementation(ScriptingObject* systemType, int mode);
ScriptingArray* FindObjectsOfClassImplementation(ScriptingClass* klass, int mode);
int32_t GetClassIDForManagedType(ScriptingClass* klass);

// Scriptable objects: of a System.Type (reset: reset and after-load it), of a script found by class
// name, and the engine object of an instance managed code made with `new`. Each answers the
// managed instance, or null (logged) when no object can be made.
ScriptingObject* NewScriptableObjectOfType(ScriptingObject* systemType, bool reset);
ScriptingObject* NewScriptableObjectByClassName(const std::string& name);
void AttachEngineObjectToScriptableInstance(ScriptingObject* instance);
// A component of a System.Type added to the game object: a script component for a script class
// (whose script object is made when it has none), else the engine class of the type's name; null,
// logged, for a type that is neither or a component that cannot be added.
ScriptingObject* AddComponentByManagedType(Palvo::GameObject& go, ScriptingObject* systemType);

// The object API's internal calls (run from the engine's call list at start-up).
void RegisterManagedWrapperBindings();

// The object model's scripting services (GC handles, clearing a wrapper's pointer) and the script
// host's part of unused-asset collection.
void InstallScriptingHooks();
void UninstallScriptingHooks();
void InstallUnusedAssetScriptingHooks();
void UninstallUnusedAssetScriptingHooks();
// The animation binder's view of scripts (AnimationBindingHooks.cpp).
void InstallAnimationBindingHooks();
void UninstallAnimationBindingHooks();
