// Feeds arbitrary text to the type-name parser, whole and partial, with and without an assembly
// part. Nothing may read outside the text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "libkovra/vm/TypeName.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of exactly the given bytes, so a read past the end is caught.
    std::string text(reinterpret_cast<const char*>(data), size);
    for (int mode = 0; mode < 4; ++mode)
    {
        kovra::vm::TypeNameParseInfo info;
        kovra::vm::TypeNameParser parser(&info, std::string_view(text.data(), text.size()), (mode & 1) != 0);
        if (parser.Parse((mode & 2) != 0) && parser.Position() > size) __builtin_trap();
    }
    return 0;
}
