// Sounds: decoded whole into floats at creation, on a loader thread for non-blocking opens; a
// chained Ogg file becomes a container whose logical streams are its sub-sounds.
#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "Platform/Audio/PlatformAudioInternal.h"

namespace FMOD
{
namespace
{
std::mutex s_HoldLock;
std::condition_variable s_HoldChanged;
bool s_HoldLoads = false;

// What a non-blocking open decodes from: its own copy of the name or bytes and of the info.
struct PendingOpen
{
    std::thread thread;
    std::string name;
    std::vector<unsigned char> bytes;
    FMOD_CREATESOUNDEXINFO info{};
    bool hasInfo = false;
};

Sound* MakeSound(System* system, const DecodedStream& stream, FMOD_MODE mode)
{
    Sound* sound = new Sound();
    sound->m_System = system;
    sound->m_Samples = stream.samples;
    sound->m_Channels = stream.channels;
    sound->m_Rate = stream.rate;
    sound->m_Frames = static_cast<unsigned>(stream.sampleCount / static_cast<uint64_t>(stream.channels));
    sound->m_Mode = mode;
    return sound;
}

FMOD_RESULT FillSound(SystemImpl& impl, Sound& sound, const char* nameOrData, FMOD_MODE mode, const FMOD_CREATESOUNDEXINFO* exinfo)
{
    std::vector<DecodedStream> streams;
    FMOD_RESULT result = DecodeSound(impl, nameOrData, mode, exinfo, streams);
    if (result != FMOD_OK)
        return result;
    sound.m_Channels = streams[0].channels;
    sound.m_Rate = streams[0].rate;
    if (streams.size() == 1)
    {
        sound.m_Samples = streams[0].samples;
        sound.m_Frames = static_cast<unsigned>(streams[0].sampleCount / static_cast<uint64_t>(streams[0].channels));
        return FMOD_OK;
    }
    sound.m_SubSounds = new Sound*[streams.size()];
    for (const DecodedStream& stream : streams)
    {
        Sound* sub = MakeSound(sound.m_System, stream, mode);
        sub->m_Parent = &sound;
        sound.m_SubSounds[sound.m_SubSoundCount++] = sub;
    }
    return FMOD_OK;
}
}

Sound::~Sound()
{
    if (m_Loader != nullptr)
    {
        PendingOpen* pending = static_cast<PendingOpen*>(m_Loader);
        pending->thread.join();
        delete pending;
    }
    for (int i = 0; i < m_SubSoundCount; ++i)
        delete m_SubSounds[i];
    delete[] m_SubSounds;
    FreeAudioMemory(m_Samples, FMOD_MEMORY_SAMPLEDATA);
}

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
    if (nameOrData == nullptr || ((mode & FMOD_OPENMEMORY) && (exinfo == nullptr || exinfo->length == 0)))
        return FMOD_ERR_INVALID_PARAM;
    Sound* made = new Sound();
    made->m_System = this;
    made->m_Mode = mode;
    if (exinfo != nullptr)
        made->m_UserData = exinfo->userdata;
    if (mode & FMOD_NONBLOCKING)
    {
        PendingOpen* pending = new PendingOpen();
        if (mode & FMOD_OPENMEMORY)
            pending->bytes.assign(reinterpret_cast<const unsigned char*>(nameOrData), reinterpret_cast<const unsigned char*>(nameOrData) + exinfo->length);
        else
            pending->name = nameOrData;
        if (exinfo != nullptr)
        {
            pending->info = *exinfo;
            pending->hasInfo = true;
        }
        made->m_OpenState.store(FMOD_OPENSTATE_LOADING, std::memory_order_release);
        made->m_Loader = pending;
        SystemImpl* impl = m_Impl;
        pending->thread = std::thread([impl, made, pending, mode] {
            {
                std::unique_lock<std::mutex> hold(s_HoldLock);
                s_HoldChanged.wait(hold, [] { return !s_HoldLoads; });
            }
            const char* source = (mode & FMOD_OPENMEMORY) ? reinterpret_cast<const char*>(pending->bytes.data()) : pending->name.c_str();
            FMOD_RESULT result = FillSound(*impl, *made, source, mode, pending->hasInfo ? &pending->info : nullptr);
            made->m_OpenState.store(result == FMOD_OK ? FMOD_OPENSTATE_READY : FMOD_OPENSTATE_ERROR, std::memory_order_release);
        });
    }
    else
    {
        FMOD_RESULT result = FillSound(*m_Impl, *made, nameOrData, mode, exinfo);
        if (result != FMOD_OK)
        {
            delete made;
            return result;
        }
    }
    std::lock_guard<std::recursive_mutex> hold(m_Impl->lock);
    m_Impl->sounds.push_back(made);
    *sound = made;
    return FMOD_OK;
}

FMOD_RESULT Sound::release()
{
    FMOD_FAULT("Sound::release");
    // A sub-sound goes with its container.
    if (m_Parent != nullptr)
        return FMOD_OK;
    SystemImpl& impl = *m_System->m_Impl;
    std::lock_guard<std::recursive_mutex> hold(impl.lock);
    for (Channel* channel : impl.channels)
    {
        bool ours = channel->m_Sound == this;
        for (int i = 0; i < m_SubSoundCount; ++i)
            ours = ours || channel->m_Sound == m_SubSounds[i];
        if (ours)
        {
            channel->stop();
            channel->m_Sound = nullptr;
        }
    }
    impl.sounds.erase(std::remove(impl.sounds.begin(), impl.sounds.end(), this), impl.sounds.end());
    delete this;
    return FMOD_OK;
}

FMOD_RESULT Sound::getOpenState(FMOD_OPENSTATE* state, unsigned* percent, bool* starving, bool* diskBusy)
{
    FMOD_FAULT("Sound::getOpenState");
    const int open = m_OpenState.load(std::memory_order_acquire);
    if (state != nullptr)
        *state = static_cast<FMOD_OPENSTATE>(open);
    if (percent != nullptr)
        *percent = open == FMOD_OPENSTATE_LOADING ? 0 : 100;
    if (starving != nullptr)
        *starving = false;
    if (diskBusy != nullptr)
        *diskBusy = open == FMOD_OPENSTATE_LOADING;
    return FMOD_OK;
}

FMOD_RESULT Sound::getNumSubSounds(int* count)
{
    if (count == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    if (m_OpenState.load(std::memory_order_acquire) != FMOD_OPENSTATE_READY)
        return FMOD_ERR_NOTREADY;
    *count = m_SubSoundCount;
    return FMOD_OK;
}

FMOD_RESULT Sound::getSubSound(int index, Sound** subSound)
{
    if (subSound == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *subSound = nullptr;
    if (m_OpenState.load(std::memory_order_acquire) != FMOD_OPENSTATE_READY)
        return FMOD_ERR_NOTREADY;
    if (index < 0 || index >= m_SubSoundCount)
        return FMOD_ERR_INVALID_PARAM;
    *subSound = m_SubSounds[index];
    return FMOD_OK;
}

FMOD_RESULT Sound::setLoopPoints(unsigned start, FMOD_TIMEUNIT startUnit, unsigned end, FMOD_TIMEUNIT endUnit)
{
    FMOD_FAULT("Sound::setLoopPoints");
    if (startUnit != FMOD_TIMEUNIT_PCM || endUnit != FMOD_TIMEUNIT_PCM || start > end)
        return FMOD_ERR_INVALID_PARAM;
    m_LoopStart = start;
    m_LoopEnd = end;
    return FMOD_OK;
}

FMOD_RESULT Sound::getLoopPoints(unsigned* start, FMOD_TIMEUNIT startUnit, unsigned* end, FMOD_TIMEUNIT endUnit)
{
    if (start == nullptr || end == nullptr || startUnit != FMOD_TIMEUNIT_PCM || endUnit != FMOD_TIMEUNIT_PCM)
        return FMOD_ERR_INVALID_PARAM;
    *start = m_LoopStart;
    *end = m_LoopEnd;
    return FMOD_OK;
}
}

namespace PlatformAudioTesting
{
void HoldLoads(bool hold)
{
    {
        std::lock_guard<std::mutex> guard(FMOD::s_HoldLock);
        FMOD::s_HoldLoads = hold;
    }
    FMOD::s_HoldChanged.notify_all();
}
}
