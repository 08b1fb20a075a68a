#pragma once

// The mixer's constant: a read-only blob whose arrays are reached through 64-bit self-relative
// offsets (the offset field's address plus its value). The reader checks every offset, count and
// index against the blob before anything uses them; a constant that fails is refused whole.
#include <cstddef>
#include <cstdint>
#include <string>

struct AudioMixerGroupConstant
{
    int32_t parentIndex;
    uint32_t volumeParameter;
    uint32_t pitchParameter;
    uint8_t mute;
    uint8_t solo;
    uint8_t bypassEffects;
    uint8_t padding;
};
static_assert(sizeof(AudioMixerGroupConstant) == 16);

struct AudioMixerGUID
{
    uint32_t words[4];
};

struct AudioMixerEffectConstant
{
    int32_t type;
    uint32_t groupIndex;
    uint32_t sendTargetEffect;
    uint32_t wetLevelParameter;
    uint32_t dryLevelReferenceEffect;
    uint8_t bypass;
    uint8_t padding[3];
    uint32_t parameterCount;
    uint32_t padding2;
    int64_t parameterIndices;
};
static_assert(sizeof(AudioMixerEffectConstant) == 40);

struct AudioMixerSnapshotConstant
{
    uint32_t nameHash;
    uint32_t valueCount;
    int64_t values;
    uint32_t interpolationType;
    uint32_t overrideCount;
    int64_t overrideInterpolationTypes;
    int64_t overrideParameterIndices;
};
static_assert(sizeof(AudioMixerSnapshotConstant) == 40);

// The stored head; the offsets point into the same blob.
struct AudioMixerConstant
{
    uint32_t groupCount;
    uint32_t padding0;
    int64_t groups;
    int64_t groupGUIDs;
    uint32_t effectCount;
    uint32_t padding1;
    int64_t effects;
    uint32_t sideChainBufferCount;
    uint32_t snapshotCount;
    int64_t snapshots;
    int64_t groupNames;
    int64_t effectNames;
    uint32_t exposedParameterCount;
    uint32_t padding2;
    int64_t exposedParameterIndices;
};
static_assert(sizeof(AudioMixerConstant) == 88);

constexpr uint32_t kMixerNoIndex = 0xFFFFFFFFu;

// Effect types of the engine's own effects; 1 to 999 are the layer's unit types, 0 and 1000 on
// plug-in effects (1000 + k names the k-th plug-in effect name).
enum : int32_t
{
    kMixerEffectDuckVolume = -5,
    kMixerEffectReceive = -4,
    kMixerEffectSend = -3,
    kMixerEffectEmbeddedFader = -2,
};

// A checked constant: every array resolved to a pointer inside the blob.
struct AudioMixerConstantView
{
    const AudioMixerConstant* head = nullptr;
    uint32_t groupCount = 0;
    const AudioMixerGroupConstant* groups = nullptr;
    const AudioMixerGUID* groupGUIDs = nullptr;
    uint32_t effectCount = 0;
    const AudioMixerEffectConstant* effects = nullptr;
    const uint32_t* const* effectParameters = nullptr;  // per effect
    uint32_t sideChainBufferCount = 0;
    uint32_t snapshotCount = 0;
    const AudioMixerSnapshotConstant* snapshots = nullptr;
    uint32_t parameterCount = 0;
    uint32_t exposedParameterCount = 0;
    const uint32_t* exposedParameters = nullptr;
    const char* const* groupNames = nullptr;  // per group
    // The plug-in effect names, in order.
    uint32_t effectNameCount = 0;
    const char* const* effectNames = nullptr;

    const uint32_t* EffectParameters(uint32_t effect) const { return effectParameters[effect]; }
    const float* SnapshotValues(uint32_t snapshot) const;
    const uint32_t* OverrideTypes(uint32_t snapshot) const;
    const uint32_t* OverrideParameters(uint32_t snapshot) const;
    // The name of a plug-in effect of type 0 or 1000 and above; null when it has none.
    const char* EffectName(uint32_t effect) const;
};

// Checks the blob (8-byte aligned); false with the reason when any offset, count or index falls
// outside it or an array is misaligned. The view's tables (names, effect parameters) are its own;
// FreeAudioMixerView gives them back (also after a refusal).
bool ReadAudioMixerConstant(const void* blob, size_t size, AudioMixerConstantView& view, std::string* error);
void FreeAudioMixerView(AudioMixerConstantView& view);
