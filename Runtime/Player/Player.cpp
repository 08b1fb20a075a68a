#include "Runtime/Player/Player.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <vector>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/EngineMessageTable.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectModelHooks.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/RenderLoops/ScreenSpaceShadows.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/BundleCache.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/Camera/ScreenManager.h"
#include "Runtime/Core/InitCleanup.h"
#include "Runtime/Files/AsyncReadManager.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Graphics/GfxDeviceCreation.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Hooks/GlobalCallbacks.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Hooks/ApplicationHooks.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Hooks/PlayerPauseQuery.h"
#include "Runtime/SceneManager/LoadSceneOperation.h"
#include "Runtime/Preload/PreloadManager.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Shaders/BuiltinTimeParams.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/VozoreVarShader.h"
#include "Runtime/Serialize/GlobalManagerLoading.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Core/MainThread.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

#ifndef PALVO_ENGINE_VERSION
#define PALVO_ENGINE_VERSION "0.1.0"
#endif
#ifndef PALVO_SOURCE_REVISION
#define PALVO_SOURCE_REVISION "unknown"
#endif

namespace
{
bool s_StaticInitialized;
bool s_GraphicsInitialized;
int s_PlayerPause = kPlayerRunning;
// Whether the data's build version gets focus messages: decided once in each start of the engine
// (-1: not yet), for the data that start loaded.
int s_SendFocus = -1;

const std::string& PlayerDataArchiveName()
{
    static const std::string name = "data.palvo3d";
    return name;
}

const std::string& GlobalGameManagersName()
{
    static const std::string name = "globalgamemanagers";
    return name;
}

void RegisterBuiltinResourcePaths(const std::string& applicationFolder)
{
    PersistentManager& pm = GetPersistentManager();
    pm.SetPathRemap("library/palvo default resources", JoinPath(applicationFolder, "Data/palvo default resources"));
    std::string extra = "Resources/palvo_builtin_extra";
    for (char& c : extra)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    pm.SetPathRemap(extra, "Resources/palvo_builtin_extra");
}

void SetAudioPaused(bool paused)
{
    if (IAudio* audio = GetIAudio())
        audio->SetApplicationPause(paused);
}

void DestroyObjectImmediate(Object* object)
{
    const GameObjectOperationHooks* operations = GetGameObjectOperationHooks();
    if (operations != nullptr && operations->destroyObjectImmediate != nullptr)
        operations->destroyObjectImmediate(object);
    else
        DestroyObjectLowLevel(object);
}

void DeleteObjectDirectly(Object* object)
{
    Object::CleanupForDestroy(object);
    Object::DeleteObjectInternal(object);
}

// One pass over a fresh list of every live object; objects gone meanwhile are skipped.
template<class Action>
void ForEachLiveObject(Action action)
{
    std::vector<int32_t> ids;
    CollectAllLiveInstanceIDs(ids);
    for (int32_t id : ids)
    {
        if (Object* object = Object::IDToPointer(id))
            action(object);
    }
}

bool IsGameObject(const Object* object)
{
    return Object::IsDerivedFrom(object->GetClassID(), Palvo::GameObject::kClassID);
}

bool IsGameManager(const Object* object)
{
    return Object::IsDerivedFrom(object->GetClassID(), GameManager::kClassID);
}
}

const char* GetEngineVersionText()
{
    return PALVO_ENGINE_VERSION " (" PALVO_SOURCE_REVISION ")";
}

const std::string& GetPlayerDataArchiveName()
{
    return PlayerDataArchiveName();
}

const std::string& GetGlobalGameManagersName()
{
    return GlobalGameManagersName();
}

bool IsEngineStaticInitialized()
{
    return s_StaticInitialized;
}

bool IsGraphicsInitialized()
{
    return s_GraphicsInitialized;
}

int GetRuntimePlatform()
{
    return 8;
}

void SleepTenMilliseconds()
{
    timespec ts{0, 10 * 1000 * 1000};
    while (nanosleep(&ts, &ts) != 0)
    {
    }
}

void EngineStaticInitialize()
{
    if (s_StaticInitialized)
        return;
    SetCurrentThreadAsMainThread();
    s_StaticInitialized = true;
    // A start after a shutdown in the same process begins as the first did: running (shutdown
    // leaves the state paused), the focus question not yet answered.
    s_PlayerPause = kPlayerRunning;
    s_SendFocus = -1;
    InitializeMainThreadMemory();
    CreateFileSystem();
    RunInitCallbacks();
}

void EngineStaticCleanup()
{
    if (!s_StaticInitialized)
        return;
    s_StaticInitialized = false;
    RunCleanupCallbacks();
    // The cache's index thread reads through the file system.
    CleanupBundleCacheManager();
    DestroyFileSystem();
    ClearPlayerDataFolder();
    MemoryManagerFrameMaintenance(true);
    CleanupMainThreadMemory();
}

bool InitializeEngine()
{
    SetCurrentThreadAsMainThread();
    StartBatchDeleteThread();
    RegisterAllClasses();
    InitializeAsyncReadManager();
    CreateEngineMessageTables();
    InitializeManagerContext();
    CreateTempBufferPool();
    InstallImageEffectsHook();
    RunModuleStartupCallbacks();
    CreateScreenManager();
    InitializeAllClasses();
    return true;
}

bool PlayerInitEngineNoGraphics(const std::string& dataFolder, const std::string& applicationFolder)
{
    SetPlayerDataFolder(dataFolder);
    CreatePathNamePersistentManager();
    RegisterBuiltinResourcePaths(applicationFolder);
    // The engine's resource file is the one among the player's data: a data folder given apart
    // from the application's own, or an application folder given relative, is where it is looked
    // for (relative paths resolve against the data folder).
    std::error_code pathError;
    namespace fs = std::filesystem;
    if (!fs::path(applicationFolder).is_absolute() ||
        fs::weakly_canonical(fs::path(JoinPath(applicationFolder, "Data")), pathError) != fs::weakly_canonical(fs::path(dataFolder), pathError))
        GetPersistentManager().SetPathRemap("library/palvo default resources", "palvo default resources");
    // Built-in resources find their objects' instance IDs through the persistent manager.
    static const ResourcePersistenceHooks s_ResourceHooks = {
        [](const std::string& path, int64_t fileID) { return GetPersistentManager().LookupInstanceIDByPath(path, fileID); },
        [](int32_t instanceID) { return GetPersistentManager().GetStoredClassID(instanceID); },
    };
    SetResourcePersistenceHooks(&s_ResourceHooks);

    if (!InitializeEngine())
    {
        ConsolePrintf("PlayerInitEngineNoGraphics: InitializeEngine failed\n");
        return false;
    }

    MountPlayerDataArchive(GetFileSystem(), dataFolder, JoinPath(dataFolder, PlayerDataArchiveName()));

    const std::string managersPath = JoinPath(dataFolder, GlobalGameManagersName());
    if (!FileExists(managersPath))
    {
        ConsolePrintf("No GlobalGameManagers file was found, quitting player!\n");
        return false;
    }

    const std::string error = LoadGlobalManagersNoGraphics(GlobalGameManagersName());
    if (!error.empty())
    {
        ConsolePrintf("PlayerInitEngineNoGraphics settings: %s\n", error.c_str());
        return false;
    }

    GetGlobalCallbacks().initialSettingsLoaded.Invoke();
    return true;
}

bool InitializeEngineGraphics()
{
    if (s_GraphicsInitialized)
        return true;
    ConsolePrintf("Initialize engine version: %s\n", GetEngineVersionText());
    CreateJobQueue();
    VozoreVar::InitializeGlobalMaximumShaderLOD();
    PostInitializeAllClasses();
    BuildEngineMessageTable();
    GetBuiltinResources().Build();
    // Shaders that cannot be used draw with the error shader from here on. Without a resource
    // catalogue (no persistent manager) there is none to load.
    if (GetBuiltinResources().GetInstanceID(Shader::kClassID, "Internal-ErrorShader.shader") != 0)
        Shader::GetErrorShader();
    if (GraphicsSettings* graphics = GetGraphicsSettingsPtr())
        graphics->PreloadShaders();
    GetGlobalCallbacks().clearIntermediateRenderers.Register(&ClearIntermediateRenderers);
    s_GraphicsInitialized = true;
    GetGlobalCallbacks().graphicsInitialized.Invoke();
    return true;
}

bool PlayerInitEngineGraphics()
{
    if (!InitializeEngineGraphics())
    {
        ConsolePrintf("PlayerInitEngineGraphics: InitializeEngineGraphics failed\n");
        return false;
    }
    const std::string unsupported = GetUnsupportedGPUMessage();
    if (!unsupported.empty())
    {
        ConsolePrintf("PlayerInitEngineGraphics: GPU not supported; %s\n", unsupported.c_str());
        return false;
    }
    PALVO_CALL_APPLICATION_HOOK(startHardwareReport);
    // Without the persistent manager (graphics started without the data) nothing is loaded.
    if (GetPersistentManagerPtr() != nullptr)
    {
        const std::string error = LoadGlobalManagers(GlobalGameManagersName(), GlobalGameManagersName() + ".assets", 0xFFFFFFFFu);
        if (!error.empty())
        {
            ConsolePrintf("PlayerInitEngineGraphics: %s\n", error.c_str());
            return false;
        }
    }
    SetBuiltinTimeAndColorSpaceParams(-1.0f);
    return true;
}

void PlayerLoadFirstScene()
{
    RuntimeSceneManager* scenes = GetRuntimeSceneManager();
    if (scenes == nullptr)
        return;
    // Without the data (graphics started alone) there is no scene to load: an empty one stands in.
    if (GetPersistentManagerPtr() == nullptr || GetBuildSettingsPtr() == nullptr)
    {
        scenes->CreateInitialScene();
        return;
    }
    LoadFirstScene(false);
}

LoadSceneOperation* LoadFirstScene(bool asynchronous)
{
    RuntimeSceneManager* scenes = GetRuntimeSceneManager();
    if (scenes == nullptr)
        return nullptr;
    scenes->GetScenesToUnload().clear();
    if (TimeManager* time = GetTimeManagerPtr())
        time->ResetTime(IsPlayMode());
    BuildSettings* build = GetBuildSettingsPtr();
    if (GetPersistentManagerPtr() == nullptr || build == nullptr)
        return nullptr;
    static const uint8_t kNoIdentifier[16] = {};
    const std::string scenePath = build->scenes.empty() ? std::string() : build->scenes[0];
    if (asynchronous)
        return scenes->CreateAndLoadScene(scenePath, "level0", "sharedassets0.assets", kNoIdentifier, 0, LoadSceneOperation::kLoadFirstScene,
                                          false);
    scenes->LoadSceneSynchronously(scenePath, "level0", "sharedassets0.assets", kNoIdentifier, 0, LoadSceneOperation::kLoadFirstScene);
    return nullptr;
}

void SetPlayerPause(int state, bool sendCallbacks)
{
    if (state == s_PlayerPause || GetBuildSettingsPtr() == nullptr)
        return;
    SetAudioPaused(state != kPlayerRunning);
    // The first frame after the change advances by one scaled 0.02 s step, whatever the pause took.
    if (TimeManager* time = GetTimeManagerPtr())
        time->MarkFirstFrameAfterReset();
    if (state == kPlayerPaused)
    {
        if (ScreenManager* screen = GetScreenManagerPtr())
        {
            screen->SetCursorInsideWindow(false);
            screen->SetCursorLockMode(0);
        }
    }
    s_PlayerPause = state;
    if ((state == kPlayerRunning || state == kPlayerPaused) && sendCallbacks)
        GetGlobalCallbacks().playerPauseChanged.Invoke(state == kPlayerPaused);
}

int GetPlayerPause()
{
    return s_PlayerPause;
}

void SetPlayerFocus(bool focused)
{
    BuildSettings* build = GetBuildSettingsPtr();
    if (build == nullptr)
        return;
    // Data older than this version never received focus messages.
    if (s_SendFocus < 0)
        s_SendFocus = build->GetNumericVersion() > VersionStringToNumber("2.6.1f3") ? 1 : 0;
    if (s_SendFocus == 0)
        return;
    int32_t value = focused ? 1 : 0;
    MessageData data(kMessageDataBool, &value);
    Palvo::SendMessageToEveryActiveGameObject(kOnApplicationFocus, data);
}

void SetRunInBackground(bool run)
{
    if (IVRInterface* vr = GetVRInterface())
    {
        if (vr->IsVREnabled())
        {
            LogDebugMessage("Cannot set Application.runInBackground. runInBackground is always true while Virtual Reality is enabled.", 0, __FILE__, 494, kLogScriptingWarning, 0, 0);
            return;
        }
    }
    PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings == nullptr || settings->runInBackground == run)
        return;
    settings->runInBackground = run;
    if (run)
        SetPlayerPause(kPlayerRunning, true);
}

void UpdateMouseInsideScreen()
{
    InputManager* input = GetInputManagerPtr();
    ScreenManager* screen = GetScreenManagerPtr();
    if (input == nullptr || screen == nullptr)
        return;
    const Vector2f& mouse = input->GetMousePosition();
    const bool inside = mouse.x >= 0.0f && mouse.x <= static_cast<float>(screen->GetWidth()) && mouse.y >= 0.0f &&
                        mouse.y <= static_cast<float>(screen->GetHeight());
    screen->SetCursorInsideWindow(inside);
}

bool PlayerSendQuit(bool forceQuit)
{
    if (GetManagerPtrFromContext(kPlayerSettings) == nullptr)
        return true;
    InputManager* input = GetInputManagerPtr();
    if (input != nullptr)
        input->SetQuitRequested(true);
    MessageData data;
    Palvo::SendMessageToEveryActiveGameObject(kOnApplicationQuit, data);
    // A scene handling the message may clear the flag to refuse the quit.
    if (!forceQuit && input != nullptr && !input->GetQuitRequested())
        return false;
    // Loads still in flight finish before the managers they read into go away.
    if (PreloadManager* preload = GetPreloadManagerPtr())
        preload->WaitForPendingWork();
    if (IAudio* audio = GetIAudio())
        audio->StopVideoTextures();
    for (int slot : {kNetworkManager, kMasterServerInterface})
    {
        if (Object* manager = GetManagerPtrFromContext(slot))
            static_cast<GameManager*>(manager)->NetworkShutdown();
    }
    if (ScreenManager* screen = GetScreenManagerPtr())
    {
        screen->SetCursorLockMode(0);
        screen->SetShowCursor(true);
    }
    return true;
}

void DestroyAllObjectsAtShutdown()
{
    GetGlobalCallbacks().beforeDestroyAllObjects.Invoke();

    ForEachLiveObject([](Object* object) {
        if (IsGameObject(object) && (object->GetHideFlags() & kHideFlagsDontSave) == 0 && !object->IsPersistent())
            DestroyObjectImmediate(object);
    });
    ForEachLiveObject([](Object* object) {
        if (IsGameObject(object) && !object->IsPersistent())
            DestroyObjectImmediate(object);
    });

    LockObjectRegistry();
    if (ITextRendering* text = GetITextRendering())
        text->FlushTextMeshGenerators();
    VozoreVar::ResetGrabPassTextures();
    if (TempBufferPool* pool = GetTempBufferPool())
        pool->ReleaseAll();
    ForEachLiveObject([](Object* object) {
        if (!IsGameManager(object) && (object->GetHideFlags() & kHideFlagsDontSave) == 0)
            DeleteObjectDirectly(object);
    });
    ForEachLiveObject([](Object* object) {
        if (!IsGameManager(object))
            DeleteObjectDirectly(object);
    });
    // The player settings in slot 0 outlive the other managers.
    for (int slot = kManagerCount - 1; slot >= 1; --slot)
    {
        Object* manager = GetManagerPtrFromContext(slot);
        if (manager == nullptr)
            continue;
        const PersistentManagerHooks* pm = GetPersistentManagerHooks();
        if (pm != nullptr && pm->makeObjectUnpersistent != nullptr)
            pm->makeObjectUnpersistent(manager->GetInstanceID(), false);
        DeleteObjectDirectly(manager);
        SetManagerByIndex(slot, nullptr);
    }
    ForEachLiveObject([](Object* object) { DeleteObjectDirectly(object); });
    UnlockObjectRegistry();
}

bool CleanupEngineGraphics()
{
    if (s_GraphicsInitialized)
    {
        GetBuiltinResources().UnloadAll();
        Shader::CleanupShaderRuntime();
        s_GraphicsInitialized = false;
    }
    return true;
}

void CleanupEngine()
{
    if (IsGfxDevice())
        GetGfxDevice().FinishRendering();
    ReleaseShadowResources();
    DestroyAllObjectsAtShutdown();
    // Objects an unused-asset collection handed to the delete thread must be gone before the
    // classes' cleanup tears down what their destructors use (the 2D world, say); later deletes
    // run on this thread.
    StopBatchDeleteThread();
    CleanupAllClasses();
    RunModuleShutdownCallbacks();
    UninstallImageEffectsHook();
    DestroyTempBufferPool();
    CleanupEngineGraphics();
    // Nothing else destroys the device that graphics start created; its destructor still
    // waits for geometry jobs, so the job system goes after it.
    DestroyGfxDevice();
    DestroyJobQueue();
    CleanupCursorRecord();
    DestroyScreenManager();
    CleanupLogging();
}

bool PlayerCleanup(bool forceQuit)
{
    s_PlayerPause = kPlayerPaused;
    if (!PlayerSendQuit(forceQuit))
    {
        s_PlayerPause = kPlayerRunning;
        return false;
    }
    GetGlobalCallbacks().playerCleanup.Invoke();
    PALVO_CALL_APPLICATION_HOOK(shutdownInput);
    PALVO_CALL_APPLICATION_HOOK(synchronizeUserDefaults);
    CleanupEngine();
    // The script host goes before the persistent manager: nothing managed runs once objects can
    // no longer be read.
    PALVO_CALL_APPLICATION_HOOK(cleanupScriptingRuntime);
    PALVO_CALL_APPLICATION_HOOK(releaseEngineSideObjects);
    // The loading thread ends before the persistent manager it reads through goes away.
    if (PreloadManager* preload = GetPreloadManagerPtr())
        preload->Stop();
    SetResourcePersistenceHooks(nullptr);
    DestroyPersistentManager();
    DestroyPreloadManager();
    // Readers of the persistent manager close their files through the read manager as it goes.
    CleanupAsyncReadManager();
    PALVO_CALL_APPLICATION_HOOK(releaseHardwareReport);
    return true;
}

namespace
{
// The modules below the player (the audio mix) read the pause state through the hooks.
struct PlayerPauseQueryRegistrar
{
    PlayerPauseQueryRegistrar() { SetPlayerPauseQuery(&GetPlayerPause); }
} s_PlayerPauseQueryRegistrar;
}
