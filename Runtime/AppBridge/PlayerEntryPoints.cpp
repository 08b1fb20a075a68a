/*
 * Lets the application layer drive the engine through plain functions that forward to the player,
 * the settings and the installed hooks. Start-up runs in order: command line, engine without
 * graphics, graphics, first scene; a failure in either engine stage ends the process. Each frame
 * then goes through PalvoRunPlayerLoop, which also carries out a pending quit. Settings are read
 * through pointers that may be null, and such a getter then answers with a fallback. Optional
 * hooks and service functions are tested before they are called.
 */
#include "Runtime/AppBridge/PlayerEntryPoints.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Runtime/AppBridge/MovieServices.h"
#include "Runtime/AppBridge/AppLayerServices.h"
#include "Runtime/AppBridge/AssetCatalogFileSystem.h"
#include "Runtime/Player/DeferredPlatformEvents.h"
#include "Runtime/Utilities/PlayerPreferences.h"
#include "Runtime/AppBridge/ScreenManagerIPhone.h"
#include "Runtime/Camera/QualitySettings.h"
#include "Runtime/Camera/ScreenManager.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Graphics/GfxDeviceCreation.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Player/Screenshot.h"
#include "Runtime/Hooks/ApplicationHooks.h"
#include "Runtime/Graphics/NativePlugins.h"
#include "Runtime/Player/Player.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/VirtualFileSystem/FileUtilities.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace
{
[[noreturn]] void FailStartup(const char* message)
{
    ConsolePrintf("   %s\n", message);
    std::fflush(stdout);
    std::exit(1);
}

// One row for each display index from 0 to 7, zero at first. PalvoRefreshDisplayRecord hands out
// pointers into these rows, so callers share them and a later refresh of the same index changes
// what an earlier caller sees.
int s_DisplayRecords[8][22];
}

void PalvoParseCommandLine(int argc, const char* const* argv)
{
    // Comes before any other engine call here; PalvoShutdownEngine does nothing unless this
    // initialisation is in force.
    EngineStaticInitialize();
    SetupArgv(argc, argv);
}

void PalvoStartEngineWithoutGraphics(const char* bundlePath, const char* dataFolder)
{
    const std::string bundle = bundlePath != nullptr ? bundlePath : "";
    const std::string data = dataFolder != nullptr ? std::string(dataFolder) : JoinPath(bundle, "Data");
    // The runtime starts before the engine: the script manager the engine loads opens assemblies.
    if (GetApplicationHooks().startScriptingRuntime != nullptr &&
        !GetApplicationHooks().startScriptingRuntime(JoinPath(data, "Managed").c_str()))
        FailStartup("KOVRA intialization failed");
    // The handler and the screen manager factory are in place before the engine initialises, so
    // that initialisation and the GetScreenManager call after it can rely on them.
    PalvoMountAssetCatalogFileSystem();
    SetScreenManagerFactory(&CreateScreenManagerIPhone);
    if (!PlayerInitEngineNoGraphics(data, bundle))
        FailStartup("engine intialization failed");

    ScreenManager& screen = GetScreenManager();
    // Player settings can only be asked for once the engine has initialised. Without them the
    // screen manager keeps its own orientation state.
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings == nullptr)
        return;
    screen.SetAllowedOrientationsFromPlayerSettings(settings->allowedAutorotateToPortrait, settings->allowedAutorotateToPortraitUpsideDown,
                                                   settings->allowedAutorotateToLandscapeRight, settings->allowedAutorotateToLandscapeLeft);
    // The phone turns the automatic setting into a request to follow the device.
    if (settings->defaultScreenOrientation == 4)
        screen.RequestOrientation(5);
    else
        screen.RequestOrientationFromPlayerSettings(settings->defaultScreenOrientation);
}

// The order matters: the device exists before the hook announces graphics, the hook runs before
// the engine's graphics managers start, and input starts last, once all of that has succeeded.
// With rendering API 0 no device is created, yet the remaining steps still run.
void PalvoStartEngineGraphics()
{
    // Without a selected API the engine runs without a device.
    if (PalvoQueryRenderingAPI() != 0 && CreateGfxDevice(0) == nullptr)
        FailStartup("gfx device intialization failed");
    PALVO_CALL_APPLICATION_HOOK(notifyGfxInited);
    if (!PlayerInitEngineGraphics())
        FailStartup("gfx intialization failed");
    if (GetAppLayerServices().startInput != nullptr)
        GetAppLayerServices().startInput();
}

void PalvoLoadFirstScene()
{
    PlayerLoadFirstScene();
    // The engine may be running without a device, when no rendering API was selected, so timing
    // starts only if there is one.
    if (IsGfxDevice())
        GetGfxDevice().BeginRenderTiming();
}

int PalvoRegisterRenderingPlugin(PluginDeviceEventFunc setDevice, PluginRenderEventFunc renderEvent)
{
    const NativePluginEntryPoints entries{setDevice, renderEvent, nullptr, nullptr, nullptr};
    return RegisterRenderingPlugin(nullptr, entries);
}

// Answers false when the persistent manager or the build settings do not exist, since there is
// then no scene to judge. Both files are checked even after the first fails, so two missing files
// give two lines on standard error.
bool PalvoFirstSceneFailed()
{
    PersistentManager* manager = GetPersistentManagerPtr();
    if (manager == nullptr || GetBuildSettingsPtr() == nullptr)
        return false;
    // Both files of the first scene: the scene is not what the build named without either. A file
    // that failed to open said why as it did.
    bool failed = false;
    for (const char* file : {"level0", "sharedassets0.assets"})
    {
        if (!manager->DescribeMissingFile(file).empty())
        {
            std::fprintf(stderr, "palvo-player: the first scene's file '%s' is missing\n", file);
            failed = true;
        }
        else if (manager->HasFailedToOpen(file))
            failed = true;
    }
    return failed;
}

void PalvoShutdownEngine()
{
    // A quit handler may keep the application running after a script's quit shut the engine
    // down; the termination that follows finds nothing left to shut down.
    if (!IsEngineStaticInitialized())
        return;
    PalvoUnmountAssetCatalogFileSystem();
    PALVO_CALL_APPLICATION_HOOK(engineShuttingDown);
    // The writer finishes while the player still exists; only then are the player and, last of
    // all, the static engine state taken down.
    WaitForScreenshotWriter();
    PlayerCleanup(true);
    EngineStaticCleanup();
}

void PalvoRunPlayerLoopDefault()
{
    PalvoRunPlayerLoop(false);
}

void PalvoRunPlayerLoop(bool noPresent)
{
    // The second argument is the opposite of the first: a normal frame passes false and true, a
    // frame without presenting true and false.
    PlayerLoop(noPresent, !noPresent, nullptr);
    InputManager* input = GetInputManagerPtr();
    // The request is looked at after the frame, so the frame in which a script asks to quit still
    // completes. The input manager is not touched again once the engine has been shut down.
    if (input != nullptr && input->GetQuitRequested())
    {
        PalvoShutdownEngine();
        PALVO_CALL_APPLICATION_HOOK(quitApplication);
    }
}

void PalvoUpdateInput()
{
    // Any pause state but running keeps the touches where they are, not only a full pause.
    if (GetPlayerPause() != kPlayerRunning)
        return;
    if (GetAppLayerServices().updateInput != nullptr)
        GetAppLayerServices().updateInput();
}

void PalvoSetPlayerFocus(bool focused)
{
    SetPlayerFocus(focused);
}

void PalvoPause(bool paused)
{
    SetPlayerPause(paused ? kPlayerPaused : kPlayerRunning, true);
    // Preferences are synchronised on resuming as well as on pausing.
    SyncPlayerPreferences();
}

bool PalvoIsPaused()
{
    // True for the full pause only. Another state that is not running answers false here, although
    // PalvoUpdateInput stops for it.
    return GetPlayerPause() == kPlayerPaused;
}

void PalvoSetWillResignActive()
{
    RaiseWillResignActiveEvent();
}

void PalvoSetDidBecomeActive()
{
    RaiseDidBecomeActiveEvent();
}

void PalvoFinishVideoOnResign()
{
    if (GetMovieServices().finishFullscreen != nullptr)
        GetMovieServices().finishFullscreen();
}

void PalvoFinishRendering()
{
    if (IsGfxDevice())
        GetGfxDevice().FinishRendering();
}

void PalvoRequestQuit()
{
    // This only raises the flag that PalvoRunPlayerLoop tests after its frame. Without an input
    // manager the request is dropped.
    if (InputManager* input = GetInputManagerPtr())
        input->SetQuitRequested(true);
}

int PalvoGetRenderingAPIs(int maxCount, int* apis)
{
    const BuildSettings* build = GetBuildSettingsPtr();
    int n = build != nullptr ? static_cast<int>(build->m_GraphicsAPIs.size()) : 0;
    // The limit applies to entries examined, not to entries written. For the list 16, 8, 11 and a
    // limit of 2, the codes 4 and 2 are written and the 11 is never reached. The order of the
    // build settings is kept.
    if (maxCount < n)
        n = maxCount;
    int written = 0;
    for (int i = 0; i < n; ++i)
    {
        switch (build->m_GraphicsAPIs[static_cast<size_t>(i)])
        {
            case 16: apis[written++] = 4; break;
            case 11: apis[written++] = 3; break;
            case 8: apis[written++] = 2; break;
            default: break;
        }
    }
    if (written == 0)
    {
        // Written whatever the limit is, so the caller's array needs room for one entry even when
        // maxCount is 0.
        apis[0] = 2;
        return 1;
    }
    return written;
}

void PalvoSetConsoleCallback(PalvoConsoleCallback callback)
{
    SetConsoleLogCallback(callback);
}

bool PalvoGetDisableDepthAndStencilBuffers()
{
    const PlayerSettings* s = GetPlayerSettingsPtr();
    return s != nullptr && s->disableDepthAndStencilBuffers;
}

bool PalvoGetUseOSAutorotation()
{
    const PlayerSettings* s = GetPlayerSettingsPtr();
    return s != nullptr && s->useOSAutorotation;
}

int PalvoGetAccelerometerFrequency()
{
    const PlayerSettings* s = GetPlayerSettingsPtr();
    return s != nullptr ? s->accelerometerFrequency : 0;
}

int PalvoGetAppBackgroundBehavior()
{
    const PlayerSettings* s = GetPlayerSettingsPtr();
    return s != nullptr ? s->iosAppInBackgroundBehavior : 0;
}

int PalvoGetDesiredMSAASampleCount(int defaultSampleCount)
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    const QualitySetting* level = quality != nullptr ? quality->GetCurrentPtr() : nullptr;
    int samples = level != nullptr ? level->antiAliasing : defaultSampleCount;
    // The caller's default is clamped like the setting: 8 becomes 4, -1 becomes 0, and 2 stays as
    // it is.
    return samples < 0 ? 0 : (samples > 4 ? 4 : samples);
}

bool PalvoGetSRGBRequested()
{
    return GetActiveColorSpace() == 1;
}

int PalvoGetTargetFrameRate()
{
    const int rate = GetTargetFrameRate();
    // For example, -1 gives 30, 45 stays 45 and 120 gives 60.
    return rate <= 0 ? 30 : (rate > 60 ? 60 : rate);
}

int PalvoQueryRenderingAPI()
{
    // 0 stands for no selection, and PalvoStartEngineGraphics then skips creating a device.
    return GetApplicationHooks().selectedRenderingAPI != nullptr ? GetApplicationHooks().selectedRenderingAPI() : 0;
}

namespace
{
// Both functions must be installed before PalvoUpdateDisplayList rebuilds the list; with either
// missing it only raises the event.
PalvoDisplayHandleSource s_DisplayHandleSource;
PalvoDisplayListRebuilder s_DisplayListRebuilder;
}

void PalvoSetDisplayHandleSource(PalvoDisplayHandleSource source)
{
    s_DisplayHandleSource = source;
}

void PalvoSetDisplayListRebuilder(PalvoDisplayListRebuilder rebuilder)
{
    s_DisplayListRebuilder = rebuilder;
}

// The change is delivered at the next poll; the managed list is rebuilt at once.
void PalvoUpdateDisplayList()
{
    RaiseDisplaysUpdatedEvent();
    if (s_DisplayHandleSource == nullptr || s_DisplayListRebuilder == nullptr)
        return;
    constexpr int kMaxDisplays = 64;
    intptr_t handles[kMaxDisplays] = {};
    const int count = s_DisplayHandleSource(handles, kMaxDisplays);
    // The count is clamped so the rebuilder never reads past the array: an answer of -1 rebuilds
    // an empty list, and 70 is cut to 64.
    s_DisplayListRebuilder(handles, count < 0 ? 0 : (count > kMaxDisplays ? kMaxDisplays : count));
}

int* PalvoRefreshDisplayRecord(int index)
{
    // The index is checked before it selects a row, since the table has exactly eight.
    if (index < 0 || index > 7 || GetApplicationHooks().displayRenderingSize == nullptr)
        return nullptr;
    int* record = s_DisplayRecords[index];
    // Only these two values of the row are refreshed here; the other twenty are left as they were.
    if (!GetApplicationHooks().displayRenderingSize(index, &record[6], &record[7]))
        return nullptr;
    return record;
}

int PalvoStartupInitValue()
{
    return 1;
}
