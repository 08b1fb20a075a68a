#include "Classes/PlayerOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

const char* PlayerUsage()
{
    return "usage: palvo-player [--data DIR] [--frames N] [--window] [--events FILE] [--size WxH] [--scale S]\n"
           "                    [--device MODEL] [engine options...]\n"
           "  --data DIR      the player's data folder (default: the sample bundle)\n"
           "  --frames N      display-link frames to run before terminating (default 1 headless;\n"
           "                  a window runs until it is closed)\n"
           "  --window        show an SDL2 window instead of running headless\n"
           "  --events FILE   headless: platform events, one per line: '<frame> resign', 'become-active',\n"
           "                  'background', 'foreground', 'memory-warning', 'orient N' (1-4),\n"
           "                  'display-connect WxH', 'quit'\n"
           "  --size WxH      the main screen in points, held upright (default 320x568)\n"
           "  --scale S       pixels per point of the main screen (default 2)\n"
           "  --device MODEL  the phone model string the device reports (e.g. iPhone7,1)\n"
           "  --force-api gles2|gles3|metal\n"
           "                  create the graphics device for this API (default: none headless)\n";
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

bool TakesValue(const char* arg)
{
    for (const char* name : {"--data", "--frames", "--events", "--size", "--scale", "--device"})
        if (std::strcmp(arg, name) == 0)
            return true;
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
        else if (std::strcmp(arg, "--window") == 0)
        {
            options.window = true;
        }
        else if (TakesValue(arg))
        {
            if (i + 1 >= argc || argv[i + 1][0] == '\0')
            {
                error = std::string("option ") + arg + " needs a value";
                return false;
            }
            const std::string name = arg;
            const char* value = argv[++i];
            if (name == "--data")
                options.dataFolder = value;
            else if (name == "--events")
                options.eventsFile = value;
            else if (name == "--device")
                options.deviceModel = value;
            else if (name == "--size")
            {
                if (!ParseSizeText(value, options.screenWidth, options.screenHeight))
                {
                    error = std::string("--size needs WxH with both sides above 0, not '") + value + "'";
                    return false;
                }
            }
            else if (name == "--scale")
            {
                char* end = nullptr;
                errno = 0;
                const double scale = std::strtod(value, &end);
                if (errno != 0 || end == value || *end != '\0' || !std::isfinite(scale) || scale <= 0.0 || scale > 16.0)
                {
                    error = std::string("--scale needs a number above 0 and at most 16, not '") + value + "'";
                    return false;
                }
                options.scale = scale;
            }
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
    if (!options.eventsFile.empty())
    {
        if (options.window)
        {
            error = "--events drives the headless player; a window takes its events from the person";
            return false;
        }
        if (!LoadScriptedEvents(options.eventsFile, options.events, error))
            return false;
    }
    return true;
}
