/*
 * Ties native engine objects to their script-side counterparts and serves the script calls that
 * create, find and destroy them. GetOrCreateManagedWrapper returns the wrapper already bound to an
 * object or makes one from its class ID, and ConnectManagedWrapper writes the native pointer and
 * instance ID into it under the registry lock. Script components are the exception, since their
 * wrapper comes from the MonoBehaviour itself. Engine events travel the other way through
 * kScriptingHooks, whose functions look up a managed method and invoke it. InstallScriptingHooks
 * must run before those events can reach scripts.
 */
#include "Runtime/Mono/ManagedWrappers.h"

#include <cstddef>
#include <string>
#include <vector>

#include "KovraSet/Layouts.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ObjectModelHooks.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/Mono/LegacyAnimationBindings.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Core/MainThread.h"

// The host reads PalvoEngine.Object's fields directly: the instance ID right after the header,
// then the native pointer.
static_assert(sizeof(System_Object) == sizeof(KovraObject), "PalvoEngine.Object's fields follow the object header");
static_assert(sizeof(PalvoEngine_Object::m_InstanceID) == 4, "the instance ID is a 32-bit integer");
static_assert(sizeof(PalvoEngine_Object::m_CachedPtr) == sizeof(Object*), "the cached pointer holds a native pointer");
// The expected size counts the ID as a whole pointer slot because of alignment. With 8-byte
// pointers the 4-byte ID is followed by 4 bytes of padding and the 8-byte pointer, 16 in all; with
// 4-byte pointers the two fields take 8. An extra field would break this sum.
static_assert(sizeof(PalvoEngine_Object) == sizeof(KovraObject) + 2 * sizeof(void*), "PalvoEngine.Object holds exactly its two fields");

namespace
{
constexpr int32_t kMonoBehaviourClassID = 114;
constexpr int32_t kGameObjectClassID = 1;
constexpr int32_t kComponentClassID = 2;
constexpr int32_t kBehaviourClassID = 8;

PalvoEngine_Object* Fields(ScriptingObject* object)
{
    return static_cast<PalvoEngine_Object*>(object);
}

void SetCachedPtrHook(ScriptingObject* wrapper, Object* native)
{
    ScriptingObjectSetCachedPtr(wrapper, native);
}

// The managed camera class's static event methods, by event number.
void FireCameraEvent(Object* camera, int event)
{
    static const char* const kMethods[] = {"FireOnPreCull", "FireOnPreRender", "FireOnPostRender"};
    // The range test keeps the index inside the three-entry table: event 0 calls FireOnPreCull, 2
    // calls FireOnPostRender, and 3 is dropped. Without a script manager there is nothing to call,
    // so the event is dropped too.
    if (camera == nullptr || event < 0 || event > 2 || GetMonoManagerPtr() == nullptr)
        return;
    ScriptingInvocation invocation(FindScriptingMethod("PalvoEngine.dll", "PalvoEngine", "Camera", kMethods[event]));
    if (invocation.method == nullptr)
        return;
    invocation.arguments.AddObject(GetOrCreateManagedWrapper(camera));
    invocation.Invoke();
}

// The common table's "CullingGroup"."SendEvents" with the group's script object: as the first
// argument of a static method, as the target of an instance one.
void SendCullingGroupEvents(uint32_t scriptHandle, const void* events, int32_t count)
{
    if (scriptHandle == 0 || GetMonoManagerPtr() == nullptr)
        return;
    const ScriptingMethod* method = GetCommonScriptingClasses().Method("CullingGroup", "SendEvents");
    ScriptingObject* group = ScriptingGCHandleGetTarget(scriptHandle);
    if (method == nullptr || group == nullptr)
        return;
    ScriptingInvocation invocation(method);
    // A static method receives the group, the event pointer and the count as three arguments; an
    // instance method has the group as its target and receives the last two. The events are passed
    // by address, so their memory has to stay valid until Invoke returns.
    if (ScriptingMethodIsInstance(method))
        invocation.object = group;
    else
        invocation.arguments.AddObject(group);
    invocation.arguments.AddIntPtr(const_cast<void*>(events));
    invocation.arguments.AddInt(count);
    invocation.Invoke();
}

// Scripts run on the main thread only; elsewhere the layout's reapply notice goes nowhere.
void SendReapplyDrivenProperties(Object* rectTransform)
{
    if (rectTransform == nullptr || GetMonoManagerPtr() == nullptr || !CurrentThreadIsMainThread())
        return;
    const ScriptingMethod* method = GetCommonScriptingClasses().Method("RectTransform", "SendReapplyDrivenProperties");
    if (method == nullptr)
        return;
    ScriptingInvocation invocation(method);
    invocation.arguments.AddObject(GetOrCreateManagedWrapper(rectTransform));
    invocation.Invoke();
}

// The common table's "SendMouseEvents"."DoSendMouseEvents"; what it raises is logged.
void SendMouseEvents(int skipTextureCameras)
{
    if (GetMonoManagerPtr() == nullptr)
        return;
    const ScriptingMethod* method = GetCommonScriptingClasses().Method("SendMouseEvents", "DoSendMouseEvents");
    if (method == nullptr)
        return;
    ScriptingInvocation invocation(method);
    invocation.arguments.AddInt(skipTextureCameras);
    invocation.Invoke();
}

// The managed canvas's will-render method, looked up on first use (its message, when missing, said
// once) and again after the script caches are cleared.
const ScriptingMethod* s_WillRenderCanvasesMethod = nullptr;
// Kept apart from the pointer so that a failed lookup counts as done. With the pointer alone, a
// missing method would be looked up and reported again on each call.
bool s_WillRenderCanvasesLookedUp = false;

void ClearWillRenderCanvasesMethod()
{
    s_WillRenderCanvasesMethod = nullptr;
    s_WillRenderCanvasesLookedUp = false;
}

void SendWillRenderCanvases()
{
    if (GetMonoManagerPtr() == nullptr || !CurrentThreadIsMainThread())
        return;
    if (!s_WillRenderCanvasesLookedUp)
    {
        // The clearing function is registered once for the life of the process, for both cache
        // callbacks. Without it the stored method pointer could outlive the script classes it
        // belongs to.
        static bool registered = false;
        if (!registered)
        {
            registered = true;
            RegisterScriptingCacheCallbacks(&ClearWillRenderCanvasesMethod, &ClearWillRenderCanvasesMethod);
        }
        s_WillRenderCanvasesLookedUp = true;
        s_WillRenderCanvasesMethod = RequireScriptingMethod("PalvoEngine.dll", "PalvoEngine", "Canvas", "SendWillRenderCanvases");
    }
    if (s_WillRenderCanvasesMethod == nullptr)
        return;
    ScriptingInvocation invocation(s_WillRenderCanvasesMethod);
    invocation.Invoke();
}

// The table is filled by position, so its order must follow the fields of ScriptingHooks; the
// fourth entry is left null. SetScriptingHooks is given its address, which stays valid because the
// table has static storage.
const ScriptingHooks kScriptingHooks = {&ScriptingGCHandleNewPinned, &ScriptingGCHandleFree, &SetCachedPtrHook, nullptr, &FireCameraEvent,
                                        &CallRenderObjectBehaviours, &SendCullingGroupEvents, &SendReapplyDrivenProperties, &SendMouseEvents,
                                        &SendWillRenderCanvases};

void DisableBehaviours(Palvo::GameObject& go)
{
    for (int i = 0; i < go.GetComponentCount(); ++i)
    {
        Palvo::Component* component = go.GetComponentPtrAtIndex(i);
        if (component != nullptr && component->IsDerivedFromClassID(kBehaviourClassID))
            static_cast<Behaviour*>(component)->SetEnabled(false);
    }
}
}

Object* ScriptingObjectGetCachedPtr(ScriptingObject* object)
{
    return object != nullptr ? reinterpret_cast<Object*>(Fields(object)->m_CachedPtr) : nullptr;
}

void ScriptingObjectSetCachedPtr(ScriptingObject* object, Object* native)
{
    Fields(object)->m_CachedPtr = reinterpret_cast<intptr_t>(native);
}

int32_t ScriptingObjectGetInstanceID(ScriptingObject* object)
{
    return object != nullptr ? Fields(object)->m_InstanceID : 0;
}

void ScriptingObjectSetInstanceID(ScriptingObject* object, int32_t instanceID)
{
    Fields(object)->m_InstanceID = instanceID;
}

ScriptingObject* ScriptingObjectNewForClassID(int32_t classID)
{
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr)
        return nullptr;
    // Climbs from the class to its ancestors until one has a managed class, so a native class
    // unknown to scripts appears as its nearest known ancestor. The size test is needed because an
    // ID may lie past the table's end, and class 0 is still tried before the loop stops.
    for (int32_t current = classID; current >= 0;)
    {
        if (static_cast<size_t>(current) < manager->GetClassIDTableSize())
            if (ScriptingClass* klass = manager->GetScriptingClassForClassID(current))
                return ScriptingObjectNew(klass);
        if (current == 0)
            break;
        current = Object::GetSuperClassID(current);
    }
    return nullptr;
}

ScriptingObject* GetOrCreateManagedWrapper(Object* object)
{
    if (object == nullptr)
        return nullptr;
    if (ScriptingObject* wrapper = object->GetManagedWrapper())
        return wrapper;
    // A script component's wrapper is its script instance, which the behaviour supplies. Without
    // one there is nothing to make here: an object created from the class ID alone would not be of
    // the script's class.
    if (object->GetClassIDFromHeader() == kMonoBehaviourClassID)
        return nullptr;
    ScriptingObject* wrapper = ScriptingObjectNewForClassID(object->GetClassIDFromHeader());
    return wrapper != nullptr ? ConnectManagedWrapper(wrapper, object) : nullptr;
}

ScriptingObject* ConnectManagedWrapper(ScriptingObject* wrapper, Object* object)
{
    // Another thread may have bound a wrapper since the caller looked, so the test is repeated
    // under the lock. The first binding wins: a later caller gets the bound wrapper back and its
    // own stays unconnected. Callers must therefore use the returned object, not the one they
    // passed in.
    ObjectRegistryLock lock;
    if (ScriptingObject* bound = object->GetManagedWrapper())
        return bound;
    ScriptingObjectSetCachedPtr(wrapper, object);
    ScriptingObjectSetInstanceID(wrapper, object->GetInstanceID());
    object->SetManagedWrapper(wrapper);
    return wrapper;
}

ScriptingObject* GetManagedWrapperForInstanceID(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    PPtr<Object> reference;
    reference.SetInstanceID(instanceID);
    return GetOrCreateManagedWrapper(reference);
}

// Gives a native record its script object. The record must start with a 64-bit slot for the
// handle, 0 when there is none, and klass must have a pointer-sized field right after the object
// header, where the record's address is stored.
ScriptingObject* GetOrCreateManagedHandleObject(void* record, ScriptingClass* klass)
{
    if (record == nullptr)
        return nullptr;
    uint64_t& slot = *static_cast<uint64_t*>(record);
    if (slot != 0)
    {
        const uint32_t handle = static_cast<uint32_t>(slot);
        if (ScriptingObject* alive = ScriptingGCHandleGetTarget(handle))
            return alive;
        // A handle without a target is of no more use. It is freed and the slot zeroed before a
        // new object is made, so that a failed creation leaves 0 rather than a freed handle.
        ScriptingGCHandleFree(handle);
        slot = 0;
    }
    ScriptingObject* object = ScriptingObjectNew(klass);
    if (object == nullptr)
        return nullptr;
    slot = ScriptingGCHandleNewPinned(object);
    *reinterpret_cast<void**>(reinterpret_cast<uint8_t*>(object) + sizeof(KovraObject)) = record;
    return object;
}

void DestroyObjectOnScriptRequest(int32_t instanceID, float delay)
{
    if (!IsPlayMode())
    {
        LogDebugMessage("Destroy may not be called from edit mode! Use DestroyImmediate instead.\nAlso think twice if you really want to destroy "
                        "something in edit mode. Since this will destroy objects permanently.",
                        0, __FILE__, __LINE__, kLogError, 0, 0);
        return;
    }
    PPtr<Object> reference;
    reference.SetInstanceID(instanceID);
    Object* object = reference;
    if (object == nullptr)
        return;
    // The negated test also takes in negative and NaN delays, for which delay > 0 is false.
    // Behaviours are then disabled at once, while the removal itself is left to
    // DestroyObjectDelayed. With a delay of 2 nothing is disabled here, so the object goes on
    // working meanwhile.
    if (!(delay > 0.0f))
    {
        if (object->IsDerivedFromClassID(kBehaviourClassID))
            static_cast<Behaviour*>(object)->SetEnabled(false);
        else if (object->IsDerivedFromClassID(kGameObjectClassID))
        {
            Palvo::GameObject& go = *static_cast<Palvo::GameObject*>(object);
            DisableBehaviours(go);
            // Direct children only; theirs are left as they are until destruction.
            const TransformHierarchyHooks* hierarchy = GetTransformHierarchyHooks();
            Palvo::Component* transform = go.FindTransform();
            if (hierarchy != nullptr && hierarchy->getChildCount != nullptr && transform != nullptr)
                for (int i = 0; i < hierarchy->getChildCount(*transform); ++i)
                    if (Palvo::GameObject* child = hierarchy->getChildGameObject(*transform, i))
                        DisableBehaviours(*child);
        }
    }
    DestroyObjectDelayed(object, delay);
}

void DestroyObjectImmediateOnScriptRequest(Object* object, bool)
{
    DestroyObjectImmediate(object, false);
}

int32_t GetClassIDForManagedType(ScriptingClass* klass)
{
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    ScriptingClass* engineObject = common.Class("PalvoEngine", "Object");
    ScriptingClass* behaviour = common.Class("PalvoEngine", "MonoBehaviour");
    ScriptingClass* scriptable = common.Class("PalvoEngine", "ScriptableObject");
    // Walks up the parents and tries each class's name as a native one. The walk ends with -1 once
    // a class is not derived from the engine's Object, which is how callers learn that a type is
    // unsuitable.
    for (ScriptingClass* c = klass; c != nullptr && ScriptingClassIsSubclassOf(c, engineObject); c = ScriptingClassGetParent(c))
    {
        const char* name = c == scriptable ? "MonoBehaviour" : ScriptingClassGetName(c);
        const int32_t id = Object::GetClassIDByName(name);
        const bool script = ScriptingClassIsSubclassOf(c, behaviour) || ScriptingClassIsSubclassOf(c, scriptable);
        // The name alone is not enough, as a script may be called the same as an engine class. If
        // a MonoBehaviour script is named Camera, the ID found for Camera is not derived from 114
        // while the class is a script, so it is refused and the walk moves on to the parent.
        if (id >= 0 && Object::IsDerivedFrom(id, kMonoBehaviourClassID) == script)
            return id;
    }
    return -1;
}

ScriptingArray* FindObjectsOfTypeImplementation(ScriptingObject* systemType, int mode)
{
    ScriptingClass* klass = ScriptingTypeObjectGetClass(systemType);
    if (klass == nullptr)
    {
        LogDebugMessage("FindAllObjectsOfType: Invalid Type", 0, __FILE__, __LINE__, kLogError, 0, 0);
        return nullptr;
    }
    return FindObjectsOfClassImplementation(klass, mode);
}

ScriptingArray* FindObjectsOfClassImplementation(ScriptingClass* klass, int mode)
{
    const int32_t classID = GetClassIDForManagedType(klass);
    if (classID < 0)
    {
        std::string message = "FindAllObjectsOfType: The type has to be derived from PalvoEngine.Object. Type is ";
        message += ScriptingClassGetName(klass);
        message += '.';
        LogDebugMessage(message.c_str(), 0, __FILE__, __LINE__, kLogError, 0, 0);
        return nullptr;
    }
    std::vector<Object*> objects;
    Object::CollectObjectsOfClass(classID, objects, true);
    std::vector<ScriptingObject*> found;
    for (Object* object : objects)
    {
        if ((object->GetHideFlags() & kHideFlagsDontSave) != 0)
            continue;
        // Mode 1 leaves out persistent objects, inactive game objects and components on such game
        // objects. Mode 0, which Object_FindObjectsOfTypeIncludingAssets passes, keeps them.
        // Objects with a kHideFlagsDontSave bit are dropped in either mode.
        if (mode == 1)
        {
            if (object->IsPersistent())
                continue;
            if (object->IsDerivedFromClassID(kGameObjectClassID) && !static_cast<Palvo::GameObject*>(object)->IsActiveInHierarchy())
                continue;
            // A scriptable object is a script component without a game object.
            const bool scriptable = object->GetClassIDFromHeader() == kMonoBehaviourClassID &&
                                    static_cast<MonoBehaviour*>(object)->GetScriptKind() == kScriptKindScriptableObject;
            if (object->IsDerivedFromClassID(kComponentClassID) && !scriptable)
            {
                Palvo::GameObject* go = static_cast<Palvo::Component*>(object)->GetGameObjectPtr();
                if (go == nullptr || !go->IsActiveInHierarchy())
                    continue;
            }
        }
        ScriptingObject* wrapper = GetOrCreateManagedWrapper(object);
        // The native class can be broader than the type asked for: script classes share ID 114, so
        // a search for one of them collects the others too. The wrapper's own class decides.
        // Objects without a wrapper, such as a script without an instance, are left out.
        if (wrapper != nullptr && ScriptingClassIsSubclassOf(ScriptingObjectGetClass(wrapper), klass))
            found.push_back(wrapper);
    }
    return ScriptingArrayFromObjects(found.data(), static_cast<int32_t>(found.size()), klass);
}

ScriptingObject* NewScriptableObjectOfType(ScriptingObject* systemType, bool reset)
{
    ScriptingClass* klass = ScriptingTypeObjectGetClass(systemType);
    if (klass == nullptr)
        return nullptr;
    MonoBehaviour* behaviour = NewObjectWithInstanceID<MonoBehaviour>(kMemBaseObject);
    behaviour->SetClassAndInstance(klass, nullptr);
    if (reset)
        ResetObjectAndCallOnAfterLoad(*behaviour, true);
    return behaviour->GetManagedWrapper();
}

ScriptingObject* NewScriptableObjectByClassName(const std::string& name)
{
    MonoScript* script = FindMonoScriptByClassName(name);
    // The tests below run in this order because the later ones read the script found by the first.
    // Each message holds exactly one %s, which FormatString fills with the class name.
    const char* problem = nullptr;
    if (script == nullptr)
        problem = "Instance of %s couldn't be created because there is no script with that name.";
    else if (script->GetScriptKind() != kScriptKindScriptableObject)
        problem = "Instance of %s couldn't be created. The the script class needs to derive from ScriptableObject.";
    else if (script->GetClass() == nullptr)
        problem = "Instance of %s couldn't be created. All script needs to successfully compile first!";
    if (problem != nullptr)
    {
        LogDebugMessage(FormatString(problem, name.c_str()).c_str(), 0, __FILE__, __LINE__, kLogError, 0, 0);
        return nullptr;
    }
    MonoBehaviour* behaviour = NewObjectWithInstanceID<MonoBehaviour>(kMemBaseObject);
    behaviour->SetScript(script->GetInstanceID(), nullptr);
    ResetObjectAndCallOnAfterLoad(*behaviour, true);
    return behaviour->GetManagedWrapper();
}

void AttachEngineObjectToScriptableInstance(ScriptingObject* instance)
{
    // A nonzero instance ID means a native object is already attached, so a repeated call does
    // nothing. An ID of 0 marks an instance made with plain new, which gets a warning and then its
    // native MonoBehaviour.
    if (instance == nullptr || ScriptingObjectGetInstanceID(instance) != 0)
        return;
    ScriptingClass* klass = ScriptingObjectGetClass(instance);
    const std::string namespaze = ScriptingClassGetNamespace(klass);
    const char* name = ScriptingClassGetName(klass);
    // With namespace Game and class Item the text starts with "Game.Item" and ends with "new
    // Item." A class outside a namespace gives empty text for both the namespace and the dot.
    const std::string message = FormatString("%s%s%s must be instantiated using the ScriptableObject.CreateInstance method instead of new %s.",
                                             namespaze.c_str(), namespaze.empty() ? "" : ".", name, name);
    LogDebugMessage(message.c_str(), 0, __FILE__, __LINE__, kLogScriptingWarning, 0, 0);
    MonoBehaviour* behaviour = NewObjectWithInstanceID<MonoBehaviour>(kMemBaseObject);
    behaviour->SetClassAndInstance(klass, instance);
    ResetObjectAndCallOnAfterLoad(*behaviour, true);
}

ScriptingObject* AddComponentByManagedType(Palvo::GameObject& go, ScriptingObject* systemType)
{
    ScriptingClass* klass = ScriptingTypeObjectGetClass(systemType);
    if (klass == nullptr)
    {
        LogDebugMessage("AddComponent asking for invalid type", 0, __FILE__, __LINE__, kLogScriptingWarning, 0, 0);
        return nullptr;
    }
    // The ID is taken while the game object surely exists, since after the component is added go
    // may refer to a destroyed object and must not be touched.
    const int32_t gameObjectID = go.GetInstanceID();
    std::string error;
    Palvo::Component* component = nullptr;
    if (ScriptingClassIsSubclassOf(klass, GetCommonScriptingClasses().Class("PalvoEngine", "MonoBehaviour")))
    {
        // A script class gets the script object the component refers to, made when it has none.
        if (FindMonoScriptForClass(klass) == nullptr)
            MonoScript::CreateForClass(klass);
        component = AddComponentWithRequirements(go, kMonoBehaviourClassID, klass, &error);
    }
    else
    {
        // An engine type is found by its managed name, so the managed and native names have to
        // agree. Script classes don't come this way: they are added as class 114 with the managed
        // class alongside.
        const int32_t classID = Object::GetClassIDByName(ScriptingClassGetName(klass));
        if (classID < 0)
        {
            const std::string message = FormatString("AddComponent asking for \"%s\" which is not a Palvo engine type.", ScriptingClassGetName(klass));
            LogDebugMessage(message.c_str(), 0, __FILE__, __LINE__, kLogScriptingWarning, 0, 0);
            return nullptr;
        }
        component = AddComponentWithRequirements(go, classID, nullptr, &error);
    }
    if (component != nullptr)
        return GetOrCreateManagedWrapper(component);
    // Adding may have destroyed the game object (a script destroying it as it wakes).
    LogDebugMessage(error.c_str(), 0, __FILE__, __LINE__, kLogLog, Object::IDToPointer(gameObjectID) != nullptr ? gameObjectID : 0, 0);
    return nullptr;
}

void InstallScriptingHooks()
{
    SetScriptingHooks(&kScriptingHooks);
    InstallUnusedAssetScriptingHooks();
    InstallAnimationBindingHooks();
    InstallLegacyAnimationHooks();
    InstallAnimatorScriptHooks();
}

void UninstallScriptingHooks()
{
    // Hooks come off in the reverse order of installation, so the main table is still in place
    // while the other modules detach.
    UninstallAnimatorScriptHooks();
    UninstallLegacyAnimationHooks();
    UninstallAnimationBindingHooks();
    UninstallUnusedAssetScriptingHooks();
    SetScriptingHooks(nullptr);
}

namespace
{
void Object_Destroy(PalvoEngine_Object* object, float delay)
{
    // Goes by instance ID and not by the cached pointer, so a null script object becomes ID 0 and
    // an object already destroyed is looked up afresh instead of being reached through an old
    // address.
    DestroyObjectOnScriptRequest(ScriptingObjectGetInstanceID(object), delay);
}

KovraArray* Object_FindObjectsOfType(System_Type* type)
{
    return FindObjectsOfTypeImplementation(type, 1);
}

KovraArray* Object_FindObjectsOfTypeIncludingAssets(System_Type* type)
{
    return FindObjectsOfTypeImplementation(type, 0);
}

void RegisterObjectBindings()
{
    ScriptingAddInternalCall("PalvoEngine.Object::Destroy", PalvoEngine_Object_Destroy_Object_Single, &Object_Destroy);
    ScriptingAddInternalCall("PalvoEngine.Object::FindObjectsOfType", PalvoEngine_Object_FindObjectsOfType_Type, &Object_FindObjectsOfType);
    ScriptingAddInternalCall("PalvoEngine.Object::FindObjectsOfTypeIncludingAssets", PalvoEngine_Object_FindObjectsOfTypeIncludingAssets,
                             &Object_FindObjectsOfTypeIncludingAssets);
}
}

void RegisterManagedWrapperBindings()
{
    RegisterObjectBindings();
}
