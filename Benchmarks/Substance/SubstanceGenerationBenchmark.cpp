// Generation of a 256 x 256 RGBA32 value-noise output through the system (ComputeMaterial, which
// GenerateMaterial runs: budget, inputs, outputs, the kit's run with its formats and shuffle, the
// output callback; no cache) against the kit's node evaluation of the same graph alone; and the
// same output read back from the generated-texture cache (ReadCacheFile) against Lz4Decompressor
// of the same compressed bytes already in memory. Set-up (link, the cache file) is outside the
// timed parts.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <stdlib.h>
#include <string>
#include <vector>

#include "Benchmarks/Common/RatioReport.h"
#include "Platform/Folders/PlatformFolders.h"
#include "Platform/ProceduralGraphs/ProceduralGraphAssembly.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Compression/Compression.h"
#include "Runtime/Misc/BundleCache.h"
#include "Runtime/Substance/SubstanceSystem.h"
#include "Runtime/Substance/SubstanceUIDs.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Core/MainThread.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace
{
constexpr int kSize = 256;
constexpr size_t kBytes = size_t(kSize) * kSize * 4;

struct Fixture
{
    SubstanceSystem* system = nullptr;
    SubstanceArchiveData* archive = nullptr;
    ProceduralMaterialData record;
    std::vector<float> evaluated;
    std::string library;
    std::string folder;
    std::vector<uint8_t> compressed;
    std::vector<uint8_t> decompressed;
    bool ready = false;
};

Fixture& Get()
{
    static Fixture f;
    if (f.system != nullptr)
        return f;
    SetCurrentThreadAsMainThread();
    CreateFileSystem();
    static char library[] = "/tmp/substance-bench-XXXXXX";
    if (mkdtemp(library) == nullptr)
        return f;
    f.library = library;
    PalvoSetLibraryPath(library);
    f.system = new SubstanceSystem();
    SetSubstanceSystem(f.system);

    using namespace ProceduralGraphs;
    AssemblyInput seed;
    seed.uid = 10;
    seed.type = 4;
    seed.name = "$randomseed";
    seed.value[0] = 140;
    AssemblyNode noise;
    noise.kind = kNodeNoise;
    noise.arg[1] = 16;
    f.archive = PALVO_NEW(SubstanceArchiveData, kMemSubstance);
    f.archive->assembly = WriteAssembly({OneNodeGraph("Noise", {seed}, noise, 11, kSize, kSize)});

    ProceduralMaterialData& record = f.record;
    record.materialInstanceID = 1;
    record.SetArchiveData(f.archive);
    record.prototypeName = "Noise";
    record.flags = kProceduralReadable;
    record.loadingBehavior = 1;
    SubstanceInput input;
    input.name = "$randomseed";
    input.internalType = 4;
    input.internalIdentifier = 10;
    input.value.scalar[0] = 140;
    input.flags = kSubstanceInputMustApply;
    input.alteredTexturesUID = {11};
    record.inputs = {input};
    SubstanceOutput out;
    out.textureInstanceID = 2;
    out.textureUID = (uint64_t(11) << 32) | 11;
    out.uploadFormat = kTexFormatRGBA32;
    out.mipmaps = 1;
    out.alphaSourceIsGrayscale = false;
    record.outputs = {out};
    std::vector<ProceduralMaterialData*> list = {&record};
    f.system->PackSubstances(list);
    if (record.package == nullptr)
        return f;
    f.evaluated.resize(kBytes);

    // The cache file of one generation, and its compressed bytes.
    SubstanceGeneratedOutputs outputs;
    f.system->ComputeMaterial(record, outputs);
    f.folder = std::string(library) + "/cache";
    CreateDirectoryRecursive(f.folder);
    std::string path;
    if (outputs.count(2) == 0 || !f.system->WriteCacheFile(record, path, f.folder, record.outputs[0], outputs[2]))
        return f;
    for (auto& entry : outputs)
        f.system->ReleasePixels(entry.second);
    std::string bytes;
    ReadStringFromFile(&bytes, path);
    f.compressed.assign(bytes.begin() + 20, bytes.end());
    f.decompressed.resize(kBytes);
    f.ready = true;
    return f;
}

void BM_GenerateMaterial(benchmark::State& state)
{
    Fixture& f = Get();
    if (!f.ready)
    {
        state.SkipWithError("no linked material");
        return;
    }
    SubstanceGeneratedOutputs outputs;
    for (auto _ : state)
    {
        f.system->ComputeMaterial(f.record, outputs);
        benchmark::DoNotOptimize(outputs[2].pixels);
        for (auto& entry : outputs)
            f.system->ReleasePixels(entry.second);
    }
    if (f.system->GetKitRuns(1) < static_cast<int32_t>(state.iterations()))
        state.SkipWithError("the kit did not run every time");
}

void BM_EvaluateNode(benchmark::State& state)
{
    Fixture& f = Get();
    if (!f.ready)
    {
        state.SkipWithError("no linked material");
        return;
    }
    ProceduralGraphs::Handle* handle = static_cast<ProceduralGraphs::Handle*>(f.record.package->handle);
    for (auto _ : state)
    {
        if (ProceduralGraphs::HandleEvaluateNode(handle, f.record.outputs[0].selectionUID, f.evaluated.data(), f.evaluated.size()) != 0)
            state.SkipWithError("the node did not evaluate");
        benchmark::DoNotOptimize(f.evaluated.data());
    }
}

// The cache read and the bare decode taking turns inside one run: each takes some 30 us, short
// enough for one scheduler hiccup to move a whole repetition of either side alone. The counters
// are the median of each side.
void BM_ReadCacheFileBesideLz4(benchmark::State& state)
{
    Fixture& f = Get();
    if (!f.ready)
    {
        state.SkipWithError("no cache file");
        return;
    }
    SubstanceGeneratedOutputs outputs;
    std::string path;
    Lz4Decompressor lz4;
    bool read = true;
    std::vector<double> us[2];
    BenchRatios::TakeTurns(
        state, us, nullptr, [](int) {},
        [&](int side) {
            if (side == 0)
            {
                read = read && f.system->ReadCacheFile(f.record, path, outputs, f.folder, f.record.outputs[0]);
                benchmark::DoNotOptimize(outputs[2].pixels);
                for (auto& entry : outputs)
                    f.system->ReleasePixels(entry.second);
            }
            else
            {
                uint32_t sourceSize = static_cast<uint32_t>(f.compressed.size()), destinationSize = static_cast<uint32_t>(kBytes);
                read = read && lz4.Decompress(f.compressed.data(), &sourceSize, f.decompressed.data(), &destinationSize);
                benchmark::DoNotOptimize(f.decompressed.data());
            }
        });
    if (!read)
        state.SkipWithError("the file did not read or decompress");
    static const char* const kSides[2] = {"read", "lz4"};
    BenchRatios::SetSideCounters(state, us, nullptr, kSides, "us", 1e6);
}

BENCHMARK(BM_GenerateMaterial)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_EvaluateNode)->Unit(benchmark::kMicrosecond)->UseRealTime();
// 2,000 pairs a repetition, whatever the minimum time asked: about 0.15 s.
BENCHMARK(BM_ReadCacheFileBesideLz4)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2000);
}  // namespace

int main(int argc, char** argv)
{
    const int result = BenchRatios::RunInterleavedAndPrintRatios(
        argc, argv,
        {{"GenerateMaterial of a 256x256 RGBA32 noise output / the kit's node evaluation of the same graph", "BM_GenerateMaterial", "BM_EvaluateNode", "<= 1.1"},
         {"ReadCacheFile of it / Lz4Decompressor of the same bytes", "BM_ReadCacheFileBesideLz4", "BM_ReadCacheFileBesideLz4", "<= 1.2",
          "read_us", "lz4_us"}});
    CleanupBundleCacheManager();
    // The library folder holds the cache file: nothing is left behind.
    if (!Get().library.empty())
        DeleteFileOrDirectory(Get().library);
    return result;
}
