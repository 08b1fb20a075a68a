#pragma once

#include <string>

struct PlayerOptions
{
    std::string dataFolder;
    long frames = 1;
    bool help = false;
    // --force-api: the rendering API the device is created for (2 gles2, 3 gles3, 4 metal);
    // 0 starts no graphics device.
    int forceAPI = 0;
    // --plugin PATH: a native plug-in library registered after graphics start; empty: none.
    std::string pluginPath;
    // --scripting-report: one line on what the script manager found, printed before shutdown.
    bool scriptingReport = false;
};

// Reads the player's own options (--data DIR, --frames N, --force-api API, --plugin PATH, each also as
// --NAME=VALUE; --help). Arguments that begin with one '-' are the engine's and are left for its
// command line; any other "--" option is an error. False with a message on a bad option.
bool ParsePlayerOptions(int argc, const char* const* argv, const std::string& defaultDataFolder, PlayerOptions& options, std::string& error);
const char* PlayerUsage();
