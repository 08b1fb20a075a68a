/*
 * Finds managed classes and methods by name and keeps the results the engine needs: a table of
 * common entries, the core types, and the maps between engine class IDs and managed classes. Class
 * lookups end in FindClassInLoadedImages, which searches the images of the current manager;
 * OnAfterLoad therefore publishes the manager, opens its assemblies, refreshes the caches and
 * builds the class maps, in that order. The common table and the callback lists are static and not
 * tied to one manager, so they are refilled or cleared through callbacks. The manager also keeps a
 * sorted script list and a registry of reference-counted script caches.
 */
#include "Runtime/Mono/MonoManager.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Core/CallbackArray.h"
#include "Runtime/Hooks/GlobalCallbacks.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptMessages.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "libkovra/vm/EmbeddingApi.h"

PALVO_IMPLEMENT_CLASS(MonoManager)
PALVO_IMPLEMENT_TRANSFERS(MonoManager)

namespace
{
// The lookups ignore the assembly name and search the loaded images; it only shows up in the error
// text of the Require functions.
const char* const kEngineAssembly = "PalvoEngine.dll";

// Run at the start of RefreshCaches, once the assembly images are in place.
CallbackArray<ScriptingCacheCallback> s_RefillCallbacks;
// Run by ClearScriptingCaches; a clear function must drop what it holds of managed classes and
// methods.
CallbackArray<ScriptingCacheCallback> s_ClearCallbacks;
// Owned here. Null until the first GetCommonScriptingClasses and again after a clear; a refill
// replaces the object, so no reference to it may be kept across one.
CommonScriptingClasses* s_CommonClasses;
// The manager being set up: it reaches its slot only after it has been loaded.
MonoManager* s_LoadingManager;

// Searches the core library first, then the manager's assemblies in list order, and the first
// match wins. A name present in two assemblies therefore resolves to the one listed earlier.
ScriptingClass* FindClassInLoadedImages(const char* namespaze, const char* name)
{
    if (!IsScriptingRuntimeInitialized())
        return nullptr;
    if (ScriptingClass* klass = ScriptingClassFromName(kovra_core_library_image(), namespaze, name))
        return klass;
    // May be a manager that is still loading and not in its slot yet. With no manager at all, only
    // core library classes can be found.
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr)
        return nullptr;
    for (int i = 0; i < manager->GetAssemblyCount(); ++i)
        if (ScriptingClass* klass = ScriptingClassFromName(manager->GetAssemblyImage(i), namespaze, name))
            return klass;
    return nullptr;
}

// Resolves each entry of kEntries into the slot of the same index in found. Entries that are not
// found stay null; the required kinds also log an error.
void BuildCommonScriptingClasses()
{
    CommonScriptingClasses* table = new CommonScriptingClasses();
    table->found.assign(static_cast<size_t>(CommonScriptingClasses::kEntryCount), nullptr);
    delete s_CommonClasses;
    // Published before it is filled: a lookup that comes back to GetCommonScriptingClasses during
    // the loop gets the partly filled table instead of starting a second build.
    s_CommonClasses = table;
    for (int i = 0; i < CommonScriptingClasses::kEntryCount; ++i)
    {
        const CommonScriptingClasses::Entry& entry = CommonScriptingClasses::kEntries[i];
        switch (entry.kind)
        {
        case CommonScriptingClasses::kOptionalClass:
            table->found[i] = FindScriptingClass(kEngineAssembly, entry.namespaze, entry.className);
            break;
        case CommonScriptingClasses::kRequiredClass:
            table->found[i] = RequireScriptingClass(kEngineAssembly, entry.namespaze, entry.className);
            break;
        case CommonScriptingClasses::kRequiredMethod:
            table->found[i] = RequireScriptingMethod(kEngineAssembly, entry.namespaze, entry.className, entry.methodName);
            break;
        case CommonScriptingClasses::kOptionalMethod:
            table->found[i] = FindScriptingMethod(kEngineAssembly, entry.namespaze, entry.className, entry.methodName);
            break;
        }
    }
}
}

// clang-format off
#define PE "PalvoEngine"
// The position of an entry is also its index in found, so both stay in step whatever the order
// here. Method() searches by class and method name without the namespace, so two method entries
// that differ only in namespace would hide the later one.
const CommonScriptingClasses::Entry CommonScriptingClasses::kEntries[] = {
    {kOptionalClass, PE, "_AndroidJNIHelper", nullptr}, {kOptionalClass, PE, "AndroidJNIHelper", nullptr},
    {kRequiredClass, PE, "AnimationCurve", nullptr}, {kOptionalClass, PE, "Animator", nullptr},
    {kRequiredMethod, PE, "Application", "CallLogCallback"}, {kRequiredClass, PE, "AssemblyIsEditorAssembly", nullptr},
    {kRequiredClass, PE, "AssetBundleCreateRequest", nullptr}, {kRequiredClass, PE, "AssetBundleRequest", nullptr},
    {kRequiredClass, PE, "AsyncOperation", nullptr},
    {kRequiredMethod, PE, "AttributeHelperEngine", "CheckIsEditorScript"},
    {kRequiredMethod, PE, "AttributeHelperEngine", "GetParentTypeDisallowingMultipleInclusion"},
    {kRequiredMethod, PE, "AttributeHelperEngine", "GetRequiredComponents"},
    {kRequiredMethod, PE, "AudioSettings", "InvokeOnAudioConfigurationChanged"},
    {kRequiredClass, PE, "BitStream", nullptr}, {kOptionalClass, PE, "BoneWeight", nullptr}, {kOptionalClass, PE, "Bounds", nullptr},
    {kOptionalClass, PE, "CacheIndex", nullptr}, {kOptionalClass, PE, "Camera", nullptr},
    {kRequiredMethod, PE, "Camera", "FireOnPostRender"}, {kRequiredMethod, PE, "Camera", "FireOnPreCull"},
    {kRequiredMethod, PE, "Camera", "FireOnPreRender"}, {kOptionalClass, PE, "Color", nullptr}, {kOptionalClass, PE, "Color32", nullptr},
    {kRequiredClass, PE, "Component", nullptr}, {kRequiredClass, PE, "Coroutine", nullptr},
    {kRequiredMethod, PE, "CullingGroup", "SendEvents"}, {kOptionalClass, PE, "Display", nullptr},
    {kRequiredMethod, PE, "Display", "FireDisplaysUpdated"}, {kRequiredMethod, PE, "Display", "RecreateDisplayList"},
    {kRequiredClass, "PalvoEngine.Experimental.Director", "Playable", nullptr},
    {kRequiredClass, PE, "Gradient", nullptr}, {kOptionalClass, PE, "GradientAlphaKey", nullptr},
    {kOptionalClass, PE, "GradientColorKey", nullptr}, {kOptionalClass, PE, "HideInInspector", nullptr},
    {kRequiredClass, PE, "HostData", nullptr}, {kOptionalClass, PE, "ImageEffectOpaque", nullptr},
    {kOptionalClass, PE, "ImageEffectTransformsToLDR", nullptr},
    {kRequiredClass, "PalvoEngine.iOS", "ADBannerView", nullptr},
    {kRequiredMethod, "PalvoEngine.iOS", "ADBannerView", "FireBannerFailedToLoad"},
    {kRequiredMethod, "PalvoEngine.iOS", "ADBannerView", "FireBannerWasClicked"},
    {kRequiredMethod, "PalvoEngine.iOS", "ADBannerView", "FireBannerWasLoaded"},
    {kRequiredClass, "PalvoEngine.iOS", "ADInterstitialAd", nullptr},
    {kRequiredMethod, "PalvoEngine.iOS", "ADInterstitialAd", "FireInterstitialWasLoaded"},
    {kRequiredMethod, "PalvoEngine.iOS", "ADInterstitialAd", "FireInterstitialWasViewed"},
    {kRequiredClass, "PalvoEngine.iOS", "LocalNotification", nullptr},
    {kOptionalClass, "PalvoEngine.iOS", "OnDemandResourcesRequest", nullptr},
    {kRequiredClass, "PalvoEngine.iOS", "RemoteNotification", nullptr},
    {kRequiredClass, PE, "ISerializationCallbackReceiver", nullptr},
    {kOptionalMethod, PE, "ISerializationCallbackReceiver", "OnAfterDeserialize"},
    {kOptionalMethod, PE, "ISerializationCallbackReceiver", "OnBeforeSerialize"},
    {kRequiredClass, PE, "Keyframe", nullptr}, {kOptionalClass, PE, "LayerMask", nullptr}, {kOptionalClass, PE, "LOD", nullptr},
    {kOptionalClass, PE, "Matrix4x4", nullptr}, {kRequiredClass, PE, "MonoBehaviour", nullptr},
    {kRequiredClass, PE, "NetworkMessageInfo", nullptr}, {kRequiredClass, PE, "NetworkPlayer", nullptr},
    {kRequiredClass, PE, "NetworkViewID", nullptr}, {kRequiredClass, PE, "Object", nullptr},
    {kOptionalClass, PE, "ProceduralPropertyDescription", nullptr}, {kOptionalClass, PE, "Quaternion", nullptr},
    {kOptionalClass, PE, "Rect", nullptr}, {kOptionalClass, PE, "RectOffset", nullptr},
    {kRequiredMethod, PE, "RectTransform", "SendReapplyDrivenProperties"},
    {kOptionalClass, "PalvoEngine.Rendering", "CommandBuffer", nullptr},
    {kOptionalClass, "PalvoEngine.Rendering", "GraphicsDeviceType", nullptr},
    {kOptionalClass, "PalvoEngine.Rendering", "ReflectionProbeBlendInfo", nullptr},
    {kOptionalClass, "PalvoEngine.Rendering", "SphericalHarmonicsL2", nullptr},
    {kOptionalClass, PE, "RenderTexture", nullptr}, {kOptionalClass, PE, "Resolution", nullptr},
    {kRequiredClass, PE, "ResourceRequest", nullptr}, {kRequiredClass, PE, "RPC", nullptr},
    {kRequiredClass, PE, "ScriptableObject", nullptr},
    {kRequiredMethod, PE, "SendMouseEvents", "DoSendMouseEvents"}, {kRequiredMethod, PE, "SendMouseEvents", "SetMouseMoved"},
    {kRequiredClass, "PalvoEngine.Serialization", "FormerlySerializedAsAttribute", nullptr},
    {kOptionalClass, PE, "SerializeField", nullptr}, {kOptionalClass, PE, "SerializePrivateVariables", nullptr},
    {kRequiredClass, PE, "SetupCoroutine", nullptr}, {kRequiredMethod, PE, "SetupCoroutine", "InvokeMember"},
    {kRequiredClass, PE, "SharedBetweenAnimatorsAttribute", nullptr},
#define GC "PalvoEngine.SocialPlatforms.GameCenter"
    {kRequiredClass, GC, "GameCenterPlatform", nullptr},
    {kRequiredMethod, GC, "GameCenterPlatform", "AchievementCallbackWrapper"},
    {kRequiredMethod, GC, "GameCenterPlatform", "AuthenticateCallbackWrapper"},
    {kRequiredMethod, GC, "GameCenterPlatform", "ClearAchievementDescriptions"},
    {kRequiredMethod, GC, "GameCenterPlatform", "ClearFriends"},
    {kRequiredMethod, GC, "GameCenterPlatform", "ClearUsers"},
    {kRequiredMethod, GC, "GameCenterPlatform", "LeaderboardCallbackWrapper"},
    {kRequiredMethod, GC, "GameCenterPlatform", "PopulateLocalUser"},
    {kRequiredMethod, GC, "GameCenterPlatform", "ProgressCallbackWrapper"},
    {kRequiredMethod, GC, "GameCenterPlatform", "SafeSetUserImage"},
    {kRequiredMethod, GC, "GameCenterPlatform", "ScoreCallbackWrapper"},
    {kRequiredMethod, GC, "GameCenterPlatform", "ScoreLoaderCallbackWrapper"},
    {kRequiredMethod, GC, "GameCenterPlatform", "SetAchievementDescription"},
    {kRequiredMethod, GC, "GameCenterPlatform", "SetAchievementDescriptionImage"},
    {kRequiredMethod, GC, "GameCenterPlatform", "SetFriendImage"},
    {kRequiredMethod, GC, "GameCenterPlatform", "SetFriends"},
    {kRequiredMethod, GC, "GameCenterPlatform", "SetUser"},
    {kRequiredMethod, GC, "GameCenterPlatform", "SetUserImage"},
    {kRequiredMethod, GC, "GameCenterPlatform", "TriggerAchievementDescriptionCallback"},
    {kRequiredMethod, GC, "GameCenterPlatform", "TriggerFriendsCallbackWrapper"},
    {kRequiredMethod, GC, "GameCenterPlatform", "TriggerResetAchievementCallback"},
    {kRequiredMethod, GC, "GameCenterPlatform", "TriggerUsersCallbackWrapper"},
    {kRequiredClass, GC, "GcAchievementData", nullptr}, {kRequiredClass, GC, "GcAchievementDescriptionData", nullptr},
    {kRequiredClass, GC, "GcScoreData", nullptr}, {kRequiredClass, GC, "GcUserProfileData", nullptr},
#undef GC
    {kRequiredMethod, PE, "StackTraceUtility", "ExtractStackTrace"},
    {kRequiredMethod, PE, "StackTraceUtility", "PostprocessStacktrace"},
    {kRequiredMethod, PE, "StackTraceUtility", "ExtractStringFromExceptionInternal"},
    {kRequiredMethod, PE, "StackTraceUtility", "SetProjectFolder"},
    {kRequiredClass, PE, "StateMachineBehaviour", nullptr},
    {kRequiredMethod, PE, "UnhandledExceptionHandler", "RegisterUECatcher"},
    {kRequiredClass, PE, "PalvoException", nullptr}, {kOptionalClass, PE, "Vector2", nullptr},
    {kOptionalClass, PE, "Vector3", nullptr}, {kOptionalClass, PE, "Vector4", nullptr},
    {kRequiredClass, PE, "WaitForEndOfFrame", nullptr}, {kRequiredClass, PE, "WaitForFixedUpdate", nullptr},
    {kRequiredClass, PE, "WaitForSeconds", nullptr}, {kOptionalClass, PE, "WWW", nullptr},
};
#undef PE
// clang-format on
const int CommonScriptingClasses::kEntryCount = static_cast<int>(sizeof(kEntries) / sizeof(kEntries[0]));

namespace
{
// The table's entries by their two names (namespace and class, or class and method), built once:
// the table never changes, and a linear scan of string compares sat on every AddComponent.
struct NamePair
{
    // The views do not own their text. The keys kept in the indexes point at the string literals
    // of kEntries, which live as long as the program; a key made for a lookup only has to last for
    // that call.
    std::string_view first;
    std::string_view second;
    bool operator==(const NamePair&) const = default;
};

// Mixes the two hashes unevenly, so that swapping first and second normally gives another value; a
// plain xor would give the same one for both orders.
struct NamePairHash
{
    size_t operator()(const NamePair& key) const
    {
        const size_t a = std::hash<std::string_view>()(key.first);
        return a ^ (std::hash<std::string_view>()(key.second) + 0x9e3779b97f4a7c15ull + (a << 6) + (a >> 2));
    }
};

using EntryIndex = std::unordered_map<NamePair, int, NamePairHash>;

// The first entry of each pair wins, as the scan it replaces found it first.
const EntryIndex& ClassEntries()
{
    // Built on the first call. It stores positions and not classes, so it stays valid when the
    // common table is deleted and built again: PalvoEngine with Animator gives 3 each time, and
    // only found[3] changes.
    static const EntryIndex index = [] {
        EntryIndex built;
        for (int i = 0; i < CommonScriptingClasses::kEntryCount; ++i)
        {
            const CommonScriptingClasses::Entry& e = CommonScriptingClasses::kEntries[i];
            if (e.kind == CommonScriptingClasses::kOptionalClass || e.kind == CommonScriptingClasses::kRequiredClass)
                built.emplace(NamePair{e.namespaze, e.className}, i);
        }
        return built;
    }();
    return index;
}

const EntryIndex& MethodEntries()
{
    // The same for methods, keyed by class and method name: Application with CallLogCallback gives
    // 4, its position in kEntries counted over classes and methods together.
    static const EntryIndex index = [] {
        EntryIndex built;
        for (int i = 0; i < CommonScriptingClasses::kEntryCount; ++i)
        {
            const CommonScriptingClasses::Entry& e = CommonScriptingClasses::kEntries[i];
            if (e.kind == CommonScriptingClasses::kRequiredMethod || e.kind == CommonScriptingClasses::kOptionalMethod)
                built.emplace(NamePair{e.className, e.methodName}, i);
        }
        return built;
    }();
    return index;
}
}  // namespace

// Null has two meanings: the pair is not a class entry of the table, or it is one but the class
// was not found when the table was last built. Neither case is logged here.
ScriptingClass* CommonScriptingClasses::Class(const char* namespaze, const char* name) const
{
    const EntryIndex& index = ClassEntries();
    const auto it = index.find(NamePair{namespaze, name});
    if (it == index.end())
        return nullptr;
    // found holds classes and methods alike as untyped const pointers. The cast is right because
    // ClassEntries contains only positions of class kinds.
    return static_cast<ScriptingClass*>(const_cast<void*>(found[static_cast<size_t>(it->second)]));
}

const ScriptingMethod* CommonScriptingClasses::Method(const char* className, const char* methodName) const
{
    const EntryIndex& index = MethodEntries();
    const auto it = index.find(NamePair{className, methodName});
    if (it == index.end())
        return nullptr;
    return static_cast<const ScriptingMethod*>(found[static_cast<size_t>(it->second)]);
}

// Builds the table on first use and again after a clear. A table built before the runtime is up
// holds only nulls and stays that way until the next refill or clear.
const CommonScriptingClasses& GetCommonScriptingClasses()
{
    if (s_CommonClasses != nullptr)
        return *s_CommonClasses;
    BuildCommonScriptingClasses();
    static bool registered = false;
    // Registered once per process, although the table may be built many times; a second
    // registration would resolve every entry twice on each refresh.
    if (!registered)
    {
        registered = true;
        RegisterScriptingCacheCallbacks(&BuildCommonScriptingClasses, &ClearCommonScriptingClasses);
    }
    return *s_CommonClasses;
}

// Leaves the callbacks registered. The next GetCommonScriptingClasses builds a new table without
// registering again.
void ClearCommonScriptingClasses()
{
    delete s_CommonClasses;
    s_CommonClasses = nullptr;
}

void RegisterScriptingCacheCallbacks(ScriptingCacheCallback refill, ScriptingCacheCallback clear)
{
    s_RefillCallbacks.Register(refill);
    s_ClearCallbacks.Register(clear);
}

// Drops the caches that were registered and then tells the rest of the engine. Pointers taken from
// those caches before the call must not be used after it.
void ClearScriptingCaches()
{
    s_ClearCallbacks.Invoke();
    // What the engine keeps per managed class goes with the classes.
    GetGlobalCallbacks().scriptClassesReloaded.Invoke();
}

// The quiet lookup: null when the class is missing, for callers that can do without it.
ScriptingClass* FindScriptingClass(const char*, const char* namespaze, const char* name)
{
    return FindClassInLoadedImages(namespaze, name);
}

// Like FindScriptingClass, but a miss is logged, for example as "Unable to find type
// [mscorlib.dll]System.String". It still returns null, so callers have to check the result.
ScriptingClass* RequireScriptingClass(const char* assembly, const char* namespaze, const char* name)
{
    ScriptingClass* klass = FindClassInLoadedImages(namespaze, name);
    if (klass == nullptr)
    {
        std::string message = "Unable to find type [";
        message += assembly;
        message += ']';
        message += namespaze;
        message += '.';
        message += name;
        LogDebugMessage(message.c_str(), 0, "", 42, kLogError, 0, 0);
    }
    return klass;
}

// A missing class and a missing method both give null, without a log entry.
const ScriptingMethod* FindScriptingMethod(const char*, const char* namespaze, const char* className, const char* methodName)
{
    ScriptingClass* klass = FindClassInLoadedImages(namespaze, className);
    return klass != nullptr ? ScriptingFindMethod(klass, methodName, -1) : nullptr;
}

// The logged text is the same whether the class or only the method is missing, for example "Unable
// to find method FireOnPreCull in [PalvoEngine.dll]PalvoEngine.Camera".
const ScriptingMethod* RequireScriptingMethod(const char* assembly, const char* namespaze, const char* className, const char* methodName)
{
    const ScriptingMethod* method = FindScriptingMethod(assembly, namespaze, className, methodName);
    if (method == nullptr)
    {
        std::string message = "Unable to find method ";
        message += methodName;
        message += " in [";
        message += assembly;
        message += ']';
        message += namespaze;
        message += '.';
        message += className;
        LogDebugMessage(message.c_str(), 0, "", 28, kLogError, 0, 0);
    }
    return method;
}

// Tries the namespaces in this order, so a class in PalvoEngine hides one of the same name in the
// other two.
ScriptingClass* FindEngineScriptingClass(const char* name)
{
    static const char* const kNamespaces[] = {"PalvoEngine", "PalvoEngine.Audio", "PalvoEngine.Experimental.Director"};
    for (const char* namespaze : kNamespaces)
        if (ScriptingClass* klass = FindScriptingClass(kEngineAssembly, namespaze, name))
            return klass;
    return nullptr;
}

MonoManager::MonoManager(int32_t memoryLabel, ObjectCreationMode mode) : GlobalGameManager(memoryLabel, mode)
{
}

// First makes the manager unreachable through GetMonoManagerPtr, then gives up the registry's
// script caches.
MonoManager::~MonoManager()
{
    ForgetComponentQueryAnswers();
    if (s_LoadingManager == this)
        s_LoadingManager = nullptr;
    // Objects destroyed after the manager release their script caches through this slot.
    if (GetManagerPtrFromContext(kMonoManager) == this)
        SetManagerByIndex(kMonoManager, nullptr);
    UninstallScriptingLogHook();
    // The registry's references go with it; scripts still holding a cache keep it alive.
    std::map<int32_t, MonoScriptCache*> caches;
    // Emptied before any cache is deleted, so the member map never holds a pointer to a freed
    // cache while the loop runs.
    caches.swap(m_ScriptCaches);
    // fetch_sub returns the count before the subtraction, so 1 means the registry held the last
    // reference. With one script still holding the cache the count goes from 2 to 1, and the cache
    // is left to that script.
    for (auto& entry : caches)
        if (entry.second != nullptr && entry.second->refCount.fetch_sub(1) == 1)
            delete entry.second;
}

// Brings the list into the order that AddScript's binary search relies on. Sorting has to come
// first because std::unique only removes equal neighbours.
void MonoManager::SortScripts()
{
    std::sort(m_Scripts.begin(), m_Scripts.end(), [](const PPtr<MonoScript>& a, const PPtr<MonoScript>& b) { return a.GetInstanceID() < b.GetInstanceID(); });
    m_Scripts.erase(std::unique(m_Scripts.begin(), m_Scripts.end()), m_Scripts.end());
}

// Needs the list sorted by instance ID and keeps it so. With 10, 20, 30 in the list, adding 20
// changes nothing and adding 25 inserts it before 30.
void MonoManager::AddScript(const MonoScript& script)
{
    const int32_t id = script.GetInstanceID();
    auto it = std::lower_bound(m_Scripts.begin(), m_Scripts.end(), id, [](const PPtr<MonoScript>& a, int32_t b) { return a.GetInstanceID() < b; });
    if (it != m_Scripts.end() && it->GetInstanceID() == id)
        return;
    PPtr<MonoScript> reference;
    reference.SetInstanceID(id);
    m_Scripts.insert(it, reference);
}

// Takes no reference for the caller; null when the key has no cache.
MonoScriptCache* MonoManager::FindScriptCache(int32_t key) const
{
    auto it = m_ScriptCaches.find(key);
    return it != m_ScriptCaches.end() ? it->second : nullptr;
}

// The first cache registered for a key stays; a later one for the same key is ignored. The count
// is not raised here, yet the destructor gives one reference back per entry, so the registry's
// reference must already be counted when the cache comes in.
void MonoManager::RegisterScriptCache(MonoScriptCache* cache)
{
    MonoScriptCache*& entry = m_ScriptCaches[cache->key];
    if (entry == nullptr)
        entry = cache;
}

// Drops the entry only when the registry is the last holder. At a count of 2 a script still uses
// the cache and nothing happens; at 1 the entry goes and the reference is released.
void MonoManager::ReleaseScriptCache(int32_t key)
{
    auto it = m_ScriptCaches.find(key);
    if (it == m_ScriptCaches.end() || it->second == nullptr || it->second->refCount.load() > 1)
        return;
    MonoScriptCache* cache = it->second;
    // Erased before the release, so the map does not point at a cache that the release may free.
    m_ScriptCaches.erase(it);
    cache->Release();
}

// The slot has priority; the loading manager only fills in until the slot is set. Null when there
// is neither.
MonoManager* GetMonoManagerPtr()
{
    if (Object* manager = GetManagerPtrFromContext(kMonoManager))
        return static_cast<MonoManager*>(manager);
    return s_LoadingManager;
}

// Does not check for null, so it may only be called while a manager is loading or in its slot.
MonoManager& GetMonoManager()
{
    return *GetMonoManagerPtr();
}

// Null for an index out of range, and also for a valid index whose assembly name is empty or was
// not found loaded.
const ScriptingImage* MonoManager::GetAssemblyImage(int index) const
{
    return index >= 0 && index < GetAssemblyCount() ? m_AssemblyImages[static_cast<size_t>(index)] : nullptr;
}

int MonoManager::GetAssemblyIndex(const ScriptingImage* image) const
{
    // Assemblies that did not open have null images, so without the null test a null argument
    // would match the first of those instead of giving -1.
    for (size_t i = 0; i < m_AssemblyImages.size(); ++i)
        if (image != nullptr && m_AssemblyImages[i] == image)
            return static_cast<int>(i);
    return -1;
}

void MonoManager::OnAfterLoad(int)
{
    // The content tools load and write managers without a runtime.
    if (!IsScriptingRuntimeInitialized())
        return;
    // Has to come first: the steps below look classes up through GetMonoManagerPtr, which cannot
    // find this manager in its slot yet. RefreshCaches needs the opened images, and
    // RebuildClassTables needs the core types that RefreshCaches sets.
    s_LoadingManager = this;
    OpenListedAssemblies();
    RefreshCaches();
    RebuildClassTables();
    InstallScriptingLogHook();
}

void MonoManager::OpenListedAssemblies()
{
    // One image per name, at the same index. Names that are skipped or not found keep a null
    // image, so the indexes of later assemblies do not shift.
    m_AssemblyImages.assign(m_AssemblyNames.size(), nullptr);
    for (size_t i = 0; i < m_AssemblyNames.size(); ++i)
    {
        if (m_AssemblyNames[i].empty())
            continue;
        KovraDomainRecord* domain = kovra_root_domain();
        if (domain == nullptr)
            continue;
        if (const KovraAssemblyDefinition* assembly = kovra_find_loaded_assembly(domain, m_AssemblyNames[i].c_str()))
            m_AssemblyImages[i] = kovra_image_of_assembly(assembly);
    }
    // Looked up directly and not through the common table, which is refreshed only after this
    // method. It must follow the loop because the search goes through the images just stored; a
    // missing method is passed over silently.
    ScriptingInvocation invocation(FindScriptingMethod(kEngineAssembly, "PalvoEngine", "UnhandledExceptionHandler", "RegisterUECatcher"));
    if (invocation.method != nullptr)
        invocation.Invoke();
}

void MonoManager::RefreshCaches()
{
    // The count is read again on each pass, so a callback registered by another callback still
    // runs in this refresh.
    for (uint32_t i = 0; i < s_RefillCallbacks.count; ++i)
        s_RefillCallbacks.functions[i]();
    const char* const C = "mscorlib.dll";
    ScriptingCoreTypes& t = m_CoreTypes;
    // Reset first, so that a failed lookup does not leave the image of an earlier load behind.
    t.engineImage = nullptr;
    // On the first load this call usually builds the common table; once its callback is
    // registered, the loop above has already rebuilt it.
    if (ScriptingClass* engineObject = GetCommonScriptingClasses().Class("PalvoEngine", "Object"))
        t.engineImage = kovra_image_of_class(engineObject);
    t.ienumerator = RequireScriptingClass(C, "System.Collections", "IEnumerator");
    t.object = RequireScriptingClass(C, "System", "Object");
    t.string = RequireScriptingClass(C, "System", "String");
    t.int32 = RequireScriptingClass(C, "System", "Int32");
    t.single = RequireScriptingClass(C, "System", "Single");
    t.doubleClass = RequireScriptingClass(C, "System", "Double");
    t.byteClass = RequireScriptingClass(C, "System", "Byte");
    t.charClass = RequireScriptingClass(C, "System", "Char");
    t.intPtr = RequireScriptingClass(C, "System", "IntPtr");
    t.uint16 = RequireScriptingClass(C, "System", "UInt16");
    t.uint32 = RequireScriptingClass(C, "System", "UInt32");
    t.int16 = RequireScriptingClass(C, "System", "Int16");
    t.int64 = RequireScriptingClass(C, "System", "Int64");
    t.boolean = RequireScriptingClass(C, "System", "Boolean");
    t.multicastDelegate = RequireScriptingClass(C, "System", "MulticastDelegate");
    t.hashtable = RequireScriptingClass(C, "System.Collections", "Hashtable");
    t.arrayList = RequireScriptingClass(C, "System.Collections", "ArrayList");
    t.ilist = RequireScriptingClass(C, "System.Collections", "IList");
    t.idictionary = RequireScriptingClass(C, "System.Collections", "IDictionary");
    t.dateTime = RequireScriptingClass(C, "System", "DateTime");
    t.ienumeratorMoveNext = RequireScriptingMethod(C, "System.Collections", "IEnumerator", "MoveNext");
    t.ienumeratorCurrent = RequireScriptingMethod(C, "System.Collections", "IEnumerator", "get_Current");
    t.idisposableDispose = RequireScriptingMethod(C, "System", "IDisposable", "Dispose");
    t.enumClass = RequireScriptingClass(C, "System", "Enum");
    t.floatArray = t.single != nullptr ? ScriptingArrayClassOf(t.single) : nullptr;
}

// Builds both directions. By class ID, each engine class gets its own managed class or that of its
// nearest base that has one; by managed class, only exact pairs are listed, for the binary search
// in GetClassIDForScriptingClass.
void MonoManager::RebuildClassTables()
{
    std::vector<int32_t> classIDs;
    Object::CollectDerivedClasses(0, classIDs, false);
    int32_t highest = -1;
    for (int32_t id : classIDs)
        highest = std::max(highest, id);
    ForgetComponentQueryAnswers();
    // Indexed directly by class ID: a highest ID of 114 gives 115 slots. With no classes highest
    // stays -1 and one slot is still made. IDs that belong to no class stay null.
    m_ClassIDToClass.assign(static_cast<size_t>(highest + 1 > 0 ? highest + 1 : 1), nullptr);
    m_ClassToClassID.clear();

    ScriptingClass* engineObject = FindScriptingClass(kEngineAssembly, "PalvoEngine", "Object");
    // A match by name alone is not enough: the managed class must be PalvoEngine.Object or derive
    // from it, so an unrelated class that shares an engine class's name is not bound to it.
    auto engineClassFor = [engineObject](int32_t classID) -> ScriptingClass* {
        const char* name = Object::GetClassNameByID(classID);
        ScriptingClass* klass = name != nullptr ? FindEngineScriptingClass(name) : nullptr;
        if (klass == nullptr || engineObject == nullptr)
            return nullptr;
        return klass == engineObject || ScriptingClassIsSubclassOf(klass, engineObject) ? klass : nullptr;
    };
    for (int32_t classID : classIDs)
    {
        ScriptingClass* own = engineClassFor(classID);
        ScriptingClass* klass = own;
        // Climbs the engine hierarchy until a base has a managed class. A negative parent ID is
        // turned into 0, so class 0 is tried once as the last resort and the loop then ends.
        for (int32_t current = classID; klass == nullptr && current != 0;)
        {
            current = Object::GetSuperClassID(current);
            if (current < 0)
                current = 0;
            klass = engineClassFor(current);
        }
        m_ClassIDToClass[static_cast<size_t>(classID)] = klass;
        // Inherited matches are left out: otherwise a managed base class would be listed under the
        // ID of each engine class that borrows it.
        if (own != nullptr)
            m_ClassToClassID.emplace_back(own, classID);
    }
    auto append = [this](ScriptingClass* klass, int classID) {
        if (klass != nullptr)
            m_ClassToClassID.emplace_back(klass, classID);
    };
    // These five do not pass the check for deriving from Object and go into the reverse map only,
    // so Int32 gives 100000 but m_ClassIDToClass has no entry for it. Classes that were not found
    // are skipped.
    append(FindEngineScriptingClass("Collision"), 100004);
    append(FindEngineScriptingClass("Collision2D"), 100007);
    append(m_CoreTypes.boolean, 100001);
    append(m_CoreTypes.int32, 100000);
    append(m_CoreTypes.single, 100002);
    // The stable sort keeps equal classes in the order they were added and unique keeps the first,
    // so the earliest ID wins for a class listed twice. std::less gives a total order even for
    // unrelated pointers, which a plain < does not promise.
    std::stable_sort(m_ClassToClassID.begin(), m_ClassToClassID.end(),
                     [](const auto& a, const auto& b) { return std::less<ScriptingClass*>()(a.first, b.first); });
    m_ClassToClassID.erase(std::unique(m_ClassToClassID.begin(), m_ClassToClassID.end(),
                                       [](const auto& a, const auto& b) { return a.first == b.first; }),
                           m_ClassToClassID.end());
}

// Finds exact matches only: a script class derived from a listed class gives -1, and so does null,
// which is never listed. The comparison has to stay the same as the one used for sorting in
// RebuildClassTables.
int MonoManager::GetClassIDForScriptingClass(ScriptingClass* klass) const
{
    auto it = std::lower_bound(m_ClassToClassID.begin(), m_ClassToClassID.end(), klass,
                               [](const auto& pair, ScriptingClass* wanted) { return std::less<ScriptingClass*>()(pair.first, wanted); });
    return it != m_ClassToClassID.end() && it->first == klass ? it->second : -1;
}

KovraObject* MonoManager::CreateObjectOfClass(ScriptingClass* klass) const
{
    return ScriptingObjectNew(klass);
}
