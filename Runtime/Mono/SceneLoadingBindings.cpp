// Internal calls that start loads and query their operations: scene loading, asset bundles, the
// operations scripts hold, and the collection of unused assets.
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "KovraSet/Layouts.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleLoadFromAsyncOperation.h"
#include "Runtime/Transform/RuntimeScene.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/SceneManager/LoadSceneOperation.h"
#include "Runtime/Preload/UnloadUnusedAssetsOperation.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"

namespace
{
// Only wraps the managed pointer; the text is read when a caller converts it with ToUtf8.
ScriptingStringArg StringArg(System_String* string)
{
    return ScriptingStringArg{reinterpret_cast<ScriptingString*>(string)};
}

// A managed operation whose record is gone raises, as every handle class with a required record.
AsyncOperation* GetOperationOrThrow(PalvoEngine_AsyncOperation* self)
{
    // The pointer is 0 once AsyncOperation_InternalDestroy has run, so use after destruction
    // raises too. The raise has to leave this function, because the next line reads self.
    if (self == nullptr || self->m_Ptr == 0)
        ScriptingRaiseNullReference("GetRef");
    return reinterpret_cast<AsyncOperation*>(self->m_Ptr);
}

// The operations managed objects hold a reference on. Their finalisers (on the finalizer thread)
// give it back; what is still held when the runtime shuts down is given back then.
std::mutex s_HeldOperationsLock;
// Each entry stands for exactly one reference, added in NewManagedOperation and removed before
// that reference is released. Touch it only under the lock, as the finalizer thread removes
// entries while scripts add them.
std::unordered_set<AsyncOperation*> s_HeldOperations;

// Only drops the bookkeeping entry; releasing the reference stays with the caller. Erasing an
// operation that is no longer listed does nothing.
void ForgetHeldOperation(AsyncOperation* operation)
{
    std::lock_guard<std::mutex> lock(s_HeldOperationsLock);
    s_HeldOperations.erase(operation);
}

// Hands the caller's reference to a new managed AsyncOperation.
PalvoEngine_AsyncOperation* NewManagedOperation(AsyncOperation* operation)
{
    // The caller gives up its reference whatever happens here: it ends up owned by the managed
    // object, or is released below. Callers must not release the operation afterwards.
    ScriptingClass* klass = GetCommonScriptingClasses().Class("PalvoEngine", "AsyncOperation");
    auto* managed = reinterpret_cast<PalvoEngine_AsyncOperation*>(ScriptingObjectNew(klass));
    if (managed == nullptr)
    {
        // With no managed object there is no finaliser to give the reference back later, so it
        // goes now.
        operation->Release();
        return nullptr;
    }
    {
        std::lock_guard<std::mutex> lock(s_HeldOperationsLock);
        s_HeldOperations.insert(operation);
    }
    // The pointer is stored as an AsyncOperation address, even for derived operations. Readers
    // must cast back to that type first, as BundleRequestOperation does.
    managed->m_Ptr = reinterpret_cast<intptr_t>(operation);
    return managed;
}

// Resolves the name or build index to file paths, starts the load and wraps the operation for the
// script. A scene that can't be resolved gives null without creating anything.
PalvoEngine_AsyncOperation* SceneManager_LoadSceneAsyncNameIndexInternal(System_String* sceneName, int32_t sceneBuildIndex, int32_t isAdditive,
                                                                         int32_t mustCompleteNextFrame)
{
    static const uint8_t kNoIdentifier[16] = {};
    // Copied to a native string up front, because it is needed twice: to resolve the path and, for
    // a load by name, to name the new scene.
    const std::string name = StringArg(sceneName).ToUtf8();
    RuntimeSceneManager& scenes = *GetRuntimeSceneManager();
    std::string scenePath, levelPath, sharedAssetsPath;
    int32_t buildIndex = -1;
    if (!scenes.ResolveScenePath(name, sceneBuildIndex, scenePath, levelPath, sharedAssetsPath, buildIndex))
        return nullptr;
    RuntimeScene* scene = nullptr;
    // Returns the operation and also hands out the new scene through the last argument, which the
    // naming step below relies on.
    LoadSceneOperation* operation =
        scenes.CreateAndLoadScene(scenePath, levelPath, sharedAssetsPath, kNoIdentifier, buildIndex,
                                  isAdditive != 0 ? LoadSceneOperation::kLoadAdditive : LoadSceneOperation::kLoadSingle, mustCompleteNextFrame != 0, &scene);
    // An index of -1 means the script asked by name, so the scene takes the name as the script
    // gave it. With an index such as 3 the name argument doesn't decide the scene's name.
    if (sceneBuildIndex == -1)
        scene->SetName(name);
    return NewManagedOperation(operation);
}

// The wrapper of an asset must be of the requested managed class, or derive from it.
bool WrapperIsOfClass(const Object& object, const void* context)
{
    // The managed class is known only from the wrapper, so testing an asset creates its wrapper if
    // it has none. The context is the ScriptingClass that MakeFilter stored; the casts only strip
    // const to fit the scripting calls.
    ScriptingObject* wrapper = GetOrCreateManagedWrapper(const_cast<Object*>(&object));
    return wrapper != nullptr && ScriptingClassIsSubclassOf(ScriptingObjectGetClass(wrapper), static_cast<ScriptingClass*>(const_cast<void*>(context)));
}

// False for a type that no engine object can have.
bool MakeFilter(System_Type* type, AssetTypeFilter& filter)
{
    // A null type raises into the script here, unlike an unsuitable type, which makes the function
    // return false.
    ScriptingClass* klass = ScriptingTypeObjectGetClass(ScriptingCheckNotNull(type));
    const int32_t classID = klass != nullptr ? GetClassIDForManagedType(klass) : -1;
    // Covers both a type without a class and a class that maps to no engine class ID. The filter
    // is left untouched, so callers must not use it after false.
    if (classID < 0)
        return false;
    // The class ID alone is too coarse for script types that share one native class, so the
    // callback then compares the managed class itself.
    filter.classID = classID;
    filter.accepts = &WrapperIsOfClass;
    filter.context = klass;
    return true;
}

// A type no engine object can have gives null without asking the bundle; a destroyed bundle raises
// before the type is looked at.
PalvoEngine_Object* AssetBundle_LoadAsset_Internal(PalvoEngine_AssetBundle* self, System_String* name, System_Type* type)
{
    AssetBundle* bundle = ScriptingGetNativeOrThrow<AssetBundle>(self);
    AssetTypeFilter filter;
    if (!MakeFilter(type, filter))
        return nullptr;
    return reinterpret_cast<PalvoEngine_Object*>(GetOrCreateManagedWrapper(bundle->LoadAsset(StringArg(name).ToUtf8(), filter)));
}

KovraArray* AssetBundle_LoadAssetWithSubAssets_Internal(PalvoEngine_AssetBundle* self, System_String* name, System_Type* type)
{
    AssetBundle* bundle = ScriptingGetNativeOrThrow<AssetBundle>(self);
    AssetTypeFilter filter;
    std::vector<Object*> found;
    // With an unsuitable type the list stays empty and the script receives an empty array, where
    // the single-asset call returns null.
    if (MakeFilter(type, filter))
        bundle->LoadAssetWithSubAssets(StringArg(name).ToUtf8(), filter, found);
    std::vector<ScriptingObject*> wrappers;
    wrappers.reserve(found.size());
    for (Object* object : found)
        wrappers.push_back(GetOrCreateManagedWrapper(object));
    // The array's element type is the base Object class, not the requested one, so managed code
    // can't cast it directly to an array of the derived type.
    return ScriptingArrayFromObjects(wrappers.data(), static_cast<int32_t>(wrappers.size()), GetCommonScriptingClasses().Class("PalvoEngine", "Object"));
}

// Unlike GetOperationOrThrow this doesn't raise: a null request, a cleared pointer or an operation
// of another kind gives null, and both callers treat that as nothing to do. The stored address is
// read as AsyncOperation and then checked by dynamic_cast, since a direct reinterpret to the
// derived class would skip that check and any pointer adjustment.
AssetBundleLoadFromAsyncOperation* BundleRequestOperation(PalvoEngine_AssetBundleCreateRequest* self)
{
    if (self == nullptr || self->m_Ptr == 0)
        return nullptr;
    return dynamic_cast<AssetBundleLoadFromAsyncOperation*>(reinterpret_cast<AsyncOperation*>(self->m_Ptr));
}

PalvoEngine_AssetBundle* AssetBundleCreateRequest_get_assetBundle(PalvoEngine_AssetBundleCreateRequest* self)
{
    AssetBundleLoadFromAsyncOperation* operation = BundleRequestOperation(self);
    // An instance ID of 0 means the operation has no bundle to offer, so the script sees null and
    // no wrapper is requested.
    if (operation == nullptr || operation->GetAssetBundleInstanceID() == 0)
        return nullptr;
    return reinterpret_cast<PalvoEngine_AssetBundle*>(GetOrCreateManagedWrapper(operation->GetAssetBundle()));
}

void AssetBundleCreateRequest_DisableCompatibilityChecks(PalvoEngine_AssetBundleCreateRequest* self)
{
    if (AssetBundleLoadFromAsyncOperation* operation = BundleRequestOperation(self))
        operation->DisableCompatibilityChecks();
}

void AsyncOperation_InternalDestroy(PalvoEngine_AsyncOperation* self)
{
    AsyncOperation* operation = GetOperationOrThrow(self);
    // The order matters. Clearing the pointer first makes a second destroy raise instead of
    // releasing twice, and forgetting the operation before the release keeps
    // ReleaseOperationsHeldByScripts from releasing it again at shutdown.
    self->m_Ptr = 0;
    ForgetHeldOperation(operation);
    operation->Release();
}

int32_t AsyncOperation_get_isDone(PalvoEngine_AsyncOperation* self)
{
    return GetOperationOrThrow(self)->IsDone() ? 1 : 0;
}

float AsyncOperation_get_progress(PalvoEngine_AsyncOperation* self)
{
    return GetOperationOrThrow(self)->GetProgress();
}

int32_t AsyncOperation_get_priority(PalvoEngine_AsyncOperation* self)
{
    return GetOperationOrThrow(self)->GetPriority();
}

void AsyncOperation_set_priority(PalvoEngine_AsyncOperation* self, int32_t priority)
{
    AsyncOperation* operation = GetOperationOrThrow(self);
    // A negative priority is reported but doesn't raise: -5 logs an error and the operation gets
    // 0.
    if (priority < 0)
    {
        LogDebugMessage("Priority can't be set to negative value", 0, "", __LINE__, kLogError, 0, 0);
        priority = 0;
    }
    operation->SetPriority(priority);
}

int32_t AsyncOperation_get_allowSceneActivation(PalvoEngine_AsyncOperation* self)
{
    return GetOperationOrThrow(self)->GetAllowSceneActivation() ? 1 : 0;
}

void AsyncOperation_set_allowSceneActivation(PalvoEngine_AsyncOperation* self, int32_t allow)
{
    GetOperationOrThrow(self)->SetAllowSceneActivation(allow != 0);
}

PalvoEngine_AsyncOperation* Resources_UnloadUnusedAssets()
{
    // The reference returned by the start call passes straight to the managed operation, which
    // then owns it.
    return NewManagedOperation(StartUnloadUnusedAssets(true));
}
}

void ReleaseOperationsHeldByScripts()
{
    std::unordered_set<AsyncOperation*> held;
    {
        std::lock_guard<std::mutex> lock(s_HeldOperationsLock);
        // Swapping empties the shared set in one step, so a second call finds nothing to release.
        // The releases run after the lock is dropped, because the mutex isn't recursive and a
        // release that came back to this set would otherwise deadlock.
        held.swap(s_HeldOperations);
    }
    for (AsyncOperation* operation : held)
        operation->Release();
}

// Each name must match its managed declaration exactly, and each function's parameters must match
// that declaration in order and width, since the runtime calls through a plain pointer.
void RegisterSceneLoadingBindings()
{
    ScriptingAddInternalCall("PalvoEngine.SceneManagement.SceneManager::LoadSceneAsyncNameIndexInternal",
                             PalvoEngine_SceneManagement_SceneManager_LoadSceneAsyncNameIndexInternal, &SceneManager_LoadSceneAsyncNameIndexInternal);
    ScriptingAddInternalCall("PalvoEngine.AssetBundle::LoadAsset_Internal", PalvoEngine_AssetBundle_LoadAsset_Internal, &AssetBundle_LoadAsset_Internal);
    ScriptingAddInternalCall("PalvoEngine.AssetBundle::LoadAssetWithSubAssets_Internal", PalvoEngine_AssetBundle_LoadAssetWithSubAssets_Internal,
                             &AssetBundle_LoadAssetWithSubAssets_Internal);
    ScriptingAddInternalCall("PalvoEngine.AssetBundleCreateRequest::get_assetBundle", PalvoEngine_AssetBundleCreateRequest_get_assetBundle,
                             &AssetBundleCreateRequest_get_assetBundle);
    ScriptingAddInternalCall("PalvoEngine.AssetBundleCreateRequest::DisableCompatibilityChecks", PalvoEngine_AssetBundleCreateRequest_DisableCompatibilityChecks,
                             &AssetBundleCreateRequest_DisableCompatibilityChecks);
    ScriptingAddInternalCall("PalvoEngine.AsyncOperation::InternalDestroy", PalvoEngine_AsyncOperation_InternalDestroy, &AsyncOperation_InternalDestroy);
    ScriptingAddInternalCall("PalvoEngine.AsyncOperation::get_isDone", PalvoEngine_AsyncOperation_get_isDone, &AsyncOperation_get_isDone);
    ScriptingAddInternalCall("PalvoEngine.AsyncOperation::get_progress", PalvoEngine_AsyncOperation_get_progress, &AsyncOperation_get_progress);
    ScriptingAddInternalCall("PalvoEngine.AsyncOperation::get_priority", PalvoEngine_AsyncOperation_get_priority, &AsyncOperation_get_priority);
    ScriptingAddInternalCall("PalvoEngine.AsyncOperation::set_priority", PalvoEngine_AsyncOperation_set_priority, &AsyncOperation_set_priority);
    ScriptingAddInternalCall("PalvoEngine.AsyncOperation::get_allowSceneActivation", PalvoEngine_AsyncOperation_get_allowSceneActivation,
                             &AsyncOperation_get_allowSceneActivation);
    ScriptingAddInternalCall("PalvoEngine.AsyncOperation::set_allowSceneActivation", PalvoEngine_AsyncOperation_set_allowSceneActivation,
                             &AsyncOperation_set_allowSceneActivation);
    ScriptingAddInternalCall("PalvoEngine.Resources::UnloadUnusedAssets", PalvoEngine_Resources_UnloadUnusedAssets, &Resources_UnloadUnusedAssets);
}
