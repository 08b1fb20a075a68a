// Internal calls of the object model's managed classes: Object, Component, GameObject, Behaviour,
// ScriptableObject, Resources.Load, Coroutine, the unhandled-exception handler and the log handler.
// MonoBehaviour's own calls live beside its operations (MonoBehaviour.cpp).
#include "Runtime/Mono/ObjectBindings.h"

#include <cstring>
#include <string>

#include "KovraSet/Layouts.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptMessages.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Hooks/ApplicationHooks.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Substance/SubstanceSystem.h"
#include "Runtime/Core/MainThread.h"

static_assert(sizeof(PalvoEngine_Vector3) == sizeof(Vector3f), "Vector3 crosses as the engine's vector");
static_assert(sizeof(PalvoEngine_Quaternion) == sizeof(Quaternionf), "Quaternion crosses as the engine's quaternion");

const char* const kDebugLogBindingsFile = "artifacts/generated/common/runtime/PalvoEngineDebugBindings.gen";

int DebugLogTypeToMode(int32_t logType)
{
    switch (logType)
    {
    case 0: return 0x4100;
    case 1: return 0x204000;
    case 2: return 0x4200;
    case 3: return 0x4400;
    case 4: return 0x24000;
    default: return 0x204000;
    }
}

[[noreturn]] void ScriptingRaiseEngineException(const std::string& message)
{
    ScriptingRaisePalvoException("%s", message.c_str());
}

int ScriptingStringToTag(ScriptingString* name)
{
    if (name == nullptr)
        ScriptingRaiseNullReference("Tag: tag name is null.");
    const std::string text = ScriptingStringArg{name}.ToUtf8();
    TagManager* tags = GetTagManagerInstance();
    const int tag = tags != nullptr ? tags->StringToTag(text) : -1;
    if (tag < 0)
    {
        std::string message = "Tag: ";
        message += text;
        message += " is not defined.";
        ScriptingRaiseEngineException(message);
    }
    return tag;
}

namespace
{
constexpr int32_t kSendMessageRequireReceiver = 0;

// The Transform shortcut: its cached wrapper, else a new one.
ScriptingObject* TransformWrapperOf(Palvo::GameObject& go)
{
    Palvo::Component* transform = go.FindTransform();
    if (transform == nullptr)
        return nullptr;
    if (ScriptingObject* wrapper = transform->GetManagedWrapper())
        return wrapper;
    return GetOrCreateManagedWrapper(transform);
}

Palvo::GameObject& OwnerOrThrow(Palvo::Component& component)
{
    Palvo::GameObject* go = component.GetGameObjectPtr();
    if (go == nullptr)
        ScriptingRaiseEngineException("The component is not attached to any game object!");
    return *go;
}

// The address the managed caller passes points just past its 8-byte result slot.
ScriptingObject** FastPathSlot(intptr_t oneFurtherThanResult)
{
    return reinterpret_cast<ScriptingObject**>(oneFurtherThanResult) - 1;
}

void ReportMissingReceiver(Palvo::GameObject& go, const std::string& name, bool found, int32_t options)
{
    if (found || options != kSendMessageRequireReceiver)
        return;
    std::string message = "SendMessage ";
    message += name;
    message += " has no receiver!";
    ErrorStringObject(message.c_str(), go.GetInstanceID());
}

ScriptingObject* SingleQuery(Palvo::GameObject& go, ScriptingObject* type, bool recursive, bool upwards, bool includeInactive)
{
    ComponentQuery query;
    query.gameObject = &go;
    query.type = type;
    query.singleResult = 1;
    query.recursive = recursive ? 1 : 0;
    query.upwards = upwards ? 1 : 0;
    query.includeInactive = includeInactive ? 1 : 0;
    query.arrayOfSearchType = 1;
    return RunComponentQuery(query);
}

// ---------------------------------------------------------------------------------------------
// PalvoEngine.Object

PalvoEngine_Object* Object_Internal_CloneSingle(PalvoEngine_Object* data)
{
    Object& source = *ScriptingGetNativeOrThrow<Object>(data);
    return static_cast<PalvoEngine_Object*>(GetOrCreateManagedWrapper(CloneObjectAndRename(source)));
}

PalvoEngine_Object* Object_Internal_InstantiateSingle(PalvoEngine_Object* data, PalvoEngine_Vector3* position, PalvoEngine_Quaternion* rotation)
{
    Object& source = *ScriptingGetNativeOrThrow<Object>(data);
    const Vector3f where(position->x, position->y, position->z);
    const Quaternionf turn(rotation->x, rotation->y, rotation->z, rotation->w);
    return static_cast<PalvoEngine_Object*>(GetOrCreateManagedWrapper(InstantiateObject(source, where, turn)));
}

void Object_DestroyObject(PalvoEngine_Object* object, float delay)
{
    DestroyObjectOnScriptRequest(ScriptingObjectGetInstanceID(object), delay);
}

void Object_DestroyImmediate(PalvoEngine_Object* object, int32_t allowDestroyingAssets)
{
    DestroyObjectImmediateOnScriptRequest(ScriptingObjectGetCachedPtr(object), allowDestroyingAssets != 0);
}

KovraArray* Object_FindSceneObjectsOfType(System_Type* type)
{
    return FindObjectsOfTypeImplementation(type, 1);
}

System_String* Object_get_name(PalvoEngine_Object* self)
{
    Object* object = ScriptingGetNativeOrThrow<Object>(self);
    return reinterpret_cast<System_String*>(ScriptingStringNew(object->GetName()));
}

void Object_set_name(PalvoEngine_Object* self, System_String* name)
{
    Object* object = ScriptingGetNativeOrThrow<Object>(self);
    const std::string text = ScriptingStringArg{reinterpret_cast<ScriptingString*>(name)}.ToUtf8();
    object->SetName(text.c_str());
}

void Object_DontDestroyOnLoad(PalvoEngine_Object* target)
{
    Object* object = ScriptingObjectGetCachedPtr(target);
    RuntimeSceneManager* scenes = GetRuntimeSceneManager();
    if (object != nullptr && scenes != nullptr)
        scenes->DontDestroyOnLoad(*object);
}

int32_t Object_get_hideFlags(PalvoEngine_Object* self)
{
    return ScriptingGetNativeOrThrow<Object>(self)->GetHideFlags();
}

void Object_set_hideFlags(PalvoEngine_Object* self, int32_t flags)
{
    ScriptingGetNativeOrThrow<Object>(self)->SetHideFlags(flags);
}

System_String* Object_ToString(PalvoEngine_Object* self)
{
    const std::string description = GetObjectDescription(ScriptingObjectGetCachedPtr(self));
    return reinterpret_cast<System_String*>(ScriptingStringNew(description.c_str()));
}

int32_t Object_DoesObjectWithInstanceIDExist(int32_t instanceID)
{
    return DoesObjectWithInstanceIDExist(instanceID) ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// PalvoEngine.Component

PalvoEngine_Transform* Component_get_transform(PalvoEngine_Component* self)
{
    Palvo::Component* component = ScriptingGetNativeOrThrow<Palvo::Component>(self);
    return static_cast<PalvoEngine_Transform*>(TransformWrapperOf(OwnerOrThrow(*component)));
}

PalvoEngine_GameObject* Component_get_gameObject(PalvoEngine_Component* self)
{
    Palvo::Component* component = ScriptingGetNativeOrThrow<Palvo::Component>(self);
    return static_cast<PalvoEngine_GameObject*>(GetOrCreateManagedWrapper(component->GetGameObjectPtr()));
}

void Component_GetComponentFastPath(PalvoEngine_Component* self, System_Type* type, intptr_t oneFurtherThanResult)
{
    ScriptingObject** slot = FastPathSlot(oneFurtherThanResult);
    Object* native = ScriptingObjectGetCachedPtr(self);
    if (native == nullptr)
    {
        *slot = nullptr;
        ScriptingRaiseNullReferenceForObject(self);
    }
    Palvo::GameObject* go = static_cast<Palvo::Component*>(native)->GetGameObjectPtr();
    if (go == nullptr)
    {
        *slot = nullptr;
        ScriptingRaiseEngineException("The component is not attached to any game object!");
    }
    *slot = FindComponentOfManagedType(*go, type);
}

PalvoEngine_Component* Component_GetComponent(PalvoEngine_Component* self, System_String* type)
{
    Palvo::Component* component = ScriptingGetNativeOrThrow<Palvo::Component>(self);
    const std::string name = ScriptingStringArg{reinterpret_cast<ScriptingString*>(type)}.ToUtf8();
    return static_cast<PalvoEngine_Component*>(FindComponentByTypeName(OwnerOrThrow(*component), name.c_str()));
}

void Component_GetComponentsForListInternal(PalvoEngine_Component* self, System_Type* searchType, System_Object* resultList)
{
    Palvo::Component* component = ScriptingGetNativeOrThrow<Palvo::Component>(self);
    ComponentQuery query;
    query.gameObject = &OwnerOrThrow(*component);
    query.type = searchType;
    query.resultList = resultList;
    query.includeInactive = 1;
    RunComponentQuery(query);
}

int32_t Component_CompareTag(PalvoEngine_Component* self, System_String* tag)
{
    // The tag is converted first: a null name raises even on a destroyed receiver.
    const int value = ScriptingStringToTag(reinterpret_cast<ScriptingString*>(tag));
    Palvo::Component* component = ScriptingGetNativeOrThrow<Palvo::Component>(self);
    return OwnerOrThrow(*component).GetTag() == static_cast<uint16_t>(value) ? 1 : 0;
}

void Component_SendMessageUpwards(PalvoEngine_Component* self, System_String* methodName, System_Object* value, int32_t options)
{
    Palvo::Component* component = ScriptingGetNativeOrThrow<Palvo::Component>(self);
    const std::string name = ScriptingStringArg{reinterpret_cast<ScriptingString*>(methodName)}.ToUtf8();
    Palvo::GameObject& go = OwnerOrThrow(*component);
    ReportMissingReceiver(go, name, SendMessageUpwardsFromGameObject(go, name.c_str(), value), options);
}

void Component_SendMessage(PalvoEngine_Component* self, System_String* methodName, System_Object* value, int32_t options)
{
    Palvo::Component* component = ScriptingGetNativeOrThrow<Palvo::Component>(self);
    const std::string name = ScriptingStringArg{reinterpret_cast<ScriptingString*>(methodName)}.ToUtf8();
    Palvo::GameObject& go = OwnerOrThrow(*component);
    ReportMissingReceiver(go, name, SendMessageToGameObject(go, name.c_str(), value), options);
}

void Component_BroadcastMessage(PalvoEngine_Component* self, System_String* methodName, System_Object* parameter, int32_t options)
{
    Palvo::Component* component = ScriptingGetNativeOrThrow<Palvo::Component>(self);
    const std::string name = ScriptingStringArg{reinterpret_cast<ScriptingString*>(methodName)}.ToUtf8();
    Palvo::GameObject& go = OwnerOrThrow(*component);
    ReportMissingReceiver(go, name, BroadcastMessageToGameObject(go, name.c_str(), parameter), options);
}

// ---------------------------------------------------------------------------------------------
// PalvoEngine.GameObject

void GameObject_Internal_CreateGameObject(PalvoEngine_GameObject* mono, System_String* name)
{
    ScriptingStringArg text{reinterpret_cast<ScriptingString*>(name)};
    const std::string utf8 = text.ToUtf8();
    Palvo::GameObject* go = CreateGameObjectWithName(text.IsNull() ? nullptr : utf8.c_str());
    ConnectManagedWrapper(mono, go);
}

PalvoEngine_GameObject* GameObject_CreatePrimitive(int32_t type)
{
    return static_cast<PalvoEngine_GameObject*>(GetOrCreateManagedWrapper(CreatePrimitive(type)));
}

PalvoEngine_Component* GameObject_Internal_AddComponentWithType(PalvoEngine_GameObject* self, System_Type* componentType)
{
    Palvo::GameObject* go = ScriptingGetNativeOrThrow<Palvo::GameObject>(self);
    return static_cast<PalvoEngine_Component*>(AddComponentByManagedType(*go, componentType));
}

PalvoEngine_Component* GameObject_GetComponent(PalvoEngine_GameObject* self, System_Type* type)
{
    Palvo::GameObject* go = ScriptingGetNativeOrThrow<Palvo::GameObject>(self);
    return static_cast<PalvoEngine_Component*>(SingleQuery(*go, type, false, false, true));
}

void GameObject_GetComponentFastPath(PalvoEngine_GameObject* self, System_Type* type, intptr_t oneFurtherThanResult)
{
    ScriptingObject** slot = FastPathSlot(oneFurtherThanResult);
    Object* native = ScriptingObjectGetCachedPtr(self);
    if (native == nullptr)
    {
        *slot = nullptr;
        ScriptingRaiseNullReferenceForObject(self);
    }
    *slot = FindComponentOfManagedType(*static_cast<Palvo::GameObject*>(native), type);
}

PalvoEngine_Component* GameObject_GetComponentInChildren(PalvoEngine_GameObject* self, System_Type* type, int32_t includeInactive)
{
    Palvo::GameObject* go = ScriptingGetNativeOrThrow<Palvo::GameObject>(self);
    return static_cast<PalvoEngine_Component*>(SingleQuery(*go, type, true, false, includeInactive != 0));
}

PalvoEngine_Component* GameObject_GetComponentInParent(PalvoEngine_GameObject* self, System_Type* type)
{
    Palvo::GameObject* go = ScriptingGetNativeOrThrow<Palvo::GameObject>(self);
    return static_cast<PalvoEngine_Component*>(SingleQuery(*go, type, true, true, false));
}

System_Object* GameObject_GetComponentsInternal(PalvoEngine_GameObject* self, System_Type* type, int32_t useSearchTypeAsArrayReturnType,
                                                int32_t recursive, int32_t includeInactive, int32_t upwards, System_Object* resultList)
{
    Palvo::GameObject* go = ScriptingGetNativeOrThrow<Palvo::GameObject>(self);
    ComponentQuery query;
    query.gameObject = go;
    query.type = type;
    query.resultList = resultList;
    query.recursive = recursive != 0 ? 1 : 0;
    query.includeInactive = includeInactive != 0 ? 1 : 0;
    query.upwards = upwards != 0 ? 1 : 0;
    query.arrayOfSearchType = useSearchTypeAsArrayReturnType != 0 ? 1 : 0;
    return static_cast<System_Object*>(RunComponentQuery(query));
}

PalvoEngine_Transform* GameObject_get_transform(PalvoEngine_GameObject* self)
{
    return static_cast<PalvoEngine_Transform*>(TransformWrapperOf(*ScriptingGetNativeOrThrow<Palvo::GameObject>(self)));
}

int32_t GameObject_get_layer(PalvoEngine_GameObject* self)
{
    return static_cast<int32_t>(ScriptingGetNativeOrThrow<Palvo::GameObject>(self)->GetLayer());
}

void GameObject_set_layer(PalvoEngine_GameObject* self, int32_t layer)
{
    ScriptingGetNativeOrThrow<Palvo::GameObject>(self)->SetLayer(static_cast<uint32_t>(layer));
}

void GameObject_SetActive(PalvoEngine_GameObject* self, int32_t value)
{
    ScriptingGetNativeOrThrow<Palvo::GameObject>(self)->SetActive(value != 0);
}

int32_t GameObject_get_activeSelf(PalvoEngine_GameObject* self)
{
    return ScriptingGetNativeOrThrow<Palvo::GameObject>(self)->IsActive() ? 1 : 0;
}

int32_t GameObject_get_activeInHierarchy(PalvoEngine_GameObject* self)
{
    return ScriptingGetNativeOrThrow<Palvo::GameObject>(self)->IsActiveInHierarchy() ? 1 : 0;
}

System_String* GameObject_get_tag(PalvoEngine_GameObject* self)
{
    Palvo::GameObject* go = ScriptingGetNativeOrThrow<Palvo::GameObject>(self);
    TagManager* tags = GetTagManagerInstance();
    const std::string name = tags != nullptr ? tags->TagToString(go->GetTag()) : std::string();
    if (name.empty())
        ScriptingRaiseEngineException("GameObject has undefined tag!");
    return reinterpret_cast<System_String*>(ScriptingStringNew(name.c_str()));
}

void GameObject_set_tag(PalvoEngine_GameObject* self, System_String* tag)
{
    const int value = ScriptingStringToTag(reinterpret_cast<ScriptingString*>(tag));
    ScriptingGetNativeOrThrow<Palvo::GameObject>(self)->SetTag(static_cast<uint16_t>(value));
}

void GameObject_SendMessage(PalvoEngine_GameObject* self, System_String* methodName, System_Object* value, int32_t options)
{
    Palvo::GameObject* go = ScriptingGetNativeOrThrow<Palvo::GameObject>(self);
    const std::string name = ScriptingStringArg{reinterpret_cast<ScriptingString*>(methodName)}.ToUtf8();
    ReportMissingReceiver(*go, name, SendMessageToGameObject(*go, name.c_str(), value), options);
}

// ---------------------------------------------------------------------------------------------
// PalvoEngine.Behaviour

int32_t Behaviour_get_enabled(PalvoEngine_Behaviour* self)
{
    return ScriptingGetNativeOrThrow<Behaviour>(self)->GetEnabled() ? 1 : 0;
}

void Behaviour_set_enabled(PalvoEngine_Behaviour* self, int32_t value)
{
    ScriptingGetNativeOrThrow<Behaviour>(self)->SetEnabled(value != 0);
}

int32_t Behaviour_get_isActiveAndEnabled(PalvoEngine_Behaviour* self)
{
    return ScriptingGetNativeOrThrow<Behaviour>(self)->IsAddedToManager() ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// PalvoEngine.ScriptableObject

void ScriptableObject_Internal_CreateScriptableObject(PalvoEngine_ScriptableObject* self)
{
    AttachEngineObjectToScriptableInstance(self);
}

PalvoEngine_ScriptableObject* ScriptableObject_CreateInstance(System_String* className)
{
    const std::string name = ScriptingStringArg{reinterpret_cast<ScriptingString*>(className)}.ToUtf8();
    return static_cast<PalvoEngine_ScriptableObject*>(NewScriptableObjectByClassName(name));
}

PalvoEngine_ScriptableObject* ScriptableObject_CreateInstanceFromType(System_Type* type)
{
    return static_cast<PalvoEngine_ScriptableObject*>(NewScriptableObjectOfType(type, true));
}

// ---------------------------------------------------------------------------------------------
// PalvoEngine.Resources, Coroutine, UnhandledExceptionHandler, DebugLogHandler

PalvoEngine_Object* Resources_Load(System_String* path, System_Type* systemTypeInstance)
{
    ScriptingCheckNotNull(systemTypeInstance);
    ScriptingClass* requested = ScriptingTypeObjectGetClass(systemTypeInstance);
    std::string text = ScriptingStringArg{reinterpret_cast<ScriptingString*>(path)}.ToUtf8();
    return static_cast<PalvoEngine_Object*>(LoadResourceOfClass(text, requested, systemTypeInstance));
}

void Coroutine_ReleaseCoroutine(PalvoEngine_Coroutine* self)
{
    Coroutine::ReleaseFromManagedOnAnyThread(reinterpret_cast<Coroutine*>(self->m_Ptr));
}

void UnhandledExceptionHandler_NativeUnhandledExceptionHandler()
{
    if (CurrentThreadIsMainThread())
        PALVO_CALL_APPLICATION_HOOK(breakOnUnhandledException);
}

void DebugLogHandler_Internal_Log(int32_t level, System_String* message, PalvoEngine_Object* context)
{
    const std::string text = ScriptingStringArg{reinterpret_cast<ScriptingString*>(message)}.ToUtf8();
    LogDebugMessage(text.c_str(), 0, kDebugLogBindingsFile, 37, DebugLogTypeToMode(level), ScriptingObjectGetInstanceID(context), 0);
}

void DebugLogHandler_Internal_LogException(System_Exception* exception, PalvoEngine_Object* context)
{
    LogManagedException(exception, ScriptingObjectGetInstanceID(context), "");
}
}

bool DoesObjectWithInstanceIDExist(int32_t instanceID)
{
    if (instanceID == 0)
        return false;
    {
        ObjectRegistryLock lock;
        if (InstanceIDMapFind(instanceID) != nullptr)
            return true;
    }
    PersistentManager* persistent = GetPersistentManagerPtr();
    return persistent != nullptr && persistent->IsStoredObjectOfConcreteClass(instanceID);
}

ScriptingObject* LoadResourceOfClass(std::string path, ScriptingClass* requested, ScriptingObject* systemType)
{
    for (char& c : path)
        if (c == '\\')
            c = '/';
    ScriptingObject* found = nullptr;
    if (ResourceManager* resources = GetResourceManagerPtr())
    {
        const ResourceManager::range entries = resources->FindResourcesByPath(path);
        for (ResourceManager::iterator it = entries.first; it != entries.second; ++it)
        {
            Object* object = it->second;
            if (object == nullptr)
                continue;
            resources->PreloadDependencies(object->GetInstanceID());
            ScriptingObject* wrapper = GetOrCreateManagedWrapper(object);
            if (wrapper != nullptr && ScriptingClassIsSubclassOf(ScriptingObjectGetClass(wrapper), requested))
            {
                found = wrapper;
                break;
            }
            if (object->IsDerivedFromClassID(Palvo::GameObject::kClassID))
                if (ScriptingObject* component = SingleQuery(*static_cast<Palvo::GameObject*>(object), systemType, false, false, true))
                {
                    found = component;
                    break;
                }
        }
    }
    if (SubstanceSystem* substances = GetSubstanceSystem())
        substances->WaitForPendingWork(nullptr);
    return found;
}

void RegisterObjectModelBindings()
{
    ScriptingAddInternalCall("PalvoEngine.Object::Internal_CloneSingle", PalvoEngine_Object_Internal_CloneSingle, &Object_Internal_CloneSingle);
    ScriptingAddInternalCall("PalvoEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle", PalvoEngine_Object_INTERNAL_CALL_Internal_InstantiateSingle,
                             &Object_Internal_InstantiateSingle);
    ScriptingAddInternalCall("PalvoEngine.Object::DestroyObject", PalvoEngine_Object_DestroyObject_Object_Single, &Object_DestroyObject);
    ScriptingAddInternalCall("PalvoEngine.Object::DestroyImmediate", PalvoEngine_Object_DestroyImmediate_Object_Boolean, &Object_DestroyImmediate);
    ScriptingAddInternalCall("PalvoEngine.Object::FindSceneObjectsOfType", PalvoEngine_Object_FindSceneObjectsOfType, &Object_FindSceneObjectsOfType);
    ScriptingAddInternalCall("PalvoEngine.Object::get_name", PalvoEngine_Object_get_name, &Object_get_name);
    ScriptingAddInternalCall("PalvoEngine.Object::set_name", PalvoEngine_Object_set_name, &Object_set_name);
    ScriptingAddInternalCall("PalvoEngine.Object::DontDestroyOnLoad", PalvoEngine_Object_DontDestroyOnLoad, &Object_DontDestroyOnLoad);
    ScriptingAddInternalCall("PalvoEngine.Object::get_hideFlags", PalvoEngine_Object_get_hideFlags, &Object_get_hideFlags);
    ScriptingAddInternalCall("PalvoEngine.Object::set_hideFlags", PalvoEngine_Object_set_hideFlags, &Object_set_hideFlags);
    ScriptingAddInternalCall("PalvoEngine.Object::ToString", PalvoEngine_Object_ToString, &Object_ToString);
    ScriptingAddInternalCall("PalvoEngine.Object::DoesObjectWithInstanceIDExist", PalvoEngine_Object_DoesObjectWithInstanceIDExist,
                             &Object_DoesObjectWithInstanceIDExist);

    ScriptingAddInternalCall("PalvoEngine.Component::get_transform", PalvoEngine_Component_get_transform, &Component_get_transform);
    ScriptingAddInternalCall("PalvoEngine.Component::get_gameObject", PalvoEngine_Component_get_gameObject, &Component_get_gameObject);
    ScriptingAddInternalCall("PalvoEngine.Component::GetComponentFastPath", PalvoEngine_Component_GetComponentFastPath, &Component_GetComponentFastPath);
    ScriptingAddInternalCall("PalvoEngine.Component::GetComponent", PalvoEngine_Component_GetComponent_String, &Component_GetComponent);
    ScriptingAddInternalCall("PalvoEngine.Component::GetComponentsForListInternal", PalvoEngine_Component_GetComponentsForListInternal,
                             &Component_GetComponentsForListInternal);
    ScriptingAddInternalCall("PalvoEngine.Component::CompareTag", PalvoEngine_Component_CompareTag, &Component_CompareTag);
    ScriptingAddInternalCall("PalvoEngine.Component::SendMessageUpwards", PalvoEngine_Component_SendMessageUpwards_String_Object_SendMessageOptions,
                             &Component_SendMessageUpwards);
    ScriptingAddInternalCall("PalvoEngine.Component::SendMessage", PalvoEngine_Component_SendMessage_String_Object_SendMessageOptions, &Component_SendMessage);
    ScriptingAddInternalCall("PalvoEngine.Component::BroadcastMessage", PalvoEngine_Component_BroadcastMessage_String_Object_SendMessageOptions,
                             &Component_BroadcastMessage);

    ScriptingAddInternalCall("PalvoEngine.GameObject::Internal_CreateGameObject", PalvoEngine_GameObject_Internal_CreateGameObject,
                             &GameObject_Internal_CreateGameObject);
    ScriptingAddInternalCall("PalvoEngine.GameObject::CreatePrimitive", PalvoEngine_GameObject_CreatePrimitive, &GameObject_CreatePrimitive);
    ScriptingAddInternalCall("PalvoEngine.GameObject::Internal_AddComponentWithType", PalvoEngine_GameObject_Internal_AddComponentWithType,
                             &GameObject_Internal_AddComponentWithType);
    ScriptingAddInternalCall("PalvoEngine.GameObject::GetComponent", PalvoEngine_GameObject_GetComponent_Type, &GameObject_GetComponent);
    ScriptingAddInternalCall("PalvoEngine.GameObject::GetComponentFastPath", PalvoEngine_GameObject_GetComponentFastPath, &GameObject_GetComponentFastPath);
    ScriptingAddInternalCall("PalvoEngine.GameObject::GetComponentInChildren", PalvoEngine_GameObject_GetComponentInChildren_Type_Boolean,
                             &GameObject_GetComponentInChildren);
    ScriptingAddInternalCall("PalvoEngine.GameObject::GetComponentInParent", PalvoEngine_GameObject_GetComponentInParent, &GameObject_GetComponentInParent);
    ScriptingAddInternalCall("PalvoEngine.GameObject::GetComponentsInternal", PalvoEngine_GameObject_GetComponentsInternal, &GameObject_GetComponentsInternal);
    ScriptingAddInternalCall("PalvoEngine.GameObject::get_transform", PalvoEngine_GameObject_get_transform, &GameObject_get_transform);
    ScriptingAddInternalCall("PalvoEngine.GameObject::get_layer", PalvoEngine_GameObject_get_layer, &GameObject_get_layer);
    ScriptingAddInternalCall("PalvoEngine.GameObject::set_layer", PalvoEngine_GameObject_set_layer, &GameObject_set_layer);
    ScriptingAddInternalCall("PalvoEngine.GameObject::SetActive", PalvoEngine_GameObject_SetActive, &GameObject_SetActive);
    ScriptingAddInternalCall("PalvoEngine.GameObject::get_activeSelf", PalvoEngine_GameObject_get_activeSelf, &GameObject_get_activeSelf);
    ScriptingAddInternalCall("PalvoEngine.GameObject::get_activeInHierarchy", PalvoEngine_GameObject_get_activeInHierarchy, &GameObject_get_activeInHierarchy);
    ScriptingAddInternalCall("PalvoEngine.GameObject::get_tag", PalvoEngine_GameObject_get_tag, &GameObject_get_tag);
    ScriptingAddInternalCall("PalvoEngine.GameObject::set_tag", PalvoEngine_GameObject_set_tag, &GameObject_set_tag);
    ScriptingAddInternalCall("PalvoEngine.GameObject::SendMessage", PalvoEngine_GameObject_SendMessage_String_Object_SendMessageOptions, &GameObject_SendMessage);

    ScriptingAddInternalCall("PalvoEngine.Behaviour::get_enabled", PalvoEngine_Behaviour_get_enabled, &Behaviour_get_enabled);
    ScriptingAddInternalCall("PalvoEngine.Behaviour::set_enabled", PalvoEngine_Behaviour_set_enabled, &Behaviour_set_enabled);
    ScriptingAddInternalCall("PalvoEngine.Behaviour::get_isActiveAndEnabled", PalvoEngine_Behaviour_get_isActiveAndEnabled, &Behaviour_get_isActiveAndEnabled);

    ScriptingAddInternalCall("PalvoEngine.ScriptableObject::Internal_CreateScriptableObject", PalvoEngine_ScriptableObject_Internal_CreateScriptableObject,
                             &ScriptableObject_Internal_CreateScriptableObject);
    ScriptingAddInternalCall("PalvoEngine.ScriptableObject::CreateInstance", PalvoEngine_ScriptableObject_CreateInstance_String, &ScriptableObject_CreateInstance);
    ScriptingAddInternalCall("PalvoEngine.ScriptableObject::CreateInstanceFromType", PalvoEngine_ScriptableObject_CreateInstanceFromType,
                             &ScriptableObject_CreateInstanceFromType);

    ScriptingAddInternalCall("PalvoEngine.Resources::Load", PalvoEngine_Resources_Load, &Resources_Load);
    ScriptingAddInternalCall("PalvoEngine.Coroutine::ReleaseCoroutine", PalvoEngine_Coroutine_ReleaseCoroutine, &Coroutine_ReleaseCoroutine);
    ScriptingAddInternalCall("PalvoEngine.UnhandledExceptionHandler::NativeUnhandledExceptionHandler",
                             PalvoEngine_UnhandledExceptionHandler_NativeUnhandledExceptionHandler, &UnhandledExceptionHandler_NativeUnhandledExceptionHandler);
    ScriptingAddInternalCall("PalvoEngine.DebugLogHandler::Internal_Log", PalvoEngine_DebugLogHandler_Internal_Log, &DebugLogHandler_Internal_Log);
    ScriptingAddInternalCall("PalvoEngine.DebugLogHandler::Internal_LogException", PalvoEngine_DebugLogHandler_Internal_LogException,
                             &DebugLogHandler_Internal_LogException);
}
