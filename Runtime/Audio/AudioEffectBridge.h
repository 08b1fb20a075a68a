#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Platform/Audio/PlatformAudio.h"

struct AudioHostState;
struct EffectInstanceState;

// A native effect's definition record as a plugin writes it (136 bytes).
typedef int32_t (*PluginEffectCallback)(EffectInstanceState* state);
typedef int32_t (*PluginEffectProcess)(EffectInstanceState* state, float* in, float* out, uint32_t length, int32_t inChannels, int32_t outChannels);
typedef int32_t (*PluginEffectSetPosition)(EffectInstanceState* state, uint32_t position);
typedef int32_t (*PluginEffectSetFloat)(EffectInstanceState* state, int32_t index, float value);
typedef int32_t (*PluginEffectGetFloat)(EffectInstanceState* state, int32_t index, float* value, char* text);

struct PluginEffectParameter
{
    char name[16];
    char unit[16];
    const char* description;
    float minimum;
    float maximum;
    float defaultValue;
    uint8_t reserved[12];
};
static_assert(sizeof(PluginEffectParameter) == 64);

struct PluginEffectDefinition
{
    uint32_t structSize;
    uint32_t parameterStructSize;
    uint32_t apiVersion;
    uint32_t pluginVersion;
    uint32_t channels;
    uint32_t parameterCount;
    uint64_t flags;
    char name[32];
    PluginEffectCallback create;
    PluginEffectCallback release;
    PluginEffectCallback reset;
    PluginEffectProcess process;
    PluginEffectSetPosition setPosition;
    PluginEffectParameter* parameters;
    PluginEffectSetFloat setFloatParameter;
    PluginEffectGetFloat getFloatParameter;
    void* reserved;
};
static_assert(sizeof(PluginEffectDefinition) == 136);
static_assert(offsetof(PluginEffectDefinition, parameterCount) == 20);
static_assert(offsetof(PluginEffectDefinition, name) == 32);
static_assert(offsetof(PluginEffectDefinition, process) == 88);
static_assert(offsetof(PluginEffectDefinition, getFloatParameter) == 120);

struct EffectDescriptor;

// The per-instance record every plugin callback receives (its first 80 bytes), then ours.
struct EffectInstanceState
{
    uint32_t structSize;
    uint32_t sampleRate;
    uint64_t currentDSPTick;
    uint64_t previousDSPTick;
    float* sideChainBuffer;
    void* effectData;
    uint32_t flags;
    uint32_t pad0;
    AudioHostState* hostState;
    void* spatializerData;
    uint32_t dspBufferSize;
    uint32_t hostVersion;
    uint8_t pad1[8];
    // The entry's ring of instances (a ring of its own when the entry tracks none).
    EffectInstanceState* ringPrev;
    EffectInstanceState* ringNext;
    EffectDescriptor* descriptor;
    FMOD::DSP* dsp;
};
static_assert(offsetof(EffectInstanceState, sideChainBuffer) == 24);
static_assert(offsetof(EffectInstanceState, flags) == 40);
static_assert(offsetof(EffectInstanceState, hostState) == 48);
static_assert(offsetof(EffectInstanceState, spatializerData) == 56);
static_assert(offsetof(EffectInstanceState, hostVersion) == 68);
static_assert(offsetof(EffectInstanceState, ringPrev) == 80);

// Flag bits of a definition and of an instance.
enum : uint64_t
{
    kEffectFlagSideChainTarget = 1,
    kEffectFlagSpatializer = 2,
};
enum : uint32_t
{
    kEffectStateGroupMuted = 4,
    kEffectStateSideChainTarget = 8,
};

// What a source shares with its spatializer effect: the listener's and the source's matrices,
// the spatial blend, reverb zone mix, spread (degrees) and stereo pan the source last wrote, and
// the plugin's own distance attenuation. The effect's creation allocates it.
struct SpatializerData
{
    float listenerMatrix[16];
    float sourceMatrix[16];
    float spatialBlend;
    float reverbZoneMix;
    float spread;
    float stereoPan;
    int32_t (*distanceAttenuation)(EffectInstanceState* state, float distance, float attenuationIn, float* attenuationOut);
};
static_assert(sizeof(SpatializerData) == 152);

// A definition made into a unit description whose callbacks forward to the plugin's: a private
// copy of the definition and its parameters (names and texts cut to their fields), counted by
// the entries and instances that use it.
struct EffectDescriptor
{
    FMOD_DSP_DESCRIPTION description;
    PluginEffectDefinition definition;
    PluginEffectParameter* parameters;
    FMOD_DSP_PARAMETERDESC* parameterDescriptions;
    char** descriptionTexts;
    int32_t referenceCount;
};

// More parameters than this is no definition (a count is bounded before anything is copied).
constexpr uint32_t kMaxEffectParameters = 1024;

// Null for a definition that is refused: too many parameters, or parameters without their array.
EffectDescriptor* BuildEffectDescriptor(const PluginEffectDefinition& definition);
void ReleaseEffectDescriptor(EffectDescriptor* descriptor);

// A registry entry: the descriptor, whether the last update saw it, the unit type it is made as
// (0: its own description) and, when it tracks them, the ring of its instances.
struct EffectDefinition
{
    EffectDescriptor* descriptor;
    bool seen;
    int32_t registeredType;
    EffectInstanceState* instances;

    const PluginEffectDefinition& Definition() const { return descriptor->definition; }
    const char* Name() const { return descriptor->description.name; }
};
EffectDefinition* CreateEffectDefinition(const PluginEffectDefinition& definition, bool trackInstances);
// Releases every tracked instance's unit, then the descriptor.
void DestroyEffectDefinition(EffectDefinition* entry);
// Makes a unit of the entry whose callbacks forward to the plugin's with a new instance state;
// null when the layer refuses it. The spatializer data is handed out when asked for and present.
FMOD::DSP* CreateEffectDSP(FMOD::System* system, EffectDefinition& entry, AudioHostState* hostState, void* effectData, float* sideChainBuffer = nullptr,
                           SpatializerData** spatializerData = nullptr);
// Brings the manager's registry in step with what the loaded plug-ins publish; null and 0 with
// audio disabled or nothing registered.
EffectDefinition** UpdateEffectDefinitions(int32_t* count);
// The spatializers among the registered definitions, after an update.
void GetSpatializerDefinitions(std::vector<EffectDefinition*>& list);
// The instance state a unit of the bridge carries; null for other units.
EffectInstanceState* EffectStateOf(FMOD::DSP* dsp);
