#pragma once

// The headless backend's script of platform events: one event per line,
// "<frame> <event> [argument]", delivered before the display link's frame of that number
// (frames count from 0). Blank lines and lines starting with '#' are skipped.
//   resign, become-active, background, foreground, memory-warning, quit,
//   orient N (N 1 to 4), display-connect WxH (pixels, both above 0),
//   touch F began|moved|stationary|ended|canceled X Y (finger F 0 to 65535; X, Y the point in
//   the key window, origin at the top left; the touch belongs to the front-most view there),
//   key NAME down|up (NAME one or more words; the application checks it names a key)
//   display-disconnect N (the
//   screen at index N of the screen list, N from 1: the main screen stays),
//   message OBJECT METHOD [int N | float F | string S] (a native message to the scripts of the
//   game object OBJECT; S is the rest of the line's words joined by single spaces),
//   text STRING (typed into the shown text input; words joined by single spaces), text-done,
//   text-cancel, accel X Y Z (an accelerometer sample in g), location LAT LON ALT HACC VACC,
//   heading MAG TRUE X Y Z, location-failed,
//   controller-connect N basic|extended, controller-disconnect N (N 1 to 8),
//   controller N button a|b|x|y|up|down|left|right|l1|r1|l2|r2|pause down|up,
//   controller N axis leftx|lefty|rightx|righty V (V from -1 to 1)
//   audio-device-change (the audio output's device list changed)
//   net-server PORT MAXCONN [PASSWORD], net-connect HOST PORT [PASSWORD], net-disconnect (test
//   support: the network manager starts a server, connects to one, disconnects; PORT 0 to 65535,
//   MAXCONN 0 to 4096)
//   local-notification FILE, remote-notification FILE [fetch] (the application is told of a
//   received notification: FILE an XML property list, read and checked by the player before it runs),
//   device-token HEX (a successful remote-notification registration: pairs of hexadecimal
//   digits, at most 1024 bytes), register-failed [TEXT] (a failed one, with that description)
//   ad KIND: banner-loaded, banner-failed [TEXT], banner-action [leaves], banner-action-done,
//   banner-clicked (an action and its end), interstitial-loaded, interstitial-failed [TEXT],
//   interstitial-action [leaves], interstitial-action-done, interstitial-viewed (an action and
//   its end), interstitial-unloaded, dismiss (the presented interstitial is closed)
//   await-level N (the lines after it wait until the level of build index N has loaded after
//   this line's frame, and their frames count from that load; N from 0 to 65535)
//   dismiss (the person closes the game service's presented screen), game-center-signout (the
//   game service reports that the local player signed out)

#include <cstdint>
#include <string>
#include <vector>

struct ScriptedEvent
{
    enum Kind
    {
        kResign,
        kBecomeActive,
        kBackground,
        kForeground,
        kMemoryWarning,
        kOrient,
        kDisplayConnect,
        kQuit,
        kTouch,
        kKey,
        kDisplayDisconnect,
        kMessage,
        kText,
        kTextDone,
        kTextCancel,
        kAccel,
        kLocation,
        kHeading,
        kLocationFailed,
        kControllerConnect,
        kControllerDisconnect,
        kControllerButton,
        kControllerAxis,
        kAudioDeviceChange,
        kNetServer,
        kNetConnect,
        kNetDisconnect,
        kAd,
        kAwaitLevel,
        kLocalNotification,
        kRemoteNotification,
        kDeviceToken,
        kRegisterFailed,
        kNetUseProxy,
        kNetNat,
        kNetRegister,
        kNetQuery,
        kNetUnregister,
        kNetTest,
        kDismiss,
        kGameCenterSignOut,
    };
    // Controller buttons and axes by their index in these lists.
    static constexpr const char* kControllerButtons[] = {"a", "b", "x", "y", "up", "down", "left", "right", "l1", "r1", "l2", "r2", "pause"};
    static constexpr const char* kControllerAxes[] = {"leftx", "lefty", "rightx", "righty"};
    // A message's argument.
    enum ArgumentType
    {
        kNoArgument = 0,
        kIntArgument = 2,
        kFloatArgument = 3,
        kStringArgument = 4,
    };
    int64_t frame = 0;
    Kind kind = kQuit;
    int orientation = 0;
    int width = 0;
    int height = 0;
    int finger = 0;  // touch: the contact's number in the script, not a slot
    int phase = 0;   // touch: 0 began, 1 moved, 2 stationary, 3 ended, 4 canceled
    double x = 0, y = 0;
    std::string key;  // key: its name
    bool down = false;
    int line = 0;     // the line of the script it came from
    std::string where;  // how messages name that line: "line N 'TEXT': "
    int displayIndex = 0;
    std::string objectName;
    std::string methodName;
    int argumentType = kNoArgument;
    int32_t intValue = 0;
    float floatValue = 0.0f;
    std::string stringValue;  // also a text line's text
    double values[5] = {0, 0, 0, 0, 0};  // accel, location and heading numbers in line order
    int controller = 0;        // 1 to 8
    bool extended = false;     // controller-connect
    int control = 0;           // a button's or an axis's index
    int port = 0;              // net-server, net-connect
    int maxConnections = 0;    // net-server
    std::string host;          // net-connect
    std::string password;      // net-server, net-connect: "" for none
    std::string adKind;        // ad: the ad network's event (PlatformAds.h)
    bool leaves = false;       // ad banner-action, interstitial-action: the action leaves the application
    int level = 0;             // await-level
    std::string path;          // local-notification, remote-notification: the payload file
    bool fetch = false;        // remote-notification: delivered with a fetch completion handler
    std::string bytes;         // device-token
    bool hasText = false;      // register-failed, ad *-failed: a description follows (in stringValue)
    int segment = 0;           // how many await-level lines come before this one's
    std::string gameType;      // net-register, net-query
    std::string gameName;      // net-register
    std::string comment;       // net-register: the rest of the line
    int testMode = 0;          // net-test
};

// Parses a script; events come out ordered by segment, then by frame, lines of one frame in file
// order. False
// with a message naming the line (echoed escaped, at most 80 characters) on the first bad one.
bool ParseScriptedEvents(const std::string& text, std::vector<ScriptedEvent>& events, std::string& error);
// Reads and parses a script file: a regular file of at most 16 MiB (a FIFO or a device is
// refused, not waited on); a file that cannot be read is reported with the system's reason.
bool LoadScriptedEvents(const std::string& path, std::vector<ScriptedEvent>& events, std::string& error);
// A text as messages show it: control and non-ASCII bytes escaped, at most 80 characters.
std::string EchoScriptedEventText(const std::string& text);
// "WxH" with both sides positive integers.
bool ParseSizeText(const std::string& text, int& width, int& height);
