/*
 * Adds components to game objects, creates game objects and destroys both, under rules about which
 * classes need, exclude or may repeat each other. Adding first plans the component with everything
 * it requires, touching nothing, and then adds the plan in order. Immediate destruction checks
 * that it is allowed, runs the callbacks, and then unlinks and deletes, a hierarchy going out in
 * batches. Callbacks can destroy the very object being worked on, so code here notes the instance
 * ID beforehand and resolves it again afterwards. Script and primitive features go through
 * optional hook tables, which may be null.
 */
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ObjectModelHooks.h"
#include "Runtime/Core/InitCleanup.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Class IDs as plain numbers, so that the rules and checks below can name a class without needing
// its type.
enum : int32_t
{
    kComponentID = 2,
    kTransformID = 4,
    kCameraID = 20,
    kMeshRendererID = 23,
    kRendererID = 25,
    kMeshFilterID = 33,
    kCollider2DID = 53,
    kColliderID = 56,
    kMeshColliderID = 64,
    kBoxColliderID = 65,
    kAudioListenerID = 81,
    kAudioSourceID = 82,
    kGUILayerID = 92,
    kLightID = 108,
    kMonoBehaviourID = 114,
    kFlareLayerID = 124,
    kAssetBundleID = 142,
    kNetworkViewID = 148,
    kSpriteRendererID = 212,
    kCanvasID = 223,
    kRectTransformID = 224,
};
constexpr int kHideFlagsNotEditable = 8;

// All three arrays are indexed by class ID, so an ID must pass ValidClassID first. The required
// sets are sorted once built, which IsRequiredBy relies on; the conflicting sets stay in the order
// of their rules.
struct RequirementTable
{
    bool built = false;
    std::vector<int32_t> required[kClassCount];
    std::vector<int32_t> conflicting[kClassCount];
    bool multipleAllowed[kClassCount] = {};
};

RequirementTable* s_Requirements;
// Gives the rule getters something to return by reference when there is no table or the ID is out
// of range.
const std::vector<int32_t> s_NoClasses;
const ScriptComponentHooks* s_ScriptComponentHooks;

void CreateRequirementTable(void*) { s_Requirements = PALVO_NEW(RequirementTable, kMemResource); }
void DestroyRequirementTable(void*)
{
    PALVO_DELETE(s_Requirements, kMemResource);
    s_Requirements = nullptr;
}
// The table exists only between these two callbacks. Outside that time the queries answer with no
// requirements, no conflicts and no class allowed twice.
InitCleanupRegistrar s_RequirementTableRegistration(&CreateRequirementTable, &DestroyRequirementTable, 0, nullptr);

// A rule for class A holds for A and for every class registered now that derives from it.
void AddRule(std::vector<int32_t>* table, int32_t classA, int32_t classB)
{
    std::vector<int32_t> classes;
    // The rule is copied into the set of each derived class, so a query reads one set and never
    // walks up the base classes. The base class itself is added if the collection left it out, and
    // a class B already in a set is not added again.
    Object::CollectDerivedClasses(classA, classes, false);
    if (std::find(classes.begin(), classes.end(), classA) == classes.end())
        classes.push_back(classA);
    for (int32_t c : classes)
    {
        std::vector<int32_t>& set = table[c];
        if (std::find(set.begin(), set.end(), classB) == set.end())
            set.push_back(classB);
    }
}

void BuildComponentRequirementTable()
{
    RequirementTable& t = *s_Requirements;
    for (int32_t c : {kRendererID, kMeshFilterID, kCameraID, kLightID, kSpriteRendererID, kCollider2DID, kAudioSourceID,
                      kAudioListenerID, kColliderID})
        AddRule(t.required, c, kTransformID);
    AddRule(t.required, kFlareLayerID, kCameraID);
    AddRule(t.required, kGUILayerID, kCameraID);
    AddRule(t.required, kCanvasID, kRectTransformID);
    // Conflicts are entered in both directions, because a check reads only the set of the class
    // being added. With one direction alone, the outcome would depend on which of the two came
    // first.
    AddRule(t.conflicting, kMeshFilterID, kSpriteRendererID);
    AddRule(t.conflicting, kMeshRendererID, kSpriteRendererID);
    AddRule(t.conflicting, kSpriteRendererID, kMeshFilterID);
    AddRule(t.conflicting, kSpriteRendererID, kMeshRendererID);
    AddRule(t.conflicting, kColliderID, kCollider2DID);
    AddRule(t.conflicting, kCollider2DID, kColliderID);
    // Set for these exact IDs only; unlike the rules above, the permission does not spread to
    // derived classes.
    for (int32_t c : {kMeshColliderID, kBoxColliderID, kAudioSourceID, kMonoBehaviourID, kNetworkViewID})
        t.multipleAllowed[c] = true;
    // Must follow the last AddRule on the required sets, as the binary search in IsRequiredBy
    // needs them in order.
    for (std::vector<int32_t>& set : t.required)
        std::sort(set.begin(), set.end());
    t.built = true;
}

// Builds the rules at the first query instead of when the table is created, since AddRule can only
// expand a rule over classes that are registered by then.
RequirementTable* Requirements()
{
    if (s_Requirements == nullptr)
        return nullptr;
    if (!s_Requirements->built)
        BuildComponentRequirementTable();
    return s_Requirements;
}

bool ValidClassID(int32_t classID) { return classID >= 0 && classID < kClassCount; }

const char* ClassName(int32_t classID) { return Object::GetClassNameByID(classID); }

// Always returns false, so a check can store its message and fail in one statement. A null error
// drops the message.
bool Fail(std::string* error, const std::string& message)
{
    if (error != nullptr)
        *error = message;
    return false;
}

void LogError(const std::string& message, int32_t instanceID)
{
    LogDebugMessage(message.c_str(), 0, __FILE__, __LINE__, kLogError, instanceID, 0);
}

// Compares exact IDs: classID's set must hold requiredClassID itself.
bool IsRequiredBy(int32_t classID, int32_t requiredClassID)
{
    const std::vector<int32_t>& set = GetRequiredComponentClasses(classID);
    return std::binary_search(set.begin(), set.end(), requiredClassID);
}

Palvo::GameObject* ParentGameObject(Palvo::GameObject& go)
{
    Transform* t = GetTransformOf(go);
    Transform* parent = t != nullptr ? t->GetParent() : nullptr;
    return parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
}
}

// ---------------------------------------------------------------------------------------------
// Rules

const std::vector<int32_t>& GetRequiredComponentClasses(int32_t classID)
{
    RequirementTable* t = Requirements();
    return t != nullptr && ValidClassID(classID) ? t->required[classID] : s_NoClasses;
}

const std::vector<int32_t>& GetConflictingComponentClasses(int32_t classID)
{
    RequirementTable* t = Requirements();
    return t != nullptr && ValidClassID(classID) ? t->conflicting[classID] : s_NoClasses;
}

bool AllowsMultipleComponents(int32_t classID)
{
    RequirementTable* t = Requirements();
    return t != nullptr && ValidClassID(classID) && t->multipleAllowed[classID];
}

// The first component of a class always passes this test; the permission matters only from the
// second on.
bool CanAddComponentOfClass(Palvo::GameObject& go, int32_t classID)
{
    return go.CountComponentsOfClass(classID) == 0 || AllowsMultipleComponents(classID);
}

// An abstract requirement cannot be met automatically, because the choice between its concrete
// classes is the user's. The message offers them, for example as "'A' or 'B'". A class without
// registered information passes here.
bool CheckRequiredClassIsConcrete(Palvo::GameObject& go, int32_t classID, std::string* error)
{
    const ClassInfo* info = Object::GetClassInfo(classID);
    if (info == nullptr || !info->isAbstract)
        return true;
    std::vector<int32_t> concrete;
    Object::CollectDerivedClasses(classID, concrete, true);
    std::string types;
    for (int32_t c : concrete)
    {
        if (!types.empty())
            types += " or ";
        types += std::string("'") + ClassName(c) + "'";
    }
    return Fail(error, FormatString("Adding component failed. Add required component of type %s to the game object '%s' first.",
                              types.c_str(), go.GetName()));
}

// Works depth first. A class enters considered before its requirements are visited and toAdd after
// them. For a flare layer on an empty game object, considered becomes flare layer, camera,
// transform, and toAdd becomes transform, camera, flare layer. The game object is not changed, so
// after a failure the caller only has to discard the lists.
bool CollectComponentsToAdd(Palvo::GameObject& go, int32_t classID, ScriptingClass* scriptClass, ComponentPlan& toAdd,
                            ComponentPlan& considered, std::string* error)
{
    const char* name = ClassName(classID);
    if (go.IsBeingDestroyed())
        return Fail(error, "Can't add component to object that is being destroyed.");
    if (!Object::IsDerivedFrom(classID, kComponentID))
        return Fail(error, FormatString("Can't add component because '%s' is not derived from Component.", name));

    const std::vector<int32_t>& conflicts = GetConflictingComponentClasses(classID);
    for (int32_t conflict : conflicts)
    {
        if (Palvo::Component* existing = go.FindComponentOfClass(conflict))
            return Fail(error, FormatString("Can't add component '%s' to %s because it conflicts with the existing '%s' derived component!",
                                      name, go.GetName(), Object::GetTypeName(existing)));
    }
    // The game object does not hold the planned components yet, so conflicts with them have to be
    // looked for separately.
    for (const ComponentPlanEntry& entry : considered)
    {
        for (int32_t conflict : conflicts)
        {
            if (Object::IsDerivedFrom(entry.classID, conflict))
                return Fail(error, FormatString("Can't add component '%s' to %s because it conflicts with the '%s' derived component!",
                                          name, go.GetName(), ClassName(conflict)));
        }
    }
    if (!CanAddComponentOfClass(go, classID))
        return Fail(error, FormatString("Can't add component '%s' to %s because such a component is already added to the game object!",
                                  name, go.GetName()));
    // Both conditions are needed: a persistent object without the flag, or a flagged one that is
    // not persistent, can still be extended.
    if (go.IsPersistent() && (go.GetHideFlags() & kHideFlagsNotEditable) != 0)
        return Fail(error, FormatString("Can't add component '%s' to %s because the game object is a generated prefab and can only be "
                                  "modified through an AssetPostprocessor.",
                                  name, go.GetName()));
    const ClassInfo* info = Object::GetClassInfo(classID);
    if (info != nullptr && info->isAbstract)
        return Fail(error, FormatString("Cannot add component of type '%s' because it is abstract. Add component of type that is derived "
                                  "from '%s' instead.",
                                  name, name));

    // Entered before the recursion, so that a requirement leading back to this class finds it
    // planned and the recursion ends.
    considered.push_back(ComponentPlanEntry{classID, scriptClass});

    // Copy: the recursion below may grow the table's vectors of other classes only.
    const std::vector<int32_t> required = GetRequiredComponentClasses(classID);
    for (int32_t requiredClass : required)
    {
        if (go.FindComponentOfClass(requiredClass) != nullptr)
            continue;
        bool planned = false;
        // A planned class that derives from the required one satisfies it, so a planned rect
        // transform also serves a class that needs a transform.
        for (const ComponentPlanEntry& entry : considered)
            planned = planned || Object::IsDerivedFrom(entry.classID, requiredClass);
        if (planned)
            continue;
        if (!CheckRequiredClassIsConcrete(go, requiredClass, error) ||
            !CollectComponentsToAdd(go, requiredClass, nullptr, toAdd, considered, error))
            return false;
    }
    // The types a script class requires are the script host's to read; without one a script
    // class has nothing more to check.
    if (classID == kMonoBehaviourID && scriptClass != nullptr && s_ScriptComponentHooks != nullptr &&
        s_ScriptComponentHooks->collectScriptRequirements != nullptr &&
        !s_ScriptComponentHooks->collectScriptRequirements(go, scriptClass, toAdd, considered, error))
        return false;
    // Comes last, after its requirements and those of the script, so the requested class is the
    // final entry of the finished plan.
    toAdd.push_back(ComponentPlanEntry{classID, scriptClass});
    return true;
}

// ---------------------------------------------------------------------------------------------
// Adding

Palvo::Component* AddComponentWithRequirements(Palvo::GameObject& go, int32_t classID, ScriptingClass* scriptClass,
                                               std::string* error)
{
    ComponentPlan toAdd;
    ComponentPlan considered;
    // An empty plan is treated like a failed one, since there would be no component to return.
    if (!CollectComponentsToAdd(go, classID, scriptClass, toAdd, considered, error) || toAdd.empty())
        return nullptr;
    Palvo::Component* last = nullptr;
    for (const ComponentPlanEntry& entry : toAdd)
    {
        std::string entryError;
        // Each entry gets its own error string, which is appended to the caller's text. If an
        // entry fails, the loop stops and the components added before it stay on the game object.
        last = AddComponentWithScriptClass(go, entry.classID, entry.scriptClass, &entryError);
        if (error != nullptr)
            *error += entryError;
        if (last == nullptr)
            return nullptr;
    }
    // The requested class is planned last, so the last component added is the one the caller asked
    // for.
    return last;
}

void SetScriptComponentHooks(const ScriptComponentHooks* hooks)
{
    // Only the pointer is kept, so the table must stay alive while it is installed. Null
    // uninstalls it, and each use tests both the table and the member it needs.
    s_ScriptComponentHooks = hooks;
}

Palvo::Component* AddComponentWithScriptClass(Palvo::GameObject& go, int32_t classID, ScriptingClass* scriptClass,
                                              std::string* error)
{
    // Looking up the script's MonoScript is the script host's, through its bind hook.
    return AddComponentUnchecked(go, classID, scriptClass, nullptr, error);
}

// Skips the plan, so requirements and conflicts are the caller's concern. The component is reset,
// listed on the game object, bound to its script and then reset from its context; listeners hear
// of it before its own after-load step. Null means that it was not made or did not survive one of
// these steps.
Palvo::Component* AddComponentUnchecked(Palvo::GameObject& go, int32_t classID, ScriptingClass* scriptClass, MonoScript* script,
                                        std::string* error)
{
    // Only a second plain transform is refused. A rect transform may be added beside a transform,
    // and EnsureSingleTransform settles the pair further down.
    if (classID == kTransformID && go.FindComponentOfExactClass(kTransformID) != nullptr)
    {
        Fail(error, FormatString("Can't add a %s component because one is already added.", ClassName(classID)));
        return nullptr;
    }
    Object* object = Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault);
    if (object == nullptr || !object->IsDerivedFromClassID(kComponentID))
    {
        // An object that was produced but is not a component is owned by nobody yet, so it has to
        // be destroyed here.
        if (object != nullptr)
            DestroyObjectLowLevel(object);
        Fail(error, FormatString("Can't add component because the component '%s' can't be produced.", ClassName(classID)));
        return nullptr;
    }
    Palvo::Component* component = static_cast<Palvo::Component*>(object);
    // The first reset gives the fields their values before the game object lists the component;
    // the second runs when it is attached.
    component->ResetToDefaults();
    go.AddComponentInternal(component);
    component->ResetToDefaults();
    if ((scriptClass != nullptr || script != nullptr) && s_ScriptComponentHooks != nullptr && s_ScriptComponentHooks->bindScript != nullptr)
    {
        // The ID is read while the component surely exists. Binding can run script code that
        // destroys it, and after that the pointer must not be touched.
        const int32_t id = component->GetInstanceID();
        s_ScriptComponentHooks->bindScript(*component, scriptClass, script);
        if (Object::IDToPointer(id) == nullptr)
            return nullptr;
    }
    component->ResetFromContext();
    if (classID == kTransformID || classID == kRectTransformID)
    {
        const int32_t id = component->GetInstanceID();
        // Keeping a single transform may remove the one just added, so its ID is looked up again
        // before the component is used.
        go.EnsureSingleTransform();
        if (Object::IDToPointer(id) == nullptr)
            return nullptr;
    }
    MessageData data(kComponentID, component);
    go.SendEngineMessage(kOnDidAddComponent, data);
    component->OnAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return component;
}

Palvo::Component* AddComponentByName(Palvo::GameObject& go, const char* name, std::string* error)
{
    static const char kPrefix[] = "PalvoEngine.";
    // Drops the 12 characters of the prefix, so "PalvoEngine.Camera" and "Camera" find the same
    // class. The name must not be null.
    if (std::strncmp(name, kPrefix, sizeof(kPrefix) - 1) == 0)
        name += sizeof(kPrefix) - 1;
    const int32_t classID = Object::GetClassIDByName(name);
    if (classID >= 0 && Object::IsDerivedFrom(classID, kComponentID))
        return AddComponentWithRequirements(go, classID, nullptr, error);
    // A script class of that name is the script host's to find.
    if (classID < 0)
        Fail(error, FormatString("Can't add component because class '%s' doesn't exist!", name));
    else
        Fail(error, FormatString("Can't add component because '%s' is not derived from Component.", name));
    return nullptr;
}

void AddComponentsByNameList(Palvo::GameObject& go, const std::vector<const char*>& names)
{
    // A name that fails is logged and the rest are still added, so one unknown class does not stop
    // the list.
    for (const char* name : names)
    {
        std::string error;
        if (AddComponentByName(go, name, &error) == nullptr)
            LogError(error, 0);
    }
}

namespace
{
// The list must end with a null pointer; a null first name gives an empty list and reads no
// argument. Only the pointers are stored, so the strings must outlive the result. The arguments
// are used up here, and the caller may only end them afterwards.
std::vector<const char*> CollectNames(const char* first, va_list args)
{
    std::vector<const char*> names;
    for (const char* name = first; name != nullptr; name = va_arg(args, const char*))
        names.push_back(name);
    return names;
}

// Hide flags and name are set before the after-load step, so that step already sees them. Without
// setHideFlags the flags keep what the reset gave them. The object is neither activated nor given
// a transform here.
Palvo::GameObject* NewGameObject(const char* name, int hideFlags, bool setHideFlags)
{
    Palvo::GameObject* go = NewObjectWithInstanceID<Palvo::GameObject>(kMemBaseObject);
    go->ResetToDefaults();
    if (setHideFlags)
        go->SetHideFlags(hideFlags);
    go->SetName(name);
    go->OnAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return go;
}
}

void AddComponentsByNames(Palvo::GameObject& go, const char* firstName, ...)
{
    va_list args;
    va_start(args, firstName);
    const std::vector<const char*> names = CollectNames(firstName, args);
    va_end(args);
    AddComponentsByNameList(go, names);
}

// ---------------------------------------------------------------------------------------------
// Creating

Palvo::GameObject* CreateGameObject(const char* name, const char* firstComponent, ...)
{
    va_list args;
    va_start(args, firstComponent);
    const std::vector<const char*> names = CollectNames(firstComponent, args);
    va_end(args);
    Palvo::GameObject* go = NewGameObject(name, 0, false);
    // Activated before the components are added, so each of them joins a game object that is
    // already active.
    go->Activate();
    AddComponentsByNameList(*go, names);
    return go;
}

Palvo::GameObject* CreateGameObjectWithName(const char* name)
{
    // The transform is named explicitly because creation adds none by itself; in other cases it
    // comes in as a requirement of a listed component.
    return CreateGameObject(name != nullptr ? name : "New Game Object", "Transform", nullptr);
}

namespace
{
const PrimitiveHooks* s_PrimitiveHooks;

enum class PrimitiveCollider
{
    kKeepDefaults,
    kCapsuleHeight,
    kReset
};
}

void SetPrimitiveHooks(const PrimitiveHooks* hooks)
{
    // The table is borrowed, so it has to stay alive until another one or null is set.
    s_PrimitiveHooks = hooks;
}

const PrimitiveHooks* GetPrimitiveHooks()
{
    return s_PrimitiveHooks;
}

Palvo::GameObject* CreatePrimitive(int32_t kind)
{
    struct Row
    {
        const char* name;
        const char* collider;
        const char* mesh;
        PrimitiveCollider setUp;
    };
    // The row's position is the kind's value, from 0 for the sphere to 5 for the quad, so
    // reordering the rows changes what callers get.
    static const Row kRows[] = {
        {"Sphere", "SphereCollider", "New-Sphere.fbx", PrimitiveCollider::kKeepDefaults},
        {"Capsule", "CapsuleCollider", "New-Capsule.fbx", PrimitiveCollider::kCapsuleHeight},
        {"Cylinder", "CapsuleCollider", "New-Cylinder.fbx", PrimitiveCollider::kCapsuleHeight},
        {"Cube", "BoxCollider", "Cube.fbx", PrimitiveCollider::kReset},
        {"Plane", "MeshCollider", "New-Plane.fbx", PrimitiveCollider::kReset},
        {"Quad", "MeshCollider", "Quad.fbx", PrimitiveCollider::kReset},
    };
    constexpr int32_t kMeshClassID = 43;
    constexpr int32_t kCapsuleColliderID = 136;
    // The cast turns negative kinds into large numbers, so one comparison rejects both ends: -1
    // becomes 4294967295.
    if (static_cast<uint32_t>(kind) > 5u)
        return nullptr;
    const Row& row = kRows[kind];
    // Classes this build does not register are reported by the by-name creation; the rest is made.
    Palvo::GameObject* go = CreateGameObject(row.name, "MeshFilter", row.collider, "MeshRenderer", nullptr);
    const PrimitiveHooks* hooks = s_PrimitiveHooks;

    // The mesh comes first: the collider's reset fits itself to it. A missing mesh is reported by
    // the resource look-up and leaves the filter empty.
    if (Palvo::Component* filter = go->FindComponentOfClass(kMeshFilterID))
    {
        Object* mesh = GetBuiltinResources().GetResource(kMeshClassID, row.mesh);
        // ID 0 stands for a missing mesh, so the hook is called in either case.
        if (hooks != nullptr && hooks->setSharedMesh != nullptr)
            hooks->setSharedMesh(*filter, mesh != nullptr ? mesh->GetInstanceID() : 0);
    }

    if (row.setUp == PrimitiveCollider::kCapsuleHeight)
    {
        // The capsule is looked up by exact class and is null when it could not be added; the
        // height is then left alone, as it is without a physics module.
        Palvo::Component* capsule = go->FindComponentOfExactClass(kCapsuleColliderID);
        if (IPhysics* physics = GetIPhysics(); capsule != nullptr && physics != nullptr)
            physics->SetCapsuleHeight(capsule, 2.0f);
    }
    else if (row.setUp == PrimitiveCollider::kReset)
    {
        if (Palvo::Component* collider = go->FindComponentOfClass(kColliderID))
            ResetObject(*collider);
    }

    if (Palvo::Component* renderer = go->FindComponentOfClass(kRendererID))
    {
        // Without a default-material hook the renderer is given ID 0.
        if (hooks != nullptr && hooks->setMaterial != nullptr)
            hooks->setMaterial(*renderer, hooks->getDefaultMaterial != nullptr ? hooks->getDefaultMaterial() : 0, 0);
    }
    return go;
}

Palvo::GameObject* CreateGameObjectWithHideFlags(const char* name, bool activate, int hideFlags, const char* firstComponent, ...)
{
    va_list args;
    va_start(args, firstComponent);
    const std::vector<const char*> names = CollectNames(firstComponent, args);
    va_end(args);
    Palvo::GameObject* go = NewGameObject(name, hideFlags, true);
    if (activate)
        go->Activate();
    // The components are added after the optional activation, so with activate false they join an
    // inactive game object and nothing here activates it later.
    AddComponentsByNameList(*go, names);
    return go;
}

// Restores the defaults, lets the object adapt to its surroundings, then runs the after-load step
// so that it takes up the new values. CreatePrimitive relies on this order to fit a collider to
// the mesh set before.
void ResetObject(Object& object)
{
    object.ResetToDefaults();
    object.ResetFromContext();
    object.OnAfterLoad(kDefaultAwakeFromLoad);
}

// ---------------------------------------------------------------------------------------------
// Removing and destroying

bool CanRemoveComponent(Palvo::Component& component, std::string* reason)
{
    Palvo::GameObject* go = component.GetGameObjectPtr();
    // A component that is not listed on a game object is refused without a message: reason keeps
    // what it held.
    if (go == nullptr || go->GetComponentIndex(&component) < 0)
        return false;
    const int32_t classID = component.GetClassIDFromHeader();
    if (classID == kTransformID)
        return Fail(reason, FormatString("Can't destroy Transform component of '%s'. If you want to destroy the game object, please call "
                                   "'Destroy' on the game object instead. Destroying the transform component is not allowed.",
                                   go->GetName()));
    std::string dependents;
    // The count includes the component itself, so 1 means it is the last of its class. Dependents
    // block the removal only then; with 2 or more, another one still serves them.
    int sameKind = 0;
    for (int i = 0; i < go->GetComponentCount(); ++i)
    {
        const int32_t other = go->GetComponentClassIDAtIndex(i);
        if (IsRequiredBy(other, classID))
        {
            if (!dependents.empty())
                dependents += ", ";
            dependents += ClassName(other);
        }
        if (other == classID)
            ++sameKind;
    }
    if (!dependents.empty() && sameKind < 2)
        return Fail(reason, FormatString("Can't remove %s because %s depends on it", Object::GetTypeName(&component), dependents.c_str()));
    if (reason != nullptr)
        reason->clear();
    return true;
}

namespace
{
constexpr const char* kMultipleDestroy =
    "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy.";
constexpr const char* kActivatingGameObject = "Cannot destroy GameObject while it is being activated or deactivated.";

// Checks come first and change nothing. Then come deactivation, the destroy notice, removal from
// the game object and deletion, with the ID resolved again after each step that can run foreign
// code.
void DestroyComponentImmediate(Palvo::Component& component, bool skipDependencyCheck)
{
    Palvo::GameObject* go = component.GetGameObjectPtr();
    // Without a game object there is nothing to deactivate and no list to leave, so the component
    // is notified and deleted at once.
    if (go == nullptr)
    {
        component.WillDestroyComponent();
        DestroyObjectLowLevel(&component);
        return;
    }
    const int32_t id = component.GetInstanceID();
    if (IsImmediateDestroyDisallowed())
        return LogError("Destroying components immediately is not permitted during physics trigger/contact, animation event "
                        "callbacks or OnValidate. You must use Destroy instead.",
                        id);
    if (go->IsBeingDestroyed())
        return LogError(kMultipleDestroy, 0);
    if (go->IsActivationInProgress())
        return LogError("Cannot destroy Component while GameObject is being activated or deactivated.", go->GetInstanceID());
    std::string reason;
    // Skipping the check skips all of CanRemoveComponent, including its refusal of a plain
    // transform. The rect transform refusal below holds in both cases.
    if (!skipDependencyCheck && !CanRemoveComponent(component, &reason))
        return LogError(reason, id);
    if (component.GetClassIDFromHeader() == kRectTransformID)
        return LogError(FormatString("Can't destroy RectTransform component of '%s'. If you want to destroy the game object, please call "
                               "'Destroy' on the game object instead. Destroying the RectTransform component is not allowed.",
                               go->GetName()),
                        id);

    if (go->IsActiveInHierarchy())
    {
        component.OnGameObjectDeactivated(1);
        // A callback may have destroyed the component already.
        if (Object::IDToPointer(id) == nullptr)
            return;
    }
    component.WillDestroyComponent();
    if (Object::IDToPointer(id) == nullptr)
        return;
    // Owner and index are read afresh, because the callbacks above may have changed the component
    // list. A failed look-up is logged and the component is still deleted.
    Palvo::GameObject* owner = component.GetGameObjectPtr();
    const int index = owner != nullptr ? owner->GetComponentIndex(&component) : -1;
    if (index < 0)
        LogError("Component Removing internal failure", id);
    else
        owner->RemoveComponentAtIndex(index);
    if (Object::IDToPointer(id) != nullptr)
        DestroyObjectLowLevel(&component);
}

// Announces the destruction from the top down and returns how many objects to expect: a root with
// 3 components and a child with 2 give (3 + 1) + (2 + 1) = 7. A game object in the middle of
// activation counts as 0, and its children are not visited.
int PrepareHierarchyForDestroy(Palvo::GameObject& go)
{
    if (go.IsActivationInProgress())
    {
        LogError(kActivatingGameObject, go.GetInstanceID());
        return 0;
    }
    go.WillDestroyGameObject();
    int count = go.GetComponentCount() + 1;
    if (Transform* t = GetTransformOf(go))
    {
        for (int i = 0; i < t->GetChildCount(); ++i)
        {
            if (Palvo::GameObject* child = t->GetChild(i).GetGameObjectPtr())
                count += PrepareHierarchyForDestroy(*child);
        }
    }
    return count;
}

// Takes a persistent object out of the persistent manager before it is queued, so that no stored
// record still refers to it as loaded. The capacity is only an estimate: a full batch is finished
// and a new one begun.
void AddToDestroyBatch(DeleteBatch& batch, Object* object)
{
    if (object->IsPersistent())
    {
        const PersistentManagerHooks* pm = GetPersistentManagerHooks();
        if (pm != nullptr && pm->makeObjectUnpersistent != nullptr)
            pm->makeObjectUnpersistent(object->GetInstanceID(), true);
        Object::SetIsPersistent(object, false);
    }
    if (batch.size == batch.capacity)
    {
        FinishDeleteBatch(batch);
        BeginDeleteBatch(batch, kMaxDeleteBatchSize);
    }
    batch.objects[batch.size++] = object;
}

// Children go in before their parent, and the components before their game object, which is
// therefore the last of its group.
void CollectHierarchyForDestroy(DeleteBatch& batch, Palvo::GameObject& go)
{
    Transform* t = GetTransformOf(go);
    if (go.IsActivationInProgress())
    {
        // A child that is being activated cannot be deleted now, so it is detached and outlives
        // the parent it would have gone with.
        if (t != nullptr)
            t->RemoveFromParent(true);
        LogError(kActivatingGameObject, go.GetInstanceID());
        return;
    }
    if (t != nullptr)
    {
        // A child may leave the array while it is collected.
        std::vector<Transform*> children;
        for (int i = 0; i < t->GetChildCount(); ++i)
            children.push_back(&t->GetChild(i));
        for (Transform* child : children)
        {
            if (Palvo::GameObject* childGO = child->GetGameObjectPtr())
                CollectHierarchyForDestroy(batch, *childGO);
        }
    }
    for (int i = 0; i < go.GetComponentCount(); ++i)
    {
        if (Palvo::Component* c = go.GetComponentPtrAtIndex(i))
            AddToDestroyBatch(batch, c);
    }
    AddToDestroyBatch(batch, &go);
}
}

// Deactivates and notifies the hierarchy while it is still whole, then detaches the top from its
// parent, and only then collects and deletes.
void DestroyGameObjectHierarchy(Palvo::GameObject& go)
{
    go.Deactivate(2);
    const int count = PrepareHierarchyForDestroy(go);
    if (Transform* t = GetTransformOf(go))
        t->RemoveFromParent(true);
    // Any game object that was prepared counts itself, so 0 means the top one was in the middle of
    // activation and nothing may be deleted.
    if (count == 0)
        return;
    DeleteBatch batch;
    BeginDeleteBatch(batch, static_cast<size_t>(count));
    CollectHierarchyForDestroy(batch, go);
    FinishDeleteBatch(batch);
}

// Components and game objects go through their own checks, asset bundles are refused, and other
// objects are deleted directly. Null is ignored. The skip flag has an effect for components only.
void DestroyObjectImmediate(Object* object, bool skipDependencyCheck)
{
    if (object == nullptr)
        return;
    const int32_t id = object->GetInstanceID();
    if (object->IsDerivedFromClassID(kComponentID))
        return DestroyComponentImmediate(*static_cast<Palvo::Component*>(object), skipDependencyCheck);
    if (object->GetClassIDFromHeader() == Palvo::GameObject::kClassID)
    {
        Palvo::GameObject& go = *static_cast<Palvo::GameObject*>(object);
        if (IsImmediateDestroyDisallowed())
            return LogError("Destroying GameObjects immediately is not permitted during physics trigger/contact, animation event "
                            "callbacks or OnValidate. You must use Destroy instead.",
                            id);
        if (go.IsBeingDestroyed())
            return LogError(kMultipleDestroy, 0);
        // The parent is tested too, because while it activates or deactivates it may be working
        // through its children, this one among them.
        Palvo::GameObject* parent = ParentGameObject(go);
        if (go.IsActivationInProgress() || (parent != nullptr && parent->IsActivationInProgress()))
            return LogError(kActivatingGameObject, id);
        return DestroyGameObjectHierarchy(go);
    }
    if (object->GetClassIDFromHeader() == kAssetBundleID)
        return LogError("Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to destroy an AssetBundle.", id);
    DestroyObjectLowLevel(object);
}

// ---------------------------------------------------------------------------------------------
// Messages and look-ups

void SendMessageToAllActiveGameObjects(const MessageIdentifier& message, MessageData& data)
{
    // Works on a snapshot of IDs, as a handler may create or destroy game objects. Each ID is
    // resolved just before use, so destroyed objects are skipped, and objects made by a handler do
    // not get this message.
    std::vector<int32_t> ids;
    Object::CollectObjectIDsOfClass(Palvo::GameObject::kClassID, ids, false);
    for (int32_t id : ids)
    {
        Object* object = Object::IDToPointer(id);
        if (object != nullptr && static_cast<Palvo::GameObject*>(object)->IsActiveInHierarchy())
            static_cast<Palvo::GameObject*>(object)->SendEngineMessage(message, data);
    }
}

// Starts at the game object itself and climbs the transforms, matching the exact class. A game
// object without a transform yields null, even for its own components.
Palvo::Component* FindComponentOfClassInParents(Palvo::GameObject& go, int32_t classID)
{
    for (Transform* t = GetTransformOf(go); t != nullptr; t = t->GetParent())
    {
        if (Palvo::GameObject* level = t->GetGameObjectPtr())
        {
            if (Palvo::Component* c = level->FindComponentOfExactClass(classID))
                return c;
        }
    }
    return nullptr;
}

Palvo::Component* FindComponentOfClassOrScript(Palvo::GameObject& go, int32_t classID, ScriptingClass* scriptClass)
{
    if (classID != kMonoBehaviourID)
        return go.FindComponentOfClass(classID);
    // Matching a script's managed class is the script host's; without a script class there is nothing to match.
    if (scriptClass == nullptr || s_ScriptComponentHooks == nullptr || s_ScriptComponentHooks->isScriptOfClass == nullptr)
        return nullptr;
    // Script components share one class ID, so each has to be put to the host's test; the first
    // match in component order is returned.
    for (int i = 0; i < go.GetComponentCount(); ++i)
    {
        if (go.GetComponentClassIDAtIndex(i) != kMonoBehaviourID)
            continue;
        Palvo::Component* component = go.GetComponentPtrAtIndex(i);
        if (component != nullptr && s_ScriptComponentHooks->isScriptOfClass(*component, scriptClass))
            return component;
    }
    return nullptr;
}

Palvo::Component* FindMainCamera()
{
    Palvo::ActiveGameObjectLists* lists = Palvo::GetActiveGameObjectLists();
    if (lists == nullptr)
        return nullptr;
    // The list is circular, so the walk ends on returning to its head. A tagged object with no
    // camera, or with a disabled one, is passed over, and the first enabled camera wins.
    for (Palvo::GameObjectListNode* n = lists->tagged.next; n != &lists->tagged; n = n->next)
    {
        if (n->Owner()->GetTag() != kMainCameraTag)
            continue;
        Palvo::Component* camera = n->Owner()->FindComponentOfExactClass(kCameraID);
        if (camera != nullptr && camera->IsDerivedFrom<Behaviour>() && static_cast<Behaviour*>(camera)->GetEnabled())
            return camera;
    }
    return nullptr;
}

std::string GetHierarchyPath(Object* object)
{
    Palvo::GameObject* go = nullptr;
    if (object != nullptr && object->GetClassIDFromHeader() == Palvo::GameObject::kClassID)
        go = static_cast<Palvo::GameObject*>(object);
    else if (object != nullptr && object->IsDerivedFromClassID(kComponentID))
        go = static_cast<Palvo::Component*>(object)->GetGameObjectPtr();
    if (go == nullptr)
        return std::string();
    Transform* t = GetTransformOf(*go);
    if (t == nullptr)
        return go->GetName();
    std::string path;
    // Each step puts the parent's name in front: "Hand", "Arm/Hand", "Body/Arm/Hand". The
    // separator is left out while the path is empty, so no slash trails at the end.
    for (; t != nullptr; t = t->GetParent())
        path = std::string(t->GetName()) + (path.empty() ? "" : "/") + path;
    return path;
}

std::string GetHierarchyPathMessage(Object* object)
{
    const std::string path = GetHierarchyPath(object);
    // An object without a path gives an empty message, so callers can append the result
    // unconditionally.
    return path.empty() ? std::string() : "Scene hierarchy path \"" + path + "\"";
}

std::string GetObjectDescription(Object* object)
{
    if (object == nullptr)
        return "null";
    // A script's full class name comes from the script host; without it the registered name stands.
    return FormatString("%s (PalvoEngine.%s)", object->GetName(), Object::GetTypeName(object));
}

// ---------------------------------------------------------------------------------------------
// The object model's hooks

namespace
{
// Goes straight to the unchecked version, so the object model's callers get neither required
// components nor conflict checks. No error string is passed; a failure shows only as null.
Palvo::Component* AddComponentHook(Palvo::GameObject& go, int32_t classID)
{
    return AddComponentUnchecked(go, classID, nullptr, nullptr, nullptr);
}

void DestroyObjectImmediateHook(Object* object) { DestroyObjectImmediate(object, false); }

const GameObjectOperationHooks kOperationHooks{&AddComponentHook, &DestroyObjectImmediateHook};

void InstallOperationHooks(void*) { SetGameObjectOperationHooks(&kOperationHooks); }
void RemoveOperationHooks(void*)
{
    // Clears the hooks only while they are still these, so a table installed by someone else in
    // the meantime is kept.
    if (GetGameObjectOperationHooks() == &kOperationHooks)
        SetGameObjectOperationHooks(nullptr);
}
InitCleanupRegistrar s_OperationHooksRegistration(&InstallOperationHooks, &RemoveOperationHooks, 0, nullptr);
}
