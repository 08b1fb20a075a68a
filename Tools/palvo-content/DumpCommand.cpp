#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/stat.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Tools/ContentLib/SerializedFileDump.h"
#include "Tools/palvo-content/Commands.h"
#include "Tools/palvo-content/DumpArchive.h"

// palvo-content dump FILE: prints the file's header, types with their trees, objects, script
// references and externals; an archive goes to DumpArchive.
int RunDumpCommand(const std::vector<std::string>& arguments)
{
    std::string extract;
    std::vector<std::string> files;
    for (size_t i = 0; i < arguments.size(); ++i)
    {
        if (arguments[i] == "--extract" && i + 1 < arguments.size())
            extract = arguments[++i];
        else
            files.push_back(arguments[i]);
    }
    if (files.size() != 1 || (arguments.size() > 1 && extract.empty()))
    {
        std::fprintf(stderr, "usage: palvo-content dump [--extract DIR] FILE\n");
        return 2;
    }
    const std::string& path = files[0];
    // A file that cannot be read is told apart from one that is not a serialized file.
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
    {
        std::fprintf(stderr, "palvo-content dump: cannot read '%s': %s\n", path.c_str(), std::strerror(errno));
        return 1;
    }
    if (S_ISDIR(st.st_mode))
    {
        std::fprintf(stderr, "palvo-content dump: '%s' is a folder, not a file\n", path.c_str());
        return 1;
    }
    if (!S_ISREG(st.st_mode))
    {
        // A FIFO would block the open below.
        std::fprintf(stderr, "palvo-content dump: '%s' is not a regular file\n", path.c_str());
        return 1;
    }
    if (FILE* probe = std::fopen(path.c_str(), "rb"))
        std::fclose(probe);
    else
    {
        std::fprintf(stderr, "palvo-content dump: cannot read '%s': %s\n", path.c_str(), std::strerror(errno));
        return 1;
    }
    if (IsArchiveFile(path))
        return DumpArchive(path, extract);
    if (!extract.empty())
    {
        std::fprintf(stderr, "palvo-content dump: '%s' is no archive: --extract takes an archive\n", path.c_str());
        return 1;
    }
    SerializedFile* file = new SerializedFile();
    const int result = file->Open(path, ResourceImageSlots(), 7168, 0, kSerializedFileAsStored);
    if (result != kSerializedFileOpened)
    {
        std::fprintf(stderr, "palvo-content dump: '%s' is not a serialized file this tool reads: %s\n", path.c_str(),
                     file->GetOpenFailure().c_str());
        file->Release();
        return 1;
    }
    std::string text = DumpSerializedFile(*file);
    std::fwrite(text.data(), 1, text.size(), stdout);
    // Damage is said after the whole dump, which shows the damaged entries as stored.
    const std::vector<std::string> damage = FindSerializedFileDamage(*file);
    for (const std::string& line : damage)
        std::fprintf(stderr, "palvo-content dump: '%s' is damaged: %s\n", path.c_str(), line.c_str());
    file->Release();
    return damage.empty() ? 0 : 1;
}
