#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <lz4.h>
#include <memory>
#include <string>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include "Benchmarks/Common/RatioReport.h"
#include "Platform/System/PlatformSystem.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Archive/ArchiveFileSystem.h"
#include "Runtime/Archive/ArchiveStorageReader.h"
#include "Runtime/Archive/ArchiveStorageWriter.h"
#include "Runtime/Compression/Compression.h"
#include "Runtime/Core/MainThread.h"

// Reading every node of a large LZ4 archive through the archive file system, against liblz4
// decoding the same blocks straight from memory, and against reading the same bytes from a plain
// uncompressed file. The ratios of the medians are printed at the end.

namespace
{
constexpr uint32_t kBlockSize = 128 * 1024;
constexpr size_t kNodeCount = 64;
constexpr size_t kNodeSize = 1024 * 1024 + 12345;

struct Setup
{
    std::string folder;
    std::string archive;
    std::string plain;
    std::vector<std::string> nodes;
    uint64_t total = 0;
    // The archive's blocks as stored, for the raw decoder.
    std::vector<std::vector<char>> blocks;
    std::vector<uint32_t> blockSizes;

    Setup()
    {
        char pattern[] = "/tmp/palvo-archive-bench-XXXXXX";
        folder = mkdtemp(pattern);
        archive = folder + "/data.palvo3d";
        plain = folder + "/plain.bin";
        std::vector<uint8_t> data(kNodeCount * kNodeSize);
        // Text-like bytes: repeated words with a changing counter, so LZ4 has work to do.
        uint32_t state = 12345;
        for (size_t i = 0; i < data.size(); ++i)
        {
            if (i % 64 == 0)
                state = state * 1103515245u + 12345u;
            data[i] = static_cast<uint8_t>("palvo archive benchmark "[(i + (state >> 16) % 7) % 24]);
        }
        FILE* out = std::fopen(plain.c_str(), "wb");
        std::fwrite(data.data(), 1, data.size(), out);
        std::fclose(out);

        ArchiveStorageWriter writer;
        writer.Open(archive.c_str(), true, false);
        writer.BeginBlock(false, kCompressionLz4, 1, kBlockSize);
        writer.AddData(data.data(), data.size());
        for (size_t i = 0; i < kNodeCount; ++i)
        {
            nodes.push_back("node" + std::to_string(i));
            writer.AddNode(nodes.back().c_str(), 0, i * kNodeSize, kNodeSize);
        }
        writer.Finish(nullptr);
        total = data.size();

        ArchiveStorageReader* reader = PALVO_NEW(ArchiveStorageReader, kMemFile);
        reader->Open(archive.c_str());
        FILE* in = std::fopen(archive.c_str(), "rb");
        for (size_t i = 0; i < reader->GetBlocks().size(); ++i)
        {
            const ArchiveBlockInfo& block = reader->GetBlocks()[i];
            std::vector<char> bytes(block.compressedSize);
            std::fseek(in, static_cast<long>(reader->GetDataOffset() + reader->GetCompressedStart(i)), SEEK_SET);
            if (std::fread(bytes.data(), 1, bytes.size(), in) != bytes.size())
                std::abort();
            blocks.push_back(std::move(bytes));
            blockSizes.push_back(block.uncompressedSize);
        }
        std::fclose(in);
        reader->Release();
    }
    ~Setup()
    {
        std::remove(archive.c_str());
        std::remove(plain.c_str());
        rmdir(folder.c_str());
    }
};

Setup& GetSetup()
{
    static Setup setup;
    return setup;
}

void Record(benchmark::State& state)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * GetSetup().total));
}

uint64_t ReadAllNodes(ArchiveFileSystem& fs, std::vector<char>& buffer)
{
    Setup& setup = GetSetup();
    uint64_t sum = 0;
    for (const std::string& name : setup.nodes)
    {
        FileEntry entry((setup.folder + "/" + name).c_str());
        fs.AttachEntry(entry);
        fs.Open(entry, kReadPermission, 0);
        uint64_t read = 0;
        while (fs.Read(entry, buffer.size(), buffer.data(), &read) && read > 0)
            sum += read;
        fs.Close(entry);
    }
    return sum;
}

// A freshly mounted archive each time: every block is read and decoded once.
// A fresh file system with the archive mounted, untimed before each of our side's reads: no
// block of it is cached yet.
void MountFresh(std::unique_ptr<ArchiveFileSystem>& fs, const Setup& setup)
{
    fs.reset();
    fs = std::make_unique<ArchiveFileSystem>(setup.folder.c_str());
    fs->MountArchive(setup.archive.c_str());
}

void BM_ArchiveFileSystemReadAllNodes(benchmark::State& state)
{
    Setup& setup = GetSetup();
    std::vector<char> buffer(64 * 1024);
    for (auto _ : state)
    {
        // Mounting (header and directory) and unmounting are not the read being measured.
        state.PauseTiming();
        auto fs = std::make_unique<ArchiveFileSystem>(setup.folder.c_str());
        fs->MountArchive(setup.archive.c_str());
        state.ResumeTiming();
        benchmark::DoNotOptimize(ReadAllNodes(*fs, buffer));
        state.PauseTiming();
        fs.reset();
        state.ResumeTiming();
    }
    Record(state);
}

// The fresh read and the raw decode taking turns inside one run, so that both meet the same
// machine: run apart, a change of load between the two benchmarks moved the ratio by 0.2. A fresh
// mount comes before each fresh read, untimed; the last one goes before the next is made. The
// counters are the median of each side.
void BM_FreshReadBesideLz4(benchmark::State& state)
{
    Setup& setup = GetSetup();
    std::vector<char> buffer(64 * 1024);
    std::vector<char> out(kBlockSize);
    std::unique_ptr<ArchiveFileSystem> fs;
    bool complete = true;
    std::vector<double> wall[2];
    BenchRatios::TakeTurns(
        state, wall, nullptr,
        [&](int side) {
            if (side == 0)
                MountFresh(fs, setup);
        },
        [&](int side) {
            if (side == 0)
            {
                complete = ReadAllNodes(*fs, buffer) == setup.total && complete;
                return;
            }
            uint64_t sum = 0;
            for (size_t i = 0; i < setup.blocks.size(); ++i)
            {
                const std::vector<char>& block = setup.blocks[i];
                if (block.size() == setup.blockSizes[i])
                {
                    std::memcpy(out.data(), block.data(), block.size());
                    sum += block.size();
                }
                else
                    sum += static_cast<uint64_t>(LZ4_decompress_safe(block.data(), out.data(), static_cast<int>(block.size()),
                                                                     static_cast<int>(out.size())));
            }
            complete = sum == setup.total && complete;
            benchmark::DoNotOptimize(out.data());
        });
    fs.reset();
    if (!complete)
        state.SkipWithError("a side did not produce every byte");
    static const char* const kSides[2] = {"fresh", "lz4"};
    BenchRatios::SetSideCounters(state, wall, nullptr, kSides, "ms", 1e3);
}

// The same archive read again through the same mount, quicker than the half second for which
// every decoded block is kept: each block comes from the cache.
void BM_ArchiveFileSystemReadAllNodesCached(benchmark::State& state)
{
    Setup& setup = GetSetup();
    std::vector<char> buffer(64 * 1024);
    ArchiveFileSystem fs(setup.folder.c_str());
    fs.MountArchive(setup.archive.c_str());
    // Decoded once before timing, so that no timed pass pays for the first decoding.
    benchmark::DoNotOptimize(ReadAllNodes(fs, buffer));
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadAllNodes(fs, buffer));
    Record(state);
}

// The whole data space read again through plain reader reads (no node files), whose decoded
// blocks the reader keeps: every block comes from the cache.
void BM_ArchiveReaderReadAllCached(benchmark::State& state)
{
    Setup& setup = GetSetup();
    std::vector<char> buffer(64 * 1024);
    ArchiveStorageReader* reader = PALVO_NEW(ArchiveStorageReader, kMemFile);
    reader->Open(setup.archive.c_str());
    auto readAll = [&] {
        uint64_t sum = 0;
        uint64_t read = 0;
        for (uint64_t at = 0; at < setup.total; at += read)
        {
            if (!reader->Read(at, buffer.size(), buffer.data(), &read) || read == 0)
                std::abort();
            sum += read;
        }
        return sum;
    };
    benchmark::DoNotOptimize(readAll());
    for (auto _ : state)
        benchmark::DoNotOptimize(readAll());
    Record(state);
    reader->Release();
}

void BM_Lz4RawBlockDecompression(benchmark::State& state)
{
    Setup& setup = GetSetup();
    std::vector<char> out(kBlockSize);
    for (auto _ : state)
    {
        uint64_t sum = 0;
        for (size_t i = 0; i < setup.blocks.size(); ++i)
        {
            const std::vector<char>& block = setup.blocks[i];
            if (block.size() == setup.blockSizes[i])
            {
                std::memcpy(out.data(), block.data(), block.size());
                sum += block.size();
            }
            else
                sum += static_cast<uint64_t>(LZ4_decompress_safe(block.data(), out.data(), static_cast<int>(block.size()),
                                                                 static_cast<int>(out.size())));
        }
        benchmark::DoNotOptimize(sum);
    }
    Record(state);
}

// The hand-written fresh read's pieces, each a step that every fresh read of the archive must take.
enum HandSteps
{
    kHandRead = 1,     // each block's compressed bytes read from the archive file
    kHandDecode = 2,   // decoded into memory of its own (decoded blocks are kept, so they cannot share one buffer)
    kHandCopy = 4,     // copied out in the node reads' 64 KiB pieces
};

// The hand-written read's memory and file, made once per benchmark.
struct HandRead
{
    std::vector<uint64_t> fileOffsets;
    size_t keptSize = 0;
    uint8_t* kept = nullptr;
    std::vector<char> input = std::vector<char>(kBlockSize * 2);
    std::vector<char> buffer = std::vector<char>(64 * 1024);
    int fd = -1;

    HandRead()
    {
        Setup& setup = GetSetup();
        ArchiveStorageReader* reader = PALVO_NEW(ArchiveStorageReader, kMemFile);
        reader->Open(setup.archive.c_str());
        for (size_t i = 0; i < setup.blocks.size(); ++i)
            fileOffsets.push_back(reader->GetDataOffset() + reader->GetCompressedStart(i));
        reader->Release();
        keptSize = (setup.blocks.size() * kBlockSize + PalvoLargePageSize() - 1) / PalvoLargePageSize() * PalvoLargePageSize();
        kept = static_cast<uint8_t*>(PalvoAllocateLargePages(keptSize));
        std::memset(kept, 0, keptSize);
        fd = open(setup.archive.c_str(), O_RDONLY);
    }
    ~HandRead()
    {
        close(fd);
        PalvoFreeLargePages(kept, keptSize);
    }

    // The bytes copied out.
    uint64_t Run(int steps)
    {
        Setup& setup = GetSetup();
        uint64_t sum = 0;
        for (size_t i = 0; i < setup.blocks.size(); ++i)
        {
            const size_t size = setup.blocks[i].size();
            if ((steps & kHandRead) != 0 && pread(fd, input.data(), size, static_cast<off_t>(fileOffsets[i])) != static_cast<ssize_t>(size))
                std::abort();
            char* decoded = reinterpret_cast<char*>(kept + i * kBlockSize);
            int produced = static_cast<int>(setup.blockSizes[i]);
            if ((steps & kHandDecode) != 0)
            {
                if (size == setup.blockSizes[i])
                    std::memcpy(decoded, input.data(), size);
                else
                    produced = LZ4_decompress_safe(input.data(), decoded, static_cast<int>(size), static_cast<int>(kBlockSize));
            }
            if ((steps & kHandCopy) != 0)
            {
                for (int at = 0; at < produced; at += static_cast<int>(buffer.size()))
                {
                    const size_t n = std::min<size_t>(buffer.size(), static_cast<size_t>(produced - at));
                    std::memcpy(buffer.data(), decoded + at, n);
                    sum += n;
                }
            }
            benchmark::DoNotOptimize(input.data());
            benchmark::DoNotOptimize(buffer.data());
        }
        return sum;
    }
};

void RunHandSteps(benchmark::State& state, int steps)
{
    HandRead hand;
    for (auto _ : state)
        benchmark::DoNotOptimize(hand.Run(steps));
    Record(state);
}

// The fresh read and the hand-written floor of the same work taking turns (a fresh mount before
// each fresh read, untimed): what the reader adds to the least a fresh read must do.
void BM_FreshReadBesideHandRead(benchmark::State& state)
{
    Setup& setup = GetSetup();
    std::vector<char> buffer(64 * 1024);
    std::unique_ptr<ArchiveFileSystem> fs;
    HandRead hand;
    bool complete = true;
    std::vector<double> wall[2];
    BenchRatios::TakeTurns(
        state, wall, nullptr,
        [&](int side) {
            if (side == 0)
                MountFresh(fs, setup);
        },
        [&](int side) {
            if (side == 0)
                complete = ReadAllNodes(*fs, buffer) == setup.total && complete;
            else
                complete = hand.Run(kHandRead | kHandDecode | kHandCopy) == setup.total && complete;
        });
    fs.reset();
    if (!complete)
        state.SkipWithError("a side did not produce every byte");
    static const char* const kSides[2] = {"fresh", "hand"};
    BenchRatios::SetSideCounters(state, wall, nullptr, kSides, "ms", 1e3);
}

// The least a fresh read must do, written by hand: all three steps.
void BM_HandReadDecodeKeepCopy(benchmark::State& state)
{
    RunHandSteps(state, kHandRead | kHandDecode | kHandCopy);
}

// Without the copy out, and the read alone: what each step adds to the decoding.
void BM_HandReadDecodeKeep(benchmark::State& state)
{
    RunHandSteps(state, kHandRead | kHandDecode);
}

void BM_HandReadCompressed(benchmark::State& state)
{
    RunHandSteps(state, kHandRead);
}

void BM_PlainFileRead(benchmark::State& state)
{
    Setup& setup = GetSetup();
    std::vector<char> buffer(64 * 1024);
    for (auto _ : state)
    {
        uint64_t sum = 0;
        FILE* in = std::fopen(setup.plain.c_str(), "rb");
        size_t n;
        while ((n = std::fread(buffer.data(), 1, buffer.size(), in)) > 0)
            sum += n;
        std::fclose(in);
        benchmark::DoNotOptimize(sum);
    }
    Record(state);
}

BENCHMARK(BM_ArchiveFileSystemReadAllNodes)->Unit(benchmark::kMillisecond);
// 8 pairs a repetition, whatever the minimum time asked: about 0.2 s.
BENCHMARK(BM_FreshReadBesideLz4)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);
BENCHMARK(BM_FreshReadBesideHandRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);
BENCHMARK(BM_ArchiveFileSystemReadAllNodesCached)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArchiveReaderReadAllCached)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lz4RawBlockDecompression)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HandReadDecodeKeepCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HandReadDecodeKeep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HandReadCompressed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainFileRead)->Unit(benchmark::kMillisecond);

}

int main(int argc, char** argv)
{
    // The engine reads archives with its memory set up (its default allocator, not the start-up
    // heap behind every label before that).
    SetCurrentThreadAsMainThread();
    InitializeMainThreadMemory();
    return BenchRatios::RunAndPrintRatios(
        argc, argv,
        {{"fresh archive read / raw liblz4 decode of the same blocks", "BM_FreshReadBesideLz4", "BM_FreshReadBesideLz4", "<= 1.5", "fresh_ms",
          "lz4_ms"},
         {"fresh archive read / plain file read", "BM_ArchiveFileSystemReadAllNodes", "BM_PlainFileRead", "report"},
         {"hand-written read, decode into kept blocks and copy out / raw liblz4 decode of the same blocks", "BM_HandReadDecodeKeepCopy",
          "BM_Lz4RawBlockDecompression", "report"},
         {"hand-written read and decode into kept blocks, no copy out / raw liblz4 decode of the same blocks", "BM_HandReadDecodeKeep",
          "BM_Lz4RawBlockDecompression", "report"},
         {"hand-written read of the compressed blocks alone / raw liblz4 decode of the same blocks", "BM_HandReadCompressed",
          "BM_Lz4RawBlockDecompression", "report"},
         {"fresh archive read / hand-written read, decode into kept blocks and copy out", "BM_ArchiveFileSystemReadAllNodes",
          "BM_HandReadDecodeKeepCopy", "report"},
         {"fresh archive read / hand-written read, decode into kept blocks and copy out, taking turns", "BM_FreshReadBesideHandRead",
          "BM_FreshReadBesideHandRead", "report", "fresh_ms", "hand_ms"},
         {"cached archive read / plain file read", "BM_ArchiveFileSystemReadAllNodesCached", "BM_PlainFileRead", "<= 1.1"},
         {"cached blocks read by plain reader reads / plain file read", "BM_ArchiveReaderReadAllCached", "BM_PlainFileRead", "report"}});
}
