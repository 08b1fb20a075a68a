/*
 * Turns a text script into an ordered list of events, one per line, each written as a frame
 * number, an event name and that event's arguments. LoadScriptedEvents reads the file and hands
 * its text to ParseScriptedEvents, which splits a line into words, finds the name in kNames and
 * passes the words to the parser for that kind. Reading stops at the first bad line, with a
 * message that quotes it. Lines after an await-level event belong to a new segment, and the
 * finished list is ordered by segment, then by frame. Parsers index the same word list, so word 0
 * is the frame, word 1 the name and word 2 the first argument.
 */
#include "Platform/Application/ScriptedEvents.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <iterator>
#include <cstdlib>
#include <cstdio>
#include <sstream>

#include "Platform/System/PlatformFileRead.h"

namespace
{
// 16 shifted left by 20 is 16,777,216 bytes, the size limit handed to the file read.
constexpr size_t kMaxEventsFileBytes = size_t(16) << 20;
constexpr size_t kMaxEchoedLineCharacters = 80;

// A line as messages show it: control and non-ASCII bytes escaped, at most 80 characters.
std::string EchoEventLine(const std::string& line)
{
    // Indexed by a half byte: c >> 4 picks the high digit and c & 15 the low one, so byte 0x1b is
    // written as \x1b.
    static const char kHex[] = "0123456789abcdef";
    constexpr size_t kMark = 3;  // "..."
    std::string out;
    // Recorded only after a complete escape, so cutting here can't leave half of one such as "\x1"
    // in a message.
    size_t fitsWithMark = 0;  // the longest whole-escape prefix that leaves room for the mark
    for (const char byte : line)
    {
        // Plain char may be signed. Without this cast a byte from 0x80 up could be negative, and
        // the shift below would index kHex out of range.
        const unsigned char c = static_cast<unsigned char>(byte);
        if (c == '\\')
            out += "\\\\";
        else if (c == '\t')
            out += "\\t";
        else if (c < 0x20 || c >= 0x7F)
            out += std::string("\\x") + kHex[c >> 4] + kHex[c & 15];
        else
            out += static_cast<char>(c);
        // The limit for a cut prefix is 80 - 3 = 77 characters, so prefix and mark together never
        // pass 80.
        if (out.size() <= kMaxEchoedLineCharacters - kMark)
            fitsWithMark = out.size();
        // Exactly 80 characters are still returned whole; the cut happens only once the text goes
        // past that. A line of 81 plain letters gives its first 77 and "...".
        if (out.size() > kMaxEchoedLineCharacters)
            return out.substr(0, fitsWithMark) + "...";
    }
    return out;
}

// Reads a whole string as an unsigned decimal within low to high, both ends included. out is
// written only on success, so a caller's earlier value survives a failure.
bool ParseNumber(const std::string& text, long long low, long long high, long long& out)
{
    // strtoll would accept a sign or leading space by itself, so they are turned away first. "+5"
    // and "-0" fail even where 5 and 0 are in range.
    if (text.empty() || text[0] == '+' || text[0] == '-' || text[0] == ' ')
        return false;
    // strtoll reports overflow through errno and doesn't clear it on success, so an old error
    // would otherwise reject a good number.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // end must have moved and must stand at the terminator, so "12x" fails although strtoll reads
    // 12 from it.
    if (errno != 0 || end == text.c_str() || *end != '\0' || value < low || value > high)
        return false;
    out = value;
    return true;
}

// A finite decimal number, the whole text.
bool ParseCoordinate(const std::string& text, double& out)
{
    if (text.empty() || text[0] == ' ')
        return false;
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (errno != 0 || end == text.c_str() || *end != '\0' || !std::isfinite(value))
        return false;
    // strtod also takes exponents and hexadecimal, so "1e3" and "0x10" get this far; the character
    // check limits the text to digits, signs and a point.
    for (const char c : text)
        if (!(c == '-' || c == '+' || c == '.' || (c >= '0' && c <= '9')))
            return false;
    out = value;
    return true;
}

// The position in this array becomes event.phase, so "began" is 0 and "canceled" is 4. Reordering
// the entries changes the stored numbers.
const char* const kTouchPhases[] = {"began", "moved", "stationary", "ended", "canceled"};

// One row of the event table, tying the word in the script to its kind.
struct Name
{
    const char* text;
    ScriptedEvent::Kind kind;
    // Read only by the general word count check near the end of ParseScriptedEvents. Kinds with
    // their own parser count their words themselves and never consult it.
    bool takesArgument;
};

// Names are matched whole and case-sensitively, and each must appear once, since the lookup runs
// through the full table and keeps the last match. "controller" has a single row for both buttons
// and axes; the parser changes the kind when the line describes an axis.
const Name kNames[] = {
    {"resign", ScriptedEvent::kResign, false},
    {"become-active", ScriptedEvent::kBecomeActive, false},
    {"background", ScriptedEvent::kBackground, false},
    {"foreground", ScriptedEvent::kForeground, false},
    {"memory-warning", ScriptedEvent::kMemoryWarning, false},
    {"orient", ScriptedEvent::kOrient, true},
    {"display-connect", ScriptedEvent::kDisplayConnect, true},
    {"quit", ScriptedEvent::kQuit, false},
    {"touch", ScriptedEvent::kTouch, true},
    {"key", ScriptedEvent::kKey, true},
    {"display-disconnect", ScriptedEvent::kDisplayDisconnect, true},
    {"message", ScriptedEvent::kMessage, true},
    {"text", ScriptedEvent::kText, true},
    {"text-done", ScriptedEvent::kTextDone, false},
    {"text-cancel", ScriptedEvent::kTextCancel, false},
    {"accel", ScriptedEvent::kAccel, true},
    {"location", ScriptedEvent::kLocation, true},
    {"heading", ScriptedEvent::kHeading, true},
    {"location-failed", ScriptedEvent::kLocationFailed, false},
    {"controller-connect", ScriptedEvent::kControllerConnect, true},
    {"controller-disconnect", ScriptedEvent::kControllerDisconnect, true},
    {"controller", ScriptedEvent::kControllerButton, true},
    {"audio-device-change", ScriptedEvent::kAudioDeviceChange, false},
    {"net-server", ScriptedEvent::kNetServer, true},
    {"net-connect", ScriptedEvent::kNetConnect, true},
    {"net-disconnect", ScriptedEvent::kNetDisconnect, false},
    {"ad", ScriptedEvent::kAd, true},
    {"await-level", ScriptedEvent::kAwaitLevel, true},
    {"local-notification", ScriptedEvent::kLocalNotification, true},
    {"remote-notification", ScriptedEvent::kRemoteNotification, true},
    {"device-token", ScriptedEvent::kDeviceToken, true},
    {"register-failed", ScriptedEvent::kRegisterFailed, false},
    {"net-use-proxy", ScriptedEvent::kNetUseProxy, true},
    {"net-nat", ScriptedEvent::kNetNat, true},
    {"net-register", ScriptedEvent::kNetRegister, true},
    {"net-query", ScriptedEvent::kNetQuery, true},
    {"net-unregister", ScriptedEvent::kNetUnregister, false},
    {"net-test", ScriptedEvent::kNetTest, true},
    {"dismiss", ScriptedEvent::kDismiss, false},
    {"game-center-signout", ScriptedEvent::kGameCenterSignOut, false},
};

// The limit counts decoded bytes, so the hexadecimal text may have up to 2048 digits. The error
// message in ParseNotificationEvent spells out 1024 and has to change along with this.
const size_t kMaxDeviceTokenBytes = 1024;

// ParseAdEvent lists these same names in its error text, so an added kind needs an entry in both
// places.
const char* const kAdKinds[] = {"banner-loaded", "banner-failed", "banner-action", "banner-action-done", "banner-clicked",
                                "interstitial-loaded", "interstitial-failed", "interstitial-action", "interstitial-action-done",
                                "interstitial-viewed", "interstitial-unloaded", "dismiss"};

// Checks the ad kind first, then decides by kind what may follow it: free text after a failure,
// the word "leaves" after an action, and nothing after the others. The message goes to why without
// the line prefix, which the caller adds.
bool ParseAdEvent(const std::vector<std::string>& parts, ScriptedEvent& event, std::string& why)
{
    if (parts.size() < 3)
    {
        why = "the event needs one argument";
        return false;
    }
    const std::string& kind = parts[2];
    if (std::find(std::begin(kAdKinds), std::end(kAdKinds), kind) == std::end(kAdKinds))
    {
        why = "unknown ad event '" + EchoEventLine(kind) +
              "' (banner-loaded, banner-failed, banner-action, banner-action-done, banner-clicked, interstitial-loaded, "
              "interstitial-failed, interstitial-action, interstitial-action-done, interstitial-viewed, interstitial-unloaded or dismiss)";
        return false;
    }
    event.adKind = kind;
    const bool failed = kind == "banner-failed" || kind == "interstitial-failed";
    const bool action = kind == "banner-action" || kind == "interstitial-action";
    if (failed)
    {
        // hasText records whether a description was given at all. "10 ad banner-failed no fill"
        // has five words, so it is true and stringValue becomes "no fill"; with three words it is
        // false.
        event.hasText = parts.size() > 3;
        for (size_t i = 3; i < parts.size(); ++i)
            event.stringValue += (i > 3 ? " " : "") + parts[i];
        return true;
    }
    if (action && parts.size() == 4 && parts[3] == "leaves")
    {
        event.leaves = true;
        return true;
    }
    // An action without "leaves" has three words and passes here. An action with a different
    // fourth word, or with more words, ends up in this error together with surplus words after the
    // other kinds.
    if (parts.size() != 3)
    {
        why = action ? "an ad action is 'ad " + kind + " [leaves]'" : "the event needs one argument";
        return false;
    }
    return true;
}

// Gives the value 0 to 15 of one hexadecimal digit in either case, or -1 for another character,
// which the caller tests before it accepts a token.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Expects one of the four notification kinds, as the caller's condition ensures; the default
// branch relies on this to mean register-failed.
bool ParseNotificationEvent(const std::vector<std::string>& parts, ScriptedEvent& event, std::string& why)
{
    switch (event.kind)
    {
        case ScriptedEvent::kLocalNotification:
            if (parts.size() != 3)
            {
                why = "the event is 'local-notification FILE'";
                return false;
            }
            event.path = parts[2];
            return true;
        case ScriptedEvent::kRemoteNotification:
            // "fetch" is the only fourth word allowed, so the word count alone can set event.fetch
            // below.
            if (parts.size() != 3 && !(parts.size() == 4 && parts[3] == "fetch"))
            {
                why = "the event is 'remote-notification FILE [fetch]'";
                return false;
            }
            event.path = parts[2];
            event.fetch = parts.size() == 4;
            return true;
        case ScriptedEvent::kDeviceToken:
        {
            // A wrong number of words is turned into an empty string, so it fails the same test as
            // a missing token. The reference keeps the temporary string alive until the block
            // ends.
            const std::string& hex = parts.size() == 3 ? parts[2] : std::string();
            // The even length is checked before the loop because each pass reads hex[i] and hex[i
            // + 1].
            bool ok = !hex.empty() && hex.size() % 2 == 0 && hex.size() / 2 <= kMaxDeviceTokenBytes;
            for (size_t i = 0; ok && i < hex.size(); i += 2)
            {
                const int high = HexDigit(hex[i]);
                const int low = HexDigit(hex[i + 1]);
                ok = high >= 0 && low >= 0;
                // "4f" gives 4 * 16 + 15 = 79. A byte is also appended for a bad pair, but ok is
                // then false, so the function fails and the caller drops the event.
                event.bytes.push_back(static_cast<char>(high * 16 + low));
            }
            if (!ok)
            {
                why = "the device token is 'device-token HEX': pairs of hexadecimal digits, 1 to 1024 bytes";
                return false;
            }
            return true;
        }
        default:
            // register-failed: the rest of the line is the description.
            event.hasText = parts.size() > 2;
            for (size_t i = 2; i < parts.size(); ++i)
                event.stringValue += (i > 2 ? " " : "") + parts[i];
            return true;
    }
}

// The numbers after the event's name: exactly `count` finite ones.
bool ParseValues(const std::vector<std::string>& parts, size_t count, ScriptedEvent& event, std::string& error, const char* form)
{
    // The 2 stands for the frame and the event name ahead of the numbers, so "accel X Y Z" needs
    // five words.
    if (parts.size() != count + 2)
    {
        error = std::string("the event is '") + form + "'";
        return false;
    }
    for (size_t i = 0; i < count; ++i)
    {
        if (!ParseCoordinate(parts[i + 2], event.values[i]))
        {
            error = std::string("the values must be finite numbers: '") + form + "'";
            return false;
        }
    }
    return true;
}

// Controllers are numbered from 1 to 8 in the script, and the number is stored as written, not
// shifted to start at 0.
bool ParseControllerNumber(const std::string& text, ScriptedEvent& event, std::string& error)
{
    long long n = 0;
    if (!ParseNumber(text, 1, 8, n))
    {
        error = "the controller must be a number from 1 to 8";
        return false;
    }
    event.controller = static_cast<int>(n);
    return true;
}

// The input lines: text, accelerometer, location and controllers.
bool ParseInputEvent(const std::vector<std::string>& parts, ScriptedEvent& event, std::string& error)
{
    switch (event.kind)
    {
        case ScriptedEvent::kText:
            // Words are joined again with single spaces, so runs of blanks or tabs in the script
            // collapse to one space.
            for (size_t i = 2; i < parts.size(); ++i)
                event.stringValue += (i > 2 ? " " : "") + parts[i];
            if (event.stringValue.empty())
            {
                error = "a text line needs the text";
                return false;
            }
            return true;
        case ScriptedEvent::kAccel: return ParseValues(parts, 3, event, error, "accel X Y Z");
        case ScriptedEvent::kLocation: return ParseValues(parts, 5, event, error, "location LAT LON ALT HACC VACC");
        case ScriptedEvent::kHeading: return ParseValues(parts, 5, event, error, "heading MAG TRUE X Y Z");
        case ScriptedEvent::kControllerConnect:
            // The word count is tested first, so parts[3] is read only when it exists.
            if (parts.size() != 4 || (parts[3] != "basic" && parts[3] != "extended"))
            {
                error = "a controller connects as 'controller-connect N basic|extended'";
                return false;
            }
            event.extended = parts[3] == "extended";
            return ParseControllerNumber(parts[2], event, error);
        case ScriptedEvent::kControllerDisconnect:
            if (parts.size() != 3)
            {
                error = "a controller disconnects as 'controller-disconnect N'";
                return false;
            }
            return ParseControllerNumber(parts[2], event, error);
        default: return true;
    }
}


// OBJECT METHOD [int N | float F | string S...] from the words after "message".
bool ParseMessage(const std::vector<std::string>& parts, ScriptedEvent& event, std::string& error)
{
    // Frame, name, object and method make four words. With exactly four the message has no
    // argument, and argumentType keeps the value a new event starts with.
    if (parts.size() < 4)
    {
        error = "a message needs an object and a method";
        return false;
    }
    event.objectName = parts[2];
    event.methodName = parts[3];
    if (parts.size() == 4)
        return true;
    const std::string& type = parts[4];
    // A string may have any number of words, including none: "message Obj Run string" passes with
    // an empty stringValue and is still marked as a string argument.
    if (type == "string")
    {
        event.argumentType = ScriptedEvent::kStringArgument;
        for (size_t i = 5; i < parts.size(); ++i)
            event.stringValue += (i > 5 ? " " : "") + parts[i];
        return true;
    }
    if (parts.size() != 6 || (type != "int" && type != "float"))
    {
        error = "the argument must be 'int N', 'float F' or 'string S'";
        return false;
    }
    // Cleared once for both conversions below, as only one of them runs for a line.
    errno = 0;
    char* end = nullptr;
    if (type == "int")
    {
        // Calls strtoll directly rather than ParseNumber, because a message argument may be
        // negative.
        const long long value = std::strtoll(parts[5].c_str(), &end, 10);
        // The value is read as a long long, so 2147483648 arrives intact and is refused here
        // instead of changing in the cast to int32_t.
        if (errno != 0 || end == parts[5].c_str() || *end != '\0' || value < INT32_MIN || value > INT32_MAX)
        {
            error = "the int argument must be a 32-bit integer";
            return false;
        }
        event.argumentType = ScriptedEvent::kIntArgument;
        event.intValue = static_cast<int32_t>(value);
        return true;
    }
    const float value = std::strtof(parts[5].c_str(), &end);
    if (errno != 0 || end == parts[5].c_str() || *end != '\0')
    {
        error = "the float argument must be a number";
        return false;
    }
    event.argumentType = ScriptedEvent::kFloatArgument;
    event.floatValue = value;
    return true;
}
}

// Splits at the first 'x', so "1920x1080" gives 1920 and 1080. In "10x20x30" the second piece is
// "20x30", which ParseNumber refuses. Each side must be from 1 to 16384, and width and height are
// set only when both are good.
bool ParseSizeText(const std::string& text, int& width, int& height)
{
    const size_t x = text.find('x');
    if (x == std::string::npos)
        return false;
    long long w = 0, h = 0;
    if (!ParseNumber(text.substr(0, x), 1, 16384, w) || !ParseNumber(text.substr(x + 1), 1, 16384, h))
        return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

// Parses the whole script into events, replacing what the vector held. On failure the vector keeps
// the events accepted before the bad line, not yet sorted, so callers must look at the result
// before using it. error is written only on failure.
bool ParseScriptedEvents(const std::string& text, std::vector<ScriptedEvent>& events, std::string& error)
{
    events.clear();
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    // Number of await-level lines read so far; it is copied into each event and leads the sort at
    // the end.
    int segment = 0;
    while (std::getline(lines, line))
    {
        // Counted before blank and comment lines are skipped, so the number in a message matches
        // the line in an editor.
        ++number;
        // Removes the carriage return of a Windows line ending, which would otherwise show up as
        // \x0d in the quoted line.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream words(line);
        std::vector<std::string> parts;
        for (std::string word; words >> word;)
            parts.push_back(word);
        // Extracted words are never empty, so the first character can be read once there is at
        // least one word. '#' starts a comment only at the start of the first word; later in a
        // line it is ordinary text.
        if (parts.empty() || parts[0][0] == '#')
            continue;
        // Prefix for each error about this line. It is also stored in the event, so the source
        // line can still be named after parsing.
        const std::string where = "line " + std::to_string(number) + " '" + EchoEventLine(line) + "': ";
        ScriptedEvent event;
        long long frame = 0;
        if (!ParseNumber(parts[0], 0, INT64_MAX, frame))
        {
            error = where + "the frame must be a number from 0 to " + std::to_string(INT64_MAX);
            return false;
        }
        event.frame = frame;
        const Name* name = nullptr;
        // A line with only a frame number skips the lookup, leaves name null and is reported as an
        // unknown event.
        if (parts.size() > 1)
        {
            for (const Name& n : kNames)
                if (parts[1] == n.text)
                    name = &n;
        }
        if (name == nullptr)
        {
            error = where + "unknown event";
            return false;
        }
        event.kind = name->kind;
        event.line = number;
        event.where = where;
        // Taken before an await-level line raises the counter, so that event belongs to the
        // segment it closes.
        event.segment = segment;
        if (event.kind == ScriptedEvent::kKey)
        {
            // Some names are two words ("left shift").
            if (parts.size() < 4u || (parts.back() != "down" && parts.back() != "up"))
            {
                error = where + "a key is 'key <name> down|up'";
                return false;
            }
            // Stops before the last word, which is the direction. "12 key left shift down" gives
            // the key "left shift", while "12 key a down" has the minimum of four words.
            for (size_t i = 2; i + 1 < parts.size(); ++i)
                event.key += (i > 2 ? " " : "") + parts[i];
            event.down = parts.back() == "down";
            events.push_back(event);
            continue;
        }
        if (event.kind == ScriptedEvent::kTouch)
        {
            long long finger = 0;
            if (parts.size() != 6u)
            {
                error = where + "a touch is 'touch <finger> began|moved|stationary|ended|canceled <x> <y>'";
                return false;
            }
            if (!ParseNumber(parts[2], 0, 65535, finger))
            {
                error = where + "the finger must be a number from 0 to 65535";
                return false;
            }
            const auto phase = std::find(std::begin(kTouchPhases), std::end(kTouchPhases), parts[3]);
            if (phase == std::end(kTouchPhases))
            {
                error = where + "the touch phase must be began, moved, stationary, ended or canceled";
                return false;
            }
            if (!ParseCoordinate(parts[4], event.x) || !ParseCoordinate(parts[5], event.y))
            {
                error = where + "the touch position must be two finite numbers";
                return false;
            }
            event.finger = static_cast<int>(finger);
            // Stores the distance from the start of the array, so "moved" becomes 1.
            event.phase = static_cast<int>(phase - std::begin(kTouchPhases));
            events.push_back(event);
            continue;
        }
        if (event.kind == ScriptedEvent::kNetServer || event.kind == ScriptedEvent::kNetConnect)
        {
            // net-server PORT MAXCONN [PASSWORD] / net-connect HOST PORT [PASSWORD]
            const bool server = event.kind == ScriptedEvent::kNetServer;
            long long port = 0, connections = 0;
            if (parts.size() != 4 && parts.size() != 5)
            {
                error = where + (server ? "the event is 'net-server PORT MAXCONN [PASSWORD]'" : "the event is 'net-connect HOST PORT [PASSWORD]'");
                return false;
            }
            // The two forms put the port in different places: word 2 after net-server, word 3
            // after net-connect, where the host comes first. Port 0 is accepted here, unlike in
            // the proxy and NAT lines.
            if (!ParseNumber(parts[server ? 2 : 3], 0, 65535, port))
            {
                error = where + "the port must be a number from 0 to 65535";
                return false;
            }
            // Only the server form has a connection count. For net-connect the parse is skipped
            // and maxConnections is stored as 0.
            if (server && !ParseNumber(parts[3], 0, 4096, connections))
            {
                error = where + "the connection count must be a number from 0 to 4096";
                return false;
            }
            event.port = static_cast<int>(port);
            event.maxConnections = static_cast<int>(connections);
            if (!server)
                event.host = parts[2];
            if (parts.size() == 5)
                event.password = parts[4];
            events.push_back(event);
            continue;
        }
        if (event.kind == ScriptedEvent::kNetUseProxy || event.kind == ScriptedEvent::kNetNat)
        {
            // net-use-proxy HOST PORT [PASSWORD] / net-nat HOST PORT
            const bool proxy = event.kind == ScriptedEvent::kNetUseProxy;
            long long port = 0;
            // A fifth word, the password, is allowed only for the proxy. Being a single word, a
            // password can't contain spaces.
            if (parts.size() != 4 && !(proxy && parts.size() == 5))
            {
                error = where + (proxy ? "the event is 'net-use-proxy HOST PORT [PASSWORD]'" : "the event is 'net-nat HOST PORT'");
                return false;
            }
            if (!ParseNumber(parts[3], 1, 65535, port))
            {
                error = where + "the port must be a number from 1 to 65535";
                return false;
            }
            event.host = parts[2];
            event.port = static_cast<int>(port);
            if (parts.size() == 5)
                event.password = parts[4];
            events.push_back(event);
            continue;
        }
        if (event.kind == ScriptedEvent::kNetRegister || event.kind == ScriptedEvent::kNetQuery || event.kind == ScriptedEvent::kNetTest)
        {
            // net-register TYPE NAME COMMENT... / net-query TYPE / net-test MODE
            const bool registration = event.kind == ScriptedEvent::kNetRegister;
            // Registration needs at least one comment word after its type and name, hence five or
            // more words; the other two take exactly one argument.
            if (registration ? parts.size() < 5 : parts.size() != 3)
            {
                error = where + (registration ? "the event is 'net-register TYPE NAME COMMENT'"
                                              : event.kind == ScriptedEvent::kNetQuery ? "the event is 'net-query TYPE'" : "the event is 'net-test MODE'");
                return false;
            }
            if (event.kind == ScriptedEvent::kNetTest)
            {
                long long mode = 0;
                if (!ParseNumber(parts[2], 0, 255, mode))
                {
                    error = where + "the test mode must be a number from 0 to 255";
                    return false;
                }
                event.testMode = static_cast<int>(mode);
            }
            else
                event.gameType = parts[2];
            if (registration)
            {
                event.gameName = parts[3];
                // The comment is the rest of the line, so it may contain spaces, while the type
                // and the game name are one word each.
                for (size_t i = 4; i < parts.size(); ++i)
                    event.comment += (i > 4 ? " " : "") + parts[i];
            }
            events.push_back(event);
            continue;
        }
        if (event.kind == ScriptedEvent::kControllerButton)
        {
            // controller N button NAME down|up / controller N axis NAME V
            const bool axis = parts.size() == 6 && parts[3] == "axis";
            const bool button = parts.size() == 6 && parts[3] == "button";
            if (!axis && !button)
            {
                error = where + "a controller line is 'controller N button NAME down|up' or 'controller N axis NAME V'";
                return false;
            }
            std::string why;
            if (!ParseControllerNumber(parts[2], event, why))
            {
                error = where + why;
                return false;
            }
            if (button)
            {
                const auto& names = ScriptedEvent::kControllerButtons;
                const auto found = std::find_if(std::begin(names), std::end(names), [&](const char* n) { return parts[4] == n; });
                if (found == std::end(names))
                {
                    error = where + "unknown controller button '" + EchoEventLine(parts[4]) + "'";
                    return false;
                }
                if (parts[5] != "down" && parts[5] != "up")
                {
                    error = where + "a controller button is down or up";
                    return false;
                }
                // Index into kControllerButtons. The axis branch stores an index into
                // kControllerAxes in the same field, so control can be read only together with
                // kind.
                event.control = static_cast<int>(found - std::begin(names));
                event.down = parts[5] == "down";
            }
            else
            {
                // The table gives every controller line the button kind, so an axis line has to be
                // changed before it is stored.
                event.kind = ScriptedEvent::kControllerAxis;
                const auto& names = ScriptedEvent::kControllerAxes;
                const auto found = std::find_if(std::begin(names), std::end(names), [&](const char* n) { return parts[4] == n; });
                if (found == std::end(names))
                {
                    error = where + "unknown controller axis '" + EchoEventLine(parts[4]) + "'";
                    return false;
                }
                // ParseCoordinate has already refused non-finite values, so the two comparisons
                // decide the range fully. -1 and 1 themselves are accepted.
                if (!ParseCoordinate(parts[5], event.values[0]) || event.values[0] < -1.0 || event.values[0] > 1.0)
                {
                    error = where + "a controller axis value is a number from -1 to 1";
                    return false;
                }
                event.control = static_cast<int>(found - std::begin(names));
            }
            events.push_back(event);
            continue;
        }
        if (event.kind == ScriptedEvent::kText || event.kind == ScriptedEvent::kAccel || event.kind == ScriptedEvent::kLocation ||
            event.kind == ScriptedEvent::kHeading || event.kind == ScriptedEvent::kControllerConnect ||
            event.kind == ScriptedEvent::kControllerDisconnect)
        {
            // The helper's message has no line prefix, so it goes to a separate string and is
            // joined to where on failure.
            std::string why;
            if (!ParseInputEvent(parts, event, why))
            {
                error = where + why;
                return false;
            }
            events.push_back(event);
            continue;
        }
        if (event.kind == ScriptedEvent::kAd)
        {
            std::string why;
            if (!ParseAdEvent(parts, event, why))
            {
                error = where + why;
                return false;
            }
            events.push_back(event);
            continue;
        }
        if (event.kind == ScriptedEvent::kLocalNotification || event.kind == ScriptedEvent::kRemoteNotification ||
            event.kind == ScriptedEvent::kDeviceToken || event.kind == ScriptedEvent::kRegisterFailed)
        {
            std::string why;
            if (!ParseNotificationEvent(parts, event, why))
            {
                error = where + why;
                return false;
            }
            events.push_back(event);
            continue;
        }
        if (event.kind == ScriptedEvent::kMessage)
        {
            std::string why;
            if (!ParseMessage(parts, event, why))
            {
                error = where + why;
                return false;
            }
            events.push_back(event);
            continue;
        }
        // Only kinds without a branch of their own get this far, and they have either one argument
        // or none. From here on parts[2] exists for every kind that takes an argument.
        if (parts.size() != (name->takesArgument ? 3u : 2u))
        {
            error = where + (name->takesArgument ? "the event needs one argument" : "the event takes no argument");
            return false;
        }
        if (event.kind == ScriptedEvent::kOrient)
        {
            long long o = 0;
            if (!ParseNumber(parts[2], 1, 4, o))
            {
                error = where + "the orientation must be 1 to 4";
                return false;
            }
            event.orientation = static_cast<int>(o);
        }
        else if (event.kind == ScriptedEvent::kDisplayDisconnect)
        {
            long long index = 0;
            // Index 0 is refused because the main display can't be disconnected.
            if (!ParseNumber(parts[2], 1, 1000000, index))
            {
                error = where + "the display index must be a number from 1 (the main display stays)";
                return false;
            }
            event.displayIndex = static_cast<int>(index);
        }
        else if (event.kind == ScriptedEvent::kDisplayConnect && !ParseSizeText(parts[2], event.width, event.height))
        {
            error = where + "the display size must be WxH in pixels, both above 0";
            return false;
        }
        else if (event.kind == ScriptedEvent::kAwaitLevel)
        {
            long long level = 0;
            if (!ParseNumber(parts[2], 0, 65535, level))
            {
                error = where + "the level must be a build index from 0 to 65535";
                return false;
            }
            event.level = static_cast<int>(level);
            // Lines below this one go to the next segment, so their frames are ordered apart from
            // those above.
            ++segment;
        }
        events.push_back(event);
    }
    // The stable sort keeps script order for events with the same segment and frame, such as a
    // touch and a key on one frame. For "90 resign", "100 await-level 2" and "5 foreground" the
    // segments are 0, 0 and 1, so frame 5 stays last despite its lower number.
    std::stable_sort(events.begin(), events.end(), [](const ScriptedEvent& a, const ScriptedEvent& b) {
        return a.segment != b.segment ? a.segment < b.segment : a.frame < b.frame;
    });
    return true;
}

// Gives code outside this file the same escaping and 80-character limit, as EchoEventLine itself
// has internal linkage.
std::string EchoScriptedEventText(const std::string& text)
{
    return EchoEventLine(text);
}

// Reads and parses in one call. If the read fails, events is left as it was; if parsing fails, it
// has already been cleared and may hold part of the script.
bool LoadScriptedEvents(const std::string& path, std::vector<ScriptedEvent>& events, std::string& error)
{
    std::string text;
    const PlatformFileReadResult read = PalvoReadRegularFile(path, kMaxEventsFileBytes, text);
    if (!read.ok)
    {
        error = "cannot read the events file '" + path + "': " + read.reason;
        return false;
    }
    if (!ParseScriptedEvents(text, events, error))
    {
        // The right side is built in full before the assignment, so the parser's message is kept
        // and gains the path in front.
        error = path + ": " + error;
        return false;
    }
    return true;
}
