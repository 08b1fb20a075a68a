#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Core/InitCleanup.h"
#include "Tools/palvo-content/Commands.h"

// The content tool: writes the data the player reads. One command per file.
namespace
{
struct CommandRow
{
    const char* name;
    ContentCommand run;
    const char* usage;
};

const CommandRow kCommands[] = {
    {"build", RunBuildCommand,
     "build --out DIR [--pack] [--without CLASS]...\n"
     "                        write the sample bundle into DIR/Data (--pack: as \"data.palvo3d\";\n"
     "                        --without, for tests: leave out the objects of a class)"},
    {"pack", RunPackCommand, "pack DIR --out FILE   write a folder into a \"PalvoFS\" archive"},
    {"dump", RunDumpCommand, "dump FILE             print a serialized file as text"},
};

int Usage()
{
    std::fprintf(stderr, "usage: palvo-content COMMAND [arguments]\ncommands:\n");
    for (const CommandRow& row : kCommands)
        std::fprintf(stderr, "  %s\n", row.usage);
    return 2;
}
}

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    // Class names and transfer functions come from the engine's own class registry.
    RunInitCallbacks();
    RegisterAllClasses();
    const std::vector<std::string> arguments(argv + 2, argv + argc);
    for (const CommandRow& row : kCommands)
        if (std::strcmp(argv[1], row.name) == 0)
            return row.run(arguments);
    std::fprintf(stderr, "palvo-content: unknown command '%s'\n", argv[1]);
    return Usage();
}
