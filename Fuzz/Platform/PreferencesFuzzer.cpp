// The preferences file from any text. What the parser accepts is written again and must read back
// the same: a store that could not be read after it was written would be lost.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "Platform/System/PlatformUserDefaults.h"

namespace
{
bool SameStoredValue(const PlatformDefaultsValue& a, const PlatformDefaultsValue& b)
{
    if (a.kind != b.kind || a.typeCode != b.typeCode)
        return false;
    switch (a.kind)
    {
        case PlatformDefaultsValue::kString: return a.text == b.text;
        case PlatformDefaultsValue::kInteger: return a.integer == b.integer;
        case PlatformDefaultsValue::kReal: return (std::isnan(a.real) && std::isnan(b.real)) || a.real == b.real;
        case PlatformDefaultsValue::kNone: return true;
    }
    return false;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::map<std::string, PlatformDefaultsValue> values;
    if (!PlatformUserDefaults::Parse(text, values))
        return 0;
    std::map<std::string, PlatformDefaultsValue> again;
    if (!PlatformUserDefaults::Parse(PlatformUserDefaults::Serialize(values), again) || again.size() != values.size())
        __builtin_trap();
    for (const auto& [key, value] : values)
    {
        auto it = again.find(key);
        if (it == again.end() || !SameStoredValue(value, it->second))
            __builtin_trap();
    }
    return 0;
}
