#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Hooks/ScriptingTypes.h"

class Object;
class MonoScript;

// The engine's rule-keeping operations on game objects: adding components with the components
// they require, refusing forbidden combinations, removing and destroying safely, and look-ups.

struct ComponentPlanEntry
{
    int32_t classID;
    ScriptingClass* scriptClass;
};
typedef std::vector<ComponentPlanEntry> ComponentPlan;

// Adding.
Palvo::Component* AddComponentWithRequirements(Palvo::GameObject& go, int32_t classID, ScriptingClass* scriptClass,
                                               std::string* error);
Palvo::Component* AddComponentByName(Palvo::GameObject& go, const char* name, std::string* error);
// Names end with a null pointer; each failure is logged.
void AddComponentsByNames(Palvo::GameObject& go, const char* firstName, ...);
void AddComponentsByNameList(Palvo::GameObject& go, const std::vector<const char*>& names);
Palvo::Component* AddComponentWithScriptClass(Palvo::GameObject& go, int32_t classID, ScriptingClass* scriptClass,
                                              std::string* error);
Palvo::Component* AddComponentUnchecked(Palvo::GameObject& go, int32_t classID, ScriptingClass* scriptClass, MonoScript* script,
                                        std::string* error);
bool CollectComponentsToAdd(Palvo::GameObject& go, int32_t classID, ScriptingClass* scriptClass, ComponentPlan& toAdd,
                            ComponentPlan& considered, std::string* error);
bool CheckRequiredClassIsConcrete(Palvo::GameObject& go, int32_t classID, std::string* error);
bool CanAddComponentOfClass(Palvo::GameObject& go, int32_t classID);

// What the script host does for script components: binds a new component's script (class or
// MonoScript) before it is after-loaded, names the script class of a component, and plans the
// components a script class requires (false, with the error text, when one cannot be added).
// Null hooks: script components stay unbound and require nothing.
struct ScriptComponentHooks
{
    void (*bindScript)(Palvo::Component& component, ScriptingClass* scriptClass, MonoScript* script);
    bool (*isScriptOfClass)(Palvo::Component& component, ScriptingClass* scriptClass);
    bool (*collectScriptRequirements)(Palvo::GameObject& go, ScriptingClass* scriptClass, ComponentPlan& toAdd, ComponentPlan& considered,
                                      std::string* error);
};
void SetScriptComponentHooks(const ScriptComponentHooks* hooks);

// The requirement rules.
const std::vector<int32_t>& GetRequiredComponentClasses(int32_t classID);
const std::vector<int32_t>& GetConflictingComponentClasses(int32_t classID);
bool AllowsMultipleComponents(int32_t classID);

// Creating and resetting. Component names end with a null pointer.
Palvo::GameObject* CreateGameObject(const char* name, const char* firstComponent, ...);
// An active game object with the name ("New Game Object" when null) and a Transform (scripts).
Palvo::GameObject* CreateGameObjectWithName(const char* name);
// A game object of a primitive shape (0 sphere, 1 capsule, 2 cylinder, 3 cube, 4 plane, 5 quad)
// with a mesh filter showing the built-in mesh, a matching collider fitted to it and a mesh
// renderer with the default material; null for any other kind.
Palvo::GameObject* CreatePrimitive(int32_t kind);
// What primitive creation asks of the mesh and material units, which lie above this one: they
// fill it when their classes start and clear it when they stop. Without it the mesh filter and
// the renderer are left as created.
struct PrimitiveHooks
{
    void (*setSharedMesh)(Palvo::Component& meshFilter, int32_t meshInstanceID);
    void (*setMaterial)(Palvo::Component& renderer, int32_t materialInstanceID, int index);
    // 0 when there is none.
    int32_t (*getDefaultMaterial)();
};
void SetPrimitiveHooks(const PrimitiveHooks* hooks);
const PrimitiveHooks* GetPrimitiveHooks();
Palvo::GameObject* CreateGameObjectWithHideFlags(const char* name, bool activate, int hideFlags, const char* firstComponent, ...);
void ResetObject(Object& object);

// Removing and destroying; every refusal is logged and changes nothing.
bool CanRemoveComponent(Palvo::Component& component, std::string* reason);
void DestroyObjectImmediate(Object* object, bool skipDependencyCheck = false);
void DestroyGameObjectHierarchy(Palvo::GameObject& go);

// Messages and look-ups.
void SendMessageToAllActiveGameObjects(const MessageIdentifier& message, MessageData& data);
Palvo::Component* FindComponentOfClassInParents(Palvo::GameObject& go, int32_t classID);
Palvo::Component* FindComponentOfClassOrScript(Palvo::GameObject& go, int32_t classID, ScriptingClass* scriptClass);
// The tag of the main camera's game object ("MainCamera").
constexpr uint16_t kMainCameraTag = 5;
// The enabled Camera (exact class) of the first active game object with the main camera's tag.
Palvo::Component* FindMainCamera();
std::string GetHierarchyPath(Object* object);
std::string GetHierarchyPathMessage(Object* object);
std::string GetObjectDescription(Object* object);
