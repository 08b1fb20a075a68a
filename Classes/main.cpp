// palvo-player: the program entry. Prepares process-wide state, hands the command line to the
// engine and runs the application on the headless backend or in a window.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <signal.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "Classes/NativePluginLibrary.h"
#include "Classes/Palvo/GameServiceBridge.h"
#include "Classes/Palvo/NativeMessageScripting.h"
#include "Classes/PalvoAppController.h"
#include "Classes/Palvo/MotionSensors.h"
#include "Classes/Palvo/TouchInput.h"
#include "Classes/Palvo/HardwareStatistics.h"
#include "Classes/PlayerOptions.h"
#include "Platform/Application/SystemVersion.h"
#include "Platform/Folders/PlatformFolders.h"
#include "Platform/System/PlatformDevice.h"
#include "Platform/System/PlatformSystem.h"
#include "Runtime/AppBridge/PlayerEntryPoints.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Platform/Capture/PlatformCapture.h"
#include "Runtime/Hooks/ApplicationHooks.h"
#include "Runtime/Player/Screenshot.h"
#include "Runtime/Utilities/PathNameUtility.h"

#ifndef PALVO_SAMPLE_DATA_DIR
#define PALVO_SAMPLE_DATA_DIR "Data"
#endif

namespace
{
bool s_ScriptingReport;

bool StartScriptingRuntime(const char* managedFolder)
{
    const char* argv[] = {""};
    if (!InitializeScriptingRuntime(managedFolder, managedFolder, 1, argv))
        return false;
    InstallNativeMessageScripting();
    return true;
}

void StopScriptingRuntime()
{
    UninstallNativeMessageScripting();
    CleanupScriptingRuntime();
}

void ReportScripting()
{
    if (s_ScriptingReport)
        std::printf("%s\n", ScriptingReport().c_str());
}

std::terminate_handler s_PreviousTerminate;
const char kRegisteredModules[] = "palvo modules";

// Logs the exception nothing caught, then hands over to the handler installed before.
void HandleUncaughtException()
{
    const std::exception_ptr current = std::current_exception();
    if (current)
    {
        try
        {
            std::rethrow_exception(current);
        }
        catch (const std::exception& e)
        {
            PalvoSystemLog("Uncaught exception: %s: %s\n%s", typeid(e).name(), e.what(), "");
            std::fprintf(stderr, "Uncaught exception: %s\n", e.what());
        }
        catch (...)
        {
            PalvoSystemLog("Uncaught exception: %s: %s\n%s", "unknown", "", "");
        }
    }
    if (s_PreviousTerminate != nullptr)
        s_PreviousTerminate();
    std::abort();
}

int ForwardConsoleToSystemLog(int, const char* format, va_list args)
{
    PalvoSystemLogV(format, args);
    return 1;
}

// The display a window would appear on. Without one SDL falls back to a video driver that shows
// nothing and the player would run on unseen. A driver asked for by name is left to SDL.
const char* MissingDisplay()
{
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"})
    {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0')
            return nullptr;
    }
    return "no display for --window (DISPLAY is not set)";
}

void WarnIfUnreadable(const std::string& folder)
{
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0)
        return;  // missing: the engine reports what it cannot find
    if (!S_ISDIR(st.st_mode))
        std::fprintf(stderr, "palvo-player: data path '%s' is not a folder\n", folder.c_str());
    else if (::access(folder.c_str(), R_OK | X_OK) != 0)
        std::fprintf(stderr, "palvo-player: data folder '%s' is not readable: %s\n", folder.c_str(), std::strerror(errno));
}
}

int main(int argc, char** argv)
{
    PlayerOptions options;
    std::string error;
    if (!ParsePlayerOptions(argc, argv, PALVO_SAMPLE_DATA_DIR, options, error))
    {
        // What is wrong in an events file is said in its one line; the options were right.
        if (options.eventsFileError)
            std::fprintf(stderr, "palvo-player: %s (see --help)\n", error.c_str());
        else
            std::fprintf(stderr, "palvo-player: %s\n%s", error.c_str(), PlayerUsage());
        return 2;
    }
    if (options.help)
    {
        std::fputs(PlayerUsage(), stdout);
        return 0;
    }
    if (const char* missing = options.window ? MissingDisplay() : nullptr)
    {
        std::fprintf(stderr, "palvo-player: %s\n", missing);
        return 1;
    }

    // Opened before the engine starts so a bad path stops the player at once; the application
    // controller registers it once graphics have started.
    NativePluginLibrary plugin;
    if (!options.pluginPath.empty() && !OpenNativePluginLibrary(options.pluginPath, plugin, error))
    {
        std::fprintf(stderr, "palvo-player: %s\n", error.c_str());
        return 2;
    }
    SetCommandLineNativePlugin(&plugin);

    s_PreviousTerminate = std::set_terminate(&HandleUncaughtException);
    PlatformSetSystemVersion(options.systemVersion.c_str());
    std::fputc('\n', stdout);
    std::fflush(stdout);
    if (::lseek(STDOUT_FILENO, 0, SEEK_CUR) < 0)
        PalvoSetConsoleCallback(&ForwardConsoleToSystemLog);
    PalvoParseCommandLine(argc, argv);
    PalvoSystemLog("-> registered mono modules %p\n", static_cast<const void*>(kRegisteredModules));
    g_PalvoGyroscopeEnabled = false;
    g_PalvoStylusEnabled = false;
    ::signal(SIGPIPE, SIG_IGN);

    WarnIfUnreadable(options.dataFolder);
    PalvoSetBundlePath(GetParentPath(options.dataFolder));
    PalvoSetPlayerDataFolder(options.dataFolder);
    PalvoSetLaunchNotification(options.launchNotification);
    PalvoSetHardwareReportHost(options.statsHost);
    PalvoSetScriptedNotificationFiles(options.notificationFiles);
    if (!options.deviceModel.empty())
        PalvoSetDeviceModel(options.deviceModel);
    PalvoSetForcedRenderingAPI(options.forceAPI);
    PalvoCaptureSetPermission(options.cameraPermission);
    PalvoCaptureSetOrientationSource(&PalvoCurrentOrientation);
    if (!PalvoCaptureSelectMode(options.camera.c_str(), error))
    {
        std::fprintf(stderr, "palvo-player: --camera %s\n", error.c_str());
        return 2;
    }
    AudioManager::SetCaptureFile(options.audioOut);
    AudioManager::SetWindowedOutput(options.window);
    s_ScriptingReport = options.scriptingReport;
    GetApplicationHooks().startScriptingRuntime = &StartScriptingRuntime;
    GetApplicationHooks().engineShuttingDown = &ReportScripting;
    GetApplicationHooks().cleanupScriptingRuntime = &StopScriptingRuntime;
    PalvoSetRequestedRenderingSize(options.renderWidth, options.renderHeight);
    if (options.splashScreenshot)
        PalvoSetSplashScreenshotPath(options.screenshotPath);
    else
        PalvoSetScreenshotRequest(options.screenshotAt, options.screenshotPath, options.screenshotSuperSize);

    PlatformLaunchConfig config;
    config.backend = options.window ? "sdl" : "headless";
    config.screenSize = PlatformSize{double(options.screenWidth), double(options.screenHeight)};
    config.scale = options.scale;
    config.frames = options.frames >= 0 ? options.frames : (options.window ? -1 : 1);
    config.events = options.events;
    config.fixedFramesPerSecond = options.fixedFramesPerSecond;
    config.windowTitle = "palvo-player";
    InstallGameServiceBridge();
    if (!options.gameServiceFile.empty())
        StartGameService(options.gameService);
    int code = PlatformApplicationMain(g_PalvoAppControllerClassName, config, error);
    UninstallGameServiceBridge();
    if (code != 0 && !error.empty())
        std::fprintf(stderr, "palvo-player: %s\n", error.c_str());
    // Headless without --force-api there is no device and nothing is presented; fewer frames
    // than asked also leave no picture: say so instead of ending as if it had been written.
    if (code == 0 && options.screenshotAt > 0 && CountStoredScreenshots() == 0)
    {
        std::fprintf(stderr, "palvo-player: no screenshot written to %s (no frame presented at frame %ld; headless, --force-api gles2|gles3 gives a device)\n",
                     options.screenshotPath.c_str(), options.screenshotAt);
        code = 1;
    }
    if (code == 0 && options.splashScreenshot && !PalvoSplashScreenshotWritten())
    {
        std::fprintf(stderr, "palvo-player: no screenshot of the splash screen written to %s\n", options.screenshotPath.c_str());
        code = 1;
    }
    SetCommandLineNativePlugin(nullptr);
    CloseNativePluginLibrary(plugin);
    return code;
}
