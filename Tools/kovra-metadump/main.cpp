// kovra-metadump FILE [--check]: prints the tables of a metadata file; with --check prints the
// summary and verifies alignment, record sizes and index ranges (exit code 1 on a fault).
#include "Tools/kovra-metadump/MetadataDump.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

int main(int argc, char** argv)
{
    const char* path = nullptr;
    bool check = false;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--check") == 0) check = true;
        else if (!path && argv[i][0] != '-') path = argv[i];
        else
        {
            std::fprintf(stderr, "usage: kovra-metadump FILE [--check]\n");
            return 2;
        }
    }
    if (!path)
    {
        std::fprintf(stderr, "usage: kovra-metadump FILE [--check]\n");
        return 2;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        std::fprintf(stderr, "kovra-metadump: cannot open %s\n", path);
        return 1;
    }
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    kovra::metadump::Report report = kovra::metadump::Dump(file, !check, check);
    std::fwrite(report.text.data(), 1, report.text.size(), stdout);
    return report.errors.empty() ? 0 : 1;
}
