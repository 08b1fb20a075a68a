/*
 * Packs the regular files of a folder into one archive, compressed with LZ4. RunPackCommand reads
 * the arguments and hands over to PackFolder, which lists the files, sorts their relative names
 * and streams each through the writer in blocks. The writer calls must keep their order: Open,
 * BeginBlock, then the data and node of each file, then Finish, which yields the CRC that is
 * printed.
 */
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "Runtime/Archive/ArchiveStorageWriter.h"
#include "Runtime/Archive/LegacyArchive.h"
#include "Runtime/Compression/Compression.h"
#include "Tools/palvo-content/Commands.h"

namespace
{
// Also the size of the read buffer, so each AddData call brings at most one block's worth.
constexpr uint32_t kPackBlockSize = 128 * 1024;
constexpr uint32_t kPackLevel = 1;
}

bool PackFolder(const std::string& folder, const std::string& archivePath)
{
    namespace fs = std::filesystem;
    std::error_code error;
    if (!fs::is_directory(folder, error))
    {
        std::fprintf(stderr, "palvo-content pack: '%s' is not a folder\n", folder.c_str());
        return false;
    }
    std::vector<std::string> files;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file())
            files.push_back(fs::relative(it->path(), folder).generic_string());
    if (error)
    {
        std::fprintf(stderr, "palvo-content pack: cannot list '%s': %s\n", folder.c_str(), error.message().c_str());
        return false;
    }
    // Directory iteration has no set order; sorting gives the same node order for the same set of
    // names.
    std::sort(files.begin(), files.end());

    ArchiveStorageWriter writer;
    if (!writer.Open(archivePath.c_str(), true, false) || !writer.BeginBlock(false, kCompressionLz4, kPackLevel, kPackBlockSize))
        return false;
    std::vector<char> buffer(kPackBlockSize);
    // Where the next file starts in the joined, uncompressed data. Files of 10, 0 and 5 bytes get
    // offsets 0, 10 and 10.
    uint64_t offset = 0;
    for (const std::string& name : files)
    {
        std::ifstream in(folder + "/" + name, std::ios::binary);
        uint64_t size = 0;
        while (in)
        {
            in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            const uint64_t n = static_cast<uint64_t>(in.gcount());
            if (n > 0 && !writer.AddData(buffer.data(), n))
                return false;
            size += n;
        }
        // Reading to the end sets eof; a stream that never opened or broke off midway has not set
        // it.
        if (!in.eof())
        {
            std::fprintf(stderr, "palvo-content pack: cannot read '%s'\n", name.c_str());
            return false;
        }
        // Chosen by the file name alone; the dump command opens only nodes with this flag as
        // serialized files.
        const uint32_t flags = IsSerializedFileExtension(name) ? static_cast<uint32_t>(kArchiveNodeSerializedFile) : 0u;
        if (!writer.AddNode(name.c_str(), flags, offset, size))
            return false;
        offset += size;
    }
    uint32_t crc = 0;
    if (!writer.Finish(&crc))
        return false;
    std::printf("Packed %zu files (%llu bytes) into %s, CRC %08x\n", files.size(), static_cast<unsigned long long>(offset),
                archivePath.c_str(), crc);
    return true;
}

int RunPackCommand(const std::vector<std::string>& arguments)
{
    std::string folder, out;
    bool extra = false;
    for (size_t i = 0; i < arguments.size(); ++i)
    {
        if (arguments[i] == "--out" && i + 1 < arguments.size())
            out = arguments[++i];
        else if (folder.empty())
            folder = arguments[i];
        else
            extra = true;
    }
    if (folder.empty() || out.empty() || extra)
    {
        std::fprintf(stderr, "usage: palvo-content pack DIR --out FILE\n");
        return 2;
    }
    return PackFolder(folder, out) ? 0 : 1;
}
