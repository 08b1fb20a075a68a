// The game service's fixture from any text: the reader ends on every input; an error echoes a
// bounded, escaped piece of the bad line; a fixture that reads has its local player.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Platform/Services/PlatformGameService.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    GameServiceFixture fixture;
    std::string error;
    if (ParseGameServiceFixture(text, fixture, error))
    {
        if (fixture.local.id.empty())
            __builtin_trap();
        return 0;
    }
    const size_t open = error.find('\'');
    const size_t close = error.rfind("': ");
    if (open == std::string::npos)
        return 0;  // the file as a whole: no line to echo
    if (close == std::string::npos || close < open || close - open - 1 > 80)
        __builtin_trap();
    for (size_t i = open + 1; i < close; ++i)
        if (static_cast<unsigned char>(error[i]) < 0x20 || static_cast<unsigned char>(error[i]) >= 0x7F)
            __builtin_trap();
    return 0;
}
