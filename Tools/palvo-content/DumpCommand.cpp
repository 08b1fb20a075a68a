#include <cstdio>
#include <memory>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Tools/ContentLib/SerializedFileDump.h"
#include "Tools/palvo-content/Commands.h"

// palvo-content dump FILE: prints the file's header, types with their trees, objects, script
// references and externals.
int RunDumpCommand(const std::vector<std::string>& arguments)
{
    if (arguments.size() != 1)
    {
        std::fprintf(stderr, "usage: palvo-content dump FILE\n");
        return 2;
    }
    SerializedFile* file = new SerializedFile();
    int result = file->Open(arguments[0], ResourceImageSlots(), 7168, 0, 0);
    if (result != kSerializedFileOpened)
    {
        std::fprintf(stderr, "%s: %s (open result %d)\n", arguments[0].c_str(),
                     result == kSerializedFileTooNew ? "the format version is newer than this tool reads" : "not a readable serialized file",
                     result);
        file->Release();
        return 1;
    }
    std::string text = DumpSerializedFile(*file);
    std::fwrite(text.data(), 1, text.size(), stdout);
    file->Release();
    return 0;
}
