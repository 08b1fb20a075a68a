#include "Platform/Application/ScriptedEvents.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <sstream>

namespace
{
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
};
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
        const std::string where = "line " + std::to_string(number) + " '" + line + "': ";
        ScriptedEvent event;
        long long frame = 0;
        if (!ParseNumber(parts[0], 0, INT64_MAX, frame))
        {
            error = where + "the frame must be a number from 0";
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
    FILE* f = std::fopen(path.c_str(), "rb");
    bool ok = f != nullptr;
    if (ok)
    {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0)
            text.append(buffer, n);
        // A folder opens but cannot be read.
        ok = !std::ferror(f);
        std::fclose(f);
    }
    if (!ok)
    {
        error = "cannot read the events file '" + path + "'";
        return false;
    }
    if (!ParseScriptedEvents(text, events, error))
    {
        error = path + ": " + error;
        return false;
    }
    return true;
}
