// The bundle cache's "__info" files: a cached bundle's (marker, time, names) and the cache's own
// (expiration, version, oldest), from any text. A count in the file asks for no more names than
// it holds.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Misc/BundleCache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    int32_t time = 0;
    std::vector<std::string> names;
    ParseBundleCacheInfoText(text, &time, &names);
    if (names.size() > size)
        __builtin_trap();
    ParseBundleCacheInfoText(text, &time, nullptr);
    int32_t expiration = 0;
    int32_t oldest = 0;
    ParseCacheInformationText(text, &expiration, &oldest);
    return 0;
}
