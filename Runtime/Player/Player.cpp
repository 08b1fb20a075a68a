#include "Runtime/Player/Player.h"

#include <ctime>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/Camera/ScreenManager.h"
#include "Runtime/Core/InitCleanup.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Graphics/GlobalCallbacks.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Player/ApplicationHooks.h"
#include "Runtime/Player/PlayerLoopHooks.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Threads/MainThread.h"
#include "Runtime/Utilities/PathNameUtility.h"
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

// The first stage of loading the global managers: player, input, build, graphics, quality and
// runtime-initialise-on-load managers, in this order.
std::string LoadGlobalManagersNoGraphics(const std::string&)
{
    static const int kSlots[6] = {0, 1, 10, 6, 11, 19};
    for (int i = 0; i < 6; ++i)
    {
        // No manager can be read from the file until serialized files are readable.
        const bool loaded = false;
        if (!loaded)
        {
            char text[96];
            std::snprintf(text, sizeof(text), "Could..... not preload global game manager #%i   i=%i", kSlots[i], i);
            return text;
        }
    }
    return std::string();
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
    DestroyFileSystem();
    ClearPlayerDataFolder();
    MemoryManagerFrameMaintenance(true);
    CleanupMainThreadMemory();
}

bool InitializeEngine()
{
    SetCurrentThreadAsMainThread();
    // Engine classes, messages and managers register here with the object model.
    CreateTempBufferPool();
    RunModuleStartupCallbacks();
    CreateScreenManager();
    return true;
}

bool PlayerInitEngineNoGraphics(const std::string& dataFolder, const std::string& applicationFolder)
{
    SetPlayerDataFolder(dataFolder);
    CreatePathNamePersistentManager();
    RegisterBuiltinResourcePaths(applicationFolder);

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
    // The job system, shader defaults, per-class post-initialisation, the message table,
    // built-in resources and preloaded shaders start here as their subsystems arrive.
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
    // The second stage of loading the global managers runs here.
    return true;
}

void PlayerLoadFirstScene()
{
    RuntimeSceneManager* scenes = GetRuntimeSceneManager();
    if (scenes == nullptr)
        return;
    scenes->CreateInitialScene();
    scenes->GetScenesToUnload().clear();
    // The first scene of the build settings is loaded here once scenes can be loaded.
}

void SetPlayerPause(int state, bool sendCallbacks)
{
    if (state == s_PlayerPause)
        return;
    // Pausing needs the build settings; they are part of the build once global managers load.
    (void)sendCallbacks;
}

int GetPlayerPause()
{
    return s_PlayerPause;
}

void SetPlayerFocus(bool)
{
    // Focus messages need the build settings and game objects.
}

void SetRunInBackground(bool)
{
    // A player setting; stored once player settings exist.
}

void UpdateMouseInsideScreen()
{
}

bool PlayerSendQuit(bool)
{
    // Without player settings there is nobody to ask.
    return true;
}

void DestroyAllObjectsAtShutdown()
{
    GetGlobalCallbacks().beforeDestroyAllObjects.Invoke();
}

bool CleanupEngineGraphics()
{
    if (s_GraphicsInitialized)
        s_GraphicsInitialized = false;
    return true;
}

void CleanupEngine()
{
    if (IsGfxDevice())
        GetGfxDevice().FinishRendering();
    DestroyAllObjectsAtShutdown();
    RunModuleShutdownCallbacks();
    DestroyTempBufferPool();
    CleanupEngineGraphics();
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
    PALVO_CALL_APPLICATION_HOOK(synchronizeUserDefaults);
    CleanupEngine();
    PALVO_CALL_APPLICATION_HOOK(releaseEngineSideObjects);
    DestroyPersistentManager();
    PALVO_CALL_APPLICATION_HOOK(releaseHardwareReport);
    return true;
}
