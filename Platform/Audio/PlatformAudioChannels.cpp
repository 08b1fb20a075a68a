// Sounds (decoded whole into floats) and the channels that play them into a group.
#include <algorithm>
#include <cstring>

#include "Platform/Audio/PlatformAudioInternal.h"

namespace FMOD
{
Sound::~Sound() { FreeAudioMemory(m_Samples, FMOD_MEMORY_SAMPLEDATA); }

FMOD_RESULT System::createSound(const char* nameOrData, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo, Sound** sound)
{
    FMOD_FAULT("System::createSound");
    if (sound == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *sound = nullptr;
    if (exinfo != nullptr && exinfo->cbsize != static_cast<int>(sizeof(FMOD_CREATESOUNDEXINFO)))
        return FMOD_ERR_INVALID_PARAM;
    if (!m_Impl->initialized)
        return FMOD_ERR_UNINITIALIZED;
    float* samples = nullptr;
    uint64_t count = 0;
    int channels = 0;
    int rate = 0;
    FMOD_RESULT result = DecodeSound(*m_Impl, nameOrData, mode, exinfo, samples, count, channels, rate);
    if (result != FMOD_OK)
        return result;
    Sound* made = new Sound();
    made->m_System = this;
    made->m_Samples = samples;
    made->m_Channels = channels;
    made->m_Rate = rate;
    made->m_Frames = static_cast<unsigned>(count / static_cast<uint64_t>(channels));
    made->m_Mode = mode;
    if (exinfo != nullptr)
        made->m_UserData = exinfo->userdata;
    std::lock_guard<std::recursive_mutex> hold(m_Impl->lock);
    m_Impl->sounds.push_back(made);
    *sound = made;
    return FMOD_OK;
}

FMOD_RESULT Sound::release()
{
    FMOD_FAULT("Sound::release");
    SystemImpl& impl = *m_System->m_Impl;
    std::lock_guard<std::recursive_mutex> hold(impl.lock);
    for (Channel* channel : impl.channels)
    {
        if (channel->m_Sound == this)
            channel->stop();
    }
    impl.sounds.erase(std::remove(impl.sounds.begin(), impl.sounds.end(), this), impl.sounds.end());
    delete this;
    return FMOD_OK;
}

FMOD_RESULT Sound::getLength(unsigned* length, FMOD_TIMEUNIT unit)
{
    if (length == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    if (unit == FMOD_TIMEUNIT_PCM)
        *length = m_Frames;
    else if (unit == FMOD_TIMEUNIT_MS)
        *length = static_cast<unsigned>(uint64_t(m_Frames) * 1000 / static_cast<unsigned>(m_Rate));
    else
        return FMOD_ERR_INVALID_PARAM;
    return FMOD_OK;
}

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

FMOD_RESULT System::playSound(Sound* sound, ChannelGroup* group, bool paused, Channel** channel)
{
    FMOD_FAULT("System::playSound");
    if (sound == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> hold(m_Impl->lock);
    Channel* made = new Channel();
    made->m_System = this;
    made->m_Sound = sound;
    made->m_Frequency = static_cast<float>(sound->m_Rate);
    made->m_Paused = paused;
    made->m_Unit = SystemImpl::NewUnit(this, "Channel");
    made->m_Unit->m_Channel = made;
    made->m_Resampler = CreateResampler(sound->m_Channels);
    if (made->m_Resampler == nullptr)
    {
        m_Impl->dsps.pop_back();
        SystemImpl::DeleteUnit(made->m_Unit);
        made->m_Unit = nullptr;
        delete made;
        return FMOD_ERR_PLUGIN_MISSING;
    }
    m_Impl->channels.push_back(made);
    made->setChannelGroup(group != nullptr ? group : m_Impl->master);
    if (channel != nullptr)
        *channel = made;
    return FMOD_OK;
}

Channel::~Channel()
{
    DestroyResampler(m_Resampler);
    delete[] m_Input;
}

// Runs on the output thread under the system's lock.
void Channel::Render(float* out, unsigned frames, int channels, uint64_t tick)
{
    std::fill(out, out + frames * static_cast<unsigned>(channels), 0.0f);
    if (!m_Playing || m_Paused || m_Sound == nullptr || tick < m_StartTick)
        return;
    const int soundChannels = m_Sound->m_Channels;
    const unsigned floats = frames * static_cast<unsigned>(soundChannels);
    if (m_InputFloats < floats)
    {
        delete[] m_Input;
        m_Input = new float[floats];
        m_InputFloats = floats;
    }
    const bool loop = (m_Sound->m_Mode & FMOD_LOOP_NORMAL) != 0;
    const double ratio = static_cast<double>(m_System->m_Impl->rate) / m_Frequency;
    unsigned produced = 0;
    while (produced < frames && m_Playing)
    {
        unsigned position = static_cast<unsigned>(m_Position);
        unsigned left = m_Sound->m_Frames - std::min(position, m_Sound->m_Frames);
        const float* from = m_Sound->m_Samples + static_cast<size_t>(position) * soundChannels;
        float* into = m_Input + static_cast<size_t>(produced) * soundChannels;
        if (ratio == 1.0)
        {
            unsigned count = std::min(left, frames - produced);
            std::copy(from, from + count * soundChannels, into);
            m_Position += count;
            produced += count;
        }
        else
        {
            long used = 0, made = 0;
            Resample(m_Resampler, from, left, into, frames - produced, ratio, !loop && left == 0, used, made);
            m_Position += static_cast<double>(used);
            produced += static_cast<unsigned>(made);
            if (used == 0 && made == 0 && left > 0)
                break;
            if (used == 0 && made == 0 && left == 0 && !loop)
            {
                m_Playing = false;
                break;
            }
        }
        if (static_cast<unsigned>(m_Position) >= m_Sound->m_Frames)
        {
            if (loop)
                m_Position = 0.0;
            else if (ratio == 1.0)
                m_Playing = produced < frames ? false : m_Playing;
        }
    }
    if (ratio == 1.0 && !loop && static_cast<unsigned>(m_Position) >= m_Sound->m_Frames)
        m_Playing = false;
    for (unsigned f = 0; f < produced; ++f)
    {
        const float* frame = m_Input + static_cast<size_t>(f) * soundChannels;
        float* target = out + static_cast<size_t>(f) * channels;
        if (soundChannels == 1)
        {
            for (int c = 0; c < channels; ++c)
                target[c] = frame[0] * m_Volume;
        }
        else
        {
            for (int c = 0; c < std::min(channels, soundChannels); ++c)
                target[c] = frame[c] * m_Volume;
        }
    }
}

FMOD_RESULT Channel::stop()
{
    FMOD_FAULT("Channel::stop");
    std::lock_guard<std::recursive_mutex> hold(m_System->m_Impl->lock);
    m_Playing = false;
    if (m_Unit != nullptr)
        m_Unit->disconnectAll(false, true);
    return FMOD_OK;
}

FMOD_RESULT Channel::setPaused(bool paused)
{
    FMOD_FAULT("Channel::setPaused");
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
    std::lock_guard<std::recursive_mutex> hold(m_System->m_Impl->lock);
    m_Volume = volume;
    return FMOD_OK;
}

FMOD_RESULT Channel::getVolume(float* volume)
{
    std::lock_guard<std::recursive_mutex> hold(m_System->m_Impl->lock);
    *volume = m_Volume;
    return FMOD_OK;
}

FMOD_RESULT Channel::setFrequency(float frequency)
{
    FMOD_FAULT("Channel::setFrequency");
    if (!(frequency > 0.0f))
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
    if (group == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> hold(m_System->m_Impl->lock);
    m_Unit->disconnectAll(false, true);
    if (m_Playing)
        group->m_Target->addInput(m_Unit, nullptr);
    return FMOD_OK;
}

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
    if (type != FMOD_DELAYTYPE_DSPCLOCK_START)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> hold(m_System->m_Impl->lock);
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
}
