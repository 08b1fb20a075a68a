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
           "  --plugin PATH native plug-in library registered after graphics start\n"
           "  --scripting-report\n"
           "                print what the script manager found before shutting down\n"
           "  engine options begin with one '-' (such as -batchmode) and are passed to the engine\n";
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
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h")
        {
            options.help = true;
            continue;
        }
        if (arg == "--scripting-report")
        {
            options.scriptingReport = true;
            continue;
        }
        // Engine options begin with a single '-'; everything that begins with "--" is ours.
        if (arg.compare(0, 2, "--") != 0)
            continue;
        const size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        if (name != "--data" && name != "--frames" && name != "--force-api" && name != "--plugin")
        {
            error = "unknown option '" + arg + "'";
            return false;
        }
        std::string value;
        if (equals != std::string::npos)
            value = arg.substr(equals + 1);
        else if (i + 1 < argc)
            value = argv[++i];
        if (name == "--force-api")
        {
            if (!ParseForcedAPI(value.empty() ? nullptr : value.c_str(), options.forceAPI, error))
                return false;
            continue;
        }
        if (value.empty())
        {
            error = "option " + name + " needs a value";
            return false;
        }
        if (name == "--data")
        {
            options.dataFolder = value;
            continue;
        }
        if (name == "--plugin")
        {
            options.pluginPath = value;
            continue;
        }
        errno = 0;
        char* end = nullptr;
        const long n = std::strtol(value.c_str(), &end, 10);
        if (errno != 0 || end == value.c_str() || *end != '\0' || n < 0)
        {
            error = "--frames needs a non-negative number, not '" + value + "'";
            return false;
        }
        options.frames = n;
    }
    return true;
}
