// The procedural-graph assembly reader and the generated-texture cache's file reader over any
// bytes. Byte 0 picks the reader (even: the assembly, pushed into a linker, linked whole and read
// back as linked data, which the engine handle then reads too; odd: a cache file of a 2 x 2 RGBA32
// output read through the system from a file in memory). With PALVO_FUZZ_WRITE_SEEDS set to a
// folder, the program writes its seeds there (the content tool's "Stone" graph, and the cache file
// the system writes for its checker) and ends.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdlib.h>
#include <set>
#include <string>
#include <vector>

#include "Platform/Folders/PlatformFolders.h"
#include "Platform/ProceduralGraphs/ProceduralGraphAssembly.h"
#include "Platform/ProceduralGraphs/ProceduralGraphs.h"
#include "Runtime/Misc/BundleCache.h"
#include "Runtime/Substance/SubstanceSystem.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem.h"
#include "Fuzz/Common/FuzzSeeds.h"

namespace
{
using namespace ProceduralGraphs;

SubstanceSystem* s_System = nullptr;
const char* const kFolder = "mem:/cache";

void* Allocate(void*, size_t size, size_t)
{
    return std::malloc(size);
}

void Receive(void*, Handle*, const OutputResult& result)
{
    std::free(result.pixels);
}

SubstanceOutput CachedOutput()
{
    SubstanceOutput output;
    output.textureInstanceID = 7;
    output.textureUID = (uint64_t(2) << 32) | 2;
    output.uploadFormat = kTexFormatRGBA32;
    output.mipmaps = 1;
    return output;
}

void WriteSeeds(const char* folder)
{
    WriteFuzzSeed(std::string(folder) + "/assembly-stone", 0, WriteAssembly({StoneGraph()}));
    const uint8_t checker[16] = {0xFF, 0xFF, 0, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0xFF};
    SubstanceGeneratedTexture texture;
    texture.width = texture.height = 2;
    texture.format[1] = 4;
    texture.mipCount = 1;
    texture.pixels = const_cast<uint8_t*>(checker);
    // The writer asks the asset-bundle cache for room: a library folder of its own, removed after.
    char library[] = "/tmp/substance-seeds-XXXXXX";
    if (mkdtemp(library) == nullptr)
        std::exit(1);
    PalvoSetLibraryPath(library);
    ProceduralMaterialData record;
    std::string path;
    const bool written = s_System->WriteCacheFile(record, path, kFolder, CachedOutput(), texture);
    CleanupBundleCacheManager();
    DeleteFileOrDirectory(library);
    if (!written)
        std::exit(1);
    std::string bytes;
    if (!ReadStringFromFile(&bytes, path))
        std::exit(1);
    WriteFuzzSeed(std::string(folder) + "/cache-checker", 1, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

void ReadAssembly(const uint8_t* data, size_t size)
{
    CheckAssembly(data, size);
    LinkerContext* context = nullptr;
    LinkerHandle* linker = nullptr;
    Context* engine = nullptr;
    if (LinkerContextCreate(&context, kInterfaceVersion, kPlatform) != kOk || LinkerHandleCreate(&linker, context) != kOk ||
        ContextCreate(&engine, &Receive, &Allocate, nullptr) != kOk)
        std::abort();
    Handle* handle = nullptr;
    // The same bytes as linked data: refused, or read within their length.
    if (HandleInit(&handle, engine, data, size, nullptr) == kOk)
        HandleRelease(handle);
    if (LinkerHandlePushAssemblyMemory(linker, data, static_cast<uint32_t>(size)) == kOk)
    {
        const uint8_t* linked = nullptr;
        size_t length = 0;
        if (LinkerHandleLink(linker, &linked, &length) != kOk || HandleInit(&handle, engine, linked, length, nullptr) != kOk)
            std::abort();
        uint32_t uid = 0, type = 0;
        for (uint32_t i = 0; HandleGetInputDesc(handle, i, &uid, &type) == kOk; ++i)
            if (type > 10)
                std::abort();
        HandleRelease(handle);
    }
    LinkerHandleRelease(linker);
    LinkerContextRelease(context);
    ContextRelease(engine);
}

void ReadCache(const uint8_t* data, size_t size)
{
    {
        File out;
        if (!out.Open(std::string(kFolder) + "/2.cache", kWritePermission))
            std::abort();
        out.Write(data, size);
        out.Close();
    }
    ProceduralMaterialData record;
    SubstanceGeneratedOutputs outputs;
    std::string path;
    const SubstanceOutput output = CachedOutput();
    if (s_System->ReadCacheFile(record, path, outputs, kFolder, output))
    {
        // What reads is the description's whole image.
        const SubstanceGeneratedTexture& texture = outputs.at(output.textureInstanceID);
        if (texture.pixels == nullptr || texture.width != 2 || texture.height != 2 || texture.mipCount != 1)
            std::abort();
    }
    for (auto& entry : outputs)
        s_System->ReleasePixels(entry.second);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    CreateFileSystem();
    GetFileSystem().Mount(new MemoryFileSystem("mem:"));
    s_System = new SubstanceSystem();
    if (const char* seeds = std::getenv("PALVO_FUZZ_WRITE_SEEDS"))
    {
        WriteSeeds(seeds);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    if ((data[0] & 1) == 0)
        ReadAssembly(data + 1, size - 1);
    else
        ReadCache(data + 1, size - 1);
    return 0;
}
