/*
 * Builds one bundle on disk and in memory, then times three ways of getting its data from a local
 * server. GetSetup creates the shared Setup on its first call; every benchmark calls it before its
 * timed loop, so building the bundle is not measured. The two streamed benchmarks request the
 * bundle under a version number through DownloadNewVersion and hand the finished request to Drop,
 * which removes the cache entry again. The curl benchmark works from the block table that Setup
 * copied out of the archive. They share the bundle cache manager's compression setting, so each
 * streamed benchmark sets it before downloading.
 */
#include <benchmark/benchmark.h>
#include <lz4.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Benchmarks/Common/RatioReport.h"
#include "Platform/Folders/PlatformFolders.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Archive/ArchiveStorageReader.h"
#include "Runtime/Archive/ArchiveStorageWriter.h"
#include "Runtime/AssetBundles/AssetBundleLoadFromStreamAsyncOperation.h"
#include "Runtime/Compression/Compression.h"
#include "Runtime/Misc/BundleCache.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/WebRequest/AssetBundleStreamDownload.h"
#include "Runtime/WebRequest/WWW.h"
#include "Tests/WebRequest/LoopbackHttpServer.h"

// POSIX leaves this declaration to the program; it is passed on so that the spawned curl runs with
// this process's environment.
extern char** environ;

// A 64 MiB bundle of LZ4 blocks served over loopback: streamed by a download into a bundle load
// that stores it in the disk cache, then decoded whole, against the command-line curl writing the
// file to disk followed by liblz4 decoding its blocks into memory. The ratios of the medians are
// printed at the end.

namespace
{
// kDataSize is exactly 512 times this size.
constexpr uint32_t kBlockSize = 128 * 1024;
constexpr size_t kDataSize = 64u * 1024 * 1024;

struct Setup
{
    std::string folder;
    std::string archivePath;
    std::string downloaded;
    // The whole archive file. The server's handler reads it for each reply, and its size is what a
    // complete curl download must match.
    std::string bytes;
    std::vector<uint64_t> blockOffsets;   // file offsets of the stored blocks
    std::vector<ArchiveBlockInfo> blocks;
    // Owned, and deleted in the destructor's body while bytes, which its handler reads, still
    // exists.
    LoopbackHttpServer* server = nullptr;

    Setup()
    {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/palvo-download-bench-XXXXXX";
        folder = mkdtemp(pattern);
        archivePath = folder + "/bundle.palvo3d";
        downloaded = folder + "/downloaded.palvo3d";
        CreateFileSystem();
        PalvoSetLibraryPath(folder + "/library");

        // Text-like bytes: repeated words with a changing counter, so LZ4 has work to do.
        std::vector<uint8_t> data(kDataSize);
        // A fixed seed gives the same data, and so the same work, on every run.
        uint32_t state = 12345;
        for (size_t i = 0; i < data.size(); ++i)
        {
            if (i % 64 == 0)
                state = state * 1103515245u + 12345u;
            // The phrase has 25 characters, and the top part of state shifts the starting point by
            // 0 to 6 for each run of 64 bytes. With a shift of 3, byte 64 takes character (64 + 3)
            // % 25 = 17, the first 'n' of "benchmark".
            data[i] = static_cast<uint8_t>("palvo download benchmark "[(i + (state >> 16) % 7) % 25]);
        }
        ArchiveStorageWriter writer;
        writer.Open(archivePath.c_str(), true, false);
        writer.BeginBlock(false, kCompressionLz4, 1, kBlockSize);
        writer.AddData(data.data(), data.size());
        // The single node spans all the data from offset 0, so reading positions 0 to kDataSize
        // covers the bundle.
        writer.AddNode("CAB-bench", kArchiveNodeSerializedFile, 0, data.size());
        writer.Finish(nullptr);

        ArchiveStorageReader* reader = PALVO_NEW(ArchiveStorageReader, kMemFile);
        reader->Open(archivePath.c_str());
        // The block table is copied while the reader is open, so that the curl benchmark can find
        // the blocks in the raw file without an archive reader. A data offset of 100 and a
        // compressed start of 50 would give file offset 150.
        for (size_t i = 0; i < reader->GetBlocks().size(); ++i)
        {
            blocks.push_back(reader->GetBlocks()[i]);
            blockOffsets.push_back(reader->GetDataOffset() + reader->GetCompressedStart(i));
        }
        reader->Release();
        ReadStringFromFile(&bytes, archivePath);

        // The handler captures this, so the Setup must stay at one address; it does, as the static
        // object in GetSetup. Any path gets the same reply.
        server = new LoopbackHttpServer([this](const LoopbackHttpServer::Request&, LoopbackHttpServer::Reply& reply) {
            reply.Respond(200, "OK", {{"Content-Type", "application/octet-stream"}}, bytes);
        });
    }
    ~Setup()
    {
        // Teardown runs from user to provider: the server stops first, then the cache manager
        // goes, then the folder that holds the library path, and the file system last.
        delete server;
        CleanupBundleCacheManager();
        DeleteFileOrDirectory(folder);
        DestroyFileSystem();
    }
};

Setup& GetSetup()
{
    static Setup setup;
    return setup;
}


// Downloads a new version of the bundle into the cache and answers the download, or null.
WWW* DownloadNewVersion(benchmark::State& state, const std::string& url, uint64_t version)
{
    // The version becomes half of the hash, so a new number asks for an entry the cache does not
    // hold yet. Drop must build the hash in the same way to find that entry.
    Hash128 hash;
    hash.SetHalves(version, 0);
    WWW* www = WWW::Create(url.c_str(), nullptr, 0, {}, true, hash, 0);
    www->BlockUntilDone();
    AssetBundleStreamDownload* download = www->GetAssetBundleDownload();
    // The null test has to come first, as the others use the pointer. A request that fails here is
    // released here, so a caller that gets null has nothing to drop; otherwise the caller holds
    // the request and passes it to Drop.
    if (download == nullptr || download->HasFailed() || !download->IsCached() || download->GetOperation()->GetArchiveReader() == nullptr)
    {
        state.SkipWithError("the streamed bundle did not load");
        www->Release();
        return nullptr;
    }
    return www;
}

// Releases the request before removing its cache entry. Without the removal, the next repetition,
// which counts its versions from the same start, would find the bundle already cached.
void Drop(WWW* www, const std::string& url, uint64_t version)
{
    www->Release();
    Hash128 hash;
    hash.SetHalves(version, 0);
    BundleCache& cache = GetBundleCacheManager().GetCurrentCache();
    cache.RemoveEntry(cache.GetFolderPath(BundleCache::GetEntryName(url, hash), false));
}

// The engine's default: the cache keeps the LZ4 blocks as they came; the bundle's data is then
// decoded by reading it whole through its archive reader.
void BM_StreamedBundleDownloadThenDecode(benchmark::State& state)
{
    Setup& setup = GetSetup();
    GetBundleCacheManager().SetCompression(true);
    const std::string url = setup.server->Url("/bundle");
    // The vector fills itself with zeros, so its memory is touched before timing starts.
    std::vector<char> decoded(kDataSize);
    uint64_t version = 0;
    for (auto _ : state)
    {
        WWW* www = DownloadNewVersion(state, url, ++version);
        if (www == nullptr)
            break;
        ArchiveStorageReader* reader = www->GetAssetBundleDownload()->GetOperation()->GetArchiveReader();
        constexpr uint64_t kPiece = 1024 * 1024;
        uint64_t done = 0;
        // Full reads of 1 MiB take 64 rounds. Shorter reads just advance done by less, and a read
        // of zero bytes ends the loop, which would otherwise spin forever.
        while (done < kDataSize)
        {
            uint64_t read = 0;
            if (!reader->Read(done, kPiece, decoded.data() + done, &read) || read == 0)
                break;
            done += read;
        }
        if (done != kDataSize)
        {
            state.SkipWithError("the bundle's data did not read");
            break;
        }
        benchmark::DoNotOptimize(decoded.data());
        // Removing the cache entry is housekeeping and is kept out of the measured time.
        state.PauseTiming();
        Drop(www, url, version);
        state.ResumeTiming();
    }
    // Counts decoded bytes, not the smaller number sent over the wire, so the rates of the three
    // benchmarks can be compared.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kDataSize));
}

// With the cache's compression off the bundle is decoded while it downloads and the cache holds
// the decoded archive (four times the bytes of this data on disk).
void BM_StreamedBundleDecodedIntoTheCache(benchmark::State& state)
{
    Setup& setup = GetSetup();
    GetBundleCacheManager().SetCompression(false);
    const std::string url = setup.server->Url("/bundle");
    // The first version used is 1001, well away from the low numbers of the other streamed
    // benchmark.
    uint64_t version = 1000;
    for (auto _ : state)
    {
        WWW* www = DownloadNewVersion(state, url, ++version);
        if (www == nullptr)
            break;
        state.PauseTiming();
        Drop(www, url, version);
        state.ResumeTiming();
    }
    // Runs after a break as well, so compression is on again for whatever follows.
    GetBundleCacheManager().SetCompression(true);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kDataSize));
}

// Process start, the write to disk and reading the file back all fall inside the timed loop.
void BM_CurlThenLz4Decode(benchmark::State& state)
{
    Setup& setup = GetSetup();
    const std::string url = setup.server->Url("/bundle");
    std::vector<char> decoded(kDataSize);
    for (auto _ : state)
    {
        const char* argv[] = {"curl", "-s", "-o", setup.downloaded.c_str(), url.c_str(), nullptr};
        pid_t pid = 0;
        if (posix_spawnp(&pid, "curl", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
        {
            state.SkipWithError("curl could not be started");
            break;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        std::string file;
        ReadStringFromFile(&file, setup.downloaded);
        // A short file (a full disk) must not be decoded past its end.
        if (file.size() != setup.bytes.size())
        {
            state.SkipWithError("curl did not fetch the whole file");
            break;
        }
        uint64_t out = 0;
        // Blocks are decoded back to back: out is the sum of the sizes before, so after two full
        // blocks of 131072 bytes the third starts at 262144. Blocks stored uncompressed are
        // copied, because they are not LZ4 data.
        for (size_t i = 0; i < setup.blocks.size(); ++i)
        {
            const ArchiveBlockInfo& block = setup.blocks[i];
            const char* in = file.data() + setup.blockOffsets[i];
            if (block.GetCompression() == kCompressionNone)
                std::memcpy(decoded.data() + out, in, block.uncompressedSize);
            else
                LZ4_decompress_safe(in, decoded.data() + out, static_cast<int>(block.compressedSize), static_cast<int>(block.uncompressedSize));
            out += block.uncompressedSize;
        }
        if (out != kDataSize)
        {
            state.SkipWithError("curl did not fetch the whole file");
            break;
        }
        benchmark::DoNotOptimize(decoded.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kDataSize));
}

// Real time is needed because CPU time of this thread would miss the curl process and work done on
// other threads. Five repetitions of three iterations give the five values behind each median.
BENCHMARK(BM_StreamedBundleDownloadThenDecode)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(5);
BENCHMARK(BM_StreamedBundleDecodedIntoTheCache)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(5);
BENCHMARK(BM_CurlThenLz4Decode)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(5);

}

int main(int argc, char** argv)
{
    // Each row names the numerator first and the denominator second, in the order of its label.
    // The strings repeat the benchmark function names, so a renamed function has to be renamed
    // here too.
    return BenchRatios::RunAndPrintRatios(
        argc, argv,
        {{"streamed download into the cache, then decode / curl -o then liblz4", "BM_StreamedBundleDownloadThenDecode", "BM_CurlThenLz4Decode", "report"},
         {"streamed download decoded into the cache / curl -o then liblz4", "BM_StreamedBundleDecodedIntoTheCache", "BM_CurlThenLz4Decode", "report"}});
}
