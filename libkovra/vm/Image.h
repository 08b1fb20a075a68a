#pragma once
// Images: the classes of one assembly, found by position or by namespace and name.
#include <cstdint>

#include "libkovra/vm/MetadataCache.h"

namespace kovra::vm::Image
{
    inline const char* Name(const KovraImageRecord* image) { return image->name; }
    inline uint32_t TypeCount(const KovraImageRecord* image) { return image->typeCount; }
    KovraClass* TypeAt(const KovraImageRecord* image, uint32_t position);

    // Exact, case-sensitive lookup among the image's top-level types; null when absent.
    KovraClass* ClassFromName(KovraImageRecord* image, const char* namespaze, const char* name);

    // The core library's image (set by start-up).
    const KovraImageRecord* GetCorlib();

    void ReleaseNameIndex(KovraImageRecord* image);
}
