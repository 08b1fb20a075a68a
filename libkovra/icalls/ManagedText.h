#pragma once
// A managed string's code units as the runtime's record holds them (the generated layout names
// only the first).
#include "libkovra/metadata/Records.h"

namespace kovra::icalls
{
template <typename ManagedString>
inline char16_t* CharsOf(ManagedString* s)
{
    return reinterpret_cast<KovraString*>(s)->chars;
}
}
