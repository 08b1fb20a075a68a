// The least of the native effect bridge: a definition made into a DSP whose callbacks forward
// to the plugin's with the host state.
#include "Runtime/Audio/AudioEffectBridge.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Audio/AudioManager.h"

namespace
{
EffectInstanceState* StateOf(FMOD_DSP_STATE* dsp)
{
    void* data = nullptr;
    dsp->instance->getUserData(&data);
    return static_cast<EffectInstanceState*>(data);
}

void CopyHostFlags(EffectInstanceState* state)
{
    uint32_t host = state->hostState != nullptr ? state->hostState->flags.load(std::memory_order_relaxed) : 0;
    state->flags = (state->flags & ~3u) | (host & 3u);
}

FMOD_RESULT ForwardRead(FMOD_DSP_STATE* dsp, float* in, float* out, unsigned length, int inChannels, int outChannels)
{
    EffectInstanceState* state = StateOf(dsp);
    if (state == nullptr || state->definition->process == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    CopyHostFlags(state);
    if (state->hostState != nullptr)
    {
        state->previousDSPTick = state->currentDSPTick;
        state->currentDSPTick = state->hostState->dspTick.load(std::memory_order_relaxed);
        state->sampleRate = state->hostState->sampleRate.load(std::memory_order_relaxed);
    }
    return state->definition->process(state, in, out, length, inChannels, outChannels);
}

FMOD_RESULT ForwardRelease(FMOD_DSP_STATE* dsp)
{
    EffectInstanceState* state = StateOf(dsp);
    if (state == nullptr)
        return FMOD_OK;
    if (state->definition->release != nullptr)
        state->definition->release(state);
    dsp->instance->setUserData(nullptr);
    PALVO_DELETE(state, kMemAudio);
    return FMOD_OK;
}
}

FMOD::DSP* CreateEffectDSP(FMOD::System* system, const PluginEffectDefinition& definition, AudioHostState* hostState, void* effectData)
{
    if (system == nullptr)
        return nullptr;
    FMOD_DSP_DESCRIPTION description = {};
    memcpy(description.name, definition.name, sizeof(description.name));
    description.name[31] = '\0';
    description.read = &ForwardRead;
    description.release = &ForwardRelease;
    FMOD::DSP* dsp = nullptr;
    if (FMOD_CHECKED(system->createDSP(&description, &dsp)) != FMOD_OK)
        return nullptr;
    EffectInstanceState* state = PALVO_NEW(EffectInstanceState, kMemAudio);
    memset(state, 0, sizeof(*state));
    state->structSize = 80;
    state->hostState = hostState;
    state->effectData = effectData;
    state->hostVersion = 0x010300;
    state->definition = &definition;
    if (hostState != nullptr)
    {
        state->sampleRate = hostState->sampleRate.load(std::memory_order_relaxed);
        state->dspBufferSize = hostState->dspBufferSize.load(std::memory_order_relaxed);
        state->currentDSPTick = hostState->dspTick.load(std::memory_order_relaxed);
    }
    CopyHostFlags(state);
    dsp->setUserData(state);
    if (definition.create != nullptr)
        definition.create(state);
    return dsp;
}
