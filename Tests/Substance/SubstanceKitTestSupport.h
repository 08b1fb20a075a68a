/*
 * Lets tests drive the real kit and watch what reaches it. CountingKitCalls sits between the
 * system and the kit: an override notes the call or refuses it, and otherwise passes it on
 * unchanged. SubstanceKitTest installs that object and owns the archives and records; a test
 * usually builds an archive, puts records on it, links them with PackSubstances, renders with
 * ComputeMaterial and hands the pixels back with Free. The teardown order matters, because records
 * refer to archives and the system refers to the calls object inside the fixture.
 */
#pragma once
// The system with the procedural-graph kit itself (no stand-in), the kit's calls counted and
// some refused on request, material data records made by hand, and a cache folder of its own.
#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "Platform/Folders/PlatformFolders.h"
#include "Platform/ProceduralGraphs/ProceduralGraphAssembly.h"
#include "Runtime/Misc/BundleCache.h"
#include "Runtime/Substance/SubstanceUIDs.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Tests/Substance/SubstanceTestSupport.h"

// Counters and lists grow over the whole test, so a test that looks at one step clears them first.
// Calls are noted before they are forwarded and therefore count even when the kit returns an
// error.
class CountingKitCalls : public SubstanceKitCalls
{
public:
    int LinkerContextCreate(LinkerContext** context, uint32_t version, uint32_t platform) override
    {
        // The context pointer is left unset here, so the caller has to go by the code.
        if (refuseContext)
            return 9;
        return SubstanceKitCalls::LinkerContextCreate(context, version, platform);
    }
    int LinkerHandlePushAssemblyMemory(LinkerHandle* handle, const uint8_t* bytes, uint32_t length) override
    {
        ++pushes;
        return SubstanceKitCalls::LinkerHandlePushAssemblyMemory(handle, bytes, length);
    }
    int LinkerHandleSetConstantInput(LinkerHandle* handle, uint32_t uid, const int32_t values[4]) override
    {
        constants.push_back(uid);
        return SubstanceKitCalls::LinkerHandleSetConstantInput(handle, uid, values);
    }
    int LinkerHandleSelectOutputs(LinkerHandle* handle, uint32_t mode, uint32_t uid) override
    {
        // Only the selection of an output by UID is refused; other modes with the same number
        // pass. The 4 shows up again in the logged error.
        if (mode == ProceduralGraphs::kSelectOutput && uid == refusedSelection)
            return 4;
        return SubstanceKitCalls::LinkerHandleSelectOutputs(handle, mode, uid);
    }
    int LinkerHandleLink(LinkerHandle* handle, const uint8_t** data, size_t* length) override
    {
        ++links;
        return SubstanceKitCalls::LinkerHandleLink(handle, data, length);
    }
    int HandleSetOutputs(Handle* handle, uint32_t flags, const uint32_t* uids, uint32_t count) override
    {
        // UIDs are appended call after call; calls with other flags leave the list alone.
        if (flags == ProceduralGraphs::kSetOutputsUIDs)
            selected.insert(selected.end(), uids, uids + count);
        return SubstanceKitCalls::HandleSetOutputs(handle, flags, uids, count);
    }
    int HandleRun(Handle* handle) override
    {
        ++runs;
        return SubstanceKitCalls::HandleRun(handle);
    }
    int HandleSetHardwareResources(Handle* handle, const uint8_t* record) override
    {
        // The record is copied because the pointer belongs to the caller and may be gone when the
        // test looks at it.
        std::array<uint8_t, 112> copy;
        std::memcpy(copy.data(), record, copy.size());
        hardware.push_back(copy);
        return SubstanceKitCalls::HandleSetHardwareResources(handle, record);
    }

    bool refuseContext = false;
    // The default matches none of the outputs in the tests, so nothing is refused until a test
    // sets it.
    uint32_t refusedSelection = 0xFFFFFFFFu;
    int pushes = 0, links = 0, runs = 0;
    std::vector<uint32_t> constants, selected;
    std::vector<std::array<uint8_t, 112>> hardware;
};

class SubstanceKitTest : public SubstanceTest
{
protected:
    void SetUp() override
    {
        SubstanceTest::SetUp();
        // With no kit object set, the system works through the kit calls installed on the next
        // line.
        system->SetKit(nullptr);
        system->SetKitCalls(&calls);
        const char* base = std::getenv("PALVO_TEST_TMP");
        // The process number keeps test processes that run at the same time out of each other's
        // cache.
        library = std::string(base != nullptr ? base : "/tmp") + "/substance-kit-" + std::to_string(::getpid());
        // Process numbers come round again, so a folder left by an earlier run is removed to start
        // with an empty cache.
        DeleteFileOrDirectory(library);
        CreateDirectoryRecursive(library);
        PalvoSetLibraryPath(library);
    }
    void TearDown() override
    {
        // Records go first, while the archives they point to are still held by the fixture.
        for (auto& record : records)
            record.reset();
        for (SubstanceArchiveData* archive : archives)
            archive->Release();
        // Work still queued may call into the kit, so it has to finish before the calls object is
        // withdrawn.
        system->WaitForAll();
        CleanupBundleCacheManager();
        PalvoSetLibraryPath(std::string());
        DeleteFileOrDirectory(library);
        // The calls object is a member of the fixture and dies with it; the system must not keep
        // the pointer.
        system->SetKitCalls(nullptr);
        SubstanceTest::TearDown();
    }

    // The fixture keeps the reference from creation until TearDown, so several records can share
    // an archive and can be dropped early.
    SubstanceArchiveData* Archive(const std::vector<uint8_t>& assembly)
    {
        SubstanceArchiveData* archive = PALVO_NEW(SubstanceArchiveData, kMemSubstance);
        archive->assembly = assembly;
        archives.push_back(archive);
        return archive;
    }
    SubstanceArchiveData* StoneArchive() { return Archive(ProceduralGraphs::WriteAssembly({ProceduralGraphs::StoneGraph()})); }
    static SubstanceInput Colour(const char* name, uint32_t index, uint32_t uid, float r, float g, float b)
    {
        SubstanceInput input;
        input.name = name;
        input.internalType = 3;
        input.internalIndex = index;
        input.internalIdentifier = uid;
        input.value.scalar[0] = r, input.value.scalar[1] = g, input.value.scalar[2] = b, input.value.scalar[3] = 1;
        // Marked as pending so that the first generation hands the value to the kit.
        input.flags = kSubstanceInputMustApply;
        // Ties the colour to the output with UID 2, the one that Record creates.
        input.alteredTexturesUID = {2};
        return input;
    }
    // A record of "Stone" with colours A = (1, 1, 0), B = (0, 1, 1), its output on texture `texture`.
    ProceduralMaterialData& Record(SubstanceArchiveData* archive, int32_t texture = 5001, int behavior = 1, uint32_t flags = 0)
    {
        // Records are held by pointer, so references returned earlier stay valid when the vector
        // grows.
        records.emplace_back(new ProceduralMaterialData());
        ProceduralMaterialData& record = *records.back();
        // Taken after the insertion, so the first ID is 900001. Clearing records starts the
        // numbers over.
        record.materialInstanceID = 900000 + static_cast<int32_t>(records.size());
        record.SetArchiveData(archive);
        record.prototypeName = "Stone";
        record.loadingBehavior = behavior;
        record.flags = flags;
        record.inputs = {Colour("colorA", 0, 3, 1, 1, 0), Colour("colorB", 1, 4, 0, 1, 1)};
        SubstanceOutput output;
        output.textureInstanceID = texture;
        // Both halves start as 2, the UID of the output in the Stone graph; linking may give the
        // record other UIDs.
        output.textureUID = (uint64_t(2) << 32) | 2;
        output.uploadFormat = kTexFormatRGBA32;
        output.mipmaps = 1;
        output.alphaSourceIsGrayscale = false;
        record.outputs = {output};
        return record;
    }
    // The size is not checked against the image, so it must not exceed it: at most 16 for 2 x 2
    // with 4 bytes a pixel and one level. A missing texture gives an empty vector, which fails a
    // comparison instead of crashing.
    std::vector<uint8_t> Pixels(const SubstanceGeneratedOutputs& outputs, int32_t texture, size_t size)
    {
        auto it = outputs.find(texture);
        if (it == outputs.end() || it->second.pixels == nullptr)
            return {};
        return std::vector<uint8_t>(it->second.pixels, it->second.pixels + size);
    }
    // The map is emptied as well, so it holds no released pointers and can be used for the next
    // generation.
    void Free(SubstanceGeneratedOutputs& outputs)
    {
        for (auto& entry : outputs)
            system->ReleasePixels(entry.second);
        outputs.clear();
    }
    // The texts and codes of the errors posted to the result queue.
    std::vector<std::pair<std::string, int32_t>> PostedErrors()
    {
        std::vector<std::pair<std::string, int32_t>> out;
        // The queue is only looked at, not drained: the same errors come back until system->Update
        // has handled them.
        const SubstanceCommandQueue& queue = system->GetResultQueue();
        for (size_t i = 0; i < queue.Size(); ++i)
            if (queue[i].kind == 2)
                out.emplace_back(static_cast<const char*>(queue[i].pointer), queue[i].second);
        return out;
    }

    CountingKitCalls calls;
    std::string library;
    std::vector<std::unique_ptr<ProceduralMaterialData>> records;
    // Raw pointers with one reference each, given back in TearDown.
    std::vector<SubstanceArchiveData*> archives;
};

// Rows from v = 0: A, B / B, A with A = (255, 255, 0), B = (0, 255, 255).
inline const std::vector<uint8_t> kStoneCheckerBytes = {0xFF, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF};
