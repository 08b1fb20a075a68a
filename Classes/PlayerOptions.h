#pragma once

#include <map>
#include <string>
#include <vector>

#include "Platform/Application/ScriptedEvents.h"
#include "Classes/Palvo/Notifications.h"
#include "Platform/Services/PlatformGameService.h"

struct PlayerOptions
{
    std::string dataFolder;
    long frames = -1;          // -1: not given (headless runs 1 frame, a window runs until closed)
    bool help = false;
    bool window = false;       // the SDL2 window instead of the headless backend
    std::string eventsFile;    // headless script of platform events
    std::vector<ScriptedEvent> events;
    int screenWidth = 320;     // main screen in points, held upright
    int screenHeight = 568;
    double scale = 2.0;
    std::string deviceModel;   // phone model string; empty: the machine's
    // --force-api: the rendering API the device is created for (2 gles2, 3 gles3, 4 metal);
    // 0: none forced.
    int forceAPI = 0;
    // --plugin PATH: a native plug-in library registered after graphics start; empty: none.
    std::string pluginPath;
    // --scripting-report: one line on what the script manager found, printed before shutdown.
    bool scriptingReport = false;
    // --screenshot-at N --screenshot FILE.png: the frame presented at display-link frame N
    // (from 1) written as PNG; 0: none.
    long screenshotAt = 0;
    std::string screenshotPath;
    // --screenshot-super S: that frame rendered S x S times into a picture S times as large (1 to 8).
    int screenshotSuperSize = 1;
    // --screenshot-at 0: what the window shows when the game UI replaces the splash screen.
    bool splashScreenshot = false;
    // --render-size WxH: the rendering resolution asked for once graphics start (0: the screen's).
    int renderWidth = 0;
    int renderHeight = 0;
    // --camera synthetic|none|frames:DIR: the stand-in capture devices.
    std::string camera = "synthetic";
    // --camera-permission: 1 granted, 2 denied, 0 undecided.
    int cameraPermission = 1;
    // --system-version V: the phone system the application layer behaves as.
    std::string systemVersion = "9.3";
    // --audio-out FILE.wav: the audio output's mix kept as a 32-bit float WAV; empty: none.
    std::string audioOut;
    // --fixed-fps N: headless, every display-link frame is exactly 1/N s of game time, realtime
    // and audio output; 0: the 60 Hz clock.
    int fixedFramesPerSecond = 0;
    // Set with an error that lies in the events file (or reading it): the message says it all,
    // the usage is not needed.
    bool eventsFileError = false;
    // --game-service FILE: the phone's game service from a fixture (docs/game-service.md); empty:
    // the service is unavailable.
    std::string gameServiceFile;
    GameServiceFixture gameService;
    // --launch-notification local|remote FILE: the launch options hold that notification.
    PalvoLaunchNotification launchNotification;
    // --stats-host URL: where the hardware report goes ("http://HOST[:PORT]"); empty: nowhere.
    std::string statsHost;
    // The events file's notification files, read and checked, by line.
    std::map<int, PlatformSystemValue> notificationFiles;
};

// Reads the player's own options (--data DIR, --frames N, --events FILE, --size WxH, --scale S,
// --device MODEL, --force-api API, --plugin PATH, --screenshot-at N, --screenshot FILE, --screenshot-super S, --render-size WxH, --camera NAME, --system-version V, --audio-out FILE,
// --fixed-fps N, each also as --NAME=VALUE; --window; --help). Arguments that
// begin with one '-' are the engine's and are left for its command line; any other "--" option
// is an error. The events file is read and checked here. False with a message on a bad option.
bool ParsePlayerOptions(int argc, const char* const* argv, const std::string& defaultDataFolder, PlayerOptions& options, std::string& error);
const char* PlayerUsage();
