// An archive as a download delivers it: the stream converter is fed the bytes in chunks of sizes
// the input picks (1 byte to 64 KiB), recompressing into a memory file, and the reader then opens
// what the converter wrote and reads its nodes. Both must stay inside their buffers and end,
// whatever the bytes say.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Archive/ArchiveStorageConverter.h"
#include "Runtime/Archive/ArchiveStorageReader.h"
#include "Runtime/Compression/Compression.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace
{
const char kStreamOutputPath[] = "mem:/fuzz-download.palvo3d";

struct StreamListener : IArchiveStorageConverterListener
{
    uint32_t compression = kCompressionLz4;
    bool OnHeaderRead(ArchiveStorageConverter& converter, ArchiveStorageReader&) override
    {
        return converter.OpenOutput(kStreamOutputPath, compression, 16 * 1024);
    }
    bool OnNodeListReady(ArchiveStorageConverter&, ArchiveStorageReader&) override { return true; }
};

// Chunk sizes from a small generator seeded by the input, so a run is repeatable.
struct ChunkSizes
{
    uint32_t state;
    size_t Next()
    {
        state = state * 1103515245u + 12345u;
        const uint32_t pick = state >> 16;
        // Mostly small chunks, at times whole input blocks.
        return (pick & 3) == 0 ? 1 + (pick >> 2) % 65536 : 1 + (pick >> 2) % 300;
    }
};

void ReadWhatWasWritten()
{
    ArchiveStorageReader* reader = PALVO_NEW(ArchiveStorageReader, kMemFile);
    if (reader->Open(kStreamOutputPath) == 0)
    {
        uint8_t buffer[4096];
        uint64_t count = 0;
        for (const ArchiveNode& node : reader->GetNodes())
            if (node.size > 0)
                reader->Read(node.offset, node.size < sizeof(buffer) ? node.size : sizeof(buffer), buffer, &count);
    }
    reader->Release();
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetLogPreprocessCallback([](const std::string&, std::string&, std::string&, int, std::string&, int&, int, int) {});
    GetFileSystem().MountMemoryFileSystem();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    // Byte 0: the chunk generator's seed and the output's compression; the rest is the stream.
    ChunkSizes chunks{data[0] * 2654435761u + 1};
    StreamListener listener;
    listener.compression = (data[0] & 0x80) != 0 ? kCompressionNone : kCompressionLz4;
    ++data;
    --size;
    // The converter reads its input through memory it owns: a copy of exactly the bytes.
    std::vector<uint8_t> copy(data, data + size);
    bool finished = false;
    {
        ArchiveStorageConverter converter(&listener, false);
        bool failed = false;
        for (size_t at = 0; at < copy.size() && !failed;)
        {
            const size_t want = chunks.Next();
            const size_t n = want < copy.size() - at ? want : copy.size() - at;
            failed = converter.Feed(copy.data() + at, n) < 0;
            at += n;
        }
        uint32_t crc = 0;
        finished = !failed && converter.Finish(&crc);
    }
    if (finished)
        ReadWhatWasWritten();
    DeleteFileOrDirectory(kStreamOutputPath);
    return 0;
}
