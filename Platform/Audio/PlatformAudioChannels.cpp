// Sound queries and the channels that play sounds into a group: a channel takes its sound's frames
// a piece at a time (a sample's, its own decoder's for a compressed sample, the stream thread's
// ring for a stream) and resamples them to the output rate.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Platform/Audio/PlatformAudioInternal.h"

namespace FMOD
{
FMOD_RESULT Sound::getLength(unsigned* length, FMOD_TIMEUNIT unit)
{
    if (length == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    // The time is rounded down: 96,000 frames at 48,000 a second are 2000 ms. The product is taken
    // in 64 bits because it passes 32 bits after about 4.29 million frames.
    if (unit == FMOD_TIMEUNIT_PCM)
        *length = m_Frames;
    else if (unit == FMOD_TIMEUNIT_MS)
        *length = static_cast<unsigned>(uint64_t(m_Frames) * 1000 / static_cast<unsigned>(m_Rate));
    else
        return FMOD_ERR_INVALID_PARAM;
    return FMOD_OK;
}

// Describes the float samples the mixer works with, not the encoding the sound came in. Each
// pointer may be null.
FMOD_RESULT Sound::getFormat(int* type, FMOD_SOUND_FORMAT* format, int* channels, int* bits)
{
    if (type != nullptr)
        *type = 0;
    if (format != nullptr)
        *format = FMOD_SOUND_FORMAT_PCMFLOAT;
    if (channels != nullptr)
        *channels = m_Channels;
    if (bits != nullptr)
        *bits = 32;
    return FMOD_OK;
}

// Only the frequency comes from the sound. The volume, pan and priority are the same for each one.
FMOD_RESULT Sound::getDefaults(float* frequency, float* volume, float* pan, int* priority)
{
    if (frequency != nullptr)
        *frequency = static_cast<float>(m_Rate);
    if (volume != nullptr)
        *volume = 1.0f;
    if (pan != nullptr)
        *pan = 0.0f;
    if (priority != nullptr)
        *priority = 128;
    return FMOD_OK;
}

// The loop bit also reaches channels already playing, since Looping reads it at each block unless
// the channel has a loop setting of its own. The 3D bit is read once, when playSound starts a
// channel.
FMOD_RESULT Sound::setMode(FMOD_MODE mode)
{
    m_Mode = mode;
    return FMOD_OK;
}

FMOD_RESULT Sound::getMode(FMOD_MODE* mode)
{
    *mode = m_Mode;
    return FMOD_OK;
}

FMOD_RESULT Sound::setUserData(void* data)
{
    m_UserData = data;
    return FMOD_OK;
}

FMOD_RESULT Sound::getUserData(void** data)
{
    *data = m_UserData;
    return FMOD_OK;
}

// Checks the sound, builds a channel around it, takes over the stream if there is one, then places
// the channel and connects it to its group. The system's list keeps the channel; the caller
// receives only a pointer, and may pass null if it needs none.
FMOD_RESULT System::playSound(Sound* sound, ChannelGroup* group, bool paused, Channel** channel)
{
    FMOD_FAULT("System::playSound");
    if (sound == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    // The acquire load comes first so that the sound's other fields are read after its state, not
    // before.
    if (sound->m_OpenState.load(std::memory_order_acquire) != FMOD_OPENSTATE_READY ||
        (sound->m_Kind == Sound::kSample && sound->m_Samples == nullptr))
        return FMOD_ERR_NOTREADY;
    // A compressed sample's channel decodes its own copy of the bytes.
    Decoder* decoder = nullptr;
    // Opened before the system's lock is taken: the output thread renders under that lock and
    // would have to wait for the decoder to open.
    if (sound->m_Kind == Sound::kCompressed && (decoder = OpenMemoryDecoder(sound->m_Encoded, sound->m_EncodedSize)) == nullptr)
        return FMOD_ERR_FORMAT;
    std::lock_guard<std::recursive_mutex> hold(m_Impl->lock);
    // Every channel that has not ended holds one of the voices init was given.
    int voices = 0;
    // A channel that has stopped goes on holding its voice until ReportEndedChannels has seen it,
    // so voices come back only as that runs. Paused channels count too.
    for (const Channel* other : m_Impl->channels)
        voices += other->m_EndReported ? 0 : 1;
    if (voices >= m_Impl->maxChannels)
    {
        // No channel owns the decoder yet, so it has to be freed here.
        delete decoder;
        return FMOD_ERR_CHANNEL_ALLOC;
    }
    Channel* made = new Channel();
    made->m_System = this;
    made->m_Sound = sound;
    made->m_Decoder = decoder;
    // Starting at the sound's own rate means no resampling when the output runs at that rate too.
    made->m_Frequency = static_cast<float>(sound->m_Rate);
    made->m_Paused = paused;
    made->m_Unit = SystemImpl::NewUnit(this, "Channel");
    made->m_Unit->m_Channel = made;
    made->m_Resampler = CreateResampler(sound->m_Channels);
    // Checked before the stream is touched, so a failed play leaves the channel now playing that
    // stream undisturbed.
    if (made->m_Resampler == nullptr)
    {
        // This drops the last entry of the list, which has to be the unit NewUnit just made;
        // nothing may add another unit in between. Deleting the channel below also frees its
        // decoder.
        m_Impl->dsps.pop_back();
        SystemImpl::DeleteUnit(made->m_Unit);
        made->m_Unit = nullptr;
        delete made;
        return FMOD_ERR_PLUGIN_MISSING;
    }
    // The stream's lock is taken inside the system's lock. Other code that needs both must keep
    // this order, or the two threads can block each other.
    if (StreamState* stream = sound->m_Stream)
    {
        // A stream plays on one channel at a time: a new play takes it over from the start.
        std::lock_guard<std::mutex> streamHold(stream->lock);
        if (stream->channel != nullptr)
        {
            // The old channel ends like a finished one and is reported later. Clearing its sound
            // turns its later DetachStream into a no-op, so it cannot disturb the new owner.
            stream->channel->m_Playing = false;
            stream->channel->m_Sound = nullptr;
        }
        stream->channel = made;
        stream->loop = (sound->m_Mode & FMOD_LOOP_NORMAL) != 0;
        // A stream played before stands somewhere past its start and may hold frames from that
        // play. They are dropped and the stream thread is asked to go back to frame 0; the first
        // play needs none of this.
        if (stream->played)
        {
            stream->seekPending = true;
            stream->seekTarget = 0;
            ++stream->generation;
            stream->head = stream->count = 0;
            stream->eof = stream->failed = false;
        }
        stream->played = true;
    }
    // 2D until its owner gives it a pan level; the next 3D pass places it.
    made->m_Is3D = (sound->m_Mode & FMOD_3D) != 0;
    made->m_PanLevel = 0.0f;
    // Fills in the gains now, because the output thread may render the channel before the next
    // UpdatePlacement. At pan level 0 the attenuation passed here has no effect.
    SystemImpl::Place(*made, *m_Impl, 1.0f);
    m_Impl->placementChanged = true;
    m_Impl->channels.push_back(made);
    // This takes the system's lock a second time on the same thread, which works because it is
    // recursive. It also adds a setChannelGroup line to the journal.
    made->setChannelGroup(group != nullptr ? group : m_Impl->master);
    // Done after the stream's lock has been released, so the woken thread does not run straight
    // into it.
    if (sound->m_Stream != nullptr)
        m_Impl->WakeStreams();
    if (channel != nullptr)
        *channel = made;
    return FMOD_OK;
}

Channel::~Channel()
{
    // Reads m_Sound, so the sound must still exist, or m_Sound be null, when a channel is deleted.
    // The unit is not freed here.
    DetachStream();
    delete m_Decoder;
    DestroyResampler(m_Resampler);
    delete[] m_Input;
    delete[] m_Stage;
}

// Under the system's lock.
void Channel::DetachStream()
{
    if (m_Sound == nullptr || m_Sound->m_Stream == nullptr)
        return;
    StreamState& stream = *m_Sound->m_Stream;
    std::lock_guard<std::mutex> hold(stream.lock);
    // Another play may own the stream by now, and its claim must stay.
    if (stream.channel == this)
        stream.channel = nullptr;
}

// A loop setting made on the channel wins over the sound's mode. Without one the sound is read, so
// m_Sound must not be null.
bool Channel::Looping() const { return m_LoopSet ? m_Loop : (m_Sound->m_Mode & FMOD_LOOP_NORMAL) != 0; }

namespace
{
// Frames a channel takes from its sound at a time.
constexpr unsigned kStageFrames = 1024;
}

// A rendered output waits while the stream thread has work for this stream: its decoder is
// read, sought or looped. A source that answered "not ready", or a stream with nothing left,
// is not waited for; the guard only ends a hang.
void Channel::WaitForStream(StreamState& stream, bool loop)
{
    std::unique_lock<std::mutex> hold(stream.lock);
    // Frames are already waiting, the usual case, so there is nothing to wait for.
    if (stream.count > 0)
        return;
    // True once there is something to take, or nothing to wait for.
    const auto comes = [&] {
        if (stream.count > 0 || stream.failed)
            return true;
        // Tested before the end of the stream, because an end seen before the seek says nothing
        // about the position sought.
        if (stream.seekPending)
            return false;
        // A stream that does not loop is finished here. One that loops will be rewound, so its
        // next frames are worth waiting for as long as a channel owns it.
        if (stream.eof)
            return !loop || stream.channel == nullptr;
        // Until the retry time the source has been found not ready, and the wait is given up. Once
        // that time has passed, a read is due and the wait goes on.
        return std::chrono::steady_clock::now() < stream.retryAt;
    };
    if (comes())
        return;
    // Counted only when the output really has to wait.
    CountRenderWait();
    // The stream is left unlocked while its thread is woken. A notification that comes before the
    // wait starts is not lost, since wait_for tests the condition before it sleeps.
    hold.unlock();
    m_System->m_Impl->WakeStreams();
    hold.lock();
    // The result is not looked at: after a timeout FillStage takes what there is, perhaps nothing.
    stream.changed.wait_for(hold, std::chrono::seconds(30), comes);
}

// Called when the stage is empty; loads the next piece of at most 1024 frames. kEnded means no
// more will come, while kStarving means the stream has nothing yet and is asked again at a later
// block.
Channel::Fill Channel::FillStage(bool loop)
{
    const unsigned channels = static_cast<unsigned>(m_Sound->m_Channels);
    m_StageAt = 0;
    m_StageCount = 0;
    if (m_Sound->m_Kind == Sound::kSample && m_Frequency < 0.0f)
    {
        // Backwards: the frames before the position, last first. A play that has not moved
        // backwards yet goes from its start to the end of the sound (looping, every time).
        if (m_SourceFrame == 0 || m_SourceFrame > m_Sound->m_Frames)
        {
            // m_MovedBackwards tells a fresh play at frame 0, which jumps to the end, from one
            // that has run back to frame 0 and is over. An empty sound ends at once, or a looping
            // one would never leave Render's loop.
            if ((!loop && m_MovedBackwards) || m_Sound->m_Frames == 0)
                return kEnded;
            m_SourceFrame = m_Sound->m_Frames;
        }
        m_MovedBackwards = true;
        // m_SourceFrame is one past the next frame to take. From 1500, the first piece holds
        // frames 1499 down to 476 and the second 475 down to 0.
        const unsigned count = static_cast<unsigned>(std::min<uint64_t>(kStageFrames, m_SourceFrame));
        for (unsigned f = 0; f < count; ++f)
        {
            // Whole frames are reversed, not single samples, so left and right stay in their
            // places.
            const float* from = m_Sound->m_Samples + size_t(m_SourceFrame - 1 - f) * channels;
            std::copy(from, from + channels, m_Stage + size_t(f) * channels);
        }
        m_SourceFrame -= count;
        m_StageCount = count;
        return kFilled;
    }
    if (m_Sound->m_Kind == Sound::kSample)
    {
        if (m_SourceFrame >= m_Sound->m_Frames)
        {
            // An empty looping sound has to end here, since rewinding it would yield zero frames
            // for ever.
            if (!loop || m_Sound->m_Frames == 0)
                return kEnded;
            m_SourceFrame = 0;
        }
        // A piece stops at the end of the sound and the next one starts at frame 0. Render asks
        // again within the same block, so the loop has no gap.
        const unsigned count = static_cast<unsigned>(std::min<uint64_t>(kStageFrames, m_Sound->m_Frames - m_SourceFrame));
        const float* from = m_Sound->m_Samples + size_t(m_SourceFrame) * channels;
        std::copy(from, from + size_t(count) * channels, m_Stage);
        m_SourceFrame += count;
        m_StageCount = count;
        return kFilled;
    }
    if (m_Sound->m_Kind == Sound::kCompressed)
    {
        long got = m_Decoder->Read(m_Stage, kStageFrames);
        // Zero frames mean the end of the data, and only then is a looping sound rewound; a
        // negative count ends it. The rewind is tried once, so a decoder that gives nothing from
        // its start ends too.
        if (got == 0 && loop && m_Decoder->Seek(0))
        {
            m_SourceFrame = 0;
            got = m_Decoder->Read(m_Stage, kStageFrames);
        }
        if (got <= 0)
            return kEnded;
        m_SourceFrame += static_cast<uint64_t>(got);
        m_StageCount = static_cast<unsigned>(got);
        return kFilled;
    }
    StreamState& stream = *m_Sound->m_Stream;
    {
        // The stream thread does the rewinding, so it has to learn of a loop setting that changed
        // on the channel or the sound since the last piece.
        std::lock_guard<std::mutex> hold(stream.lock);
        stream.loop = loop;
    }
    // Waiting is for exact rendering only. Otherwise a late stream leaves a gap and the output
    // thread goes on.
    if (m_System->m_Impl->exactTarget.load(std::memory_order_relaxed))
        WaitForStream(stream, loop);
    bool ended = false;
    m_StageCount = stream.Take(m_Stage, kStageFrames, ended);
    // For a stream this counts the frames handed over and does not go back at a loop, so Render
    // does not compare it with the sound's length.
    m_SourceFrame += m_StageCount;
    if (m_StageCount > 0)
    {
        // Room in the ring: the stream thread may decode more.
        m_System->m_Impl->WakeStreams();
        return kFilled;
    }
    // Nothing came: either the stream has ended, or its thread is behind and the channel stays
    // alive.
    return ended ? kEnded : kStarving;
}

// The position moves with the frames the mix has used, not those loaded into the stage, which can
// be up to 1024 ahead. getPosition therefore follows what has been mixed.
void Channel::Consume(unsigned frames)
{
    m_StageAt += frames;
    m_StageCount -= frames;
    if (m_Frequency < 0.0f)
    {
        // Backwards, a looping sound starts again from its last frame.
        m_Position -= frames;
        // A play from frame 0 starts at the end: in a sound of 1000 frames, using 100 takes the
        // position from 0 to -100 and then to 900.
        if (m_Position < 0.0 && m_Sound->m_Frames != 0)
            m_Position += m_Sound->m_Frames;
        return;
    }
    m_Position += frames;
    // A looping sound starts again from its first frame.
    if (m_Sound->m_Frames != 0 && m_Sound->m_Frames != 0xFFFFFFFFu && m_Position >= m_Sound->m_Frames)
        m_Position -= m_Sound->m_Frames;
}

// Runs on the output thread under the system's lock.
void Channel::Render(float* out, unsigned frames, int channels, uint64_t tick)
{
    // Silence goes in first, so the early returns below, and a source that runs short, leave
    // silence and not old samples.
    std::fill(out, out + frames * static_cast<unsigned>(channels), 0.0f);
    if (m_PlayedDSP != nullptr && m_Playing && !m_EndReported && !m_Paused && !m_Mute && tick + frames > m_StartTick)
    {
        // With a start at 1100, a block at tick 1000 and 512 frames, the first 100 stay silent and
        // the unit renders the other 412.
        const unsigned skip = tick < m_StartTick ? static_cast<unsigned>(m_StartTick - tick) : 0;
        RenderPlayedDSP(out + static_cast<size_t>(skip) * channels, frames - skip, channels);
        return;
    }
    // These returns use no frames, so a muted channel stands still just like a paused one and goes
    // on from the same place later.
    if (!m_Playing || m_EndReported || m_Paused || m_Sound == nullptr || m_Mute || tick + frames <= m_StartTick)
        return;
    // No frequency plays nothing; only a decoded sample plays backwards.
    const double frequency = static_cast<double>(m_Frequency) * m_Doppler;
    if (!(frequency != 0.0) || (frequency < 0.0 && m_Sound->m_Kind != Sound::kSample))
        return;
    if (tick < m_StartTick)
    {
        // The start lies inside this block: the frames before it stay silent.
        const unsigned skip = static_cast<unsigned>(m_StartTick - tick);
        // The call passes the start itself as its tick, so this branch is not taken again and the
        // recursion is one level deep.
        Render(out + static_cast<size_t>(skip) * channels, frames - skip, channels, m_StartTick);
        return;
    }
    const int soundChannels = m_Sound->m_Channels;
    const unsigned floats = frames * static_cast<unsigned>(soundChannels);
    // The buffer only grows and is kept between blocks, so the output thread allocates only when a
    // block needs more room than before.
    if (m_InputFloats < floats)
    {
        delete[] m_Input;
        m_Input = new float[floats];
        m_InputFloats = floats;
    }
    if (m_Stage == nullptr)
        m_Stage = new float[size_t(kStageFrames) * static_cast<size_t>(soundChannels)];
    const bool loop = Looping();
    // Output frames per source frame: a 24,000 Hz sound on a 48,000 Hz output gives 2. The sign is
    // left out because FillStage already hands over reversed frames.
    const double ratio = static_cast<double>(m_System->m_Impl->rate) / std::fabs(frequency);
    unsigned produced = 0;
    while (produced < frames && m_Playing)
    {
        // After the end the source is not asked again. The loop goes on only to empty the
        // resampler.
        if (m_StageCount == 0 && !m_SourceEnded)
        {
            const Fill fill = FillStage(loop);
            if (fill == kEnded)
                m_SourceEnded = true;
            else if (fill == kStarving)
                break;
        }
        const float* from = m_Stage + size_t(m_StageAt) * soundChannels;
        float* into = m_Input + static_cast<size_t>(produced) * soundChannels;
        // At exactly one to one the frames are copied and the resampler is passed by.
        if (ratio == 1.0)
        {
            if (m_StageCount == 0)
            {
                // FillStage returns kFilled only with frames, and kStarving has left the loop, so
                // an empty stage here means the sound is over.
                m_Playing = !m_SourceEnded;
                break;
            }
            const unsigned count = std::min(m_StageCount, frames - produced);
            std::copy(from, from + size_t(count) * soundChannels, into);
            Consume(count);
            produced += count;
            continue;
        }
        long used = 0, made = 0;
        // The flag before the two results tells the resampler that no more input will come, so it
        // can give out what it still holds. It must wait until the stage is empty too, or the last
        // frames would be cut.
        Resample(m_Resampler, from, m_StageCount, into, frames - produced, ratio, m_SourceEnded && m_StageCount == 0, used, made);
        Consume(static_cast<unsigned>(used));
        produced += static_cast<unsigned>(made);
        // Without progress on either side another turn would do the same, so the loop has to stop
        // here.
        if (used == 0 && made == 0)
        {
            // Flushed to the end of a sound that has ended; otherwise wait for the next block.
            if (m_SourceEnded && m_StageCount == 0)
                m_Playing = false;
            break;
        }
    }
    // A sample or stream whose last frame was mixed ends now, not a block later.
    if (m_Playing && ratio == 1.0 && m_StageCount == 0 && !loop)
    {
        // Limited to the one-to-one case, since a resampler may still hold frames after the source
        // is used up. Going backwards the last frame is 0, so the test turns round.
        const bool sampleDone = frequency < 0.0 ? m_SourceFrame == 0 : m_SourceFrame >= m_Sound->m_Frames;
        if (m_SourceEnded || (m_Sound->m_Kind == Sound::kSample && sampleDone))
            m_Playing = false;
        else if (m_Sound->m_Kind == Sound::kCompressed && m_SourceFrame >= m_Sound->m_Frames)
            m_Playing = false;
    }
    // Lets go of the stream at once, without waiting for update to report the end.
    if (!m_Playing)
        DetachStream();
    if (channels == 2)
    {
        // Stereo output: the placement's gains (a sound's channels past the second are left out).
        const float ll = m_Volume * m_Gains[0][0], lr = m_Volume * m_Gains[0][1];
        const float rl = m_Volume * m_Gains[1][0], rr = m_Volume * m_Gains[1][1];
        // Only the frames produced are written; the rest of the block keeps the silence from the
        // start.
        for (unsigned f = 0; f < produced; ++f)
        {
            const float* frame = m_Input + static_cast<size_t>(f) * soundChannels;
            float* target = out + static_cast<size_t>(f) * 2;
            if (soundChannels == 1)
            {
                target[0] = frame[0] * ll;
                target[1] = frame[0] * lr;
            }
            else
            {
                // Each speaker gets a share of both channels. For a 2D sound the cross terms are
                // zero and this is a plain balance.
                target[0] = frame[0] * ll + frame[1] * rl;
                target[1] = frame[0] * lr + frame[1] * rr;
            }
        }
        return;
    }
    // Other outputs are not panned: a mono sound reaches every speaker, only the distance counts.
    const float volume = m_Volume * m_DistanceGain;
    for (unsigned f = 0; f < produced; ++f)
    {
        const float* frame = m_Input + static_cast<size_t>(f) * soundChannels;
        float* target = out + static_cast<size_t>(f) * channels;
        if (soundChannels == 1)
        {
            for (int c = 0; c < channels; ++c)
                target[c] = frame[0] * volume;
        }
        else
        {
            // Channels go to speakers by number. A stereo sound on six speakers fills the first
            // two and leaves four silent, and surplus sound channels are dropped.
            for (int c = 0; c < std::min(channels, soundChannels); ++c)
                target[c] = frame[c] * volume;
        }
    }
}

// An end like any other: the next ReportEndedChannels frees the voice and runs the callback, which
// is not called from here.
FMOD_RESULT Channel::stop()
{
    FMOD_FAULT("Channel::stop");
    Journal("stop");
    std::lock_guard<std::recursive_mutex> hold(m_System->m_Impl->lock);
    m_Playing = false;
    // Must come while m_Sound is still set, as the stream is reached through it.
    DetachStream();
    if (m_Unit != nullptr)
        m_Unit->disconnectAll(false, true);
    return FMOD_OK;
}

// Render returns early while this is set and uses no frames, so the channel resumes exactly where
// it paused. Its voice stays taken.
FMOD_RESULT Channel::setPaused(bool paused)
{
    FMOD_FAULT("Channel::setPaused");
    Journal("setPaused %d", paused ? 1 : 0);
    std::lock_guard<std::recursive_mutex> hold(m_System->m_Impl->lock);
    m_Paused = paused;
    return FMOD_OK;
}

FMOD_RESULT Channel::getPaused(bool* paused)
{
    std::lock_guard<std::recursive_mutex> hold(m_System->m_Impl->lock);
    *paused = m_Paused;
    return FMOD_OK;
}

FMOD_RESULT Channel::setVolume(float volume)
{
    FMOD_FAULT("Channel::setVolume");
    Journal("setVolume %g", static_cast<double>(volume));
    std::lock_guard<std::recursive_mutex> hold(m_System->m_Impl->lock);
    // Stored as given, without a clamp. Render multiplies it into the gains at each block, so no
    // new placement is needed.
    m_Volume = volume;
    return FMOD_OK;
}

FMOD_RESULT Channel::getVolume(float* volume)
{
    std::lock_guard<std::recursive_mutex> hold(m_System->m_Impl->lock);
    *volume = m_Volume;
    return FMOD_OK;
}

// Takes effect at the next block. 0 makes the channel stand still, and so does a negative value on
// a compressed sound or a stream, which cannot be read backwards.
FMOD_RESULT Channel::setFrequency(float frequency)
{
    FMOD_FAULT("Channel::setFrequency");
    Journal("setFrequency %g", static_cast<double>(frequency));
    // A negative frequency plays a decoded sample backwards.
    if (!std::isfinite(frequency))
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> hold(m_System->m_Impl->lock);
    m_Frequency = frequency;
    return FMOD_OK;
}

FMOD_RESULT Channel::getFrequency(float* frequency)
{
    std::lock_guard<std::recursive_mutex> hold(m_System->m_Impl->lock);
    *frequency = m_Frequency;
    return FMOD_OK;
}

FMOD_RESULT Channel::setChannelGroup(ChannelGroup* group)
{
    FMOD_FAULT("Channel::setChannelGroup");
    Journal("setChannelGroup");
    if (group == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> hold(m_System->m_Impl->lock);
    // The old connection goes first, so the unit does not feed two groups at once. A stopped
    // channel is left unconnected.
    m_Unit->disconnectAll(false, true);
    if (m_Playing)
        group->m_Target->addInput(m_Unit, nullptr);
    return FMOD_OK;
}

// True for a paused channel and for one whose start still lies ahead. It turns false before the
// end callback runs.
FMOD_RESULT Channel::isPlaying(bool* playing)
{
    std::lock_guard<std::recursive_mutex> hold(m_System->m_Impl->lock);
    *playing = m_Playing;
    return FMOD_OK;
}

FMOD_RESULT Channel::getPosition(unsigned* position, FMOD_TIMEUNIT unit)
{
    std::lock_guard<std::recursive_mutex> hold(m_System->m_Impl->lock);
    if (unit != FMOD_TIMEUNIT_PCM)
        return FMOD_ERR_INVALID_PARAM;
    *position = static_cast<unsigned>(m_Position);
    return FMOD_OK;
}

FMOD_RESULT Channel::setDelay(FMOD_DELAYTYPE type, unsigned hi, unsigned lo)
{
    FMOD_FAULT("Channel::setDelay");
    // An unknown type is refused before it reaches the journal.
    if (type < FMOD_DELAYTYPE_DSPCLOCK_START || type > FMOD_DELAYTYPE_DSPCLOCK_PAUSE)
        return FMOD_ERR_INVALID_PARAM;
    Journal("setDelay %d %u %u", static_cast<int>(type), hi, lo);
    std::lock_guard<std::recursive_mutex> hold(m_System->m_Impl->lock);
    // Only the start time has an effect; the other types are accepted and change nothing. The two
    // halves form one 64-bit tick: hi 1 and lo 0 mean 4,294,967,296.
    if (type == FMOD_DELAYTYPE_DSPCLOCK_START)
        m_StartTick = (uint64_t(hi) << 32) | lo;
    return FMOD_OK;
}

FMOD_RESULT Channel::getDSPHead(DSP** head)
{
    *head = m_Unit;
    return FMOD_OK;
}

FMOD_RESULT Channel::setUserData(void* data)
{
    m_UserData = data;
    return FMOD_OK;
}

FMOD_RESULT Channel::getUserData(void** data)
{
    *data = m_UserData;
    return FMOD_OK;
}

FMOD_RESULT Channel::setCallback(FMOD_CHANNEL_CALLBACK callback)
{
    FMOD_FAULT("Channel::setCallback");
    Journal("setCallback");
    // Looked up once, when the end is reported. A callback set after that is not called, and null
    // means no call.
    m_Callback = callback;
    return FMOD_OK;
}

FMOD_RESULT Channel::setPosition(unsigned position, FMOD_TIMEUNIT unit)
{
    FMOD_FAULT("Channel::setPosition");
    Journal("setPosition %u %u", position, static_cast<unsigned>(unit));
    std::lock_guard<std::recursive_mutex> hold(m_System->m_Impl->lock);
    // Kept in 64 bits for the conversion from milliseconds: 1500 ms at 44,100 Hz is frame 66,150,
    // but the product before the division can pass 32 bits.
    uint64_t frame = position;
    if (unit == FMOD_TIMEUNIT_MS)
        frame = uint64_t(position) * static_cast<uint64_t>(m_Sound != nullptr ? m_Sound->m_Rate : 0) / 1000;
    else if (unit != FMOD_TIMEUNIT_PCM)
        return FMOD_ERR_INVALID_PARAM;
    // A played unit has no position to move.
    if (m_PlayedDSP != nullptr)
        return FMOD_OK;
    // The frame just past the last is allowed: played forwards, a sound that does not loop then
    // ends at once. Played backwards, it starts from the last frame.
    if (m_Sound == nullptr || frame > m_Sound->m_Frames)
        return FMOD_ERR_INVALID_PARAM;
    // A stream's thread seeks its decoder (and runs a user sound's set-position callback); what it
    // had decoded ahead is dropped.
    if (m_Sound->m_Kind == Sound::kStream)
    {
        // A channel the stream was taken from moves nothing.
        {
            std::lock_guard<std::mutex> streamHold(m_Sound->m_Stream->lock);
            // Ownership changes hands in playSound under the system's lock, which is held here, so
            // the answer stays true after the stream's lock is released for RequestSeek.
            if (m_Sound->m_Stream->channel != this)
                return FMOD_ERR_INVALID_HANDLE;
        }
        m_Sound->m_Stream->RequestSeek(frame);
        m_System->m_Impl->WakeStreams();
    }
    else if (m_Sound->m_Kind == Sound::kCompressed && (m_Decoder == nullptr || !m_Decoder->Seek(frame)))
        return m_Decoder == nullptr ? FMOD_ERR_INVALID_HANDLE : FMOD_ERR_FILE_COULDNOTSEEK;
    // Reached only once nothing can be refused any more, so a failed call leaves these counters as
    // they were. The stage is emptied because its frames belong to the old position.
    m_SourceFrame = frame;
    m_StageAt = m_StageCount = 0;
    // A source that had run out is read again, but m_Playing is not touched: a channel that has
    // already stopped does not start again.
    m_SourceEnded = false;
    m_MovedBackwards = false;
    m_Position = static_cast<double>(frame);
    return FMOD_OK;
}

FMOD_RESULT Channel::setMode(FMOD_MODE mode)
{
    FMOD_FAULT("Channel::setMode");
    Journal("setMode 0x%x", mode);
    std::lock_guard<std::recursive_mutex> hold(m_System->m_Impl->lock);
    // A mode without either loop bit leaves the channel as it was, still following its sound if
    // nothing was set before. With both bits given, looping wins.
    if (mode & (FMOD_LOOP_NORMAL | FMOD_LOOP_OFF))
    {
        m_LoopSet = true;
        m_Loop = (mode & FMOD_LOOP_NORMAL) != 0;
    }
    return FMOD_OK;
}

FMOD_RESULT Channel::setMute(bool mute)
{
    FMOD_FAULT("Channel::setMute");
    Journal("setMute %d", mute ? 1 : 0);
    std::lock_guard<std::recursive_mutex> hold(m_System->m_Impl->lock);
    // Muting also stops the progress through the sound, as Render returns before it takes any
    // frames.
    m_Mute = mute;
    return FMOD_OK;
}

FMOD_RESULT Channel::setPriority(int priority)
{
    FMOD_FAULT("Channel::setPriority");
    Journal("setPriority %d", priority);
    // Both 0 and 256 are valid. playSound does not consult the value: when the voices run out it
    // refuses the new play.
    if (priority < 0 || priority > 256)
        return FMOD_ERR_INVALID_PARAM;
    m_Priority = priority;
    return FMOD_OK;
}

FMOD_RESULT Channel::setReverbProperties(const FMOD_REVERB_CHANNELPROPERTIES* properties)
{
    FMOD_FAULT("Channel::setReverbProperties");
    if (properties == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    // The journal line holds just two of the fields, while the whole structure is stored.
    Journal("setReverbProperties %d %d", properties->Direct, properties->Room);
    m_Reverb = *properties;
    return FMOD_OK;
}

FMOD_RESULT Channel::getReverbProperties(FMOD_REVERB_CHANNELPROPERTIES* properties)
{
    if (properties == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *properties = m_Reverb;
    return FMOD_OK;
}

// Ends of channels are told on the thread that runs update, never on the output thread.
void SystemImpl::ReportEndedChannels()
{
    // The ended channels are gathered under the lock and their callbacks run after it is released,
    // so a slow callback does not hold up the output thread.
    std::vector<Channel*> ended;
    {
        std::lock_guard<std::recursive_mutex> hold(lock);
        for (Channel* channel : channels)
        {
            if (!channel->m_Playing && !channel->m_EndReported)
            {
                // Set before the callback runs, so each end is told once and the voice is already
                // free if the callback starts a new sound.
                channel->m_EndReported = true;
                // An ended channel never plays again: what it decoded and resampled with goes now.
                channel->DetachStream();
                delete channel->m_Decoder;
                // Cleared because the channel object stays in the list: setPosition tests this
                // pointer, and the destructor deletes it again, which null makes harmless.
                channel->m_Decoder = nullptr;
                DestroyResampler(channel->m_Resampler);
                channel->m_Resampler = nullptr;
                if (channel->m_Callback != nullptr)
                    ended.push_back(channel);
            }
        }
    }
    for (Channel* channel : ended)
        channel->m_Callback(channel, FMOD_CHANNEL_CALLBACKTYPE_END, nullptr, nullptr);
}

namespace
{
std::mutex s_JournalLock;
bool s_Journaling = false;
bool s_JournalingLifetimes = false;
// Both kinds of line share this list in the order they arrive, each kind with its own switch.
std::vector<std::string> s_Journal;

// The caller keeps the argument list and ends it after the call.
void JournalLine(bool on, const char* format, va_list args)
{
    std::lock_guard<std::mutex> hold(s_JournalLock);
    if (!on)
        return;
    // A longer line is cut to 255 characters, and vsnprintf still ends it with a zero.
    char line[256];
    vsnprintf(line, sizeof(line), format, args);
    s_Journal.push_back(line);
}
}

void Journal(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    JournalLine(s_Journaling, format, args);
    va_end(args);
}

// Writes to the same list as Journal but under the other switch, so a test can record lifetimes
// without the channel calls.
void JournalLifetime(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    JournalLine(s_JournalingLifetimes, format, args);
    va_end(args);
}
}

namespace PlatformAudioTesting
{
void StartJournal()
{
    std::lock_guard<std::mutex> hold(FMOD::s_JournalLock);
    FMOD::s_Journaling = true;
    // Throws away lines already recorded, those of the lifetime journal included, but does not
    // switch that journal off. To record both kinds, start both before the calls of interest.
    FMOD::s_Journal.clear();
}

void StartLifetimeJournal()
{
    std::lock_guard<std::mutex> hold(FMOD::s_JournalLock);
    FMOD::s_JournalingLifetimes = true;
    FMOD::s_Journal.clear();
}

// Stops both journals and hands over the lines by a swap, which copies nothing and leaves the list
// empty for the next start.
std::vector<std::string> TakeJournal()
{
    std::lock_guard<std::mutex> hold(FMOD::s_JournalLock);
    FMOD::s_Journaling = false;
    FMOD::s_JournalingLifetimes = false;
    std::vector<std::string> taken;
    taken.swap(FMOD::s_Journal);
    return taken;
}
}
