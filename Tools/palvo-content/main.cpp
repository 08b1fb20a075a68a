#include <cstdio>
#include <cstring>

int RunDumpCommand(int argc, char** argv);

namespace
{
int Usage()
{
    std::fprintf(stderr, "usage: palvo-content <command> [arguments]\ncommands:\n  dump FILE   print a serialized file as text\n");
    return 2;
}
}

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    if (std::strcmp(argv[1], "dump") == 0)
        return RunDumpCommand(argc - 1, argv + 1);
    return Usage();
}
