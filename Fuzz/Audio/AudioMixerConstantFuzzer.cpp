// Mixer constants from any bytes: the reader checks every offset, count and index against the
// blob; a constant it takes is made into a runtime on the sound layer (no output), updated and
// released. Nothing may be read outside the bytes. With PALVO_FUZZ_WRITE_SEEDS set to a folder,
// the program writes its seeds there (a tree of groups with effects, sends and snapshots) and ends.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Fuzz/Audio/AudioSeeds.h"
#include "Fuzz/Common/FuzzObjectModel.h"
#include "Runtime/Audio/mixer/AudioMixerRuntime.h"
#include "Tests/Audio/MixerConstantBuilder.h"

namespace
{
FMOD::System* System()
{
    static FMOD::System* system = [] {
        fuzz::StartObjectModel();
        FMOD::System* made = nullptr;
        if (FMOD::System_Create(&made) != FMOD_OK || made->setOutput(FMOD_OUTPUTTYPE_NOSOUND) != FMOD_OK || made->init(32, 0, nullptr) != FMOD_OK)
            std::abort();
        return made;
    }();
    return system;
}

void WriteSeeds(const std::string& folder)
{
    MixerConstantPlan plan;
    plan.groups = {MixerGroupPlan{-1, 0, 1, false, false, false, "Master", {{1, 0, 0, 0}}},
                   MixerGroupPlan{0, 2, 1, false, true, false, "Music", {{2, 0, 0, 0}}},
                   MixerGroupPlan{0, 3, 1, true, false, true, "Effects", {{3, 0, 0, 0}}}};
    plan.snapshots = {MixerSnapshotPlan{{0.0f, 1.0f, -6.0f, -80.0f, 0.5f}, 1, {2}, {4}}, MixerSnapshotPlan{{-10.0f, 1.0f, 0.0f, 0.0f, 0.25f}}};
    plan.sideChainBuffers = 2;
    plan.effects = {MixerEffectPlan{kMixerEffectReceive, 1, kMixerNoIndex, 2},
                    MixerEffectPlan{kMixerEffectSend, 2, 0, 3},
                    MixerEffectPlan{kMixerEffectDuckVolume, 1, kMixerNoIndex, kMixerNoIndex, kMixerNoIndex, false, {2, 4}},
                    MixerEffectPlan{kMixerEffectEmbeddedFader, 0},
                    MixerEffectPlan{3, 2, kMixerNoIndex, 4, 0, false, {4}},
                    MixerEffectPlan{1000, 0}};
    plan.effectNames = {"Missing Plugin"};
    plan.exposed = {2, 4};
    const MixerConstantBlob blob = BuildMixerConstant(plan);
    const uint8_t* bytes = static_cast<const uint8_t*>(blob.data());
    fuzz_audio::WriteSeedFile(folder + "/tree.mixer", std::vector<uint8_t>(bytes, bytes + blob.size));
    MixerConstantPlan simple;
    simple.groups = {MixerGroupPlan{-1, 0, 1}};
    simple.snapshots = {MixerSnapshotPlan{{0.0f, 1.0f}}};
    const MixerConstantBlob small = BuildMixerConstant(simple);
    const uint8_t* smallBytes = static_cast<const uint8_t*>(small.data());
    fuzz_audio::WriteSeedFile(folder + "/master.mixer", std::vector<uint8_t>(smallBytes, smallBytes + small.size));
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (const char* seeds = std::getenv("PALVO_FUZZ_WRITE_SEEDS"))
    {
        WriteSeeds(seeds);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    FMOD::System* system = System();
    // An aligned copy of exactly the input's bytes: reading past them is a fault ASan sees.
    uint8_t* blob = static_cast<uint8_t*>(std::malloc(size != 0 ? size : 1));
    std::memcpy(blob, data, size);
    AudioMixerConstantView view;
    std::string error;
    if (reinterpret_cast<uintptr_t>(blob) % 8 == 0 && ReadAudioMixerConstant(blob, size, view, &error))
    {
        AudioMixerAllocator allocator;
        AudioMixerMemory* memory = CreateAudioMixerMemory(view, system, allocator, 0, true);
        UpdateAudioMixerMemory(view, *memory, system, 0.5f, 0.001f);
        UpdateAudioMixerMemory(view, *memory, system, 0.5f, 0.001f);
        DestroyAudioMixerMemory(memory, system, allocator);
    }
    FreeAudioMixerView(view);
    std::free(blob);
    return 0;
}
