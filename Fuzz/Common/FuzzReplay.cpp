// The main of a fuzz target outside the fuzzing build: runs the target once on every file named
// on the command line (folders: every file in them, in name order), each in a buffer of exactly
// its size so that the sanitizers see a read past its end. A finding aborts the run; an empty
// set of inputs fails it, so a seed set that went missing is noticed.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));
// A target that holds process-wide state (a started runtime) takes it down here, before the leak
// checker runs at exit.
extern "C" void PalvoFuzzReplayFinished() __attribute__((weak));

namespace
{
void CollectReplayInputs(const std::string& path, std::vector<std::string>& files)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
    {
        std::fprintf(stderr, "replay: cannot find '%s': %s\n", path.c_str(), std::strerror(errno));
        return;
    }
    if (!S_ISDIR(st.st_mode))
    {
        files.push_back(path);
        return;
    }
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(path.c_str()))
    {
        while (dirent* entry = ::readdir(dir))
            if (entry->d_name[0] != '.')
                names.push_back(entry->d_name);
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
        CollectReplayInputs(path + "/" + name, files);
}

bool ReadReplayInput(const std::string& path, std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        return false;
    bytes.clear();
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}
}

int main(int argc, char** argv)
{
    if (LLVMFuzzerInitialize != nullptr)
        LLVMFuzzerInitialize(&argc, &argv);
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i)
        CollectReplayInputs(argv[i], files);
    if (files.empty())
    {
        std::fprintf(stderr, "replay: no inputs\n");
        return 1;
    }
    std::vector<uint8_t> bytes;
    for (const std::string& file : files)
    {
        if (!ReadReplayInput(file, bytes))
        {
            std::fprintf(stderr, "replay: cannot read '%s'\n", file.c_str());
            return 1;
        }
        std::fprintf(stderr, "replay: %s (%zu bytes)\n", file.c_str(), bytes.size());
        // An exact-size copy (none at all for an empty input): the vector may hold spare
        // capacity past its end.
        std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size()]);
        if (!bytes.empty())
            std::memcpy(exact.get(), bytes.data(), bytes.size());
        LLVMFuzzerTestOneInput(exact.get(), bytes.size());
    }
    if (PalvoFuzzReplayFinished != nullptr)
        PalvoFuzzReplayFinished();
    std::printf("replayed %zu inputs\n", files.size());
    return 0;
}
