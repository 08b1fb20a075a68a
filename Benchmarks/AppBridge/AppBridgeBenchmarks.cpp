/*
 * Measures the cost of reading one file through the mounted asset catalog relative to plain system
 * calls. A single Setup, built on the first GetSetup call and shared by both benchmarks, creates
 * the file system, points the bundle path at a temporary folder, writes the asset there and mounts
 * the catalog. One benchmark then reads the asset by its res: name and the other by its path on
 * disk, and main hands the pair to the ratio report.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "Benchmarks/Common/RatioReport.h"
#include "Platform/Application/SystemVersion.h"
#include "Platform/Folders/PlatformFolders.h"
#include "Runtime/AppBridge/AssetCatalogFileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

// A 4 MiB data asset of the catalog read through the engine's file accessor ("res:") in 64 KiB
// reads, against pread of the same file in the same reads. Both open and close the file every
// iteration.

namespace
{
constexpr size_t kAssetSize = 4u << 20;
constexpr size_t kReadSize = 64u << 10;

struct Setup
{
    std::string bundle;
    std::string path;

    Setup()
    {
        char pattern[] = "/tmp/palvo-catalog-bench-XXXXXX";
        bundle = ::mkdtemp(pattern);
        CreateFileSystem();
        PalvoSetBundlePath(bundle);
        PlatformSetSystemVersion("9.3");
        CreateDirectory(bundle + "/AssetCatalog");
        path = bundle + "/AssetCatalog/big.bin";
        std::vector<char> bytes(kAssetSize);
        // The cast keeps bits 24 to 31 of the product, so neighbouring bytes differ: i = 1 gives
        // 0x9E and i = 2 gives 0x3C.
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>(i * 2654435761u >> 24);
        WriteBytesToFile(bytes.data(), bytes.size(), path);
        PalvoMountAssetCatalogFileSystem();
    }
    ~Setup()
    {
        // Teardown mirrors the constructor: unmount while the folder still exists, and destroy the
        // file system last because the deletion comes before it.
        PalvoUnmountAssetCatalogFileSystem();
        DeleteFileOrDirectory(bundle);
        DestroyFileSystem();
    }
};

Setup& GetSetup()
{
    static Setup setup;
    return setup;
}

void BM_CatalogAssetRead(benchmark::State& state)
{
    // Builds the asset and the mount before the timed loop, so the first iteration does not pay
    // for them.
    GetSetup();
    std::vector<char> buffer(kReadSize);
    for (auto _ : state)
    {
        FileAccessor file;
        if (!file.Open("res:big.bin", kReadPermission))
        {
            state.SkipWithError("res:big.bin does not open");
            return;
        }
        uint64_t total = 0, n = 0;
        while (file.Read(buffer.size(), buffer.data(), &n) && n > 0)
            total += n;
        file.Close();
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kAssetSize));
}

void BM_PreadFile(benchmark::State& state)
{
    const std::string& path = GetSetup().path;
    std::vector<char> buffer(kReadSize);
    for (auto _ : state)
    {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        uint64_t total = 0;
        ssize_t n = 0;
        // pread leaves the descriptor's own position alone, so total doubles as the next offset.
        // Full reads take 64 passes, and one more returns 0 and ends the loop.
        while ((n = ::pread(fd, buffer.data(), buffer.size(), static_cast<off_t>(total))) > 0)
            total += static_cast<uint64_t>(n);
        ::close(fd);
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kAssetSize));
}
}

BENCHMARK(BM_CatalogAssetRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PreadFile)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return BenchRatios::RunAndPrintRatios(argc, argv, {{"catalog asset read / pread of the same file", "BM_CatalogAssetRead", "BM_PreadFile", "<= 1.1"}});
}
