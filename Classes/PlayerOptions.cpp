/*
 * Turns the player's command line into a PlayerOptions record and holds the usage text.
 * ParsePlayerOptions walks the arguments once: it handles plain flags and the launch notification
 * itself and hands options with a value to ParseForcedAPI or ParseValue. Rules that join several
 * options are checked after the walk, so the order of the arguments does not matter to them. The
 * game-service fixture and the event script are loaded last. The first problem ends the parse with
 * false and a text in the error argument.
 */
#include "Classes/PlayerOptions.h"

#include "Runtime/Input/KeyCodes.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Platform/Application/SystemVersion.h"

// One literal joined from adjacent strings, so each line needs its own line break. An option with
// a value appears in three places that must agree: this text, the kValued list in
// ParsePlayerOptions and a branch of ParseValue.
const char* PlayerUsage()
{
    return "usage: palvo-player [--data DIR] [--frames N] [--window] [--events FILE] [--size WxH] [--scale S]\n"
           "                    [--device MODEL] [--force-api gles2|gles3|metal] [--plugin PATH]\n"
           "                    [--screenshot-at N --screenshot FILE.png [--screenshot-super S]] [--render-size WxH]\n"
           "                    [--camera LIST|none] [--camera-permission granted|denied|undecided]\n"
           "                    [--scripting-report] [--system-version V] [--audio-out FILE.wav] [--fixed-fps N]\n"
           "                    [engine options...]\n"
           "  --data DIR      the player's data folder (default: the sample bundle)\n"
           "  --frames N      display-link frames to run before terminating (default 1 headless;\n"
           "                  a window runs until it is closed)\n"
           "  --window        show an SDL2 window instead of running headless\n"
           "  --events FILE   headless: platform events, one per line: '<frame> resign', 'become-active',\n"
           "                  'background', 'foreground', 'memory-warning', 'orient N' (1-4),\n"
           "                  'display-connect WxH', 'display-disconnect N' (N from 1), 'quit',\n"
           "                  'touch F began|moved|stationary|ended|canceled X Y' (window points from the\n"
           "                  top left), 'key NAME down|up', 'message OBJECT METHOD [int N|float F|string S]',\n"
           "                  'text STRING', 'text-done', 'text-cancel', 'accel X Y Z',\n"
           "                  'location LAT LON ALT HACC VACC', 'heading MAG TRUE X Y Z', 'location-failed',\n"
           "                  'controller-connect N basic|extended', 'controller-disconnect N' (N 1 to 8),\n"
           "                  'controller N button a|b|x|y|up|down|left|right|l1|r1|l2|r2|pause down|up',\n"
           "                  'controller N axis leftx|lefty|rightx|righty V', 'audio-device-change',\n"
           "                  'net-server PORT MAXCONN [PASSWORD]', 'net-connect HOST PORT [PASSWORD]',\n"
           "                  'net-disconnect', 'net-use-proxy HOST PORT [PASSWORD]', 'net-nat HOST PORT',\n"
           "                  'net-register TYPE NAME COMMENT', 'net-query TYPE', 'net-unregister',\n"
           "                  'net-test MODE' (test support: the network manager and the master-server\n"
           "                  client on 127.0.0.1),\n"
           "                  'ad banner-loaded|banner-failed [TEXT]|banner-action [leaves]|banner-action-done|banner-clicked',\n"
           "                  'ad interstitial-loaded|interstitial-failed [TEXT]|interstitial-action [leaves]',\n"
           "                  'ad interstitial-action-done|interstitial-viewed|interstitial-unloaded|dismiss'\n"
           "                  (the ad network's events, told to the live ad objects),\n"
           "                  'await-level N' (the later lines wait until level N has loaded and count\n"
           "                  their frames from then), 'local-notification FILE',\n"
           "                  'remote-notification FILE [fetch]' (FILE an XML property list),\n"
           "                  'device-token HEX', 'register-failed [TEXT]', 'dismiss' (the game service's\n"
           "                  presented screen is closed), 'game-center-signout'\n"
           "  --launch-notification local|remote FILE\n"
           "                  the launch options hold this notification (FILE an XML property list)\n"
           "  --stats-host URL\n"
           "                  send the once-per-installation hardware report to URL/HWStats.cgi\n"
           "                  (http:// or https://); default: no report is sent\n"
           "  --game-service FILE\n"
           "                  the phone's game service from a fixture (players, friends, achievements,\n"
           "                  leaderboards, failing requests; docs/game-service.md); default: unavailable\n"
           "  --size WxH      the main screen in points, held upright (default 320x568; each side 1 to 16384)\n"
           "  --scale S       pixels per point of the main screen (default 2)\n"
           "  --device MODEL  the phone model string the device reports (e.g. iPhone7,1)\n"
           "  --force-api gles2|gles3|metal\n"
           "                  create the graphics device for this API (default: none headless)\n"
           "  --plugin PATH   native plug-in library registered after graphics start\n"
           "  --help, -h      print this and exit\n"
           "  --screenshot-at N --screenshot FILE.png\n"
           "                  write the frame presented at display-link frame N (from 1) as PNG; N 0:\n"
           "                  what the window shows when the game replaces the splash screen\n"
           "  --screenshot-super S\n"
           "                  that frame rendered S x S times, each shifted by 1/S of a pixel, into a\n"
           "                  picture S times the screen's width and height (S 1 to 8; not with N 0)\n"
           "  --render-size WxH\n"
           "                  render at this resolution and scale the frame to the screen (each side 1 to 16384)\n"
           "  --camera LIST|none\n"
           "                  the capture devices, from a comma-separated list: synthetic (\"Synthetic\n"
           "                  Camera\", the default), synthetic-front (\"Synthetic Front Camera\"), v4l2\n"
           "                  (this machine's cameras) and frames:DIR (\"Recorded Frames\" playing\n"
           "                  DIR/0000.png, 0001.png, ... one a frame, with the intrinsics and true poses\n"
           "                  of DIR/poses.txt); none: no camera\n"
           "  --camera-permission granted|denied|undecided\n"
           "                  the camera permission the application is given (default granted)\n"
           "  --system-version V\n"
           "                  the phone system version the application behaves as (default 9.3)\n"
           "  --audio-out FILE.wav\n"
           "                  keep the audio output's mix in FILE.wav (32-bit float)\n"
           "  --fixed-fps N   headless: every display-link frame advances the game clocks and the real-time\n"
           "                  clock by exactly 1/N s and the audio output by the same span of samples,\n"
           "                  however fast the machine (N 1 to 1000; the frame whose Time.frameCount is k\n"
           "                  reads Time.time (k - 1)/N); probes use it instead of sleeping or waiting\n"
           "  engine options begin with one '-' (such as -batchmode) and are passed to the engine\n"
           "for tests:\n"
           "  --scripting-report\n"
           "                  print what the script manager found before shutting down\n";
}

namespace
{
// Compares whole names, case included. A null value means that the option came without one, and
// the message then leaves out the quoted part. On failure the api argument keeps its value.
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
    // Reached when no entry matched. The null test comes first because a std::string must not be
    // built from a null pointer.
    error = std::string("--force-api needs gles2, gles3 or metal") + (value != nullptr ? std::string(", not '") + value + "'" : std::string());
    return false;
}

// Checks and stores one value. The caller has already refused empty values and names outside
// kValued. The last branch tests for no particular name, so an option added to kValued without a
// branch here would be read as a number and stored as the screenshot frame.
bool ParseValue(const std::string& name, const std::string& value, PlayerOptions& options, std::string& error)
{
    if (name == "--data")
        options.dataFolder = value;
    else if (name == "--events")
        options.eventsFile = value;
    else if (name == "--device")
        options.deviceModel = value;
    else if (name == "--plugin")
        options.pluginPath = value;
    else if (name == "--screenshot")
        options.screenshotPath = value;
    else if (name == "--game-service")
        options.gameServiceFile = value;
    else if (name == "--audio-out")
        options.audioOut = value;
    else if (name == "--stats-host")
    {
        if ((value.compare(0, 7, "http://") != 0 || value.size() == 7) && (value.compare(0, 8, "https://") != 0 || value.size() == 8))
        {
            error = "--stats-host needs http://HOST or https://HOST, not '" + value + "'";
            return false;
        }
        options.statsHost = value;
    }
    else if (name == "--camera")
    {
        // The word none is valid alone, not as an item of a list: "none,v4l2" fails at its first
        // item.
        bool known = value == "none";
        // Goes through the items between commas, and known becomes true when the last one has
        // passed. For "synthetic,v4l2" the first comma is at 9, start becomes 10, then "v4l2" has
        // no comma after it, start becomes npos and the list is accepted. With "synthetic," the
        // second item is empty and the list is refused. A comma inside a frames folder name also
        // splits it.
        for (size_t start = 0; !known && start != std::string::npos;)
        {
            const size_t comma = value.find(',', start);
            const std::string item = value.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            start = comma == std::string::npos ? std::string::npos : comma + 1;
            // The length test refuses "frames:" without a folder, as the prefix alone is 7
            // characters long.
            const bool one = item == "synthetic" || item == "synthetic-front" || item == "v4l2" || (item.compare(0, 7, "frames:") == 0 && item.size() > 7);
            if (!one)
                break;
            known = start == std::string::npos;
        }
        if (!known)
        {
            error = "--camera needs none or a list of synthetic, synthetic-front, v4l2 and frames:DIR, not '" + value + "'";
            return false;
        }
        options.camera = value;
    }
    else if (name == "--camera-permission")
    {
        if (value != "granted" && value != "denied" && value != "undecided")
        {
            error = "--camera-permission needs granted, denied or undecided, not '" + value + "'";
            return false;
        }
        // Stored as a number: 1 granted, 2 denied, 0 undecided. The test above has left no other
        // text.
        options.cameraPermission = value == "granted" ? 1 : (value == "denied" ? 2 : 0);
    }
    else if (name == "--system-version")
    {
        if (!PlatformIsSystemVersion(value.c_str()))
        {
            error = "--system-version needs numbers joined by dots (such as 9.3), not '" + value + "'";
            return false;
        }
        options.systemVersion = value;
    }
    else if (name == "--render-size")
    {
        if (!ParseSizeText(value, options.renderWidth, options.renderHeight))
        {
            error = "--render-size needs WxH with both sides above 0 and at most 16384, not '" + value + "'";
            return false;
        }
    }
    else if (name == "--size")
    {
        if (!ParseSizeText(value, options.screenWidth, options.screenHeight))
        {
            error = "--size needs WxH with both sides above 0 and at most 16384, not '" + value + "'";
            return false;
        }
    }
    else if (name == "--fixed-fps")
    {
        // strtol reports overflow through errno and does not clear it on success, so an old error
        // must be removed first.
        errno = 0;
        char* end = nullptr;
        const long fps = std::strtol(value.c_str(), &end, 10);
        // strtol skips leading spaces and takes a sign, so the digit test on the first character
        // is what refuses " 30" and "+30". Text after the number, as in "30x", leaves end before
        // the terminator. The cast to unsigned char is needed because isdigit is undefined for
        // negative values.
        if (errno != 0 || end == value.c_str() || *end != '\0' || !std::isdigit(static_cast<unsigned char>(value[0])) || fps < 1 || fps > 1000)
        {
            error = "--fixed-fps needs a whole number of frames per second from 1 to 1000, not '" + value + "'";
            return false;
        }
        options.fixedFramesPerSecond = static_cast<int>(fps);
    }
    else if (name == "--screenshot-super")
    {
        // Exactly one character from 1 to 8 is accepted, so "08" and "+2" are refused and the
        // digit can be converted by subtraction: '3' - '0' is 3.
        if (value.size() != 1 || value[0] < '1' || value[0] > '8')
        {
            error = "--screenshot-super needs a whole number from 1 to 8, not '" + value + "'";
            return false;
        }
        options.screenshotSuperSize = value[0] - '0';
    }
    else if (name == "--scale")
    {
        char* end = nullptr;
        errno = 0;
        const double scale = std::strtod(value.c_str(), &end);
        // strtod also reads "inf" and "nan". A NaN makes both range comparisons false and would
        // slip through them, so isfinite has to be tested as well.
        if (errno != 0 || end == value.c_str() || *end != '\0' || !std::isfinite(scale) || scale <= 0.0 || scale > 16.0)
        {
            error = "--scale needs a number above 0 and at most 16, not '" + value + "'";
            return false;
        }
        options.scale = scale;
    }
    else
    {
        // Shared by --frames and --screenshot-at, the two names left over. The name chooses the
        // wording of the error and the field that takes the number.
        errno = 0;
        char* end = nullptr;
        const long n = std::strtol(value.c_str(), &end, 10);
        const bool frames = name == "--frames";
        if (errno != 0 || end == value.c_str() || *end != '\0' || n < 0)
        {
            error = name + (frames ? " needs a non-negative number, not '" : " needs a frame number from 1, or 0 for the splash screen, not '") + value + "'";
            return false;
        }
        (frames ? options.frames : options.screenshotAt) = n;
        // Frame 0 asks for the splash screen picture and needs its own flag, because the later
        // checks count screenshotAt as a request from 1 upwards. If the option is repeated, the
        // last one decides: 0 followed by 5 clears the flag again.
        if (!frames)
            options.splashScreenshot = n == 0;
    }
    return true;
}
}

// The walk starts at 1 because argv[0] is the program's name. After a false return the record
// holds what was read before the problem, so it is not a complete set of options.
bool ParsePlayerOptions(int argc, const char* const* argv, const std::string& defaultDataFolder, PlayerOptions& options, std::string& error)
{
    // Whatever the caller's record held is dropped first. The default data folder is set before
    // the walk, so that --data can replace it.
    options = PlayerOptions();
    options.dataFolder = defaultDataFolder;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h")
        {
            // The parse goes on after this flag, so a wrong option further on still makes the
            // function return false, with help already set.
            options.help = true;
            continue;
        }
        if (arg == "--scripting-report")
        {
            options.scriptingReport = true;
            continue;
        }
        if (arg == "--window")
        {
            options.window = true;
            continue;
        }
        if (arg == "--launch-notification")
        {
            // This option takes two arguments, which is why it is handled apart from the kValued
            // ones. It must stand as a separate word: written with an equals sign it ends up as an
            // unknown option.
            const std::string kind = i + 1 < argc ? argv[i + 1] : "";
            // Both arguments are checked before argv[i + 2] is read. With the kind as the last
            // argument, i + 2 equals argc and the message is returned.
            if ((kind != "local" && kind != "remote") || i + 2 >= argc)
            {
                error = "--launch-notification needs local or remote and a file";
                return false;
            }
            const std::string path = argv[i + 2];
            // Steps over the kind and the path, and the loop's own increment then moves on to the
            // next option.
            i += 2;
            options.launchNotification.kind = kind == "local" ? PalvoLaunchNotification::kLocal : PalvoLaunchNotification::kRemote;
            if (!PalvoReadNotificationFile(kind == "local", path, options.launchNotification.value, error))
            {
                // The reader has put its reason into error, which is wrapped here with the option
                // and the path.
                error = "--launch-notification " + path + ": " + error;
                // Set where a named file could not be used, as opposed to a mistake in the
                // arguments themselves, so the caller can tell the two apart. The same flag serves
                // the game-service fixture and the event script below.
                options.eventsFileError = true;
                return false;
            }
            continue;
        }
        // Engine options begin with a single '-'; everything that begins with "--" is ours.
        if (arg.compare(0, 2, "--") != 0)
            continue;
        // Both "--size 640x480" and "--size=640x480" are accepted. The first equals sign splits,
        // so "--data=a=b" gives the value "a=b". Without one, find returns npos and substr yields
        // the whole argument as the name.
        const size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        // The plain flags were matched as whole words above, so "--window=1" is looked up here, is
        // not found and is reported as unknown.
        static const char* const kValued[] = {"--data", "--frames", "--force-api", "--events", "--size", "--scale", "--device", "--plugin",
                                              "--screenshot-at", "--screenshot", "--screenshot-super", "--render-size", "--camera", "--camera-permission",
                                              "--system-version", "--audio-out", "--fixed-fps", "--game-service", "--stats-host"};
        bool known = false;
        for (const char* valued : kValued)
            known = known || name == valued;
        if (!known)
        {
            error = "unknown option '" + arg + "'";
            return false;
        }
        // Stays empty when the option is the last argument or nothing follows its equals sign. A
        // separate value is taken as it stands, even if it begins with dashes, and the increment
        // keeps the loop from reading it again as an option.
        std::string value;
        if (equals != std::string::npos)
            value = arg.substr(equals + 1);
        else if (i + 1 < argc)
            value = argv[++i];
        // Comes before the general test for an empty value because its own message lists the names
        // it takes. An empty value is passed on as null for that reason.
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
        if (!ParseValue(name, value, options, error))
            return false;
    }
    // True when one half of the pair is there without the other. With --screenshot-at 5 and no
    // file, the left side is true and the right side false, so the options are refused. Both
    // together or neither pass.
    if ((options.screenshotAt > 0 || options.splashScreenshot) != !options.screenshotPath.empty())
    {
        error = "--screenshot-at and --screenshot go together";
        return false;
    }
    // A size of 1 changes nothing and may stand alone. For the splash screen screenshotAt is 0, so
    // a larger size is refused there. The file needs no test, as the check above has already tied
    // it to the frame.
    if (options.screenshotSuperSize != 1 && options.screenshotAt <= 0)
    {
        error = "--screenshot-super goes with --screenshot-at N from 1 and --screenshot";
        return false;
    }
    if (options.fixedFramesPerSecond > 0 && options.window)
    {
        error = "--fixed-fps keeps the headless clock; a window runs at real time";
        return false;
    }
    // Files are opened after the checks between options, so a contradictory command line is
    // refused without reading the fixture.
    if (!options.gameServiceFile.empty() && !LoadGameServiceFixture(options.gameServiceFile, options.gameService, error))
    {
        error = "--game-service: " + error;
        options.eventsFileError = true;
        return false;
    }
    if (!options.eventsFile.empty())
    {
        // Tested before the script is loaded, so with a window this message comes first whatever
        // the file holds.
        if (options.window)
        {
            error = "--events drives the headless player; a window takes its events from the person";
            return false;
        }
        if (!LoadScriptedEvents(options.eventsFile, options.events, error))
        {
            options.eventsFileError = true;
            return false;
        }
        // Key names and notification files are checked for the whole script now, so that a mistake
        // in a late line shows at the start and not in the middle of a run.
        for (const ScriptedEvent& event : options.events)
        {
            // A code of 0 stands for an unknown name here. The message is put together from the
            // script's name, the event's own position text and the name as written.
            if (event.kind == ScriptedEvent::kKey && KeyNameToCode(event.key) == 0)
            {
                error = options.eventsFile + ": " + event.where + "unknown key name '" + EchoScriptedEventText(event.key) + "'";
                options.eventsFileError = true;
                return false;
            }
            if (event.kind == ScriptedEvent::kLocalNotification || event.kind == ScriptedEvent::kRemoteNotification)
            {
                PlatformSystemValue value;
                if (!PalvoReadNotificationFile(event.kind == ScriptedEvent::kLocalNotification, event.path, value, error))
                {
                    error = options.eventsFile + ": " + event.where + EchoScriptedEventText(event.path) + ": " + error;
                    options.eventsFileError = true;
                    return false;
                }
                // Stored under the event's line number, so two lines that name the same file each
                // get their own entry. The value is declared afresh for each event and can be
                // moved out.
                options.notificationFiles[event.line] = std::move(value);
            }
        }
    }
    return true;
}
