#pragma once

#include <cstddef>
#include <cstdint>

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
    const PluginEffectDefinition* definition;
};
static_assert(offsetof(EffectInstanceState, hostState) == 48);
static_assert(offsetof(EffectInstanceState, hostVersion) == 68);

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

// Makes a DSP of the definition whose callbacks forward to the plugin's with the instance state;
// null (after logging) when the layer refuses it.
FMOD::DSP* CreateEffectDSP(FMOD::System* system, const PluginEffectDefinition& definition, AudioHostState* hostState, void* effectData);
