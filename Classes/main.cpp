// palvo-player: the program entry of the application layer. Starts the engine on a data
// folder, runs a number of frames headless and shuts down.

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <signal.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "Classes/NativePluginLibrary.h"
#include "Classes/PlayerOptions.h"
#include "Runtime/Graphics/GfxDeviceCreation.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Player/ApplicationHooks.h"
#include "Runtime/Player/Player.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

#ifndef PALVO_SAMPLE_DATA_DIR
#define PALVO_SAMPLE_DATA_DIR "Data"
#endif

namespace
{
int s_SelectedAPI;

int SelectedRenderingAPI()
{
    return s_SelectedAPI;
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

// The files of the first scene (as the player start-up names them): missing, or refused when
// opened (the engine has said why).
bool FirstSceneFailed()
{
    PersistentManager* manager = GetPersistentManagerPtr();
    if (manager == nullptr || GetBuildSettingsPtr() == nullptr)
        return false;
    if (!FileExists(JoinPath(GetFileSystem().GetPlayerDataFolder(), "level0")))
    {
        std::fprintf(stderr, "palvo-player: the first scene's file 'level0' is missing\n");
        return true;
    }
    return manager->HasFailedToOpen("level0") || manager->HasFailedToOpen("sharedassets0.assets");
}
}

int main(int argc, char** argv)
{
    PlayerOptions options;
    std::string error;
    if (!ParsePlayerOptions(argc, argv, PALVO_SAMPLE_DATA_DIR, options, error))
    {
        std::fprintf(stderr, "palvo-player: %s\n%s", error.c_str(), PlayerUsage());
        return 2;
    }
    if (options.help)
    {
        std::fputs(PlayerUsage(), stdout);
        return 0;
    }

    NativePluginLibrary plugin;
    if (!options.pluginPath.empty() && !OpenNativePluginLibrary(options.pluginPath, plugin, error))
    {
        std::fprintf(stderr, "palvo-player: %s\n", error.c_str());
        return 2;
    }

    EngineStaticInitialize();
    SetupArgv(argc, argv);
    ::signal(SIGPIPE, SIG_IGN);

    WarnIfUnreadable(options.dataFolder);
    // The runtime starts before the engine: the script manager the engine loads opens assemblies.
    const std::string managedFolder = JoinPath(options.dataFolder, "Managed");
    const char* scriptingArgv[] = {""};
    if (!InitializeScriptingRuntime(managedFolder, managedFolder, 1, scriptingArgv))
    {
        std::printf("   %s\n", "KOVRA intialization failed");
        std::fflush(stdout);
        return 1;
    }
    if (!PlayerInitEngineNoGraphics(options.dataFolder, GetParentPath(options.dataFolder)))
    {
        std::printf("   %s\n", "engine intialization failed");
        std::fflush(stdout);
        return 1;
    }
    // Without a forced API graphics stay headless: no device is created.
    if (options.forceAPI != 0)
    {
        s_SelectedAPI = options.forceAPI;
        GetApplicationHooks().selectedRenderingAPI = &SelectedRenderingAPI;
        if (CreateGfxDevice(0) == nullptr)
        {
            std::printf("   %s\n", "gfx device intialization failed");
            std::fflush(stdout);
            return 1;
        }
    }
    if (!PlayerInitEngineGraphics())
    {
        std::printf("   %s\n", "gfx intialization failed");
        std::fflush(stdout);
        return 1;
    }
    // After graphics start, so that a device, when there is one, exists.
    RegisterNativePluginLibrary(plugin);
    PlayerLoadFirstScene();
    // The engine goes on with what it could read; the player, started to show that scene, fails.
    const bool failed = FirstSceneFailed();
    if (failed)
        std::fprintf(stderr, "palvo-player: the first scene could not be loaded\n");
    for (long frame = 0; !failed && frame < options.frames; ++frame)
        PlayerLoop();
    if (options.scriptingReport)
        std::printf("%s\n", ScriptingReport().c_str());
    PlayerCleanup(true);
    CleanupScriptingRuntime();
    EngineStaticCleanup();
    CloseNativePluginLibrary(plugin);
    return failed ? 1 : 0;
}
