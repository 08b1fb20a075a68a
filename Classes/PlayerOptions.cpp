#include "Classes/PlayerOptions.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

const char* PlayerUsage()
{
    return "usage: palvo-player [--data DIR] [--frames N] [engine options...]\n"
           "  --data DIR    the player's data folder (default: the sample bundle)\n"
           "  --frames N    frames to run before shutting down (default 1)\n"
           "  --force-api gles2|gles3|metal\n"
           "                create the graphics device for this API (default: no device)\n"
           "  --plugin PATH native plug-in library registered after graphics start\n";
}

namespace
{
bool ParseForcedAPI(const char* value, int& api, std::string& error)
{
    static const struct
    {
        const char* name;
        int api;
    } kAPIs[] = {{"gles2", 2}, {"gles3", 3}, {"metal", 4}};
    for (const auto& entry : kAPIs)
    {
        if (value != nullptr && std::strcmp(value, entry.name) == 0)
        {
            api = entry.api;
            return true;
        }
    }
    error = std::string("--force-api needs gles2, gles3 or metal") + (value != nullptr ? std::string(", not '") + value + "'" : std::string());
    return false;
}
}

bool ParsePlayerOptions(int argc, const char* const* argv, const std::string& defaultDataFolder, PlayerOptions& options, std::string& error)
{
    options = PlayerOptions();
    options.dataFolder = defaultDataFolder;
    for (int i = 1; i < argc; ++i)
    {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0)
        {
            options.help = true;
        }
        else if (std::strcmp(arg, "--force-api") == 0)
        {
            if (!ParseForcedAPI(i + 1 < argc ? argv[++i] : nullptr, options.forceAPI, error))
                return false;
        }
        else if (std::strcmp(arg, "--plugin") == 0)
        {
            if (i + 1 >= argc || argv[i + 1][0] == '\0')
            {
                error = "option --plugin needs a value";
                return false;
            }
            options.pluginPath = argv[++i];
        }
        else if (std::strcmp(arg, "--data") == 0 || std::strcmp(arg, "--frames") == 0)
        {
            if (i + 1 >= argc || argv[i + 1][0] == '\0')
            {
                error = std::string("option ") + arg + " needs a value";
                return false;
            }
            const char* value = argv[++i];
            if (arg[2] == 'd')
                options.dataFolder = value;
            else
            {
                errno = 0;
                char* end = nullptr;
                const long n = std::strtol(value, &end, 10);
                if (errno != 0 || end == value || *end != '\0' || n < 0)
                {
                    error = std::string("--frames needs a non-negative number, not '") + value + "'";
                    return false;
                }
                options.frames = n;
            }
        }
    }
    return true;
}
