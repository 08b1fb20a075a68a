// kovra-symbolmap EXECUTABLE OUTPUT: writes the symbol map of the executable's functions, which the
// runtime's stack walk uses to tell managed frames from the native ones between them.
#include <cstdio>
#include <fstream>

#include "Tools/kovra-symbolmap/SymbolMap.h"

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: kovra-symbolmap EXECUTABLE OUTPUT\n");
        return 2;
    }
    std::vector<kovra::symbolmap::Extent> extents;
    std::string error;
    if (!kovra::symbolmap::ReadFunctionExtents(argv[1], extents, error))
    {
        std::fprintf(stderr, "kovra-symbolmap: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    std::vector<uint8_t> bytes = kovra::symbolmap::Encode(extents);
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out)
    {
        std::fprintf(stderr, "kovra-symbolmap: %s: cannot write\n", argv[2]);
        return 1;
    }
    return 0;
}
