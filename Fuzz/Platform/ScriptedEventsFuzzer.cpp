// The headless player's --events scripts from any text: the parser ends on every input, and an
// error echoes a bounded, escaped piece of the bad line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Application/ScriptedEvents.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<ScriptedEvent> events;
    std::string error;
    if (ParseScriptedEvents(text, events, error))
    {
        // Ordered by segment (the lines after each await-level), then by frame.
        for (size_t i = 1; i < events.size(); ++i)
            if (events[i].segment < events[i - 1].segment ||
                (events[i].segment == events[i - 1].segment && events[i].frame < events[i - 1].frame))
                __builtin_trap();
        return 0;
    }
    // "line N '<echo>': <reason>": the echo holds no control byte and at most 80 characters.
    const size_t open = error.find('\'');
    const size_t close = error.rfind("': ");
    if (open == std::string::npos || close == std::string::npos || close < open || close - open - 1 > 80)
        __builtin_trap();
    for (size_t i = open + 1; i < close; ++i)
        if (static_cast<unsigned char>(error[i]) < 0x20 || static_cast<unsigned char>(error[i]) >= 0x7F)
            __builtin_trap();
    return 0;
}
