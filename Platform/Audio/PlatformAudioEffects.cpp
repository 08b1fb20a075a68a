// The layer's built-in units (mixer, low-pass, SFX reverb), units played as a channel's source,
// and 3D reverbs: "SFX Reverb" units over FAudio's I3DL2 reverb that the channels send to.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>

#include <FAPO.h>
#include <FAudioFX.h>

#include "Platform/Audio/PlatformAudioInternal.h"
#include "Platform/Library/PlatformLibrary.h"

namespace FMOD
{
namespace
{
// Shared by each SFX reverb unit here. LockReverb opens it the first time a unit needs a reverb,
// and the two pointers below are bound by BindFAudio during that open.
PlatformLibrary s_FAudio("libFAudio.so.0");
decltype(&FAudioCreateReverb) p_FAudioCreateReverb;
decltype(&ReverbConvertI3DL2ToNative) p_ReverbConvertI3DL2ToNative;

// Both entry points must bind. The && stops at the first that fails, so error describes that one.
bool BindFAudio(const PlatformLibrary& library, std::string& error)
{
    return library.Bind(p_FAudioCreateReverb, "FAudioCreateReverb", error) &&
        library.Bind(p_ReverbConvertI3DL2ToNative, "ReverbConvertI3DL2ToNative", error);
}

// Read anew for each block, so the low-pass and the reverb notice a changed output rate and
// rebuild what depends on it.
int OutputRate(FMOD_DSP_STATE* state) { return state->instance->m_System->internals()->rate; }

// ---- low-pass: a second-order section per channel (bilinear transform) ----

struct LowPassState
{
    // In hertz, as last set. DesignLowPass limits it to the output rate on a copy, so this value
    // survives a low rate and applies again at a higher one.
    float cutoff = 5000.0f;
    float resonance = 1.0f;
    int rate = 0;
    // Already divided by a0, so LowPassRead needs no division. They mean nothing until
    // DesignLowPass has run.
    double b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    // Two past inputs and outputs per channel, up to eight channels.
    double history[8][4] = {};
    // Starts true so that the first read computes coefficients before it filters anything.
    bool dirty = true;
};

// Turns cutoff and resonance into coefficients for one rate. The history is left alone, so a
// parameter change in mid-sound carries on from the past samples instead of restarting from
// silence.
void DesignLowPass(LowPassState& s, int rate)
{
    s.rate = rate;
    s.dirty = false;
    const double nyquist = rate * 0.5;
    // The cutoff must stay below half the rate, or the sine below reaches zero or turns negative
    // and the filter is no longer stable. At 22050 Hz a setting of 22000 becomes about 11014.
    const double cutoff = std::clamp(static_cast<double>(s.cutoff), 10.0, nyquist * 0.999);
    // Resonance 1 gives q = 0.7071, the flattest response without a peak at the cutoff; larger
    // values raise a peak there. The floor of 0.1 keeps the division below finite.
    const double q = std::max(static_cast<double>(s.resonance), 0.1) * M_SQRT1_2;
    // Example: cutoff 12000 at rate 48000 gives w = pi/2, c = 0 and, at resonance 1, alpha =
    // 0.7071. Then b0 = b2 = 0.2929, b1 = 0.5858, a1 = 0 and a2 = 0.1716. The b values sum to
    // 1.1716, as does 1 + a1 + a2, so a constant signal passes at gain 1.
    const double w = 2.0 * M_PI * cutoff / rate;
    const double alpha = std::sin(w) / (2.0 * q);
    const double c = std::cos(w);
    const double a0 = 1.0 + alpha;
    s.b0 = (1.0 - c) * 0.5 / a0;
    s.b1 = (1.0 - c) / a0;
    s.b2 = s.b0;
    s.a1 = -2.0 * c / a0;
    s.a2 = (1.0 - alpha) / a0;
}

FMOD_RESULT LowPassCreate(FMOD_DSP_STATE* state)
{
    state->plugindata = new LowPassState();
    return FMOD_OK;
}

FMOD_RESULT LowPassRelease(FMOD_DSP_STATE* state)
{
    delete static_cast<LowPassState*>(state->plugindata);
    state->plugindata = nullptr;
    return FMOD_OK;
}

// Filters interleaved samples, each channel with its own history, which persists between calls so
// that blocks join without a click.
FMOD_RESULT LowPassRead(FMOD_DSP_STATE* state, float* in, float* out, unsigned length, int inChannels, int)
{
    LowPassState& s = *static_cast<LowPassState*>(state->plugindata);
    const int rate = OutputRate(state);
    // Parameter changes only mark the state dirty; the trigonometry runs here, at most once per
    // block however many changes came before.
    if (s.dirty || s.rate != rate)
        DesignLowPass(s, rate);
    const int channels = std::min(inChannels, 8);
    for (unsigned f = 0; f < length; ++f)
    {
        for (int c = 0; c < inChannels; ++c)
        {
            const size_t at = static_cast<size_t>(f) * inChannels + c;
            // History exists for eight channels only, so further ones are copied through
            // unfiltered.
            if (c >= channels)
            {
                out[at] = in[at];
                continue;
            }
            double* h = s.history[c];
            const double x = in[at];
            // h[0] and h[1] are the previous two inputs, newest first; h[2] and h[3] are the
            // previous two outputs.
            const double y = s.b0 * x + s.b1 * h[0] + s.b2 * h[1] - s.a1 * h[2] - s.a2 * h[3];
            // The older slot of each pair must be written first, or the newer value would be lost
            // before it moves down.
            h[1] = h[0];
            h[0] = x;
            h[3] = h[2];
            h[2] = y;
            out[at] = static_cast<float>(y);
        }
    }
    return FMOD_OK;
}

FMOD_RESULT LowPassSetParameter(FMOD_DSP_STATE* state, int index, float value)
{
    LowPassState& s = *static_cast<LowPassState*>(state->plugindata);
    // A NaN would pass through clamp unchanged and then stay in the filter's history for good, so
    // it is refused before anything is stored.
    if (!std::isfinite(value))
        return FMOD_ERR_INVALID_PARAM;
    if (index == 0)
        s.cutoff = std::clamp(value, 10.0f, 22000.0f);
    else
        s.resonance = std::clamp(value, 1.0f, 10.0f);
    s.dirty = true;
    return FMOD_OK;
}

// Either output may be null. The value is the stored setting, before DesignLowPass limits it to
// the rate.
FMOD_RESULT LowPassGetParameter(FMOD_DSP_STATE* state, int index, float* value, char* text)
{
    LowPassState& s = *static_cast<LowPassState*>(state->plugindata);
    const float v = index == 0 ? s.cutoff : s.resonance;
    if (value != nullptr)
        *value = v;
    // The text buffer must hold 16 bytes. The longest cutoff, "22000.00", takes nine with its
    // terminator.
    if (text != nullptr)
        snprintf(text, 16, "%.2f", static_cast<double>(v));
    return FMOD_OK;
}

// Minimum, maximum and default, in the index order of the two parameter callbacks. The clamps in
// LowPassSetParameter and the initial values in LowPassState repeat these numbers, so change them
// together.
FMOD_DSP_PARAMETERDESC s_LowPassParameters[2] = {
    {10.0f, 22000.0f, 5000.0f, "Cutoff freq", "hz", "Lowpass cutoff frequency in hz."},
    {1.0f, 10.0f, 1.0f, "Resonance", "", "Lowpass resonance Q value."},
};

// ---- SFX reverb: FAudio's reverb with the I3DL2 properties ----

struct SfxReverbState
{
    // Created by the first LockReverb with a usable format, kept across format changes and
    // released with the unit.
    FAPO* reverb = nullptr;
    int rate = 0;
    int channels = 0;
    bool locked = false;
    // Set once the library or the reverb could not be had. The unit then passes its input for the
    // rest of its life instead of trying to load again on every block.
    bool failed = false;
    FMOD_REVERB_PROPERTIES properties{};
    // Tells the next read to hand the properties to the reverb; starts true so that the first
    // block does so.
    bool propertiesChanged = true;
    float* scratch = nullptr;
    unsigned scratchFloats = 0;
};

// Does nothing to a reverb that is absent or not locked, so it can be called in any state.
void UnlockReverb(SfxReverbState& s)
{
    if (s.reverb != nullptr && s.locked)
        s.reverb->UnlockForProcess(s.reverb);
    s.locked = false;
}

// Locks the reverb for the output's rate and channel count; false for a format it does not take
// (the unit then passes its input).
bool LockReverb(SfxReverbState& s, int rate, int channels)
{
    // The usual path: with the format unchanged, a block costs only this comparison.
    if (s.locked && s.rate == rate && s.channels == channels)
        return true;
    // A locked reverb must be unlocked before it can take another format. This also clears the
    // flag, so each failure below leaves the unit unlocked and the next block comes back here.
    UnlockReverb(s);
    s.rate = rate;
    s.channels = channels;
    if (rate < FAUDIOFX_REVERB_MIN_FRAMERATE || rate > FAUDIOFX_REVERB_MAX_FRAMERATE || (channels != 1 && channels != 2))
        return false;
    if (s.reverb == nullptr)
    {
        std::string error;
        // The order matters: the create pointer may be called only after Open has succeeded, since
        // that is what binds it. FAudio returns 0 for success.
        if (s.failed || !s_FAudio.Open(error, &BindFAudio) || p_FAudioCreateReverb(&s.reverb, 0) != 0)
        {
            s.failed = true;
            s.reverb = nullptr;
            return false;
        }
    }
    FAudioWaveFormatEx format = {};
    format.wFormatTag = FAUDIO_FORMAT_IEEE_FLOAT;
    format.nChannels = static_cast<uint16_t>(channels);
    format.nSamplesPerSec = static_cast<uint32_t>(rate);
    format.wBitsPerSample = 32;
    format.nBlockAlign = static_cast<uint16_t>(4 * channels);
    format.nAvgBytesPerSec = format.nBlockAlign * format.nSamplesPerSec;
    // 8192 is the most frames one Process call may carry. SfxReverbRead cuts its blocks to the
    // same number, so the two must change together.
    FAPOLockForProcessBufferParameters in = {&format, 8192};
    FAPOLockForProcessBufferParameters out = {&format, 8192};
    if (s.reverb->LockForProcess(s.reverb, 1, &in, 1, &out) != 0)
        return false;
    s.locked = true;
    // A new lock gets the properties again, even if they were applied under the previous format.
    s.propertiesChanged = true;
    return true;
}

// Call only after LockReverb has returned true, which guarantees both the reverb and the bound
// conversion function. The clamps hold each value to its I3DL2 range without touching the stored
// properties: a Room of 500 is applied as 0, a DecayTime of 0 as 0.1.
void ApplyReverbProperties(SfxReverbState& s)
{
    const FMOD_REVERB_PROPERTIES& p = s.properties;
    FAudioFXReverbI3DL2Parameters i3dl2 = {};
    // Fully wet: the output carries only the reverberation, not the input itself.
    i3dl2.WetDryMix = 100.0f;
    i3dl2.Room = std::clamp(p.Room, -10000, 0);
    i3dl2.RoomHF = std::clamp(p.RoomHF, -10000, 0);
    // No rolloff inside the effect; for 3D reverbs, UpdateReverbSends handles distance through the
    // send level.
    i3dl2.RoomRolloffFactor = 0.0f;
    i3dl2.DecayTime = std::clamp(p.DecayTime, 0.1f, 20.0f);
    i3dl2.DecayHFRatio = std::clamp(p.DecayHFRatio, 0.1f, 2.0f);
    i3dl2.Reflections = std::clamp(p.Reflections, -10000, 1000);
    i3dl2.ReflectionsDelay = std::clamp(p.ReflectionsDelay, 0.0f, 0.3f);
    i3dl2.Reverb = std::clamp(p.Reverb, -10000, 2000);
    i3dl2.ReverbDelay = std::clamp(p.ReverbDelay, 0.0f, 0.1f);
    i3dl2.Diffusion = std::clamp(p.Diffusion, 0.0f, 100.0f);
    i3dl2.Density = std::clamp(p.Density, 0.0f, 100.0f);
    i3dl2.HFReference = std::clamp(p.HFReference, 20.0f, 20000.0f);
    FAudioFXReverbParameters native = {};
    p_ReverbConvertI3DL2ToNative(&i3dl2, &native);
    s.reverb->SetParameters(s.reverb, &native, sizeof(native));
    s.propertiesChanged = false;
}

FMOD_RESULT SfxReverbCreate(FMOD_DSP_STATE* state)
{
    state->plugindata = new SfxReverbState();
    return FMOD_OK;
}

// The reverb is unlocked before its reference is dropped, and the state goes last because both
// steps read it.
FMOD_RESULT SfxReverbRelease(FMOD_DSP_STATE* state)
{
    SfxReverbState* s = static_cast<SfxReverbState*>(state->plugindata);
    UnlockReverb(*s);
    if (s->reverb != nullptr)
        s->reverb->Release(s->reverb);
    delete[] s->scratch;
    delete s;
    state->plugindata = nullptr;
    return FMOD_OK;
}

FMOD_RESULT SfxReverbRead(FMOD_DSP_STATE* state, float* in, float* out, unsigned length, int inChannels, int)
{
    SfxReverbState& s = *static_cast<SfxReverbState*>(state->plugindata);
    const size_t floats = static_cast<size_t>(length) * inChannels;
    if (!LockReverb(s, OutputRate(state), inChannels))
    {
        std::copy(in, in + floats, out);
        return FMOD_OK;
    }
    // Must follow LockReverb, which may have just created the reverb or raised this flag.
    if (s.propertiesChanged)
        ApplyReverbProperties(s);
    // The reverb takes at most the length it was locked for: longer blocks go in pieces.
    for (unsigned done = 0; done < length;)
    {
        // For example, 20000 frames go as 8192, 8192 and 3616.
        const unsigned frames = std::min(length - done, 8192u);
        FAPOProcessBufferParameters inBuffer = {in + static_cast<size_t>(done) * inChannels, FAPO_BUFFER_VALID, frames};
        FAPOProcessBufferParameters outBuffer = {out + static_cast<size_t>(done) * inChannels, FAPO_BUFFER_VALID, frames};
        s.reverb->Process(s.reverb, 1, &inBuffer, 1, &outBuffer, 1);
        done += frames;
    }
    return FMOD_OK;
}

FMOD_DSP_DESCRIPTION MakeDescription(const char* name, FMOD_DSP_CREATECALLBACK create, FMOD_DSP_RELEASECALLBACK release, FMOD_DSP_READCALLBACK read)
{
    FMOD_DSP_DESCRIPTION description = {};
    // The zeroed description and the one byte held back keep the name terminated, even when it is
    // cut.
    strncpy(description.name, name, sizeof(description.name) - 1);
    description.create = create;
    description.release = release;
    description.read = read;
    return description;
}
}

FMOD_RESULT System::createDSPByType(FMOD_DSP_TYPE type, DSP** dsp)
{
    FMOD_FAULT("System::createDSPByType");
    if (dsp == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *dsp = nullptr;
    FMOD_DSP_DESCRIPTION description;
    switch (type)
    {
    case FMOD_DSP_TYPE_MIXER:
        // With no read callback the mixer has no processing of its own; code that runs a unit has
        // to test for null, as RenderPlayedDSP does.
        description = MakeDescription("FMOD Mixer", nullptr, nullptr, nullptr);
        break;
    case FMOD_DSP_TYPE_LOWPASS:
        description = MakeDescription("FMOD Lowpass", &LowPassCreate, &LowPassRelease, &LowPassRead);
        description.numparameters = 2;
        description.paramdesc = s_LowPassParameters;
        description.setparameter = &LowPassSetParameter;
        description.getparameter = &LowPassGetParameter;
        break;
    case FMOD_DSP_TYPE_SFXREVERB:
        description = MakeDescription("SFX Reverb", &SfxReverbCreate, &SfxReverbRelease, &SfxReverbRead);
        break;
    default:
        // The caller's pointer has already been nulled, so an unsupported type leaves no stale
        // unit behind.
        return FMOD_ERR_UNSUPPORTED;
    }
    return createDSP(&description, dsp);
}

// ---- units played as a channel's source ----

FMOD_RESULT System::playDSP(DSP* dsp, ChannelGroup* group, bool paused, Channel** channel)
{
    FMOD_FAULT("System::playDSP");
    if (dsp == nullptr || channel == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    // Recursive, so methods called below may take the same lock again on this thread.
    std::lock_guard<std::recursive_mutex> hold(m_Impl->lock);
    int voices = 0;
    // Channels that have reported their end may still be in the list but do not count towards the
    // limit. The check comes before the unit is moved, so a refused call leaves it where it was.
    for (const Channel* other : m_Impl->channels)
        voices += other->m_EndReported ? 0 : 1;
    if (voices >= m_Impl->maxChannels)
        return FMOD_ERR_CHANNEL_ALLOC;
    // A unit plays in one place: it leaves the chain it was in.
    dsp->remove();
    Channel* made = new Channel();
    made->m_System = this;
    made->m_PlayedDSP = dsp;
    made->m_Frequency = static_cast<float>(m_Impl->rate);
    made->m_Paused = paused;
    // The channel and its unit point at each other; UpdateReverbSends relies on m_Unit to find a
    // channel's send.
    made->m_Unit = SystemImpl::NewUnit(this, "Channel");
    made->m_Unit->m_Channel = made;
    m_Impl->channels.push_back(made);
    made->setChannelGroup(group != nullptr ? group : m_Impl->master);
    *channel = made;
    return FMOD_OK;
}

// Under the system's lock, from Render: the unit reads silence and writes the block.
void Channel::RenderPlayedDSP(float* out, unsigned frames, int channels)
{
    const unsigned floats = frames * static_cast<unsigned>(channels);
    // The buffer only grows, so blocks of the same or a smaller size cause no allocation.
    if (m_InputFloats < floats)
    {
        delete[] m_Input;
        m_Input = new float[floats];
        m_InputFloats = floats;
    }
    // Cleared for every block: a new buffer is uninitialised, and the unit gets a writable
    // pointer, so it may have changed the old contents.
    std::fill(m_Input, m_Input + floats, 0.0f);
    DSP& dsp = *m_PlayedDSP;
    if (dsp.m_Active && !dsp.m_Bypass && dsp.m_Description.read != nullptr)
        dsp.m_Description.read(&dsp.m_State, m_Input, out, frames, channels, channels);
    if (m_Volume != 1.0f)
    {
        for (unsigned s = 0; s < floats; ++s)
            out[s] *= m_Volume;
    }
}

// ---- 3D reverbs ----

Reverb::~Reverb() = default;

FMOD_RESULT System::createReverb(Reverb** reverb)
{
    FMOD_FAULT("System::createReverb");
    if (reverb == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    // Held across createDSPByType and the list change, so the reverb appears in the list only once
    // its unit is attached.
    std::lock_guard<std::recursive_mutex> hold(m_Impl->lock);
    DSP* unit = nullptr;
    FMOD_RESULT result = createDSPByType(FMOD_DSP_TYPE_SFXREVERB, &unit);
    if (result != FMOD_OK)
        return result;
    Reverb* made = new Reverb();
    made->m_System = this;
    made->m_Unit = unit;
    made->m_Properties.Environment = -1;
    made->m_Properties.Room = -10000;
    // Makes the unit an input of the root, which is how its output reaches the mix. Channels are
    // attached later, by UpdateReverbSends.
    m_Impl->root->addInput(unit, nullptr);
    m_Impl->reverbs.push_back(made);
    *reverb = made;
    return FMOD_OK;
}

FMOD_RESULT Reverb::release()
{
    FMOD_FAULT("Reverb::release");
    SystemImpl& impl = *m_System->internals();
    std::lock_guard<std::recursive_mutex> hold(impl.lock);
    // Taken off the list under the lock before the unit is released, so UpdateReverbSends cannot
    // reach a unit that is gone.
    impl.reverbs.erase(std::remove(impl.reverbs.begin(), impl.reverbs.end(), this), impl.reverbs.end());
    m_Unit->release();
    delete this;
    return FMOD_OK;
}

FMOD_RESULT Reverb::setActive(bool active)
{
    std::lock_guard<std::recursive_mutex> hold(m_System->internals()->lock);
    // Only the flag changes here. The next UpdateReverbSends brings the sends of an inactive
    // reverb to zero.
    m_Active = active;
    return FMOD_OK;
}

FMOD_RESULT Reverb::getActive(bool* active)
{
    if (active == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *active = m_Active;
    return FMOD_OK;
}

FMOD_RESULT Reverb::set3DAttributes(const FMOD_VECTOR* position, float minDistance, float maxDistance)
{
    std::lock_guard<std::recursive_mutex> hold(m_System->internals()->lock);
    // A null position keeps the old one, but both distances are always replaced.
    if (position != nullptr)
        m_Position = *position;
    // Non-finite distances fall back, and the maximum is raised to the minimum, so the span used
    // for the fade is never negative. A minimum of 30 with a maximum of 10 becomes 30 and 30: full
    // level up to 30, nothing beyond.
    m_MinDistance = std::isfinite(minDistance) ? std::max(minDistance, 0.0f) : 0.0f;
    m_MaxDistance = std::isfinite(maxDistance) ? std::max(maxDistance, m_MinDistance) : m_MinDistance;
    return FMOD_OK;
}

FMOD_RESULT Reverb::get3DAttributes(FMOD_VECTOR* position, float* minDistance, float* maxDistance)
{
    if (position != nullptr)
        *position = m_Position;
    if (minDistance != nullptr)
        *minDistance = m_MinDistance;
    if (maxDistance != nullptr)
        *maxDistance = m_MaxDistance;
    return FMOD_OK;
}

FMOD_RESULT Reverb::setProperties(const FMOD_REVERB_PROPERTIES* properties)
{
    if (properties == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> hold(m_System->internals()->lock);
    // Kept as given, so getProperties returns the caller's values and not the clamped ones.
    m_Properties = *properties;
    // The cast holds because createReverb makes this unit as an SFX reverb, whose create callback
    // puts an SfxReverbState here.
    SfxReverbState& s = *static_cast<SfxReverbState*>(m_Unit->m_State.plugindata);
    s.properties = *properties;
    s.propertiesChanged = true;
    return FMOD_OK;
}

FMOD_RESULT Reverb::getProperties(FMOD_REVERB_PROPERTIES* properties)
{
    if (properties == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *properties = m_Properties;
    return FMOD_OK;
}

// Under the lock: each reverb's unit reads every playing channel at its send level.
void SystemImpl::UpdateReverbSends()
{
    for (Reverb* reverb : reverbs)
    {
        DSP* unit = reverb->m_Unit;
        for (Channel* channel : channels)
        {
            float level = 0.0f;
            // A Room of -10000 means no send at all. It is tested here because the formula below
            // would still give a small level, 0.00001.
            if (reverb->m_Active && channel->m_Playing && !channel->m_EndReported && channel->m_Reverb.Room > -10000)
            {
                const FMOD_VECTOR& p = channel->m_Position3D;
                const FMOD_VECTOR& r = reverb->m_Position;
                const double dx = p.x - r.x, dy = p.y - r.y, dz = p.z - r.z;
                const double distance = std::sqrt(dx * dx + dy * dy + dz * dz);
                double weight = 1.0;
                if (!(distance <= reverb->m_MinDistance))
                {
                    const double span = reverb->m_MaxDistance - reverb->m_MinDistance;
                    // Full level up to the minimum distance, then a straight fade to zero at the
                    // maximum. The span test also avoids dividing by zero when the two are equal.
                    weight = distance >= reverb->m_MaxDistance || span <= 0.0 ? 0.0 : 1.0 - (distance - reverb->m_MinDistance) / span;
                }
                // Room is in hundredths of a decibel, capped at 1000, or about 3.16 times.
                // Example: distances 10 and 50 with the channel at 20 give weight 0.75; Room -1000
                // gives 0.316, so the level is about 0.237.
                level = static_cast<float>(weight * std::pow(10.0, std::min(channel->m_Reverb.Room, 1000) / 2000.0));
            }
            DSPConnection* send = nullptr;
            for (int i = 0; i < unit->m_InputCount; ++i)
            {
                if (unit->m_Inputs[i]->m_Input == channel->m_Unit)
                    send = unit->m_Inputs[i];
            }
            // A connection is made only when there is something to send. Once made it stays, and a
            // silent channel just gets a mix of 0, so moving in and out of range does not rebuild
            // the graph.
            if (send == nullptr && level > 0.0f)
                unit->addInput(channel->m_Unit, &send);
            if (send != nullptr)
                send->m_Mix = level;
        }
    }
}
}
