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
constexpr size_t kMaxEventsFileBytes = size_t(16) << 20;
constexpr size_t kMaxEchoedLineCharacters = 80;

// A line as messages show it: control and non-ASCII bytes escaped, at most 80 characters.
std::string EchoEventLine(const std::string& line)
{
    static const char kHex[] = "0123456789abcdef";
    constexpr size_t kMark = 3;  // "..."
    std::string out;
    size_t fitsWithMark = 0;  // the longest whole-escape prefix that leaves room for the mark
    for (const char byte : line)
    {
        const unsigned char c = static_cast<unsigned char>(byte);
        if (c == '\\')
            out += "\\\\";
        else if (c == '\t')
            out += "\\t";
        else if (c < 0x20 || c >= 0x7F)
            out += std::string("\\x") + kHex[c >> 4] + kHex[c & 15];
        else
            out += static_cast<char>(c);
        if (out.size() <= kMaxEchoedLineCharacters - kMark)
            fitsWithMark = out.size();
        if (out.size() > kMaxEchoedLineCharacters)
            return out.substr(0, fitsWithMark) + "...";
    }
    return out;
}

bool ParseNumber(const std::string& text, long long low, long long high, long long& out)
{
    if (text.empty() || text[0] == '+' || text[0] == '-' || text[0] == ' ')
        return false;
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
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
    for (const char c : text)
        if (!(c == '-' || c == '+' || c == '.' || (c >= '0' && c <= '9')))
            return false;
    out = value;
    return true;
}

const char* const kTouchPhases[] = {"began", "moved", "stationary", "ended", "canceled"};

struct Name
{
    const char* text;
    ScriptedEvent::Kind kind;
    bool takesArgument;
};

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
    {"audio-device-change", ScriptedEvent::kAudioDeviceChange, false},
};

// OBJECT METHOD [int N | float F | string S...] from the words after "message".
bool ParseMessage(const std::vector<std::string>& parts, ScriptedEvent& event, std::string& error)
{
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
    errno = 0;
    char* end = nullptr;
    if (type == "int")
    {
        const long long value = std::strtoll(parts[5].c_str(), &end, 10);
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

bool ParseScriptedEvents(const std::string& text, std::vector<ScriptedEvent>& events, std::string& error)
{
    events.clear();
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line))
    {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream words(line);
        std::vector<std::string> parts;
        for (std::string word; words >> word;)
            parts.push_back(word);
        if (parts.empty() || parts[0][0] == '#')
            continue;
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
        if (event.kind == ScriptedEvent::kKey)
        {
            // Some names are two words ("left shift").
            if (parts.size() < 4u || (parts.back() != "down" && parts.back() != "up"))
            {
                error = where + "a key is 'key <name> down|up'";
                return false;
            }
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
            event.phase = static_cast<int>(phase - std::begin(kTouchPhases));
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
        events.push_back(event);
    }
    std::stable_sort(events.begin(), events.end(), [](const ScriptedEvent& a, const ScriptedEvent& b) { return a.frame < b.frame; });
    return true;
}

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
        error = path + ": " + error;
        return false;
    }
    return true;
}
