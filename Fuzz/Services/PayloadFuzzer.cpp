// Remote-notification payloads from any bytes: the property-list reader ends on every input and
// refuses what nests too deep before the library sees it; a payload that reads becomes a record
// whose user information is a dictionary of the payload's other entries, none nested past the
// bound.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Platform/Services/PlatformNotifications.h"
#include "Platform/Services/PlatformSystemValue.h"

namespace
{
int Depth(const PlatformSystemValue& value)
{
    int deepest = 0;
    for (const PlatformSystemValue& item : value.items)
    {
        const int d = Depth(item);
        deepest = d > deepest ? d : deepest;
    }
    const bool container = value.kind == PlatformSystemValue::kDictionary || value.kind == PlatformSystemValue::kArray;
    return deepest + (container ? 1 : 0);
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    PlatformSystemValue payload;
    std::string error;
    if (!PlatformParsePayload(text, payload, error))
    {
        if (error.empty())
            __builtin_trap();
        return 0;
    }
    if (payload.kind != PlatformSystemValue::kDictionary || payload.keys.size() != payload.items.size() ||
        Depth(payload) > kPlatformSystemValueMaxDepth)
        __builtin_trap();
    const PlatformRemoteNotification record = ParseRemoteNotification(payload);
    if (record.userInfo)
    {
        if (record.userInfo->kind != PlatformSystemValue::kDictionary || record.userInfo->Find("aps") != nullptr ||
            record.userInfo->keys.size() + (payload.Find("aps") != nullptr ? 1 : 0) != payload.keys.size())
            __builtin_trap();
    }
    else if (payload.keys.size() > (payload.Find("aps") != nullptr ? 1u : 0u))
        __builtin_trap();
    return 0;
}
