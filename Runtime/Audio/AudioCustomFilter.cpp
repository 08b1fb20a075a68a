/*
 * Keeps a linked list of script filters, each owning at most one FMOD DSP unit, and runs script
 * audio code from that unit's read callback. The unit carries its filter's address as user data,
 * which is how the callback and the reverse lookup get from a unit back to a filter. Creation and
 * release can repeat during a filter's life, since the unit is made again on demand. The free
 * functions at the end do the same create-once and release work for FMOD's built-in effect types.
 */
#include "Runtime/Audio/AudioCustomFilter.h"

#include <cstring>

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/ScriptAudioBuffers.h"
#include "Runtime/GameCode/Behaviour.h"

namespace
{
AudioCustomFilter* s_FirstFilter = nullptr;
AudioCustomFilter* s_LastFilter = nullptr;
}

AudioCustomFilter* AudioCustomFilter::First() { return s_FirstFilter; }

AudioCustomFilter::AudioCustomFilter(Behaviour* behaviour) : m_Behaviour(behaviour)
{
    // A null behaviour starts the filter disabled, so the read callback returns before it reaches
    // a script.
    m_Enabled.store(behaviour != nullptr && behaviour->GetEnabled(), std::memory_order_relaxed);
    m_PrevFilter = s_LastFilter;
    if (s_LastFilter != nullptr)
        s_LastFilter->m_NextFilter = this;
    else
        s_FirstFilter = this;
    s_LastFilter = this;
    CreateDSP();
}

AudioCustomFilter::~AudioCustomFilter()
{
    // The unit's user data points at this object, so the unit is released while the filter is
    // still whole and listed.
    ReleaseDSP();
    (m_PrevFilter != nullptr ? m_PrevFilter->m_NextFilter : s_FirstFilter) = m_NextFilter;
    (m_NextFilter != nullptr ? m_NextFilter->m_PrevFilter : s_LastFilter) = m_PrevFilter;
}

void AudioCustomFilter::CreateDSP()
{
    if (AudioIsDisabled() || m_DSP != nullptr)
        return;
    // The shared arrays are made here, on the main thread, before the mixer thread needs them.
    ScriptAudioBuffers& buffers = GetAudioManager().GetScriptAudioBuffers();
    if (!buffers.HasArrays())
        buffers.Reset(GetAudioManager().GetFMODSystem());
    FMOD_DSP_DESCRIPTION dspdesc;
    memset(&dspdesc, 0, sizeof(dspdesc));
    dspdesc.read = &AudioCustomFilter::ReadCallback;
    dspdesc.userdata = this;
    if (FMOD_CHECKED(GetAudioManager().GetFMODSystem()->createDSP(&dspdesc, &m_DSP)) != FMOD_OK)
    {
        // A null unit after a failure lets the next GetDSP() try again.
        m_DSP = nullptr;
        return;
    }
    // The unit starts bypassed whatever m_Enabled says; the two are separate states.
    m_DSP->setBypass(true);
}

FMOD::DSP* AudioCustomFilter::GetDSP()
{
    if (m_DSP == nullptr)
        CreateDSP();
    return m_DSP;
}

void AudioCustomFilter::ReleaseDSP()
{
    if (m_DSP == nullptr)
        return;
    // The source playing this filter is stopped while the unit still exists, and forgotten before
    // the release.
    if (m_PlayingSource != nullptr)
        m_PlayingSource->Stop(true);
    m_PlayingSource = nullptr;
    FMOD_CHECKED(m_DSP->release());
    m_DSP = nullptr;
}

AudioCustomFilter* AudioCustomFilter::OfDSP(FMOD::DSP* dsp)
{
    if (dsp == nullptr)
        return nullptr;
    void* data = nullptr;
    if (dsp->getUserData(&data) != FMOD_OK || data == nullptr)
        return nullptr;
    for (AudioCustomFilter* filter = s_FirstFilter; filter != nullptr; filter = filter->m_NextFilter)
    {
        // User data of a foreign unit may be any pointer, so it is only compared with listed
        // filters and never dereferenced. The second test also requires that the filter still owns
        // this very unit.
        if (filter == data && filter->m_DSP == dsp)
            return filter;
    }
    return nullptr;
}

FMOD_RESULT AudioCustomFilter::ReadCallback(FMOD_DSP_STATE* state, float* in, float* out, unsigned length, int inChannels, int)
{
    void* data = nullptr;
    if (state->instance->getUserData(&data) != FMOD_OK || data == nullptr)
        return FMOD_OK;
    AudioCustomFilter* filter = static_cast<AudioCustomFilter*>(data);
    if (!filter->IsEnabled())
        return FMOD_OK;
    AudioManager* manager = GetAudioManagerPtr();
    ScriptAudioBuffers* buffers = manager != nullptr ? manager->GetScriptAudioBuffersIfMade() : nullptr;
    const AudioScriptingHooks* hooks = GetAudioScriptingHooks();
    if (buffers == nullptr || hooks == nullptr)
        return FMOD_OK;
    filter->m_InCallback.store(true, std::memory_order_relaxed);
    const bool attached = buffers->AttachThread();
    {
        // The array belongs to the shared buffers, so the lock spans the fill, the script call and
        // the copy back; otherwise another filter could overwrite the samples midway.
        Mutex::AutoLock lock(buffers->GetFilterMutex());
        // Counts interleaved samples, not frames: a length of 1024 with 2 channels gives 2048
        // floats, or 8192 bytes per copy.
        const int32_t n = static_cast<int32_t>(length) * inChannels;
        ScriptingArray* array = buffers->GetFilterArray(n);
        const ScriptingMethod* method = hooks->filterReadMethod != nullptr ? hooks->filterReadMethod(filter->m_Behaviour) : nullptr;
        if (array != nullptr && method != nullptr)
        {
            float* elements = hooks->floatArrayData(array);
            memcpy(elements, in, static_cast<size_t>(n) * sizeof(float));
            // A script that threw (logged by the call) leaves the block as the layer handed it.
            if (hooks->invokeFilterRead(method, filter->m_Behaviour, array, inChannels))
                memcpy(out, elements, static_cast<size_t>(n) * sizeof(float));
        }
    }
    buffers->DetachThread(attached);
    filter->m_InCallback.store(false, std::memory_order_relaxed);
    return FMOD_OK;
}

FMOD::DSP* GetOrCreateBuiltinFilterDSP(BuiltinFilterDSP& filter)
{
    // Returns the existing unit, or null when audio is disabled or no type is set.
    if (AudioIsDisabled() || filter.dsp != nullptr || filter.type == BuiltinFilterDSP::kNoType)
        return filter.dsp;
    FMOD::DSP* dsp = nullptr;
    if (FMOD_CHECKED(GetAudioManager().GetFMODSystem()->createDSPByType(static_cast<FMOD_DSP_TYPE>(filter.type), &dsp)) != FMOD_OK)
        return nullptr;
    // Bypass is the inverse of enabled, so a disabled filter's unit passes sound through
    // unchanged.
    dsp->setBypass(!filter.enabled);
    filter.dsp = dsp;
    return dsp;
}

void ReleaseBuiltinFilterDSP(BuiltinFilterDSP& filter)
{
    if (filter.dsp == nullptr)
        return;
    FMOD_CHECKED(filter.dsp->release());
    filter.dsp = nullptr;
}

void SetLowPassCutoffFrequency(BuiltinFilterDSP& filter, float cutoff)
{
    // Without a unit the cutoff is dropped, not stored, so a caller must set it again once the
    // unit exists.
    if (filter.dsp != nullptr)
        filter.dsp->setParameter(0, cutoff);
}
