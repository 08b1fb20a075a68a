// palvo-content dump on a "PalvoFS" archive (the player's data.palvo3d): its header, block table
// and directory, then every serialized file inside dumped as a loose one is; with --extract DIR,
// the nodes written out under DIR.
#include "Tools/palvo-content/DumpArchive.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Archive/ArchiveFileSystem.h"
#include "Runtime/Archive/ArchiveFormat.h"
#include "Runtime/Archive/ArchiveStorageReader.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Tools/ContentLib/SerializedFileDump.h"

namespace
{
// The callers print the raw number beside this name, so a kind that comes out as "unknown" can
// still be told from the output.
const char* CompressionName(uint32_t kind)
{
    switch (kind)
    {
        case 0: return "none";
        case 1: return "LZMA";
        case 2: return "LZ4";
        case 3: return "LZ4HC";
        default: return "unknown";
    }
}

// Each name brings its own leading space, so the result can be appended straight after the hex
// flags: both bits set give " directory serialized-file", neither gives an empty string. Other
// bits show up only in the hex value.
std::string NodeFlags(uint32_t flags)
{
    std::string text;
    if ((flags & kArchiveNodeDirectory) != 0)
        text += " directory";
    if ((flags & kArchiveNodeSerializedFile) != 0)
        text += " serialized-file";
    return text;
}

// A node's path as a place under the extraction folder: relative, no empty, "." or ".." part, so
// that no node writes outside it.
bool IsSafeNodePath(const std::string& path)
{
    // A leading '/' has to go because joining an absolute path to the folder would drop the
    // folder. A NUL would cut the name short in a C file call, and a backslash separates folders
    // on some platforms.
    if (path.empty() || path[0] == '/' || path.find('\\') != std::string::npos || path.find('\0') != std::string::npos)
        return false;
    size_t start = 0;
    // The test is `<=` so that a trailing slash yields one last, empty part. For "a/" the second
    // pass starts at 2, the size of the path, finds an empty part and refuses it; for "a/../b" the
    // second part is "..".
    while (start <= path.size())
    {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        start = end + 1;
    }
    return true;
}

// A node whose bytes lie outside the archive's data space cannot be read.
bool NodeFits(const ArchiveStorageReader& reader, const ArchiveNode& node)
{
    // The size is compared with what remains after the offset, because offset + size could wrap
    // around in 64 bits. With a total of 100, offset 40 and size 60 fit exactly and size 61 does
    // not; the first test keeps the subtraction from going below zero.
    const uint64_t total = reader.GetUncompressedTotal();
    return node.offset <= total && node.size <= total - node.offset;
}

// Works from the tables the reader holds once Open has succeeded, so it prints entries as they are
// stored, even nodes that NodeFits would refuse later.
void PrintTables(const std::string& path, const ArchiveStorageReader& reader)
{
    const ArchiveHeader& h = reader.GetHeader();
    std::printf("archive \"%s\"\n", path.c_str());
    std::printf("header\n");
    std::printf("  signature: \"%s\"\n", h.signature.c_str());
    std::printf("  format version: %u\n", h.formatVersion);
    std::printf("  player version: \"%s\"\n", h.playerVersion.c_str());
    std::printf("  engine version: \"%s\"\n", h.engineVersion.c_str());
    std::printf("  total size: %llu\n", static_cast<unsigned long long>(h.totalSize));
    std::printf("  directory: %u bytes stored, %u bytes, compression %u (%s)\n", h.compressedDirectorySize, h.uncompressedDirectorySize,
                h.GetDirectoryCompression(), CompressionName(h.GetDirectoryCompression()));
    std::printf("  flags: 0x%x\n", h.flags);
    std::printf("  data offset: %llu\n", static_cast<unsigned long long>(reader.GetDataOffset()));
    const ArchiveBlockList& blocks = reader.GetBlocks();
    std::printf("blocks: %zu\n", blocks.size());
    for (size_t i = 0; i < blocks.size(); ++i)
        std::printf("  block %zu: %u bytes, %u stored, flags 0x%x, compression %u (%s)%s\n", i, blocks[i].uncompressedSize,
                    blocks[i].compressedSize, blocks[i].flags, blocks[i].GetCompression(), CompressionName(blocks[i].GetCompression()),
                    blocks[i].IsStreamed() ? ", streamed" : "");
    const ArchiveNodeList& nodes = reader.GetNodes();
    std::printf("nodes: %zu\n", nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i)
        std::printf("  node %zu: \"%s\" offset %llu, size %llu, flags 0x%x%s\n", i, nodes[i].path.c_str(),
                    static_cast<unsigned long long>(nodes[i].offset), static_cast<unsigned long long>(nodes[i].size), nodes[i].flags,
                    NodeFlags(nodes[i].flags).c_str());
}

// Each serialized file of the archive, opened through a file system that serves its nodes.
bool DumpSerializedNodes(ArchiveStorageReader& reader)
{
    // This prefix is both the mount point and the start of each path given to SerializedFile::Open
    // below; the two must agree for the open to reach the archive's nodes. The process ID makes
    // the name particular to this run.
    const std::string root = "/palvo-content-dump-" + std::to_string(::getpid());
    ArchiveFileSystem archive(root.c_str());
    archive.AddReader(&reader);
    GetFileSystem().Mount(&archive);
    bool fine = true;
    const ArchiveNodeList& nodes = reader.GetNodes();
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        const ArchiveNode& node = nodes[i];
        if ((node.flags & kArchiveNodeSerializedFile) == 0)
            continue;
        std::printf("\nserialized file \"%s\" (node %zu)\n", node.path.c_str(), i);
        // Checked before opening, so a bad offset or size costs one message and the loop goes on
        // to the other nodes.
        if (!NodeFits(reader, node))
        {
            std::fprintf(stderr, "palvo-content dump: node \"%s\" lies outside the archive's data\n", node.path.c_str());
            fine = false;
            continue;
        }
        // Let go through Release after both outcomes, and not until the dump text has been made
        // from it and the failure text read.
        SerializedFile* file = new SerializedFile();
        const int result = file->Open(root + "/" + node.path, ResourceImageSlots(), 7168, 0, 0);
        if (result != kSerializedFileOpened)
        {
            std::fprintf(stderr, "palvo-content dump: node \"%s\" is not a serialized file this tool reads: %s\n", node.path.c_str(),
                         file->GetOpenFailure().c_str());
            fine = false;
        }
        else
        {
            const std::string text = DumpSerializedFile(*file);
            // Written by length and not through a format string, so percent signs or NUL bytes in
            // dumped content come out unchanged.
            std::fwrite(text.data(), 1, text.size(), stdout);
        }
        file->Release();
    }
    // Undone in the reverse order of the setup: the file system is unmounted first, then gives up
    // the reader. Both must happen before `archive` goes out of scope and before DumpArchive
    // releases the reader.
    GetFileSystem().Unmount(&archive);
    archive.RemoveReader(&reader);
    return fine;
}

// A node that fails is reported and skipped while the others are still extracted; the result is
// false if any node was reported, which becomes exit code 1 in DumpArchive.
bool ExtractNodes(ArchiveStorageReader& reader, const std::string& folder)
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::create_directories(folder, error);
    if (error)
    {
        std::fprintf(stderr, "palvo-content dump: cannot create '%s': %s\n", folder.c_str(), error.message().c_str());
        return false;
    }
    bool fine = true;
    // One buffer of 1 MiB serves all nodes, so memory use does not grow with the size of a node.
    std::vector<char> buffer(1 << 20);
    for (const ArchiveNode& node : reader.GetNodes())
    {
        if (!IsSafeNodePath(node.path))
        {
            std::fprintf(stderr, "palvo-content dump: node \"%s\" is no relative path inside the folder; not extracted\n", node.path.c_str());
            fine = false;
            continue;
        }
        // Joined only after the path check, since fs::path's `/` operator would replace the folder
        // with an absolute right-hand side.
        const fs::path target = fs::path(folder) / node.path;
        if ((node.flags & kArchiveNodeDirectory) != 0)
        {
            fs::create_directories(target, error);
            continue;
        }
        if (!NodeFits(reader, node))
        {
            std::fprintf(stderr, "palvo-content dump: node \"%s\" lies outside the archive's data; not extracted\n", node.path.c_str());
            fine = false;
            continue;
        }
        // The error is not tested here: without the parent folder the stream below fails to open,
        // and that is reported as a write failure.
        fs::create_directories(target.parent_path(), error);
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        uint64_t done = 0;
        bool written = static_cast<bool>(out);
        // A node of 2,500,000 bytes takes three passes: 1,048,576 twice, then 402,848. An empty
        // node takes none and still leaves an empty file.
        while (written && done < node.size)
        {
            const uint64_t want = std::min<uint64_t>(buffer.size(), node.size - done);
            uint64_t got = 0;
            // A short read counts as a failure too, so `done` advances only by full requests.
            if (!reader.Read(node.offset + done, want, buffer.data(), &got) || got != want)
            {
                std::fprintf(stderr, "palvo-content dump: cannot read node \"%s\" at %llu\n", node.path.c_str(),
                             static_cast<unsigned long long>(done));
                written = false;
                break;
            }
            out.write(buffer.data(), static_cast<std::streamsize>(got));
            done += got;
        }
        // Closing flushes the stream, so a write error in the last buffered bytes shows in the
        // fail() test below. After a failed read the stream itself may be fine, and then only the
        // read message appears.
        out.close();
        if (!written || out.fail())
        {
            if (out.fail())
                std::fprintf(stderr, "palvo-content dump: cannot write '%s'\n", target.c_str());
            fine = false;
            continue;
        }
        std::printf("extracted \"%s\" (%llu bytes)\n", node.path.c_str(), static_cast<unsigned long long>(node.size));
    }
    return fine;
}
}

bool IsArchiveFile(const std::string& path)
{
    // One byte longer than the longest signature, so there is room for the NUL that is compared
    // with it.
    char head[kArchiveSignatureMaxLength + 1] = {};
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    const size_t read = std::fread(head, 1, sizeof(head), file);
    std::fclose(file);
    // Comparing the NUL as well keeps a longer word from matching: a file that begins "PalvoFSX"
    // is not taken for "PalvoFS". A file shorter than the signature and its NUL fails the length
    // test before memcmp.
    for (const char* signature : {kArchiveSignature, kArchiveWebSignature, kArchiveRawSignature, kArchiveLegacySignature})
    {
        const size_t length = std::strlen(signature) + 1;  // with its NUL
        if (read >= length && std::memcmp(head, signature, length) == 0)
            return true;
    }
    return false;
}

int DumpArchive(const std::string& path, const std::string& extractFolder)
{
    // Held by reference count: each way out of this function ends in Release, and the helpers only
    // borrow the reader.
    ArchiveStorageReader* reader = PALVO_NEW(ArchiveStorageReader, kMemFile);
    const int opened = reader->Open(path.c_str());
    if (opened != kArchiveReadOK)
    {
        std::fprintf(stderr, "palvo-content dump: '%s' is an archive this tool cannot read: %s\n", path.c_str(),
                     opened == kArchiveReadTruncated ? "its header and directory are cut short" : "its header or directory is damaged");
        reader->Release();
        return 1;
    }
    bool fine;
    if (!extractFolder.empty())
        fine = ExtractNodes(*reader, extractFolder);
    else
    {
        PrintTables(path, *reader);
        fine = DumpSerializedNodes(*reader);
    }
    std::fflush(stdout);
    reader->Release();
    return fine ? 0 : 1;
}
