#pragma once

#include <string>

struct PlayerOptions
{
    std::string dataFolder;
    long frames = 1;
    bool help = false;
};

// Reads the player's own options (--data DIR, --frames N, --help); every other argument is
// left for the engine's command line. False with a message on a bad option.
bool ParsePlayerOptions(int argc, const char* const* argv, const std::string& defaultDataFolder, PlayerOptions& options, std::string& error);
const char* PlayerUsage();
